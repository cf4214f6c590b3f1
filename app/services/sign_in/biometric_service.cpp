/*
 * Handles sign-in by the device's user check, combining an on/off switch, a saved nickname and
 * password, and a prompt. The switch is read from the key/value store or a replacement reader,
 * while the credentials go through a credential store that is fetched on first use. Running the
 * prompt and reading the credentials are separate calls, and neither triggers the other. One flag
 * keeps two prompts from overlapping, and another lets the sign-in screen skip a single automatic
 * prompt.
 */
#include "services/sign_in/biometric_service.h"

#include "platform/credential_store.h"
#include "platform/device_auth.h"
#include "platform/key_value_store.h"

#include <utility>

BiometricService &BiometricService::instance()
{
    // Allocated once and never deleted, so no destructor runs for it at program exit.
    static BiometricService *service = new BiometricService;
    return *service;
}

void BiometricService::setSwitchReader(SwitchReader reader)
{
    m_reader = std::move(reader);
}

void BiometricService::setCredentialStore(std::shared_ptr<CredentialStore> store)
{
    m_store = std::move(store);
}

// Resolved on first need, so a store set beforehand means the system one is not requested. Callers
// hold the returned shared pointer across their waits, which keeps their store alive even if
// another is set meanwhile.
std::shared_ptr<CredentialStore> BiometricService::store()
{
    if (!m_store)
        m_store = CredentialStore::system();
    return m_store;
}

// A reader, when set, replaces the stored value entirely. With no reader and no stored value, the
// switch is off.
bool BiometricService::switchOn()
{
    if (m_reader)
        return m_reader();
    return KeyValueStore::instance()->getBool(QLatin1String(kEnabledKey)).value_or(false);
}

QCoro::Task<bool> BiometricService::isAvailable()
{
    auto device = DeviceAuth::instance();
    try {
        const bool supported = co_await device->isDeviceSupported();
        if (!supported)
            co_return false;
        const bool canCheck = co_await device->canCheckBiometrics();
        if (!canCheck)
            co_return false;
        const QStringList kinds = co_await device->getAvailableBiometrics();
        co_return !kinds.isEmpty();
    } catch (const DeviceAuthError &) {
        co_return false;
    }
}

QCoro::Task<bool> BiometricService::isEnabled()
{
    try {
        // The switch first: while it is off the protected store is never asked.
        if (!switchOn())
            co_return false;
        auto creds = store();
        const QString nicknameKey = QLatin1String(kNicknameKey);
        const auto nickname = co_await creds->read(nicknameKey);
        const QString passwordKey = QLatin1String(kPasswordKey);
        const auto password = co_await creds->read(passwordKey);
        co_return nickname.has_value() && password.has_value();
    } catch (...) {
        co_return false;
    }
}

// The switch is written before the credentials. If a write then fails and no earlier entries
// exist, isEnabled() still answers no, because it wants both of them.
QCoro::Task<void> BiometricService::enable(QString nickname, QString password)
{
    try {
        KeyValueStore::instance()->setBool(QLatin1String(kEnabledKey), true);
        auto creds = store();
        const QString nicknameKey = QLatin1String(kNicknameKey);
        co_await creds->write(nicknameKey, nickname);
        const QString passwordKey = QLatin1String(kPasswordKey);
        co_await creds->write(passwordKey, password);
    } catch (...) {
    }
}

// Each removal has its own try block, so a failure in one does not keep the others from being
// attempted.
QCoro::Task<void> BiometricService::disable()
{
    try {
        KeyValueStore::instance()->remove(QLatin1String(kEnabledKey));
    } catch (...) {
    }
    auto creds = store();
    try {
        const QString nicknameKey = QLatin1String(kNicknameKey);
        co_await creds->remove(nicknameKey);
    } catch (...) {
    }
    try {
        const QString passwordKey = QLatin1String(kPasswordKey);
        co_await creds->remove(passwordKey);
    } catch (...) {
    }
}

// Looks at neither the switch nor the device check; a caller that depends on them asks isEnabled()
// or authenticate() first.
QCoro::Task<std::optional<QMap<QString, QString>>> BiometricService::getStoredCredentials()
{
    try {
        auto creds = store();
        const QString nicknameKey = QLatin1String(kNicknameKey);
        const auto nickname = co_await creds->read(nicknameKey);
        const QString passwordKey = QLatin1String(kPasswordKey);
        const auto password = co_await creds->read(passwordKey);
        if (!nickname || !password)
            co_return std::nullopt;
        QMap<QString, QString> out;
        out.insert(QStringLiteral("nickname"), *nickname);
        out.insert(QStringLiteral("password"), *password);
        co_return out;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> BiometricService::updateStoredPassword(QString password)
{
    try {
        // This also requires both saved entries, so a new password only replaces an existing one
        // and never creates an entry on its own.
        const bool on = co_await isEnabled();
        if (!on)
            co_return;
        auto creds = store();
        const QString passwordKey = QLatin1String(kPasswordKey);
        co_await creds->write(passwordKey, password);
    } catch (...) {
    }
}

// The listed codes must match exactly, while "in_progress" is looked for anywhere and in any case:
// "Auth_In_Progress" gives inProgress, but "lockedout" gives failed.
BiometricOutcome BiometricService::outcomeForCode(const QString &code)
{
    static const QStringList unavailable = {QStringLiteral("NotAvailable"),
                                            QStringLiteral("NotEnrolled"),
                                            QStringLiteral("PasscodeNotSet")};
    static const QStringList lockedOut = {QStringLiteral("LockedOut"),
                                          QStringLiteral("PermanentlyLockedOut")};
    if (unavailable.contains(code))
        return BiometricOutcome::unavailable;
    if (lockedOut.contains(code))
        return BiometricOutcome::lockedOut;
    if (code.toLower().contains(QLatin1String("in_progress")))
        return BiometricOutcome::inProgress;
    return BiometricOutcome::failed;
}

QCoro::Task<BiometricOutcome> BiometricService::authenticate()
{
    if (m_authenticating)
        co_return BiometricOutcome::inProgress;
    // Set before the first wait, with no suspension after the test above, so a call made while the
    // prompt is showing finds it set.
    m_authenticating = true;
    BiometricOutcome outcome = BiometricOutcome::failed;
    try {
        DeviceAuth::Options options;
        options.useErrorDialogs = true;
        options.stickyAuth = true;
        options.sensitiveTransaction = true;
        // The check is not limited to biometrics.
        options.biometricOnly = false;
        const QString reason = QString::fromLatin1(kReason);
        auto device = DeviceAuth::instance();
        const bool confirmed = co_await device->authenticate(reason, options);
        outcome = confirmed ? BiometricOutcome::success : BiometricOutcome::cancelled;
    } catch (const DeviceAuthError &e) {
        outcome = outcomeForCode(e.code());
    } catch (...) {
        outcome = BiometricOutcome::failed;
    }
    // Both handlers fall through to this line. An early return from either would leave the flag
    // set, and later calls would all answer inProgress.
    m_authenticating = false;
    co_return outcome;
}

bool BiometricService::suppressNextAutoPrompt()
{
    m_suppressNextAutoPrompt = true;
    return true;
}

bool BiometricService::consumeAutoPromptSuppression()
{
    // Reads and clears in one step: after one or more suppress calls, the first consume gives true
    // and the next gives false.
    return std::exchange(m_suppressNextAutoPrompt, false);
}
