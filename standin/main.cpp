// The stand-in scheduling service as a program: serves the demo data on loopback
// so the app can be run and tried without the real service.

#include "standin_server.h"
#include "standin_service.h"
#include "standin_websockets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

#include <cstdio>
#include <exception>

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
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QHostAddress address(parser.value(addressOption));
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (address.isNull() || !portOk || port > 65535) {
        err << "orvela_standin: invalid address or port\n";
        return 2;
    }
    // The demo accounts have published passwords: never offer them beyond this machine.
    if (!address.isLoopback())
        err << "orvela_standin: warning: " << address.toString() << " is not a loopback address\n";

    std::shared_ptr<standin::StandinService> service;
    try {
        service = std::make_shared<standin::StandinService>();
    } catch (const std::exception &e) {
        err << "orvela_standin: " << e.what() << '\n';
        return 1;
    }

    service->setVersionRecord(standin::StandinService::defaultVersionRecord());

    standin::StandinServer server;
    server.setHandler(service);
    if (!server.listen(address, quint16(port))) {
        err << "orvela_standin: cannot listen on " << address.toString() << ':' << port << '\n';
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
        if (socketServer.listen(address, kLocalSocketPort))
            sockets.attach(socketServer);
        else
            err << "orvela_standin: cannot listen on " << address.toString() << ':' << kLocalSocketPort
                << "; the realtime channel will not connect\n";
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
