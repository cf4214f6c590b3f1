#pragma once

#include "services/realtime_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QWebSocket;

// The ticket channel: a WebSocket authenticated with the session token that passes
// every message but heartbeat replies to messageReceived(). The service object lives
// for the whole process, so whoever connects to messageReceived() stays subscribed
// across reconnects, sign-outs and user changes.
class WebSocketService : public QObject
{
    Q_OBJECT

public:
    static WebSocketService &instance();

    // Opens the channel for the user unless it is already open for that user or being
    // opened. Completes when the opening attempt has ended; never fails.
    QCoro::Task<void> connect(const QString &userId);
    // Stops the channel until the next connect(); the close is not waited for.
    void disconnect();
    // Sends the object as JSON text when a socket is open; otherwise does nothing.
    void sendMessage(const QJsonObject &message);

    bool isOpen() const { return m_socket != nullptr; }
    bool isConnecting() const { return m_connecting; }
    bool isStopped() const { return m_stopped; }
    int reconnectAttempts() const { return m_attempts; }
    // How often the channel was told to stop; sign-out and session expiry must do so.
    int disconnectCount() const { return m_disconnectCount; }
    std::optional<QString> userId() const { return m_userId; }

    // "<ws|wss>://<base without scheme>/ws?userId=<id>" for an API base address.
    static QString socketUrlFor(const QString &apiBaseUrl, const QString &userId);
    std::chrono::milliseconds _nextReconnectDelay() const;

    // ---- Tests: see RealtimeService::setTimingForTesting.
    void setTimingForTesting(std::shared_ptr<channel::Scheduler> scheduler, channel::Jitter jitter);
    void resetForTesting();

    static constexpr int kBaseDelayMs = 3000;
    static constexpr int kMaxDelayMs = 30000;
    static constexpr int kHeartbeatMs = 30000;

Q_SIGNALS:
    // The broadcast stream of the channel: every decoded message but "pong".
    void messageReceived(const QJsonObject &message);

    // For observers and tests.
    void opened();
    void reconnectScheduled(std::chrono::milliseconds delay);
    void attemptEnded();

private:
    WebSocketService();

    void handleFrame(const QString &text);
    void _startHeartbeat();
    void _handleDisconnect();
    void socketEnded(QWebSocket *socket);
    void forgetSocket(bool close);

    std::shared_ptr<channel::Scheduler> m_scheduler;
    channel::Jitter m_jitter;

    QWebSocket *m_socket = nullptr;   // the open socket
    QWebSocket *m_pending = nullptr;  // the socket being opened
    std::optional<QString> m_userId;
    bool m_connecting = false;
    bool m_stopped = false;
    int m_disconnectCount = 0;
    int m_attempts = 0;
    quint64 m_generation = 0;
    channel::Scheduler::Handle m_heartbeat = 0;
    channel::Scheduler::Handle m_reconnect = 0;
};
