#pragma once

#include "http_types.h"

#include <QHash>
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
    // Upgrades let through whose handshake the websocket server has not finished yet.
    int waitingHandshakes() const;
    // Every handshake request seen while an attached server records its requests
    // (StandinServer::setRecording), refused ones included, oldest first.
    QList<HttpRequest> handshakes() const;
    // Text frames received from clients while an attached server records, oldest first.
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
    // Whether any attached server keeps what it receives (a test asked it to).
    bool recording() const;
    // Tells each attached server about a frame (`fromClient` or from the service).
    void report(bool fromClient, const QString &text);

    QList<QPointer<StandinServer>> m_servers;
    QList<Client> m_clients;
    struct HandedOver
    {
        QTcpSocket *tcp = nullptr;
        Client client;
    };
    // Authenticated upgrades waiting for the server to finish their handshake, by the
    // addresses of both ends of their connection.
    QHash<QString, HandedOver> m_handedOver;
    QList<HttpRequest> m_handshakes;
    QList<QJsonObject> m_frames;
    int m_refuse = 0;
    int m_refuseStatus = 401;
};

} // namespace standin
