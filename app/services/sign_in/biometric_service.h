#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CredentialStore;

// The result of one device check.
enum class BiometricOutcome { success, cancelled, inProgress, unavailable, lockedOut, failed };

// Biometric sign-in: the switch in the key/value store, the saved sign-in in the
// protected credential store, and the device's own user check (DeviceAuth). The
// password is never written anywhere but the protected store.
class BiometricService
{
public:
    static BiometricService &instance();

    // The device supports user checks, can check biometrics and has at least one kind
    // enrolled. A platform failure answers no; any other failure reaches the caller.
    QCoro::Task<bool> isAvailable();
    // The switch is on and both credential entries exist. Any failure answers no.
    QCoro::Task<bool> isEnabled();
    // Failures are ignored: a failed credential write leaves the feature counted as off.
    QCoro::Task<void> enable(QString nickname, QString password);
    QCoro::Task<void> disable();
    // {"nickname", "password"}, or none when either is missing or the store fails.
    QCoro::Task<std::optional<QMap<QString, QString>>> getStoredCredentials();
    // Rewrites the saved password only while the feature is on.
    QCoro::Task<void> updateStoredPassword(QString password);
    // Runs the device check; a second call while one runs answers inProgress at once.
    QCoro::Task<BiometricOutcome> authenticate();
    bool isAuthenticating() const { return m_authenticating; }

    // After a sign-out the sign-in screen must not ask for the fingerprint straight away.
    bool suppressNextAutoPrompt();
    // The flag's value, clearing it.
    bool consumeAutoPromptSuppression();
    bool takeAutoPromptSuppressed() { return consumeAutoPromptSuppression(); }

    // Overrides where the switch is read (tests of the start-up); an empty reader means
    // the key/value store.
    using SwitchReader = std::function<bool()>;
    void setSwitchReader(SwitchReader reader);
    // The protected store of the saved sign-in; null means CredentialStore::system().
    void setCredentialStore(std::shared_ptr<CredentialStore> store);

    // Maps a platform failure code to an outcome.
    static BiometricOutcome outcomeForCode(const QString &code);

    static constexpr const char *kEnabledKey = "biometric_enabled";
    static constexpr const char *kNicknameKey = "biometric_nickname";
    static constexpr const char *kPasswordKey = "biometric_password";
    static constexpr const char *kReason = "Unlock Orvela Scheduler";

private:
    BiometricService() = default;
    std::shared_ptr<CredentialStore> store();
    bool switchOn();

    SwitchReader m_reader;
    std::shared_ptr<CredentialStore> m_store;
    bool m_authenticating = false;
    bool m_suppressNextAutoPrompt = false;
};
