#pragma once

#include "services/booking/engagement_options.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// How far each area of a booking has come in signing off, read from the service's
// journey reply. Plain functions over the reply's maps: every key may be missing, and
// each has the value the card uses in its place.
namespace Journey {

// The reply as a whole.
QJsonArray byArea(const QJsonObject &reply);
int readyCount(const QJsonObject &reply);
// "total", or the number of entries when the service left it out.
int total(const QJsonObject &reply);
// True only for a literal true.
bool everythingReady(const QJsonObject &reply);
// "prontas / total".
QString counterText(int readyCount, int total);
// The filled share of the bar, 0 to 1; 0 when there is nothing to count.
double fractionOf(int readyCount, int total);

// A number of the reply as a whole number (the fraction cut off), or `fallback` when the
// value is not a number.
int intOf(const QJsonValue &value, int fallback);

// One entry of "porArea".
enum class Situation { ready, requestedChanges, pending };
// Which of the shared state colours an entry is drawn in; `muted` is the theme's muted
// text colour.
enum class EntryTone { green, orange, muted };

std::optional<AreaAprovacao> areaOf(const QJsonObject &entry);
// "rotulo" as the service wrote it; without it, the area's English label (never looked
// up in the translation table), or nothing for an unknown area.
QString titleOf(const QJsonObject &entry);
Situation stateOf(const QJsonObject &entry);
EntryTone toneOf(Situation currentState);
// The English source text of the status pill.
QString sealOf(Situation currentState);
// Material icon in the status disc.
QString iconOf(const QJsonObject &entry);
// The translated scope line of the area; empty for an unknown area.
QString entryScope(const QJsonObject &entry);

// The line under the title, translated, and whether it is drawn as a warning.
struct PeopleLine
{
    QString text;
    bool needsAlert = false;
};
PeopleLine peopleLineOf(const QJsonObject &entry);

// The people's non-empty "email" values, in reply order, exactly as written: the chat
// link cleans them, the copy on the clipboard does not.
QStringList emailsForCall(const QJsonObject &entry);
// Whether the row offers a ping: not signed off, and somebody to ping.
bool showsCall(const QJsonObject &entry);

} // namespace Journey
