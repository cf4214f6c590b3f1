/*
 * Keeps one authenticated WebSocket alive for the current user. connect() reads the token and
 * opens a socket held in m_pending, which moves to m_socket once connected and starts the
 * heartbeat. A lost socket or a failed ping goes through _handleDisconnect(), which schedules a
 * timer that calls connect() again. disconnect() ends that cycle by setting m_stopped, cancelling
 * both timers and raising m_generation, so an attempt still waiting for its token gives up when it
 * resumes.
 */
#include "services/web_socket_service.h"

#include "config/api_config.h"
#include "services/token_storage.h"
#include "utils/url_encoding.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

WebSocketService &WebSocketService::instance()
{
    static WebSocketService *service = new WebSocketService();
    return *service;
}

WebSocketService::WebSocketService()
    : m_scheduler(std::make_shared<channel::QtScheduler>()), m_jitter(channel::uniformJitter())
{
}

// Swaps the scheme by cutting 8 characters for https or 7 for http; a base with neither prefix
// keeps its start. The user id is encoded because it lands in the query.
QString WebSocketService::socketUrlFor(const QString &apiBaseUrl, const QString &userId)
{
    QString base = apiBaseUrl;
    if (base.startsWith(QLatin1String("https://")))
        base = QStringLiteral("wss://") + base.mid(8);
    else if (base.startsWith(QLatin1String("http://")))
        base = QStringLiteral("ws://") + base.mid(7);
    return base + QStringLiteral("/ws?userId=") + UrlEncoding::component(userId);
}

std::chrono::milliseconds WebSocketService::_nextReconnectDelay() const
{
    return channel::backOff(m_attempts, kBaseDelayMs, kMaxDelayMs, m_jitter);
}

QCoro::Task<void> WebSocketService::connect(const QString &userId)
{
    m_stopped = false;
    if (m_connecting)
        co_return;
    if (m_socket) {
        if (m_userId == userId)
            co_return;
        disconnect();
        // disconnect() has just set this flag; left on, it would keep _handleDisconnect() from
        // ever scheduling a reconnect for the new user.
        m_stopped = false;
    }
    m_userId = userId;
    m_connecting = true;
    // Marks this attempt. disconnect() raises the counter too, so after the wait below a differing
    // value means the attempt is obsolete. It then leaves without touching m_connecting, which may
    // already belong to a newer attempt.
    const quint64 generation = ++m_generation;

    std::optional<QString> token;
    try {
        token = co_await TokenStorage::instance().readToken();
    } catch (...) {
        // A failed read counts as having no token, which keeps connect() from throwing.
        token.reset();
    }
    if (generation != m_generation)
        co_return; // stopped or replaced while the token was read
    if (!token || token->isEmpty()) {
        // Without a session there is nothing to authenticate with; the next screen
        // that connects tries again.
        m_connecting = false;
        Q_EMIT attemptEnded();
        co_return;
    }

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channel::limitIncoming(*socket);
    m_pending = socket;
    // Each handler compares its captured socket with the current pointers, so a late signal from a
    // replaced socket changes nothing. The socket is moved to m_socket before opened() is emitted,
    // so a slot can already send.
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != m_pending)
            return;
        m_pending = nullptr;
        m_socket = socket;
        m_attempts = 0;
        _startHeartbeat();
        m_connecting = false;
        Q_EMIT opened();
        Q_EMIT attemptEnded();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        if (socket == m_socket)
            handleFrame(text);
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { socketEnded(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) { socketEnded(socket); });

    // The address and both headers carry credentials: none of them is ever logged.
    // A refused service address gets an empty one: the socket fails at once and the
    // token never leaves in clear.
    QNetworkRequest request(ApiConfig::baseUrlAccepted() ? UrlEncoding::toUrl(socketUrlFor(ApiConfig::baseUrl(), userId))
                                                         : QUrl());
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("Cookie", "auth_session=" + token->toUtf8());
    QWebSocketHandshakeOptions options;
    options.setSubprotocols({QStringLiteral("websocket")});
    socket->open(request, options);

    // open() may fail at once, in which case attemptEnded() has already been emitted and
    // m_connecting is false. Waiting then would hang until some later attempt ended.
    if (m_connecting && generation == m_generation)
        co_await qCoro(this, &WebSocketService::attemptEnded);
}

