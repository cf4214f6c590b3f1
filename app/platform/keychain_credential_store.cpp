#include "platform/keychain_credential_store.h"

#include <QCoroSignal>

#include <array>
#include <memory>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
#define ORVELA_KEYCHAIN_OVER_DBUS 1
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

// Texts of a failed job that say the back end cannot be reached at all. The D-Bus error
// names are never translated; the GIO texts are, hence the bus probe behind them.
constexpr std::array kUnreachableMarkers{
    "org.freedesktop.DBus.Error.ServiceUnknown",
    "org.freedesktop.DBus.Error.NameHasNoOwner",
    "org.freedesktop.DBus.Error.NoServer",
    "org.freedesktop.DBus.Error.Disconnected",
    "org.freedesktop.DBus.Error.Spawn.",
    "Could not connect:",
    "Cannot autolaunch D-Bus",
    "Cannot spawn a message bus",
    "The given address is empty",
    "D-Bus is not running",
    // A prompt the user dismissed: gnome-keyring then drops the collection it was
    // about to create, and the write fails on the missing object.
    "org.freedesktop.DBus.Error.UnknownObject",
    "Object does not exist at path",
    "org.freedesktop.Secret.Error.NoSuchObject",
    "was dismissed",
};

constexpr auto kSecretsName = "org.freedesktop.secrets";
// Short enough that a start-up never hangs on a service that does not answer.
constexpr int kProbeTimeoutMs = 3000;

#ifdef ORVELA_KEYCHAIN_OVER_DBUS
QCoro::Task<QDBusMessage> callBus(QDBusConnection bus, QDBusMessage message)
{
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(message, kProbeTimeoutMs));
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

// qtkeychain talks to KWallet on a KDE desktop and to the secret service elsewhere.
bool kdeDesktop()
{
    return qgetenv("XDG_CURRENT_DESKTOP").split(':').contains("KDE")
        || qgetenv("DESKTOP_SESSION").startsWith("kde") || !qgetenv("KDE_FULL_SESSION").isEmpty();
}
#endif

// Bus names of the stores qtkeychain can use on a freedesktop system.
constexpr std::array kStoreBusNames{
    "org.freedesktop.secrets",
    "org.kde.kwalletd6",
    "org.kde.kwalletd5",
    "org.kde.kwalletd",
};

// Jobs are freed with deleteLater: the coroutine may resume while the job is still
// emitting `finished`.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};
template<typename JobT>
using JobPtr = std::unique_ptr<JobT, DeleteLater>;

template<typename JobT>
JobPtr<JobT> makeJob(const QString &service, const QString &key)
{
    JobPtr<JobT> job(new JobT(service));
    job->setAutoDelete(false);
    // Never let qtkeychain put a secret into a plain settings file.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

bool KeychainCredentialStore::meansUnavailable(QKeychain::Error code, const QString &message)
{
    switch (code) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    // A locked collection or a refused (or dismissed) unlock: the store cannot be used
    // in this run, which the session storage treats like a missing one.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return true;
    case QKeychain::OtherError:
        for (const char *marker : kUnreachableMarkers) {
            if (message.contains(QLatin1String(marker)))
                return true;
        }
        return false;
    default:
        // A failed delete and the like: the store is there and failed, which the
        // caller must hear about.
        return false;
    }
}

CredentialStoreError KeychainCredentialStore::toError(bool unavailable, const QString &message)
{
    const QString text = message.isEmpty() ? QStringLiteral("credential store failure") : message;
    if (unavailable)
        return CredentialStoreError((QLatin1String(kUnavailablePrefix) + text).toStdString());
    QString own = text;
    own.replace(QLatin1String("keyring"), QLatin1String("key ring"));
    own.replace(QLatin1String("libsecret"), QLatin1String("lib secret"));
    return CredentialStoreError(own.toStdString());
}

QCoro::Task<bool> KeychainCredentialStore::secretServiceReachable()
{
#ifdef ORVELA_KEYCHAIN_OVER_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    for (const char *method : {"ListNames", "ListActivatableNames"}) {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QLatin1String(method));
        auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, 5000));
        if (!watcher->isFinished())
            co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError())
            continue;
        const QStringList names = reply.value();
        for (const char *name : kStoreBusNames) {
            if (names.contains(QLatin1String(name)))
                co_return true;
        }
    }
    co_return false;
#else
    co_return true;
#endif
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::whyItWouldPrompt()
{
#ifdef ORVELA_KEYCHAIN_OVER_DBUS
    if (kdeDesktop())
        co_return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return QStringLiteral("no session bus");
    // New entries go to the default collection. Without one, the secret service would
    // ask the user to create it; locked, to unlock it. Both questions are prompts the
    // app must never wait on, so the store counts as unavailable instead.
    QDBusMessage alias = QDBusMessage::createMethodCall(
        QLatin1String(kSecretsName), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    // A keyring daemon that is not running is not started for this: started now it
    // could only hold a locked or missing keyring, and it would print to the terminal.
    alias.setAutoStartService(false);
    const QDBusMessage aliasReply = co_await callBus(bus, alias);
    if (aliasReply.type() != QDBusMessage::ReplyMessage)
        co_return QStringLiteral("no secret service: ") + aliasReply.errorName();
    const QString collection =
        qdbus_cast<QDBusObjectPath>(aliasReply.arguments().value(0)).path();
    if (collection.isEmpty() || collection == QLatin1String("/"))
        co_return QStringLiteral("no default collection; creating one needs a prompt");
    QDBusMessage locked = QDBusMessage::createMethodCall(
        QLatin1String(kSecretsName), collection, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage lockedReply = co_await callBus(bus, locked);
    if (lockedReply.type() != QDBusMessage::ReplyMessage)
        co_return QStringLiteral("the default collection cannot be read: ") + lockedReply.errorName();
    if (qdbus_cast<QDBusVariant>(lockedReply.arguments().value(0)).variant().toBool())
        co_return QStringLiteral("the default collection is locked; unlocking it needs a prompt");
#endif
    co_return std::nullopt;
}

QCoro::Task<void> KeychainCredentialStore::ensureUsableWithoutPrompt()
{
    if (const auto reason = co_await whyItWouldPrompt())
        throw toError(true, *reason);
}

QCoro::Task<void> KeychainCredentialStore::fail(const QKeychain::Job &job)
{
    const QKeychain::Error code = job.error();
    const QString message = job.errorString();
    bool unavailable = meansUnavailable(code, message);
    if (!unavailable && code == QKeychain::OtherError)
        unavailable = !co_await secretServiceReachable();
    throw toError(unavailable, message);
}

QCoro::Task<void> KeychainCredentialStore::write(const QString &key, const QString &value)
{
    co_await ensureUsableWithoutPrompt();
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError)
        co_await fail(*job);
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(const QString &key)
{
    co_await ensureUsableWithoutPrompt();
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        co_await fail(*job);
        co_return std::nullopt; // not reached: fail() throws
    }
}

QCoro::Task<void> KeychainCredentialStore::remove(const QString &key)
{
    co_await ensureUsableWithoutPrompt();
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);
    // Deleting what is not there leaves the store as the caller wants it.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_await fail(*job);
}
