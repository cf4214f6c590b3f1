#pragma once

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One block of an event's programme.
struct EventAgendaBlock
{
    QString date;
    QString startTime;
    QString endTime;
    QString title;
    QString ownerArea;
    static EventAgendaBlock fromJson(const QJsonObject &json);
};

// Blocks of one day, in the order they came.
struct EventAgendaDay
{
    QString date;
    QList<EventAgendaBlock> blocks;
};

// The public event page's rules: its labels, the programme's grouping and the two
// web-calendar links, which carry floating local times (no zone, no conversion).
namespace EventInviteRules {

inline constexpr const char *kVenueLine = "Orvela — São Paulo";

// "EEE, MMM d – EEE, MMM d, yyyy" for a multi-day event, else "EEEE, MMMM d, yyyy";
// empty when the first day does not read.
QString dayLabel(const QString &date, const QString &endDate);
// "start – end", "start", or empty without a start.
QString hoursLabel(const QString &start, const QString &end);
// Grouped by day in order of first appearance; nothing is sorted.
QList<EventAgendaDay> groupAgenda(const QList<EventAgendaBlock> &blocks);
// The day heading of a group: "EEEE, MMM d", or the text unchanged when it is no date.
QString agendaDayHeading(const QString &date);
// Source text of an area's label ("Marketing", "Business", "Tech & Design"), else empty.
QString areaLabelSource(const QString &ownerArea);

struct EventTimes
{
    QString title;
    QString date;
    std::optional<QString> endDate;
    QString startTime;                // empty when missing
    std::optional<QString> endTime;
};
std::optional<QString> googleLink(const EventTimes &event);
std::optional<QString> outlookLink(const EventTimes &event);

// The failure text of the event request names a missing event.
bool isNotFound(const QString &failureText);

// Query values as form components: blank as "+", other reserved characters encoded.
QString formComponent(const QString &value);

} // namespace EventInviteRules
