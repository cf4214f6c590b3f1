/*
 * Lets clients onto the websocket channels in two stages, then routes service events to them. A
 * request from an attached server is authenticated in upgrade(), which parks its identity under
 * the connection's addresses; accept() claims that identity once QWebSocketServer has finished the
 * handshake. From then on the entry in m_clients decides which sockets a push, a drop or a count
 * reaches. Handshakes and received frames are stored only while an attached server records. The
 * service's event sink captures this object, so the destructor has to take it back from a service
 * that may live longer.
 */
#include "standin_websockets.h"

#include "standin_server.h"
#include "standin_service.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace standin {

namespace {

QString text(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Both ends of one connection: the same for the TCP socket an upgrade arrives on and
// for the websocket made of it, and for no other connection open at the time.
template<typename Socket>
QString connectionKeyOf(const Socket &socket)
{
    return socket.localAddress().toString() + u' ' + QString::number(socket.localPort()) + u' '
           + socket.peerAddress().toString() + u' ' + QString::number(socket.peerPort());
}

} // namespace

StandinWebSockets::StandinWebSockets(std::shared_ptr<StandinService> service, QObject *parent)
    : QObject(parent), m_service(std::move(service)),
      m_server(new QWebSocketServer(QStringLiteral("orvela-standin"), QWebSocketServer::NonSecureMode, this))
{
    m_server->setSupportedSubprotocols({QStringLiteral("websocket")});
    connect(m_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    // The service's own events are reported; what a test pushes by hand is its own.
    m_service->setEventSink([this](const QString &userId, const QJsonObject &event) {
        // Reported here and not in push(), so an event is noted once however many sockets it
        // reaches, even none.
        report(false, text(event));
        push(event, userId);
    });
}

StandinWebSockets::~StandinWebSockets()
{
    m_service->setEventSink(nullptr);
}

void StandinWebSockets::attach(StandinServer &server)
{
    connect(&server, &StandinServer::webSocketUpgradeRequested, this, &StandinWebSockets::upgrade);
    // The QPointer turns null when a server is destroyed, so a server may go before this object;
    // recording() and report() skip such entries.
    m_servers << QPointer<StandinServer>(&server);
}

bool StandinWebSockets::recording() const
{
    return std::any_of(m_servers.cbegin(), m_servers.cend(),
                       [](const QPointer<StandinServer> &server) { return server && server->isRecording(); });
}

void StandinWebSockets::report(bool fromClient, const QString &message)
{
    for (const QPointer<StandinServer> &server : std::as_const(m_servers))
        if (server)
            server->noteWebSocketFrame(fromClient, message);
}

// A query with "sessionId" is settled by that alone: a dead session is refused even when "userId"
// is present too. The client returned has no socket yet; accept() fills it in.
std::optional<StandinWebSockets::Client> StandinWebSockets::authenticate(const HttpRequest &request) const
{
    if (request.path() != u"/ws")
        return std::nullopt;
    const QUrlQuery query = request.query();
    if (query.hasQueryItem(QStringLiteral("sessionId"))) {
        const QString session = query.queryItemValue(QStringLiteral("sessionId"), QUrl::FullyDecoded);
        if (const auto user = m_service->userIdForSession(session))
            return Client{nullptr, Channel::Realtime, *user};
        return std::nullopt;
    }
    if (query.hasQueryItem(QStringLiteral("userId"))) {
        const QString userId = query.queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded);
        const QByteArray auth = request.header("Authorization");
        if (!auth.startsWith("Bearer "))
            return std::nullopt;
        const QString token = QString::fromUtf8(auth.mid(7));
        // The cookie, when sent, must name the same session.
        const auto cookie = request.cookie(QLatin1String(StandinService::kSessionCookieName));
        if (cookie && *cookie != token)
            return std::nullopt;
        const auto user = m_service->userIdForSession(token);
        // A live token is not enough: it must belong to the user the query names, or one user's
        // session would open another's ticket channel.
        if (user && *user == userId)
            return Client{nullptr, Channel::Ticket, userId};
    }
    return std::nullopt;
}

void StandinWebSockets::upgrade(QTcpSocket *socket, const HttpRequest &request)
{
    if (recording())
        m_handshakes << request;
    std::optional<Client> client;
    int status = 401;
    // A planned refusal uses up one count and skips authentication, so even a valid session gets
    // m_refuseStatus. At zero, handshakes are judged again and fail with 401.
    if (m_refuse > 0) {
        --m_refuse;
        status = m_refuseStatus;
    } else {
        client = authenticate(request);
    }
    if (!client) {
        socket->setParent(this);
        socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status)
                      + QByteArrayLiteral(" Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
        // Connected before disconnectFromHost(), which may finish at once; that call still lets
        // the pending reply go out before it closes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    // The identity is kept under this connection's own addresses, and only as long as
    // its socket lives: a handshake the websocket server turns down (a bad version, a
    // timeout) deletes the socket and takes its identity along, so it never reaches
    // another connection.
    const QString key = connectionKeyOf(*socket);
    // Stored before handleConnection(), because accept() looks the identity up as soon as the
    // handshake is done.
    m_handedOver.insert(key, HandedOver{socket, *client});
    connect(socket, &QObject::destroyed, this, [this, key, socket] {
        const auto it = m_handedOver.constFind(key);
        // A newer connection may have taken over the same addresses by now; comparing the pointer
        // leaves its entry alone. The socket is being destroyed, so it is only compared, not used.
        if (it != m_handedOver.cend() && it->tcp == socket)
            m_handedOver.erase(it);
    });
    socket->setParent(this);
    m_server->handleConnection(socket);
}

void StandinWebSockets::accept(QWebSocket *socket)
{
    const auto it = m_handedOver.constFind(connectionKeyOf(*socket));
    if (it == m_handedOver.cend()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Copied before the erase, which invalidates the iterator.
    Client client = it->client;
    m_handedOver.erase(it);
    client.socket = socket;
    socket->setParent(this);
    m_clients << client;

    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &message) {
        // Text that is not a JSON object becomes an empty object: it is still reported word for
        // word and signalled, but gets no pong.
        const QJsonObject frame = QJsonDocument::fromJson(message.toUtf8()).object();
        report(true, message);
        if (recording())
            m_frames << frame;
        Q_EMIT frameReceived(frame);
        if (frame.value(QStringLiteral("type")).toString() == u"ping") {
            const QString pong = text(QJsonObject{{QStringLiteral("type"), QStringLiteral("pong")}});
            report(false, pong);
            socket->sendTextMessage(pong);
        }
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        for (auto c = m_clients.begin(); c != m_clients.end(); ++c) {
            if (c->socket == socket) {
                // Copied because the erase ends the entry's life, and removed before the signal so
                // that a slot calling openCount() no longer counts this socket.
                const Client gone = *c;
                m_clients.erase(c);
                Q_EMIT clientDisconnected(gone.channel, gone.userId);
                break;
            }
        }
        socket->deleteLater();
    });
    const QString hello = text(QJsonObject{{QStringLiteral("type"), QStringLiteral("connected")}});
    report(false, hello);
    // Sent before clientConnected, so the greeting precedes whatever a slot of that signal pushes
    // to the new socket.
    socket->sendTextMessage(hello);
    Q_EMIT clientConnected(client.channel, client.userId);
}

int StandinWebSockets::push(const QJsonObject &event, const QString &userId, std::optional<Channel> channel)
{
    return pushText(text(event), userId, channel);
}

int StandinWebSockets::pushText(const QString &message, const QString &userId, std::optional<Channel> channel)
{
    int sent = 0;
    for (const Client &c : std::as_const(m_clients)) {
        // Both filters must pass, and an empty one matches everything. For a user with one socket
        // on each channel the count is 2, or 1 when a channel is given.
        if ((userId.isEmpty() || c.userId == userId) && (!channel || c.channel == *channel)) {
            c.socket->sendTextMessage(message);
            ++sent;
        }
    }
    return sent;
}

int StandinWebSockets::dropConnections(const QString &userId, std::optional<Channel> channel)
{
    // Collected first because abort() can emit disconnected at once, and its handler erases from
    // m_clients, the list being walked.
    QList<QWebSocket *> doomed;
    for (const Client &c : std::as_const(m_clients))
        if ((userId.isEmpty() || c.userId == userId) && (!channel || c.channel == *channel))
            doomed << c.socket;
    for (QWebSocket *s : doomed)
        s->abort();
    return int(doomed.size());
}

void StandinWebSockets::refuseNextHandshakes(int count, int status)
{
    // Replaces a count still left rather than adding to it; 0 lifts a planned refusal.
    m_refuse = count;
    m_refuseStatus = status;
}

int StandinWebSockets::openCount(std::optional<Channel> channel) const
{
    return int(std::count_if(m_clients.begin(), m_clients.end(),
                             [&](const Client &c) { return !channel || c.channel == *channel; }));
}

int StandinWebSockets::waitingHandshakes() const
{
    return int(m_handedOver.size());
}

QList<HttpRequest> StandinWebSockets::handshakes() const
{
    return m_handshakes;
}

QList<QJsonObject> StandinWebSockets::receivedFrames() const
{
    return m_frames;
}

} // namespace standin
