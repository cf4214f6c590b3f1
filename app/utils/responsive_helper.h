#pragma once

class QWidget;

enum class DeviceType { mobile, tablet, desktop };

// Window-size classes shared by panels and screens: under 600 logical pixels wide is a
// phone-sized window, under 1200 a tablet-sized one.
class ResponsiveHelper
{
public:
    static constexpr int kTabletMinWidth = 600;
    static constexpr int kDesktopMinWidth = 1200;

    static DeviceType getDeviceType(int logicalWidth);
    static bool isMobile(int logicalWidth);

    // Judged on the width of the widget's top-level window, not the widget itself, so
    // every part of one window agrees. Defined in the widget library (utils/ui).
    static DeviceType getDeviceType(const QWidget *context);
    static bool isMobile(const QWidget *context);
};
