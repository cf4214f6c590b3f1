#pragma once

#include "platform/device_auth.h"

#include <QList>
#include <QObject>

#include <optional>

namespace fakes {

// A device check that answers what the test set. Every check is recorded with its
// reason and options; with `hold` on, checks wait until release() so a test can start
// a second one meanwhile.
class FakeDeviceAuth : public QObject, public DeviceAuth
{
    Q_OBJECT
public:
    enum class Answer {
        Confirmed,    // the user was confirmed
        NotConfirmed, // the check ended without confirming
        PlatformError, // DeviceAuthError with `code`
        OtherError,   // a failure that is not the platform's
    };

    bool supported = true;
    bool canCheck = true;
    QStringList enrolled{QStringLiteral("fingerprint")};
    // A failure of the availability questions, thrown as DeviceAuthError.
    std::optional<QString> availabilityError;

    Answer answer = Answer::Confirmed;
    QString code;
    bool hold = false;

    struct Check
    {
        QString reason;
        Options options;
    };
    QList<Check> checks;

    void release() { Q_EMIT released(); }

    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<QStringList> getAvailableBiometrics() override;
    QCoro::Task<bool> authenticate(const QString &localizedReason, Options options) override;

Q_SIGNALS:
    void released();
};

} // namespace fakes
