/*
 * Answers whether animations should be cut short, through one shared layer that is created on
 * demand and can be replaced. The default layer keeps no value of its own: each call reads the
 * setting and parses its text.
 */
#include "platform/reduced_motion.h"

#include "config/app_config.h"

namespace {
std::shared_ptr<ReducedMotion> &reducedMotionSlot()
{
    static std::shared_ptr<ReducedMotion> layer;
    return layer;
}
} // namespace

std::shared_ptr<ReducedMotion> ReducedMotion::instance()
{
    if (!reducedMotionSlot())
        reducedMotionSlot() = std::make_shared<ConfiguredReducedMotion>();
    return reducedMotionSlot();
}

void ReducedMotion::setInstance(std::shared_ptr<ReducedMotion> layer)
{
    reducedMotionSlot() = std::move(layer);
}

bool ConfiguredReducedMotion::parse(const QString &text)
{
    // Spaces and case are dropped first, so " On " counts as "on"; empty text matches nothing and
    // reads as off.
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes")
           || t == QLatin1String("on");
}

bool ConfiguredReducedMotion::enabled() const
{
    return parse(AppConfig::value(QStringLiteral("ui/reduced_motion"), "ORVELA_REDUCED_MOTION",
                                  QStringLiteral("false")));
}
