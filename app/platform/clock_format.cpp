#include "platform/clock_format.h"

#include <QLocale>

namespace {
std::shared_ptr<ClockFormat> &slot()
{
    static std::shared_ptr<ClockFormat> layer;
    return layer;
}
} // namespace

std::shared_ptr<ClockFormat> ClockFormat::instance()
{
    if (!slot())
        slot() = std::make_shared<SystemClockFormat>();
    return slot();
}

void ClockFormat::setInstance(std::shared_ptr<ClockFormat> layer)
{
    slot() = std::move(layer);
}

bool SystemClockFormat::alwaysUse24Hour() const
{
    const QString f = QLocale::system().timeFormat(QLocale::ShortFormat);
    return f.contains(QLatin1Char('H')) && !f.contains(QLatin1Char('a'), Qt::CaseInsensitive);
}
