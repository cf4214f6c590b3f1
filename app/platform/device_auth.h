#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

// A failure reported by the platform's user check, with its platform code
// ("NotAvailable", "NotEnrolled", "PasscodeNotSet", "LockedOut",
// "PermanentlyLockedOut", "auth_in_progress", ...).
class DeviceAuthError : public std::runtime_error
{
public:
    explicit DeviceAuthError(const QString &code)
        : std::runtime_error(code.toStdString()), m_code(code)
    {
    }
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// The device's own user check (fingerprint, face or PIN of the operating system).
class DeviceAuth
{
public:
    struct Options
    {
        bool useErrorDialogs = true;
        bool stickyAuth = true;
        bool sensitiveTransaction = true;
        bool biometricOnly = false;
    };

    virtual ~DeviceAuth() = default;

    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    // The kinds of biometrics enrolled ("fingerprint", "face", ...).
    virtual QCoro::Task<QStringList> getAvailableBiometrics() = 0;
    // True when the device confirmed the user, false when the check ended without
    // confirming. Platform failures are thrown as DeviceAuthError.
    virtual QCoro::Task<bool> authenticate(const QString &localizedReason, Options options) = 0;

    static std::shared_ptr<DeviceAuth> instance();
    // Null restores the layer of this platform.
    static void setInstance(std::shared_ptr<DeviceAuth> layer);
};

// This platform offers no user check the app can call: every question answers no and
// a check fails with "NotAvailable".
class UnavailableDeviceAuth : public DeviceAuth
{
public:
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<QStringList> getAvailableBiometrics() override;
    QCoro::Task<bool> authenticate(const QString &localizedReason, Options options) override;
};
