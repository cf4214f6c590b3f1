#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

// The venue's clock. Every "now", "today" and "past" of the venue's rules (rooms, the
// lobby kiosk and wall TV, the booking calendar, agenda days) is a reading of it, in the
// client and in the stand-in alike, so both judge a booking by the same wall clock
// whatever zone the machine runs in. The machine's own zone is used only where a rule
// speaks of the user's local time.
namespace VenueClock {

// The venue sits in São Paulo.
inline constexpr const char *kDefaultZone = "America/Sao_Paulo";
// The setting that names the venue's zone (an IANA id), in the app's INI file
// ("venue/time_zone") and for the stand-in.
inline constexpr const char *kZoneEnv = "ORVELA_VENUE_TIME_ZONE";

// The zone of an IANA id; the venue's own zone when the id is empty or unknown, so a
// mistyped setting never leaves the rules on UTC.
QTimeZone zoneNamed(const QString &ianaId);
// The zone the app's settings name (read once per process).
QTimeZone zone();

// What the venue's clock shows at `instant`. A reading that carries no zone (a test's
// QDateTime(day, time)) is taken as the venue's wall clock as it stands.
QDateTime reading(const QDateTime &instant, const QTimeZone &zone);
// The venue's wall clock now, in its zone.
QDateTime now();
QDate today();
// Minutes since the venue's midnight of a reading.
int minuteOfDay(const QDateTime &reading);
// A day and minute of the venue that `now` has already passed. The current minute
// itself has not passed: a start at it is still free.
bool hasPassed(const QDate &day, int minute, const QDateTime &now);

// Tests: a fixed instant (empty restores the system clock) and another zone (an
// invalid one restores the setting).
void setClock(std::function<QDateTime()> clock);
void setZone(const QTimeZone &zone);

} // namespace VenueClock
