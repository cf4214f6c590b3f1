#include "platform/reduced_motion.h"

#include "config/app_config.h"

namespace {
std::shared_ptr<ReducedMotion> &slot()
{
    static std::shared_ptr<ReducedMotion> layer;
    return layer;
}
} // namespace

std::shared_ptr<ReducedMotion> ReducedMotion::instance()
{
    if (!slot())
        slot() = std::make_shared<ConfiguredReducedMotion>();
    return slot();
}

void ReducedMotion::setInstance(std::shared_ptr<ReducedMotion> layer)
{
    slot() = std::move(layer);
}

bool ConfiguredReducedMotion::parse(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")
           || t == QLatin1String("on");
}

bool ConfiguredReducedMotion::enabled() const
{
    return parse(AppConfig::value(QStringLiteral("ui/reduced_motion"), "ORVELA_REDUCED_MOTION",
                                  QStringLiteral("false")));
}
