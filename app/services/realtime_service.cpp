#include "services/realtime_service.h"

#include "config/api_config.h"
#include "services/api_service.h"
#include "utils/url_encoding.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace channel {

void limitIncoming(QWebSocket &socket)
{
    socket.setMaxAllowedIncomingMessageSize(kMaxIncomingMessageBytes);
    socket.setMaxAllowedIncomingFrameSize(kMaxIncomingMessageBytes);
}

struct QtScheduler::Private
{
    QObject owner;
    QHash<Scheduler::Handle, QTimer *> timers;
    Scheduler::Handle next = 0;
};

QtScheduler::QtScheduler() : d(std::make_unique<Private>()) {}
QtScheduler::~QtScheduler() = default;

Scheduler::Handle QtScheduler::start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire)
{
    const Handle handle = ++d->next;
    auto *timer = new QTimer(&d->owner);
    timer->setSingleShot(!repeat);
    timer->setInterval(delay);
    QObject::connect(timer, &QTimer::timeout, &d->owner, [this, handle, repeat, fire = std::move(fire)] {
        if (!repeat) {
            // Gone from the table before the callback runs, so the callback may start
            // a new timer or cancel this handle without harm.
            if (QTimer *t = d->timers.take(handle))
                t->deleteLater();
        }
        fire();
    });
    d->timers.insert(handle, timer);
    timer->start();
    return handle;
}

void QtScheduler::cancel(Handle handle)
{
    if (QTimer *t = d->timers.take(handle)) {
        t->stop();
        t->deleteLater();
    }
}

Scheduler::Handle ManualScheduler::start(std::chrono::milliseconds delay, bool repeat, std::function<void()> fire)
{
    m_entries.append(Entry{++m_next, delay, repeat, std::move(fire)});
    return m_next;
}

void ManualScheduler::cancel(Handle handle)
{
    m_entries.removeIf([handle](const Entry &e) { return e.handle == handle; });
}

QList<ManualScheduler::Entry> ManualScheduler::oneShots() const
{
    QList<Entry> out;
    for (const Entry &e : m_entries)
        if (!e.repeat)
            out << e;
    return out;
}

QList<ManualScheduler::Entry> ManualScheduler::periodic() const
{
    QList<Entry> out;
    for (const Entry &e : m_entries)
        if (e.repeat)
            out << e;
    return out;
}

bool ManualScheduler::fire(Handle handle)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [handle](const Entry &e) { return e.handle == handle; });
    if (it == m_entries.end())
        return false;
    const Entry entry = *it;
    if (!entry.repeat)
        m_entries.erase(it);
    entry.fire();
    return true;
}

Jitter uniformJitter()
{
    return [] { return int(QRandomGenerator::global()->bounded(1000)); };
}

std::chrono::milliseconds backOff(int attempt, int baseMs, int capMs, const Jitter &jitter)
{
    qint64 wait = capMs;
    // Past a few doublings the cap always wins; stopping early keeps the shift in range.
    if (attempt >= 0 && attempt < 20)
        wait = std::min<qint64>(qint64(baseMs) << attempt, capMs);
    const int extra = jitter ? std::clamp(jitter(), 0, 999) : 0;
    return std::chrono::milliseconds(wait + extra);
}

} // namespace channel

namespace {

// Resumes a coroutine that waits on it; fired by a timer, a socket or a stop.
class Waker : public QObject
{
    Q_OBJECT
public:
    void fire() { Q_EMIT fired(); }
Q_SIGNALS:
    void fired();
};

const QString kSessionPair = QStringLiteral("auth_session=");

} // namespace

RealtimeService &RealtimeService::instance()
{
    static RealtimeService *service = new RealtimeService();
    return *service;
}

RealtimeService::RealtimeService()
    : m_scheduler(std::make_shared<channel::QtScheduler>()), m_jitter(channel::uniformJitter())
{
}

QString RealtimeService::_getWebSocketUrl(const QString &apiBaseUrl)
{
    const QUrl base(apiBaseUrl);
    const QString baseScheme = base.scheme().toLower();
    const QString scheme = baseScheme == u"https" ? QStringLiteral("wss") : QStringLiteral("ws");
    QString host = base.host();
    if (host.contains(u':'))
        host = u'[' + host + u']';
    int port = base.port();
    if (port < 0)
        port = baseScheme == u"https" ? 443 : baseScheme == u"http" ? 80 : 0;

    // A service on this machine runs its socket endpoint on a fixed port of its own.
    if (host == u"localhost" || host == u"127.0.0.1")
        return scheme + QStringLiteral("://") + host + QStringLiteral(":7777/ws");
    if (port == 0 || port == 80 || port == 443)
        return scheme + QStringLiteral("://") + host + QStringLiteral("/ws");
    return scheme + QStringLiteral("://") + host + u':' + QString::number(port) + QStringLiteral("/ws");
}