// One failure can raise both error and disconnected. The first call clears the pointers through
// _handleDisconnect(), so the second returns at the check and schedules no extra reconnect.
// wasOpening is read beforehand for the same reason.
void WebSocketService::socketEnded(QWebSocket *socket)
{
    if (socket != m_socket && socket != m_pending)
        return; // a socket that was closed or replaced
    const bool wasOpening = socket == m_pending;
    _handleDisconnect();
    if (wasOpening)
        Q_EMIT attemptEnded();
}

void WebSocketService::forgetSocket(bool close)
{
    for (QWebSocket *socket : {m_socket, m_pending}) {
        if (!socket)
            continue;
        // Cutting the signals first keeps abort() and close() from re-entering socketEnded().
        QObject::disconnect(socket, nullptr, this, nullptr);
        if (close) {
            // A graceful close finishes later, so the socket deletes itself on disconnected. One
            // that is already unconnected may not emit that again, hence the direct deleteLater()
            // below.
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close();
            if (socket->state() == QAbstractSocket::UnconnectedState)
                socket->deleteLater();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_socket = nullptr;
    m_pending = nullptr;
}

void WebSocketService::handleFrame(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Unreadable frames leave m_attempts alone; any JSON object, a pong included, proves the
    // channel works and resets the back-off.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject message = doc.object();
    if (message.value(QStringLiteral("type")).toString() != u"pong")
        Q_EMIT messageReceived(message);
    m_attempts = 0;
}

void WebSocketService::_startHeartbeat()
{
    m_scheduler->cancel(m_heartbeat);
    m_heartbeat = m_scheduler->start(std::chrono::milliseconds(kHeartbeatMs), true, [this] {
        if (!m_socket)
            return;
        const QString ping = QStringLiteral(R"({"type":"ping"})");
        // A byte count short of the whole ping is taken as a dead connection and starts the
        // reconnect cycle.
        if (m_socket->sendTextMessage(ping) != ping.toUtf8().size())
            _handleDisconnect();
    });
}

void WebSocketService::_handleDisconnect()
{
    forgetSocket(false);
    m_connecting = false;
    m_scheduler->cancel(m_heartbeat);
    m_heartbeat = 0;
    if (m_stopped || !m_userId)
        return;
    // The delay is computed before the counter rises, so the first loss after a good connection
    // uses 0 attempts and the next failure uses 1.
    const auto delay = _nextReconnectDelay();
    ++m_attempts;
    m_scheduler->cancel(m_reconnect);
    m_reconnect = m_scheduler->start(delay, false, [this] {
        m_reconnect = 0;
        if (m_userId && !m_stopped) {
            auto attempt = connect(*m_userId);
            Q_UNUSED(attempt); // runs on by itself
        }
    });
    Q_EMIT reconnectScheduled(delay);
}

void WebSocketService::disconnect()
{
    // Remembered before the flag is cleared, so a connect() waiting on attemptEnded() is released
    // at the end.
    const bool wasConnecting = m_connecting;
    ++m_disconnectCount;
    m_stopped = true;
    ++m_generation;
    m_scheduler->cancel(m_reconnect);
    m_scheduler->cancel(m_heartbeat);
    m_reconnect = 0;
    m_heartbeat = 0;
    forgetSocket(true);
    m_connecting = false;
    m_attempts = 0;
    if (wasConnecting)
        Q_EMIT attemptEnded();
}

void WebSocketService::sendMessage(const QJsonObject &message)
{
    if (m_socket)
        m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void WebSocketService::setTimingForTesting(std::shared_ptr<channel::Scheduler> scheduler, channel::Jitter jitter)
{
    // The reset must come first: it cancels the running timers on the scheduler that issued their
    // handles. Null arguments then bring back the defaults.
    resetForTesting();
    m_scheduler = scheduler ? std::move(scheduler) : std::make_shared<channel::QtScheduler>();
    m_jitter = jitter ? std::move(jitter) : channel::uniformJitter();
}

void WebSocketService::resetForTesting()
{
    disconnect();
    m_stopped = false;
    m_userId.reset();
}
