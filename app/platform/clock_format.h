#pragma once

#include <memory>

// Whether the display asks for the 24-hour clock everywhere.
class ClockFormat
{
public:
    virtual ~ClockFormat() = default;
    virtual bool alwaysUse24Hour() const = 0;

    static std::shared_ptr<ClockFormat> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<ClockFormat> layer);
};

// The system locale's short time format: 24-hour when it writes hours with "H".
class SystemClockFormat : public ClockFormat
{
public:
    bool alwaysUse24Hour() const override;
};
