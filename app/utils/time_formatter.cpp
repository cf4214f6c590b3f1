#include "utils/time_formatter.h"

#include "l10n/date_format.h"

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
    const auto t = parse(time);
    if (!t)
        return time;
    const int shown = t->h == 0 ? 12 : (t->h > 12 ? t->h - 12 : t->h);
    // The half-day marks in the language's own words ("AM"/"PM" in English, French,
    // Portuguese and Malayalam; Tamil writes its own).
    const QLocale locale = DateFormat::currentLocale();
    const QString mark = t->h < 12 ? locale.amText() : locale.pmText();
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(pad2(t->m), mark.isEmpty() ? (t->h < 12 ? QStringLiteral("AM") : QStringLiteral("PM")) : mark);
}

QString TimeFormatter::formatTimeRange(const QString &start, const QString &end)
{
    return formatToAMPM(start) + QStringLiteral(" - ") + formatToAMPM(end);
}

QString TimeFormatter::calculateEndTime(const QString &start, const QString &duration)
{
    const auto t = parse(start);
    if (!t)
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
    return formatTimeRange(start, calculateEndTime(start, duration));
}
