#pragma once

#include <QString>

#include <memory>

// Whether the user asked the platform for less motion: animations then finish at once.
class ReducedMotion
{
public:
    virtual ~ReducedMotion() = default;
    virtual bool enabled() const = 0;

    static std::shared_ptr<ReducedMotion> instance();
    // Null restores the configured layer.
    static void setInstance(std::shared_ptr<ReducedMotion> layer);
};

// Desktop Linux has no single system-wide switch that every session honours, so the
// setting is the app's own: "ui/reduced_motion" in the config file, environment
// ORVELA_REDUCED_MOTION, off by default.
class ConfiguredReducedMotion : public ReducedMotion
{
public:
    bool enabled() const override;

    // "1", "true", "yes" and "on" (any case) switch it on; anything else leaves it off.
    static bool parse(const QString &text);
};
