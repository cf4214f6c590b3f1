/*
 * Sorts a width into three classes by their lower bounds, so 600 is already tablet and 1200
 * desktop.
 */
#include "utils/responsive_helper.h"

DeviceType ResponsiveHelper::getDeviceType(int logicalWidth)
{
    if (logicalWidth < kTabletMinWidth)
        return DeviceType::mobile;
    if (logicalWidth < kDesktopMinWidth)
        return DeviceType::tablet;
    return DeviceType::desktop;
}

bool ResponsiveHelper::isMobile(int logicalWidth)
{
    return getDeviceType(logicalWidth) == DeviceType::mobile;
}
