#pragma once

#include <memory>

// Touch feedback of buttons and pickers.
class Haptics
{
public:
    virtual ~Haptics() = default;
    virtual void selectionClick() = 0;
    virtual void lightImpact() = 0;
    virtual void mediumImpact() = 0;
    virtual void heavyImpact() = 0;

    static std::shared_ptr<Haptics> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<Haptics> layer);
};

// Desktops have no actuator to drive.
class NoHaptics : public Haptics
{
public:
    void selectionClick() override {}
    void lightImpact() override {}
    void mediumImpact() override {}
    void heavyImpact() override {}
};
