/*
 * Builds the map that describes the running app and its machine. The app's own entries go in
 * before the coroutine waits for the device read, so they are in the map whether or not that read
 * succeeds. Afterwards either the machine's entries or the failure's text are added.
 */
#include "utils/device_info_helper.h"

#include "platform/device_info.h"

#include <QCoreApplication>


QString DeviceInfoHelper::platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("WINDOWS");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MACOS");
#else
    return QStringLiteral("LINUX");
#endif
}

QCoro::Task<QVariantMap> DeviceInfoHelper::getDeviceInfo()
{
    QVariantMap info;
    const QString appName = QCoreApplication::applicationName();
    info.insert(QStringLiteral("appName"),
                appName.isEmpty() ? QStringLiteral("Orvela Scheduler") : appName);
    // The version and build macros must expand to string literals, because QStringLiteral builds
    // its text at compile time.
    info.insert(QStringLiteral("appVersion"), QStringLiteral(ORVELA_VERSION));
    info.insert(QStringLiteral("buildNumber"), QStringLiteral(ORVELA_BUILD_NUMBER));
    info.insert(QStringLiteral("platform"), platformName());

    // An exception leaves this empty and its text in the variable below, so the map is completed
    // in one place after the try block.
    std::optional<DeviceInfoData> device;
    QString failure;
    try {
        device = co_await DeviceInfo::instance()->read();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown failure");
    }
    if (device) {
        info.insert(QStringLiteral("computerName"), device->computerName);
        info.insert(QStringLiteral("numberOfCores"), device->numberOfCores);
        info.insert(QStringLiteral("systemMemoryInMegabytes"), device->systemMemoryInMegabytes);
        info.insert(QStringLiteral("productName"), device->productName);
        info.insert(QStringLiteral("displayVersion"), device->displayVersion);
    } else {
        info.insert(QStringLiteral("error"), failure);
    }
    co_return info;
}
