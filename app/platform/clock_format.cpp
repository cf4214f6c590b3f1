/*
 * Keeps the process-wide ClockFormat in one slot, which instance() fills with the system one on
 * first use or after a null was set.
 */
#include "platform/clock_format.h"

#include <QLocale>

namespace {
std::shared_ptr<ClockFormat> &clockFormatSlot()
{
    static std::shared_ptr<ClockFormat> layer;
    return layer;
}
} // namespace

std::shared_ptr<ClockFormat> ClockFormat::instance()
{
    if (!clockFormatSlot())
        clockFormatSlot() = std::make_shared<SystemClockFormat>();
    return clockFormatSlot();
}

void ClockFormat::setInstance(std::shared_ptr<ClockFormat> layer)
{
    clockFormatSlot() = std::move(layer);
}

bool SystemClockFormat::alwaysUse24Hour() const
{
    const QString f = QLocale::system().timeFormat(QLocale::ShortFormat);
    // "HH:mm" gives true; "h:mm AP" gives false, and so would an "H" next to an AM/PM mark.
    return f.contains(QLatin1Char('H')) && !f.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}