std::optional<QString> RealtimeService::sessionIdFromCookie(const QString &cookie)
{
    if (!cookie.contains(kSessionPair))
        return std::nullopt;
    const QStringList pieces = cookie.split(u';');
    for (const QString &piece : pieces) {
        const QString pair = piece.trimmed();
        if (pair.startsWith(kSessionPair))
            return pair.mid(kSessionPair.size());
    }
    return std::nullopt;
}

std::chrono::milliseconds RealtimeService::_nextReconnectDelay() const
{
    return channel::backOff(m_attempts, kBaseDelayMs, kMaxDelayMs, m_jitter);
}

QCoro::Task<void> RealtimeService::waitFor(std::chrono::milliseconds delay)
{
    Waker waker;
    QPointer<Waker> guard(&waker);
    const auto handle = m_scheduler->start(delay, false, [guard] {
        if (guard)
            guard->fire();
    });
    m_cookieWait = handle;
    m_wakeOnStop.removeAll(nullptr);
    m_wakeOnStop.append(&waker);
    co_await qCoro(&waker, &Waker::fired);
    m_scheduler->cancel(handle);
}

QCoro::Task<void> RealtimeService::connect()
{
    m_stopped = false;
    if (m_connected || m_opening)
        co_return;
    m_opening = true;
    const quint64 generation = m_generation;
    // A disconnect() while this attempt waits hands the channel to whoever comes next.
    const auto superseded = [this, generation] { return generation != m_generation; };

    try {
        co_await ApiService::instance().initialize();
    } catch (...) {
        // No stored cookie to load is the same as none held: retried below.
    }
    if (superseded())
        co_return;
    std::optional<QString> cookie = ApiService::instance().sessionCookie();
    if (!cookie) {
        co_await waitFor(std::chrono::milliseconds(kCookieRetryMs));
        if (superseded())
            co_return;
        cookie = ApiService::instance().sessionCookie();
    }
    const std::optional<QString> sessionId = cookie ? sessionIdFromCookie(*cookie) : std::nullopt;
    if (!sessionId) {
        m_opening = false;
        scheduleReconnect();
        co_return;
    }

    Waker done;
    m_wakeOnStop.removeAll(nullptr);
    m_wakeOnStop.append(&done);
    openSocket(*sessionId, generation);
    if (m_opening && !superseded()) {
        QObject::connect(this, &RealtimeService::opened, &done, &Waker::fire);
        QObject::connect(this, &RealtimeService::reconnectScheduled, &done, &Waker::fire);
        co_await qCoro(&done, &Waker::fired);
    }
}

void RealtimeService::openSocket(const QString &sessionId, quint64 generation)
{
    Q_UNUSED(generation);
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    channel::limitIncoming(*socket);
    m_socket = socket;
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket != m_socket || !m_opening)
            return;
        m_opening = false;
        m_connected = true;
        m_attempts = 0;
        startPingTimer();
        if (onConnected)
            onConnected();
        Q_EMIT opened();
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
        if (socket == m_socket && m_connected)
            _handleMessage(text);
    });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { socketEnded(socket); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) { socketEnded(socket); });
    // The peer reads the session from the query. The address carries a credential, so
    // it is never written to a log.
    const QString address = _getWebSocketUrl(ApiConfig::baseUrl()) + QStringLiteral("?sessionId=")
        + UrlEncoding::component(sessionId);
    // A refused service address gets an empty one: the socket fails at once and the
    // session never leaves in clear.
    socket->open(ApiConfig::baseUrlAccepted() ? UrlEncoding::toUrl(address) : QUrl());
}

void RealtimeService::socketEnded(QWebSocket *socket)
{
    // Late news of a socket that was closed or replaced changes nothing.
    if (socket != m_socket)
        return;
    dropSocket();
    if (m_opening) {
        m_opening = false;
        scheduleReconnect();
        return;
    }
    if (m_connected)
        handleDisconnection();
}

