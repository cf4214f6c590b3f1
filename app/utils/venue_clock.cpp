/*
 * Turns an instant into the venue's wall-clock time. now() takes the instant from the replaceable
 * clock or the system, and reading() moves it into the zone that zone() picks. Both overrides live
 * in function-local statics shared by the whole process.
 */
#include "utils/venue_clock.h"

#include "config/app_config.h"

namespace VenueClock {

namespace {

std::function<QDateTime()> &clockRef()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QTimeZone &zoneOverride()
{
    static QTimeZone z;
    return z;
}

} // namespace

QTimeZone zoneNamed(const QString &ianaId)
{
    const QByteArray id = ianaId.trimmed().toUtf8();
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    return QTimeZone(QByteArray(kDefaultZone));
}

QTimeZone zone()
{
    if (zoneOverride().isValid())
        return zoneOverride();
    // Initialised by the first call that finds no override and then kept, so a later change of the
    // setting has no effect on this process.
    static const QTimeZone configured =
        zoneNamed(AppConfig::value(QStringLiteral("venue/time_zone"), kZoneEnv, QString::fromLatin1(kDefaultZone)));
    return configured;
}

QDateTime reading(const QDateTime &instant, const QTimeZone &zone)
{
    // Converting a zoneless reading would shift it by the machine's offset, so its date and time
    // are kept as they are.
    if (instant.timeSpec() == Qt::LocalTime)
        return QDateTime(instant.date(), instant.time(), zone);
    return instant.toTimeZone(zone);
}

QDateTime now()
{
    return reading(clockRef() ? clockRef()() : QDateTime::currentDateTimeUtc(), zone());
}

QDate today()
{
    return now().date();
}

int minuteOfDay(const QDateTime &reading)
{
    return reading.time().hour() * 60 + reading.time().minute();
}

bool hasPassed(const QDate &day, int minute, const QDateTime &now)
{
    // With `now` at 10:30, minute 630, a start at 629 today has passed and one at 630 has not.
    return day < now.date() || (day == now.date() && minute < minuteOfDay(now));
}

void setClock(std::function<QDateTime()> clock)
{
    clockRef() = std::move(clock);
}

void setZone(const QTimeZone &zone)
{
    zoneOverride() = zone;
}

} // namespace VenueClock
