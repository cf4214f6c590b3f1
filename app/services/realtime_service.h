#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

// Timers of the two live channels. Every wait the channels make (reconnect back-off,
// heartbeat, the short wait for a session cookie) goes through a Scheduler, so tests
// can read the delay that was asked for and fire it by hand instead of waiting.
namespace channel {

class Scheduler
{
public:
    using Handle = quint64;
    virtual ~Scheduler() = default;
    // Calls `fire` once after `delay`, or every `delay` when `repeat` is set, until
    // cancelled. Handles are never 0, so 0 can mean "no timer".
    virtual Handle start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) = 0;
    // Unknown or finished handles are ignored.
    virtual void cancel(Handle handle) = 0;
};

// QTimer-backed scheduler on the calling thread's event loop.
class QtScheduler : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;
    Handle start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) override;
    void cancel(Handle handle) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A scheduler that never fires by itself: tests inspect what is pending and fire it.
class ManualScheduler : public Scheduler
{
public:
    struct Entry
    {
        Handle handle = 0;
        std::chrono::milliseconds delay{0};
        bool repeat = false;
        std::function<void()> fire;
    };

    Handle start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire) override;
    void cancel(Handle handle) override;

    QList<Entry> pending() const { return m_entries; }
    // Pending one-shot timers, oldest first.
    QList<Entry> oneShots() const;
    QList<Entry> periodic() const;
    // Fires the entry (a one-shot is removed first); false when it is not pending.
    bool fire(Handle handle);

private:
    QList<Entry> m_entries;
    Handle m_next = 0;
};

// The random part of a back-off: a whole number of milliseconds from 0 to 999.
using Jitter = std::function<int()>;
Jitter uniformJitter();

// Capped exponential back-off: base × 2^attempt, at most cap, plus the jitter.
std::chrono::milliseconds backOff(int attempt, int baseMs, int capMs, const Jitter &jitter);

// The largest message and frame a channel takes. Notifications and ticket events are a
// few kilobytes; a bigger message is refused by the socket (it closes with "too much
// data" and the channel reconnects) instead of being read whole and parsed on the GUI
// thread.
inline constexpr quint64 kMaxIncomingMessageBytes = 1024 * 1024;
void limitIncoming(QWebSocket &socket);

} // namespace channel

// The realtime channel: one WebSocket to the scheduling service while a user is signed
// in. New notifications go to `onNotification`; booking and room-booking changes go to
// the listeners that open screens register. Reconnects on a capped back-off until
// disconnect() is called.
class RealtimeService : public QObject
{
    Q_OBJECT

public:
    static RealtimeService &instance();

    using ObjectListener = std::function<void(const QJsonObject &)>;
    using IdListener = std::function<void(const QString &)>;

    // Opens the channel unless it is open or being opened. Completes when the opening
    // attempt has ended, whatever its outcome; never fails.
    QCoro::Task<void> connect();
    // Stops the channel until the next connect(): no timers, no socket, no reconnect.
    // Completes when the socket has closed.
    QCoro::Task<void> disconnect();

    bool isConnected() const { return m_connected; }
    bool isStopped() const { return m_stopped; }
    int reconnectAttempts() const { return m_attempts; }

    // Callback slots, each holding at most one callback; the notification hub sets them.
    std::function<void(const QJsonObject &)> onNotification;
    std::function<void()> onConnected;
    std::function<void()> onDisconnected;

