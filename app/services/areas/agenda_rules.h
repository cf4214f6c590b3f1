#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// Reading and wording of an engagement's day agenda. The service owns every rule of
// the agenda itself (hours, clashes, lengths); the client only groups and words it.
namespace AgendaRules {

// "%s min", "%sh" or "%sh %s", translated.
QString durationText(int minutes);

// Blocks grouped by their "date" text: groups in the order of each date's first
// block, blocks in list order. The client never sorts.
struct AgendaDay
{
    QString data;
    QJsonArray agendaBlocks;
};
QList<AgendaDay> groupByDay(const QJsonArray &blocks);

// "EEEE, MMM d" of a "yyyy-MM-dd" text; the text itself when it is no date.
QString dayLabel(const QString &data);

// The text under a block for one problem code; unknown codes as they come.
QString problemText(const QString &code);

// The time a picker starts at for a time text: hour before the first ":" (9 when it
// is no number), minute after it (0 when missing or no number).
QTime timeOf(const QString &text);
// "HH:mm" of a picked time, "yyyy-MM-dd" of a picked date.
QString timeText(const QTime &timeOfDay);
QString toIso(const QDate &data);

// The day a new block proposes: the first block's date, else `today`.
QString defaultDay(const QJsonArray &blocks, const QDate &today);

// A room name the dialog offers, or nothing for none and unknown names.
std::optional<QString> roomOf(const QJsonValue &room);
const QStringList &salas();

// The whole public invite link for a path the service returned. Only a path on the
// public site is accepted (one leading "/", no scheme, no host, no "\"), so a bad
// reply cannot send guests to another site; anything else gives nothing.
std::optional<QString> invitationLink(const QString &baseUrl, const QString &path);

} // namespace AgendaRules
