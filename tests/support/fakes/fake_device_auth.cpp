/*
 * Answers device checks from public fields the test sets. The three availability questions share
 * one error that takes precedence over their values; authenticate ignores it and follows the
 * chosen answer.
 */
#include "fake_device_auth.h"

#include <QCoroSignal>

namespace fakes {

QCoro::Task<bool> FakeDeviceAuth::isDeviceSupported()
{
    if (availabilityError)
        throw DeviceAuthError(*availabilityError);
    co_return supported;
}

QCoro::Task<bool> FakeDeviceAuth::canCheckBiometrics()
{
    if (availabilityError)
        throw DeviceAuthError(*availabilityError);
    co_return canCheck;
}

QCoro::Task<QStringList> FakeDeviceAuth::getAvailableBiometrics()
{
    if (availabilityError)
        throw DeviceAuthError(*availabilityError);
    // A copy: co_return of a named member would move it out of the fake.
    co_return QStringList(enrolled);
}

QCoro::Task<bool> FakeDeviceAuth::authenticate(const QString &localizedReason, Options options)
{
    checks.append({localizedReason, options});
    if (hold) {
        // One release() wakes every check waiting at that moment; a release sent before this wait
        // begins is not remembered.
        auto releasedSignal = qCoro(this, &FakeDeviceAuth::released);
        co_await std::move(releasedSignal);
    }
    // Read after the wait, so a test can still change the answer while a check is held.
    switch (answer) {
    case Answer::Confirmed:
        co_return true;
    case Answer::NotConfirmed:
        co_return false;
    case Answer::PlatformError:
        throw DeviceAuthError(code);
    case Answer::OtherError:
        break;
    }
    throw std::runtime_error("device check crashed");
}

} // namespace fakes