void RealtimeService::dropSocket()
{
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void RealtimeService::handleDisconnection()
{
    m_connected = false;
    m_scheduler->cancel(m_pingTimer);
    m_pingTimer = 0;
    if (onDisconnected)
        onDisconnected();
    Q_EMIT closed();
    scheduleReconnect();
}

void RealtimeService::scheduleReconnect()
{
    if (m_stopped)
        return;
    const auto delay = _nextReconnectDelay();
    ++m_attempts;
    m_scheduler->cancel(m_reconnectTimer);
    m_reconnectTimer = m_scheduler->start(delay, false, [this] {
        m_reconnectTimer = 0;
        if (!m_connected && !m_stopped) {
            auto attempt = connect();
            Q_UNUSED(attempt); // runs on by itself
        }
    });
    Q_EMIT reconnectScheduled(delay);
}

void RealtimeService::startPingTimer()
{
    m_scheduler->cancel(m_pingTimer);
    m_pingTimer = m_scheduler->start(std::chrono::milliseconds(kPingIntervalMs), true, [this] { sendPing(); });
}

void RealtimeService::sendPing()
{
    if (m_connected && m_socket)
        m_socket->sendTextMessage(QStringLiteral(R"({"type":"ping"})"));
}

void RealtimeService::stopTimers()
{
    m_scheduler->cancel(m_reconnectTimer);
    m_scheduler->cancel(m_pingTimer);
    m_scheduler->cancel(m_cookieWait);
    m_reconnectTimer = 0;
    m_pingTimer = 0;
    m_cookieWait = 0;
}

QCoro::Task<void> RealtimeService::disconnect()
{
    m_stopped = true;
    ++m_generation;
    const bool wasConnected = m_connected;
    m_connected = false;
    m_opening = false;
    m_attempts = 0;
    stopTimers();
    wakeWaiters();

    QPointer<QWebSocket> socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        co_return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (wasConnected) {
        if (onDisconnected)
            onDisconnected();
        Q_EMIT closed();
    }
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        Waker closedWaker;
        QObject::connect(socket, &QWebSocket::disconnected, &closedWaker, &Waker::fire);
        // A peer that never answers the close must not hold the sign-out forever.
        QTimer::singleShot(5000, socket, &QWebSocket::abort);
        socket->close();
        if (socket && socket->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(&closedWaker, &Waker::fired);
    }
    if (socket)
        socket->deleteLater();
}

void RealtimeService::wakeWaiters()
{
    const auto waiters = std::exchange(m_wakeOnStop, {});
    for (const QPointer<QObject> &w : waiters)
        if (auto *waker = qobject_cast<Waker *>(w.data()))
            waker->fire();
}

void RealtimeService::_handleMessage(const QString &text)
{
    try {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return;
        const QJsonObject message = doc.object();
        const QJsonValue dataValue = message.value(QStringLiteral("data"));
        if (!dataValue.isObject())
            return;
        const QJsonObject data = dataValue.toObject();
        const QString type = message.value(QStringLiteral("type")).toString();

        // The member a type names must be present and of the right kind; anything else
        // leaves the message unhandled.
        const auto objectMember = [&data](const char *key) -> std::optional<QJsonObject> {
            const QJsonValue v = data.value(QLatin1String(key));
            return v.isObject() ? std::optional<QJsonObject>(v.toObject()) : std::nullopt;
        };

        if (type == u"notification") {
            if (onNotification)
                onNotification(data);
        } else if (type == u"booking_created" || type == u"booking_updated" || type == u"booking_approved") {
            const auto booking = objectMember("booking");
            if (!booking)
                return;
            const auto &list = type == u"booking_created" ? m_created
                             : type == u"booking_updated" ? m_updated
                                                          : m_approved;
            callAll(list, *booking);
        } else if (type == u"booking_deleted") {
            const QJsonValue id = data.value(QStringLiteral("bookingId"));
            if (!id.isString())
                return;
            callAll(m_deleted, id.toString());
        } else if (type == u"room_booking_created" || type == u"room_booking_updated") {
            const auto roomBooking = objectMember("roomBooking");
            if (!roomBooking)
                return;
            callAll(m_roomChanged, *roomBooking);
        }
    } catch (...) {
        // A listener that fails ends this message only; the channel stays open.
    }
}

template<typename Fn>
void RealtimeService::addTo(QList<Entry<Fn>> &list, QObject *context, Fn fn, const QString &tag)
{
    if (!context || !fn)
        return;
    for (const auto &e : list)
        if (e.identity == context && e.tag == tag)
            return;
    list.append(Entry<Fn>{context, context, tag, std::move(fn)});
    if (!m_contextWatch.contains(context)) {
        m_contextWatch.insert(context, QObject::connect(context, &QObject::destroyed, this,
                                                        [this](QObject *gone) { forgetContext(gone); }));
    }
}

template<typename Fn>
void RealtimeService::removeFrom(QList<Entry<Fn>> &list, const QObject *context, const QString &tag)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->identity == context && it->tag == tag) {
            list.erase(it);
            return;
        }
    }
}

