// The stand-in scheduling service as a program: serves the demo data on loopback
// so the app can be run and tried without the real service.

#include "standin_server.h"
#include "standin_service.h"
#include "standin_websockets.h"

#include <QCommandLineParser>
#include <QFile>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <cstdio>
#include <exception>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the signal handler, read by the event loop: a handler may do little more
// than write a byte, and quitting the loop lets every destructor run, the one that
// removes the uploads folder among them.
int g_stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

// SIGTERM (how the run script stops the stand-in) and SIGINT (Ctrl+C) end the event
// loop instead of the process; false when they cannot be caught.
bool quitOnStopSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_stopPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(qintptr(g_stopPipe[0]), QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_stopPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace
#endif

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvela_standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("In-memory stand-in of the scheduling service"));
    parser.addHelpOption();
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Address to listen on."),
                                           QStringLiteral("A"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                        QStringLiteral("P"), QStringLiteral("8787"));
    parser.addOption(addressOption);
    parser.addOption(portOption);
    const QCommandLineOption filmOption(QStringLiteral("film"),
                                        QStringLiteral("MP4 file served as the venue film, /uploads/orvela-launch.mp4."),
                                        QStringLiteral("FILE"));
    parser.addOption(filmOption);
    parser.process(app);
#ifdef Q_OS_UNIX
    if (!quitOnStopSignals(app))
        std::fprintf(stderr, "orvela_standin: stopping by a signal leaves its uploads behind\n");
#endif

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Said at once: the stand-in runs on for hours, and a warning held in a buffer until
    // it ends is a warning nobody reads.
    auto warn = [&err](const QString &line) { err << "orvela_standin: " << line << '\n' << Qt::flush; };
    const QHostAddress address(parser.value(addressOption));
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (address.isNull() || !portOk || port > 65535) {
        warn(QStringLiteral("invalid address or port"));
        return 2;
    }
    // The demo accounts have published passwords: never offer them beyond this machine.
    if (!address.isLoopback())
        warn(QStringLiteral("warning: %1 is not a loopback address; the demo accounts and their "
                            "passwords are open to every machine that reaches it")
                 .arg(address.toString()));

    std::shared_ptr<standin::StandinService> service;
    try {
        service = std::make_shared<standin::StandinService>();
    } catch (const std::exception &e) {
        warn(QString::fromUtf8(e.what()));
        return 1;
    }

    service->setVersionRecord(standin::StandinService::defaultVersionRecord());
    if (parser.isSet(filmOption)) {
        QFile film(parser.value(filmOption));
        if (film.open(QIODevice::ReadOnly))
            service->setPublicUpload(QStringLiteral("orvela-launch.mp4"), QStringLiteral("video/mp4"), film.readAll());
        else
            warn(QStringLiteral("cannot read the film %1; the wall TV shows its fallback").arg(film.fileName()));
    }

    standin::StandinServer server;
    server.setHandler(service);
    if (!server.listen(address, quint16(port))) {
        warn(QStringLiteral("cannot listen on %1:%2 (is another stand-in running there?)")
                 .arg(address.toString())
                 .arg(port));
        return 1;
    }

    standin::StandinWebSockets sockets(service);
    sockets.attach(server);

    // The app reaches a service on this machine's 127.0.0.1 at a fixed socket port, so
    // the live channels are offered there too.
    constexpr quint16 kLocalSocketPort = 7777;
    standin::StandinServer socketServer;
    if (address == QHostAddress(QHostAddress::LocalHost) && port != kLocalSocketPort) {
        socketServer.setHandler(service);
        // Without it the app would silently reach whatever else holds that port (often
        // another stand-in, with other data), so this one does not start at all.
        if (!socketServer.listen(address, kLocalSocketPort)) {
            warn(QStringLiteral("cannot listen on %1:%2, the realtime port the app uses for this "
                                "address (is another stand-in running?); stop the program that "
                                "holds it, or start the stand-in on another loopback address")
                     .arg(address.toString())
                     .arg(kLocalSocketPort));
            return 1;
        }
        sockets.attach(socketServer);
    }

    out << "Stand-in scheduling service at " << server.baseUrl() << "\n";
    if (socketServer.port() != 0)
        out << "Realtime channel at ws://" << address.toString() << ':' << socketServer.port() << "/ws\n";
    out << "\nDemo accounts:\n";
    for (const auto &a : service->demoAccounts()) {
        QString note = a.accessStatus == u"APPROVED" ? QString() : a.accessStatus.toLower();
        if (a.mustChangePassword)
            note = QStringLiteral("must change password");
        if (!a.isActive)
            note = QStringLiteral("disabled");
        out << "  " << a.login.leftJustified(16) << ' ' << a.password.leftJustified(16) << ' '
            << a.roles.join(u',').leftJustified(22) << ' ' << note << '\n';
    }
    out.flush();
    return app.exec();
}
