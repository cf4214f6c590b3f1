/*
 * Classes a widget's device by window width, through the overload taking a width.
 */
#include "utils/responsive_helper.h"

#include <QWidget>

DeviceType ResponsiveHelper::getDeviceType(const QWidget *context)
{
    if (!context)
        return DeviceType::desktop;
    // A narrow child in a wide window still gets the window's type.
    return getDeviceType(context->window()->width());
}

bool ResponsiveHelper::isMobile(const QWidget *context)
{
    return getDeviceType(context) == DeviceType::mobile;
}
