#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The operating system's protected credential store. Failures are thrown as
// CredentialStoreError whose text names the cause (the session storage falls back to
// memory when the text says the keyring or libsecret is unavailable).
class CredentialStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<void> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<void> remove(const QString &key) = 0;

    // The real store of this platform.
    static std::shared_ptr<CredentialStore> system();
};
