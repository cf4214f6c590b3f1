#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// One running copy of the program per user. A later start finds the first copy, hands it
// what it was started with (a guest link from the command line or the app's link scheme)
// and ends; the first copy opens the link and comes forward. The portable implementation
// is a lock file and a local socket in the host; tests drive a fake.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // True when this copy is to run (it is the first one, or it could not guard and runs
    // unguarded); false when another copy runs.
    virtual bool tryAcquire() = 0;
    // For a later copy: passes the guest link among `arguments` (the first one the app can
    // open; none means "only come forward") to the first copy. True when it acknowledged.
    virtual bool handOver(const QStringList &arguments) = 0;

    // The text a later start sends for `arguments` and what the first copy makes of it.
    // Only a guest link ever crosses; a line that says anything else, or is longer than
    // kMaxRequestBytes, opens nothing.
    static QByteArray requestFor(const QStringList &arguments);
    struct Request
    {
        bool valid = false;
        QString link; // empty: only come forward
    };
    static Request readRequest(const QByteArray &line);
    static constexpr qsizetype kMaxRequestBytes = 8 * 1024;

Q_SIGNALS:
    // A later start asked this copy to come forward.
    void showRequested();
    // A later start was given this guest link (already checked to be one).
    void linkReceived(const QString &link);
};

// The start of the program with its guard: true when this copy runs on; its links received
// later reach IncomingLinks. False when the start was handed over and the copy should end.
bool runOrHandOver(SingleInstance &instance, const QStringList &arguments);

// Guest links handed to the running copy. The root view opens them once the app is up;
// one that arrives earlier waits for it.
class IncomingLinks : public QObject
{
    Q_OBJECT
public:
    static IncomingLinks *instance();

    void deliver(const QString &link);
    // Links not opened yet, oldest first; the list is emptied.
    QStringList takePending();

Q_SIGNALS:
    void linkArrived();

private:
    QStringList m_pending;
};
