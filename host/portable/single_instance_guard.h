#pragma once

#include "platform/single_instance.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace orvela::host {

// Keeps one copy of the program per user. The first copy holds a lock file and
// listens on a local socket; a later copy finds the lock taken and asks the
// first, through the socket, to bring its window forward and open the guest
// link it was started with. A lock left by a copy that crashed is taken over.
class SingleInstanceGuard : public SingleInstance {
    Q_OBJECT
public:
    // `folder` holds the lock file and the socket; by default the user's
    // runtime folder. `key` names both; by default it carries the user's name.
    explicit SingleInstanceGuard(QObject *parent = nullptr);
    SingleInstanceGuard(const QString &folder, const QString &key, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    static QString defaultFolder();
    static QString defaultKey();

    // True when this copy is to start: it is the first copy (it then holds the lock
    // and listens for hand-overs until destroyed), or it could not listen, which it
    // reports and then starts without the guard. False: another copy runs.
    bool tryAcquire() override;
    bool isPrimary() const { return primary_; }
    // Started although it could not listen: no lock held, no hand-over served.
    bool isUnguarded() const { return unguarded_; }

    // For a later copy: asks the first one to show its window (and to open the
    // guest link among `arguments`). True when the first copy acknowledged
    // within the time.
    bool handOver(const QStringList &arguments) override { return handOver(arguments, 3000); }
    bool handOver(const QStringList &arguments, int timeoutMs);
    bool handOver(int timeoutMs = 3000) { return handOver(QStringList(), timeoutMs); }

    QString lockFilePath() const;
    QString serverName() const;

private:
    void onNewConnection();

    QString folder_;
    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
    bool primary_ = false;
    bool unguarded_ = false;
};

} // namespace orvela::host