    // Listener lists. A listener is identified by its context object and a tag: adding
    // an identity already in the list does nothing, removing takes it out (nothing
    // when absent). A screen registers in its constructor with itself as the context;
    // its entries leave every list when it is destroyed, and a listener is never
    // called once its context is gone.
    void addBookingCreatedListener(QObject *context, ObjectListener listener, const QString &tag = {});
    void removeBookingCreatedListener(QObject *context, const QString &tag = {});
    void addBookingUpdatedListener(QObject *context, ObjectListener listener, const QString &tag = {});
    void removeBookingUpdatedListener(QObject *context, const QString &tag = {});
    void addBookingDeletedListener(QObject *context, IdListener listener, const QString &tag = {});
    void removeBookingDeletedListener(QObject *context, const QString &tag = {});
    void addBookingApprovedListener(QObject *context, ObjectListener listener, const QString &tag = {});
    void removeBookingApprovedListener(QObject *context, const QString &tag = {});
    void addRoomBookingChangedListener(QObject *context, ObjectListener listener, const QString &tag = {});
    void removeRoomBookingChangedListener(QObject *context, const QString &tag = {});

    enum class List { BookingCreated, BookingUpdated, BookingDeleted, BookingApproved, RoomBookingChanged };
    int listenerCount(List list) const;

    // The socket address for an API base address (without the session query).
    static QString _getWebSocketUrl(const QString &apiBaseUrl);
    // The session identifier inside a Cookie header value, if any.
    static std::optional<QString> sessionIdFromCookie(const QString &cookie);
    // Acts on one received text frame.
    void _handleMessage(const QString &text);
    // The wait before the next reconnect, from the current attempt count.
    std::chrono::milliseconds _nextReconnectDelay() const;

    // ---- Tests
    // Swaps timers and the random source; null restores the real ones. Resets the
    // channel to its initial state (closing any socket without callbacks).
    void setTimingForTesting(std::shared_ptr<channel::Scheduler> scheduler, channel::Jitter jitter);
    void resetForTesting();

    static constexpr int kBaseDelayMs = 5000;
    static constexpr int kMaxDelayMs = 30000;
    static constexpr int kPingIntervalMs = 30000;
    static constexpr int kCookieRetryMs = 100;

Q_SIGNALS:
    // For observers and tests; the callback slots above are the channel's contract.
    void opened();
    void closed();
    void reconnectScheduled(std::chrono::milliseconds delay);

private:
    RealtimeService();

    template<typename Fn>
    struct Entry
    {
        QPointer<QObject> context;
        const QObject *identity = nullptr; // compared even after the context is gone
        QString tag;
        Fn fn;
    };
    template<typename Fn>
    void addTo(QList<Entry<Fn>> &list, QObject *context, Fn fn, const QString &tag);
    template<typename Fn>
    static void removeFrom(QList<Entry<Fn>> &list, const QObject *context, const QString &tag);
    template<typename Fn, typename Arg>
    static void callAll(const QList<Entry<Fn>> &list, const Arg &arg);
    void forgetContext(const QObject *context);

    QCoro::Task<void> waitFor(std::chrono::milliseconds delay);
    void openSocket(const QString &sessionId, quint64 generation);
    void socketEnded(QWebSocket *socket);
    void handleDisconnection();
    void scheduleReconnect();
    void startPingTimer();
    void sendPing();
    void dropSocket();
    void stopTimers();

    std::shared_ptr<channel::Scheduler> m_scheduler;
    channel::Jitter m_jitter;

    QWebSocket *m_socket = nullptr;
    bool m_connected = false;
    bool m_opening = false;
    bool m_stopped = false;
    int m_attempts = 0;
    quint64 m_generation = 0; // raised by disconnect(): older attempts give up
    channel::Scheduler::Handle m_reconnectTimer = 0;
    channel::Scheduler::Handle m_pingTimer = 0;
    channel::Scheduler::Handle m_cookieWait = 0;
    QList<QPointer<QObject>> m_wakeOnStop; // wakers of the waits of an opening attempt
    void wakeWaiters();

    QList<Entry<ObjectListener>> m_created;
    QList<Entry<ObjectListener>> m_updated;
    QList<Entry<IdListener>> m_deleted;
    QList<Entry<ObjectListener>> m_approved;
    QList<Entry<ObjectListener>> m_roomChanged;
    QHash<const QObject *, QMetaObject::Connection> m_contextWatch;
};
