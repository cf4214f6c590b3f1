/*
 * Holds the process-wide DeviceAuth in one slot and supplies the fallback that instance() creates
 * while the slot is empty.
 */
#include "platform/device_auth.h"

namespace {

std::shared_ptr<DeviceAuth> &current()
{
    static std::shared_ptr<DeviceAuth> layer;
    return layer;
}

} // namespace

std::shared_ptr<DeviceAuth> DeviceAuth::instance()
{
    if (!current())
        current() = std::make_shared<UnavailableDeviceAuth>();
    return current();
}

void DeviceAuth::setInstance(std::shared_ptr<DeviceAuth> layer)
{
    current() = std::move(layer);
}

QCoro::Task<bool> UnavailableDeviceAuth::isDeviceSupported()
{
    co_return false;
}

QCoro::Task<bool> UnavailableDeviceAuth::canCheckBiometrics()
{
    co_return false;
}

QCoro::Task<QStringList> UnavailableDeviceAuth::getAvailableBiometrics()
{
    co_return QStringList();
}

QCoro::Task<bool> UnavailableDeviceAuth::authenticate(const QString &, Options)
{
    throw DeviceAuthError(QStringLiteral("NotAvailable"));
    // Not reached, but a co_return makes this function a coroutine: the error above travels in the
    // Task and surfaces when it is awaited, not at the call.
    co_return false;
}
