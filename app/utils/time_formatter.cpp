#include "utils/time_formatter.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"

#include <QStringList>

#include <optional>
#include <string_view>

namespace {
struct HourMinute
{
    int h;
    int m;
};

std::optional<HourMinute> parse(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okH = false;
    bool okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    if (!okH || !okM)
        return std::nullopt;
    return HourMinute{h, m};
}

constexpr int kMinutesPerDay = 24 * 60;

// A time a clock can show: minutes 0 to 59 and an hour of this day or, for an end time
// past midnight, of the next one ("24:00" to "47:59"). Larger hours (a slot ending at
// "99999:00") and negative ones are not times at all.
std::optional<int> minuteOfTwoDays(const QString &time)
{
    const auto t = parse(time);
    if (!t || t->m < 0 || t->m > 59 || t->h < 0 || t->h > 47)
        return std::nullopt;
    return t->h * 60 + t->m;
}

QString twelveHour(int minuteOfTwoDays)
{
    const int h = (minuteOfTwoDays / 60) % 24;
    const int m = minuteOfTwoDays % 60;
    const int shown = h == 0 ? 12 : (h > 12 ? h - 12 : h);
    // The half-day marks in the language's own words ("AM"/"PM" in English, French,
    // Portuguese and Malayalam; Tamil writes its own).
    const QLocale locale = DateFormat::currentLocale();
    QString mark = h < 12 ? locale.amText() : locale.pmText();
    if (mark.isEmpty())
        mark = h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')), mark);
}

struct DurationHours
{
    std::string_view name;
    int hours;
};

constexpr DurationHours kDurations[] = {
    {"ONE_HOUR", 1},  {"TWO_HOURS", 2},   {"THREE_HOURS", 3}, {"FOUR_HOURS", 4},
    {"FIVE_HOURS", 5}, {"SIX_HOURS", 6}, {"SEVEN_HOURS", 7}, {"EIGHT_HOURS", 8},
};
constexpr int kUnknownDurationHours = 4;

QString pad2(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QString TimeFormatter::formatToAMPM(const QString &time)
{
    const auto minute = minuteOfTwoDays(time);
    return minute ? twelveHour(*minute) : time;
}

QString TimeFormatter::formatTimeRange(const QString &start, const QString &end)
{
    const auto from = minuteOfTwoDays(start);
    const auto to = minuteOfTwoDays(end);
    QString text = formatToAMPM(start) + QStringLiteral(" - ") + formatToAMPM(end);
    // Ending at midnight sharp ("24:00") closes the same day; any later end, written as
    // an hour from 24 on or as a time of day before the start, is on the next day.
    if (from && to && *from < kMinutesPerDay && (*to > kMinutesPerDay || *to < *from))
        text += u' ' + L10n::tr(kNextDay);
    return text;
}

QString TimeFormatter::calculateEndTime(const QString &start, const QString &duration)
{
    const auto t = parse(start);
    // Only a start within the day has an end: adding hours to "99999:00" or "12:75"
    // would make a time no clock shows.
    if (!t || t->h < 0 || t->h > 23 || t->m < 0 || t->m > 59)
        return start;
    const QByteArray name = duration.toUpper().toUtf8();
    int hours = kUnknownDurationHours;
    for (const auto &d : kDurations) {
        if (std::string_view(name.constData(), size_t(name.size())) == d.name) {
            hours = d.hours;
            break;
        }
    }
    return pad2(t->h + hours) + QLatin1Char(':') + pad2(t->m);
}

QString TimeFormatter::formatBookingTimeSlot(const QString &start, const QString &duration)
{
    const auto from = minuteOfTwoDays(start);
    if (!from || *from >= kMinutesPerDay)
        return start;
    return formatTimeRange(start, calculateEndTime(start, duration));
}
