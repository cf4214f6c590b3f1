#pragma once

#include <QCoroTask>
#include <QVariantMap>

// The description of the app and the machine attached to new support tickets. Never
// fails: a machine that cannot be described gets "error" with the failure's text.
class DeviceInfoHelper
{
public:
    static QCoro::Task<QVariantMap> getDeviceInfo();

    // The "platform" value of the map: the operating system the app runs on.
    static QString platformName();
};
