#include "single_instance_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvela::host {
namespace {

constexpr QByteArrayView kAcknowledgement = "ok\n";

QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
#ifdef Q_OS_UNIX
    if (name.isEmpty())
        name = QString::number(::getuid());
#endif
    // Only characters that are safe in a file and socket name; anything else, a character
    // beyond the basic plane included, becomes one "_". (A loop, not a pattern: this runs
    // at every start, and a pattern brought in the regex engine for it.)
    QString safe;
    safe.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
                          || c == u'_' || c == u'.' || c == u'-';
        safe += kept ? c : QChar(u'_');
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
    }
    return safe.isEmpty() ? QStringLiteral("user") : safe;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject *parent)
    : SingleInstanceGuard(defaultFolder(), defaultKey(), parent)
{
}

SingleInstanceGuard::SingleInstanceGuard(const QString &folder, const QString &key,
                                         QObject *parent)
    : SingleInstance(parent), folder_(folder), key_(key)
{
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (server_ != nullptr)
        server_->close();
    // The lock file goes with lock_, after the socket stopped listening.
}

QString SingleInstanceGuard::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstanceGuard::defaultKey()
{
    return QStringLiteral("orvela-scheduler-") + userName();
}

QString SingleInstanceGuard::lockFilePath() const
{
    return QDir(folder_).filePath(key_ + QStringLiteral(".lock"));
}

QString SingleInstanceGuard::serverName() const
{
#ifdef Q_OS_UNIX
    // A full path keeps the socket in the per-user folder rather than in /tmp.
    return QDir(folder_).filePath(key_ + QStringLiteral(".socket"));
#else
    return key_;
#endif
}

bool SingleInstanceGuard::tryAcquire()
{
    if (primary_ || unguarded_)
        return true;
    QDir().mkpath(folder_);
    auto lock = std::make_unique<QLockFile>(lockFilePath());
    // Only a lock whose owner is gone is stale; a long-running copy keeps its lock.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);

    // A socket file left by a crashed copy would make listen() fail.
    QLocalServer::removeServer(serverName());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    if (!server_->listen(serverName())) {
        // A copy nobody can reach must not hold the lock: every later start would find
        // it taken, knock on a socket that is not there and end without a window. This
        // copy starts without the guard and later ones do the same.
        qWarning("Single instance: cannot listen on %s: %s; starting without the single-instance guard",
                 qPrintable(serverName()), qPrintable(server_->errorString()));
        delete server_;
        server_ = nullptr;
        lock_.reset();
        unguarded_ = true;
        return true;
    }
    primary_ = true;
    return true;
}

void SingleInstanceGuard::onNewConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                // A request is one short line; a peer that sends more without ending
                // it is not one of ours.
                if (socket->bytesAvailable() > kMaxRequestBytes)
                    socket->abort();
                return;
            }
            const Request request = readRequest(socket->readLine(kMaxRequestBytes + 1));
            if (request.valid) {
                socket->write(kAcknowledgement.data(), kAcknowledgement.size());
                socket->flush();
                if (!request.link.isEmpty())
                    emit linkReceived(request.link);
                emit showRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstanceGuard::handOver(const QStringList &arguments, int timeoutMs)
{
    const QByteArray request = requestFor(arguments);
    // The first copy may hold the lock a moment before it listens, so the
    // connection is retried until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(request);
            if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
                return false;
            while (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                    return false;
            }
            return socket.readLine() == kAcknowledgement;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace orvela::host
