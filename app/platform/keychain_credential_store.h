#pragma once

#include "platform/credential_store.h"

#include <qt6keychain/keychain.h>

#include <QString>

// The protected store on top of qtkeychain: the secret service (libsecret) or KWallet on
// Linux, the credential vault on Windows, the keychain on macOS. Entries live under one
// service name; keys are the entry names.
//
// A back end that is missing or unreachable on this machine, that would have to ask the
// user something first (create or unlock a keyring), or whose question the user
// refused, surfaces as a CredentialStoreError whose text starts with
// "keyring unavailable: ", which lets the session storage keep its values in memory
// instead. No operation ever starts a prompt. Every other failure keeps qtkeychain's
// own text and must reach the caller.
class KeychainCredentialStore final : public CredentialStore
{
public:
    static constexpr const char *kServiceName = "OrvelaScheduler";
    static constexpr const char *kUnavailablePrefix = "keyring unavailable: ";

    explicit KeychainCredentialStore(QString service = QLatin1String(kServiceName));

    QCoro::Task<void> write(const QString &key, const QString &value) override;
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<void> remove(const QString &key) override;

    QString service() const { return m_service; }

    // Whether a failed job means "no back end here" judged from the job alone: the codes
    // that say so, and the D-Bus and GIO texts of a bus or a secret service that cannot
    // be reached. Those texts can be translated, so an OtherError that matches none of
    // them is settled by asking the session bus (secretServiceReachable).
    static bool meansUnavailable(QKeychain::Error code, const QString &message);

    // The error a failed job becomes. `unavailable` marks the back end as missing; other
    // failures keep their text, except that words that would read as "unavailable" to
    // the session storage are split so that such a failure is never hidden.
    static CredentialStoreError toError(bool unavailable, const QString &message);

    // Whether the session bus is up and a secret service (or KWallet) is running on it
    // or can be started by it. Asked asynchronously, never with a nested event loop.
    static QCoro::Task<bool> secretServiceReachable();

    // Why an operation now would make the secret service prompt the user (no default
    // collection, a locked one) or cannot reach it; none when it can go ahead quietly.
    // Asked over the session bus without a prompt and without a nested event loop.
    static QCoro::Task<std::optional<QString>> whyItWouldPrompt();

private:
    // Throws the "unavailable" error when whyItWouldPrompt has a reason.
    static QCoro::Task<void> ensureUsableWithoutPrompt();
    // Throws the CredentialStoreError for a failed job.
    static QCoro::Task<void> fail(const QKeychain::Job &job);

    QString m_service;
};