template<typename Fn, typename Arg>
void RealtimeService::callAll(const QList<Entry<Fn>> &list, const Arg &arg)
{
    // A listener may add or remove listeners while it runs: walk a copy.
    const QList<Entry<Fn>> snapshot = list;
    for (const auto &e : snapshot)
        if (e.context)
            e.fn(arg);
}

void RealtimeService::forgetContext(const QObject *context)
{
    const auto drop = [context](auto &list) {
        list.removeIf([context](const auto &e) { return e.identity == context; });
    };
    drop(m_created);
    drop(m_updated);
    drop(m_deleted);
    drop(m_approved);
    drop(m_roomChanged);
    m_contextWatch.remove(context);
}

void RealtimeService::addBookingCreatedListener(QObject *context, ObjectListener listener, const QString &tag)
{
    addTo(m_created, context, std::move(listener), tag);
}
void RealtimeService::removeBookingCreatedListener(QObject *context, const QString &tag)
{
    removeFrom(m_created, context, tag);
}
void RealtimeService::addBookingUpdatedListener(QObject *context, ObjectListener listener, const QString &tag)
{
    addTo(m_updated, context, std::move(listener), tag);
}
void RealtimeService::removeBookingUpdatedListener(QObject *context, const QString &tag)
{
    removeFrom(m_updated, context, tag);
}
void RealtimeService::addBookingDeletedListener(QObject *context, IdListener listener, const QString &tag)
{
    addTo(m_deleted, context, std::move(listener), tag);
}
void RealtimeService::removeBookingDeletedListener(QObject *context, const QString &tag)
{
    removeFrom(m_deleted, context, tag);
}
void RealtimeService::addBookingApprovedListener(QObject *context, ObjectListener listener, const QString &tag)
{
    addTo(m_approved, context, std::move(listener), tag);
}
void RealtimeService::removeBookingApprovedListener(QObject *context, const QString &tag)
{
    removeFrom(m_approved, context, tag);
}
void RealtimeService::addRoomBookingChangedListener(QObject *context, ObjectListener listener, const QString &tag)
{
    addTo(m_roomChanged, context, std::move(listener), tag);
}
void RealtimeService::removeRoomBookingChangedListener(QObject *context, const QString &tag)
{
    removeFrom(m_roomChanged, context, tag);
}

int RealtimeService::listenerCount(List list) const
{
    switch (list) {
    case List::BookingCreated: return int(m_created.size());
    case List::BookingUpdated: return int(m_updated.size());
    case List::BookingDeleted: return int(m_deleted.size());
    case List::BookingApproved: return int(m_approved.size());
    case List::RoomBookingChanged: return int(m_roomChanged.size());
    }
    return 0;
}

void RealtimeService::setTimingForTesting(std::shared_ptr<channel::Scheduler> scheduler, channel::Jitter jitter)
{
    resetForTesting();
    m_scheduler = scheduler ? std::move(scheduler) : std::make_shared<channel::QtScheduler>();
    m_jitter = jitter ? std::move(jitter) : channel::uniformJitter();
}

void RealtimeService::resetForTesting()
{
    ++m_generation;
    stopTimers();
    wakeWaiters();
    dropSocket();
    m_connected = false;
    m_opening = false;
    m_stopped = false;
    m_attempts = 0;
    onNotification = nullptr;
    onConnected = nullptr;
    onDisconnected = nullptr;
    m_created.clear();
    m_updated.clear();
    m_deleted.clear();
    m_approved.clear();
    m_roomChanged.clear();
    for (const auto &c : std::as_const(m_contextWatch))
        QObject::disconnect(c);
    m_contextWatch.clear();
}

#include "realtime_service.moc"
