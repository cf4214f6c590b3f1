#pragma once

#include "http_types.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace standin {

class StandinServer;
class StandinService;

// The live channels of the stand-in, both at "/ws" and told apart by their query:
// "sessionId" is the realtime channel (a live session token in the query), "userId" is
// the ticket channel ("Authorization: Bearer <session token>" of that user). Any other
// handshake is refused with 401. Each socket gets {"type":"connected"} on open and a
// {"type":"pong"} for every {"type":"ping"}; the stateful service's events go to the
// sockets of the user they are for.
class StandinWebSockets : public QObject
{
    Q_OBJECT
public:
    enum class Channel { Realtime, Ticket };

    explicit StandinWebSockets(std::shared_ptr<StandinService> service, QObject *parent = nullptr);
    ~StandinWebSockets() override;

    // Takes the websocket handshakes of this server. Several servers may share one.
    void attach(StandinServer &server);

    // ---- Controls for tests and demos
    // Sends the event to the open sockets of one user (every user when empty), of one
    // channel or both; returns how many sockets it went to.
    int push(const QJsonObject &event, const QString &userId = {}, std::optional<Channel> channel = {});
    // The same with any text frame, well-formed or not.
    int pushText(const QString &text, const QString &userId = {}, std::optional<Channel> channel = {});
    // Closes the matching sockets abruptly (no close frame), as a network failure would.
    int dropConnections(const QString &userId = {}, std::optional<Channel> channel = {});
    // The next handshake (of any channel) is answered with this status and closed.
    void refuseNextHandshakes(int count = 1, int status = 401);
    int openCount(std::optional<Channel> channel = {}) const;
    // Every handshake request seen, refused ones included, oldest first.
    QList<HttpRequest> handshakes() const;
    // Text frames received from clients, oldest first.
    QList<QJsonObject> receivedFrames() const;

Q_SIGNALS:
    void clientConnected(standin::StandinWebSockets::Channel channel, const QString &userId);
    void clientDisconnected(standin::StandinWebSockets::Channel channel, const QString &userId);
    void frameReceived(const QJsonObject &frame);

private:
    struct Client
    {
        QWebSocket *socket = nullptr;
        Channel channel = Channel::Realtime;
        QString userId;
    };
    void upgrade(QTcpSocket *socket, const HttpRequest &request);
    void accept(QWebSocket *socket);
    std::optional<Client> authenticate(const HttpRequest &request) const;

    std::shared_ptr<StandinService> m_service;
    QWebSocketServer *m_server = nullptr;
    // Tells each attached server about a frame (`fromClient` or from the service).
    void report(bool fromClient, const QString &text);

    QList<QPointer<StandinServer>> m_servers;
    QList<Client> m_clients;
    QList<Client> m_handedOver; // authenticated, waiting for the server to finish the handshake
    QList<HttpRequest> m_handshakes;
    QList<QJsonObject> m_frames;
    int m_refuse = 0;
    int m_refuseStatus = 401;
};

} // namespace standin
