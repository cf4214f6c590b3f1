#include "services/notifications/unified_notification_service.h"

#include "app_start.h"
#include "services/api_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "services/realtime_service.h"
#include "utils/notification_rules.h"

#include <QJsonValue>


namespace {

NoticesChannel appChannel()
{
    NoticesChannel c;
    c.setCallbacks = [](std::function<void(const QJsonObject &)> onNotification, std::function<void()> onConnected,
                        std::function<void()> onDisconnected) {
        auto &rt = RealtimeService::instance();
        rt.onNotification = std::move(onNotification);
        rt.onConnected = std::move(onConnected);
        rt.onDisconnected = std::move(onDisconnected);
    };
    c.connect = [] { return RealtimeService::instance().connect(); };
    c.disconnect = [] { return RealtimeService::instance().disconnect(); };
    c.isConnected = [] { return RealtimeService::instance().isConnected(); };
    return c;
}

// A count member of the reply: an integer or absent.
std::optional<int> intMember(const QJsonObject &reply, const QString &key)
{
    const QJsonValue v = reply.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const double d = v.toDouble(0.5);
    if (!v.isDouble() || d != double(qint64(d)))
        throw std::runtime_error("count is not an integer");
    return int(d);
}

} // namespace

UnifiedNotificationService::UnifiedNotificationService()
{
    // They exist on every platform; nothing of theirs runs on the desktop.
    LocalNotificationService::instance();
    WebNotificationService::instance();
}

UnifiedNotificationService &UnifiedNotificationService::instance()
{
    static auto *service = new UnifiedNotificationService;
    return *service;
}

const NoticesChannel &UnifiedNotificationService::noticeChannel() const
{
    if (!m_channel.connect) {
        static const NoticesChannel app = appChannel();
        return app;
    }
    return m_channel;
}

void UnifiedNotificationService::setChannel(NoticesChannel noticeChannel)
{
    m_channel = std::move(noticeChannel);
}

void UnifiedNotificationService::resetForTesting()
{
    m_unread = 0;
    m_initialized = false;
    m_desiredChannel = false;
    m_channel = {};
    DesktopNotificationService::instance().resetForTesting();
}

bool UnifiedNotificationService::tempoRealConectado() const
{
    return noticeChannel().isConnected && noticeChannel().isConnected();
}

QCoro::Task<void> UnifiedNotificationService::initialize()
{
    if (m_initialized)
        co_return;
    try {
        // The channel's callbacks first: at start the channel may open while the desktop
        // is still being asked (a notice that comes then is counted, not shown).
        noticeChannel().setCallbacks([this](const QJsonObject &n) { handleIncoming(n); },
                             [this] {
                                 Q_EMIT realTimeChanged(true);
                                 AppStart::runDetached(refreshUnreadCount());
                             },
                             [this] { Q_EMIT realTimeChanged(false); });
        co_await DesktopNotificationService::instance().initialize();
        m_initialized = true;
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("inicializacao dos avisos"),
                                                  std::current_exception());
    }
}

void UnifiedNotificationService::handleIncoming(const QJsonObject &notification)
{
    Q_EMIT notificationReceived(notification);
    showDesktopToast(notification);
    setUnread(m_unread + 1);
}

void UnifiedNotificationService::showDesktopToast(const QJsonObject &notification)
{
    NotificationRules::NoticeContent content;
    try {
        content = NotificationRules::noticeContent(notification);
    } catch (...) {
        DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("exibir aviso nativo"), std::current_exception());
        return;
    }
    try {
        const NotificationRules::DesktopText text = NotificationRules::forSystemNotice(content.title, content.body);
        DesktopNotificationService::instance().showNotification(text.title, text.body, content.path,
                                                                content.forRole);
    } catch (...) {
    }
}

QCoro::Task<void> UnifiedNotificationService::refreshUnreadCount()
{
    try {
        const QJsonObject reply = co_await ApiService::instance().getNotifications(false, 1, 0);
        int count = 0;
        if (const auto unread = intMember(reply, QStringLiteral("unreadCount")))
            count = *unread;
        else if (const auto total = intMember(reply, QStringLiteral("total")))
            count = *total;
        if (count != m_unread)
            setUnread(count);
    } catch (...) {
        // The count stays; the next connect or read mark refreshes it again.
    }
}

QCoro::Task<bool> UnifiedNotificationService::requestPermissionsAfterLogin()
{
    m_desiredChannel = true;
    // At start the first page comes first: opening the channel loads the TLS library
    // and its set-up, which that page does not need.
    AppStart::afterFirstFrame([this] {
        if (!m_desiredChannel)
            return; // signed out again in the meantime
        AppStart::runDetached(noticeChannel().connect());
        AppStart::runDetached(refreshUnreadCount());
    });
    co_return true;
}

QCoro::Task<bool> UnifiedNotificationService::tentarRegistrarDeNovo()
{
    auto &desktop = DesktopNotificationService::instance();
    // Both set-ups record their own failures and never throw.
    if (!m_initialized)
        co_await initialize();
    else if (!desktop.isReady())
        co_await desktop.initialize();

    bool channelOk = true;
    if (m_desiredChannel && !tempoRealConectado()) {
        try {
            co_await noticeChannel().connect();
        } catch (...) {
            DiagnosticoDeAvisos::instancia().registrar(QStringLiteral("reconectar tempo real"),
                                                      std::current_exception());
        }
        channelOk = tempoRealConectado();
    }
    co_return desktop.isReady() && channelOk;
}

QCoro::Task<void> UnifiedNotificationService::disconnectWebSocket()
{
    m_desiredChannel = false;
    co_await noticeChannel().disconnect();
    setUnread(0);
}

QCoro::Task<void> UnifiedNotificationService::markAsRead(const QString &notificationId)
{
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().markNotificationAsRead(notificationId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await refreshUnreadCount();
        std::rethrow_exception(failure);
    }
    if (m_unread > 0)
        setUnread(m_unread - 1);
    AppStart::runDetached(refreshUnreadCount());
}

QCoro::Task<void> UnifiedNotificationService::markAllAsRead()
{
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().markAllNotificationsAsRead();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await refreshUnreadCount();
        std::rethrow_exception(failure);
    }
    setUnread(0);
    AppStart::runDetached(refreshUnreadCount());
}

void UnifiedNotificationService::setUnread(int unread)
{
    m_unread = unread;
    Q_EMIT badgeChanged(unread);
}
