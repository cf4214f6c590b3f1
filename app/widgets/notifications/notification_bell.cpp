/*
 * Keeps the bell's badge in step with the hub's unread count, and opens what a notification points
 * to, from a drawer entry or from a clicked desktop toast. Both openings are coroutines that run
 * in the same order: switch role if needed, check that the context widget is still alive and on
 * screen, then navigate. The root navigator is looked up afresh at each use instead of being
 * stored, so a missing one makes a step do nothing or lets it fall back.
 */
#include "widgets/notifications/notification_bell.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/window_forward.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/navigation_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/notifications/unified_notification_service.h"
#include "utils/notification_rules.h"
#include "widgets/common/toast_notification.h"
#include "widgets/notifications/notification_item.h"
#include "widgets/notifications/notifications_drawer.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Null both when no context is set and when the context is some other kind of widget, so callers
// test the result.
RootNavigator *rootNavigator()
{
    return dynamic_cast<RootNavigator *>(NavigationService::instance().context());
}

// Callers pass a QPointer, which reads as null once its widget is destroyed; a widget inside a
// hidden parent also counts as not shown.
bool shown(const QWidget *w)
{
    return w && w->isVisible();
}

// The shared info toast: it sits at the top of the overlay, clear of the bottom bar of
// narrow windows, and a screen reader announces it.
void infoToast(QWidget *context, const QString &text, int ms)
{
    // On the navigator, the toast does not depend on the sheet around `context`, which
    // abrirNotificacao pops right after the switch.
    QWidget *host = rootNavigator();
    if (!host)
        host = context;
    if (!host)
        return;
    ToastNotification::show(host, text, ToastType::info, std::chrono::milliseconds(ms));
}

// The user acts in the role the notification addresses when they hold it.
QCoro::Task<void> swapRoleIfNeeded(QPointer<QWidget> context, std::optional<QString> roleText)
{
    AuthProvider *auth = appAuth();
    if (!auth || !auth->currentUser())
        co_return;
    // This reference is read only before the co_await, since switching roles may change the user
    // behind it.
    const User &user = *auth->currentUser();
    const auto role = NotificationRules::papelParaAbrir(user.roles(), user.role(), roleText);
    if (!role)
        co_return;
    try {
        // A failed switch ends this coroutine normally, so neither caller needs to handle an
        // exception, and no toast claims a role that was not taken.
        co_await auth->switchRole(*role);
    } catch (...) {
        co_return; // stays in the active role; the opening goes on
    }
    if (shown(context))
        infoToast(context, L10n::trArgs(QStringLiteral("Viewing as %s"), {NotificationRules::rotuloDoPapel(*role)}), 2000);
}

// The overlay route (sheet) that holds `w`, if any.
QWidget *sheetOf(QWidget *w)
{
    auto *nav = rootNavigator();
    if (!nav || !w)
        return nullptr;
    // Climbs until the parent is the overlay host, so the result is the whole sheet and not an
    // inner widget; `w` itself may be the sheet.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->parentWidget() == nav->overlayHost())
            return p;
    return nullptr;
}

} // namespace

AuthProvider *appAuth()
{
    auto *nav = rootNavigator();
    return nav ? qobject_cast<AuthProvider *>(nav->session()) : nullptr;
}

AppWait &AppWait::config()
{
    // One mutable instance for the whole process. A waiting toast click works on its own copy, so
    // a change affects later clicks only.
    static AppWait c;
    return c;
}

NotificationBell::NotificationBell(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationBell"));
    setAccessibleName(L10n::tr(QStringLiteral("Notifications")));
    setFixedSize(44, 44);
    _button = new QToolButton(this);
    _button->setObjectName(QStringLiteral("notificationBellButton"));
    _button->setToolTip(L10n::tr(QStringLiteral("Notifications")));
    _button->setAccessibleName(L10n::tr(QStringLiteral("Notifications")));
    // The text is a ligature name that the Material Icons font set below draws as a single glyph.
    _button->setText(QStringLiteral("notifications_none"));
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(24);
    _button->setFont(font);
    _button->setAutoRaise(true);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setGeometry(0, 0, 44, 44);
    const QString fg = ThemeProvider::instance().isDark() ? QStringLiteral("#E5E7EB") : QStringLiteral("#374151");
    _button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: 22px; }"
                                          "QToolButton:hover { background: rgba(127,127,127,40); }")
                               .arg(fg));
    connect(_button, &QToolButton::clicked, this, &NotificationBell::_navigateToNotifications);

    _badge = new QLabel(this);
    _badge->setObjectName(QStringLiteral("notificationBadge"));
    _badge->setAlignment(Qt::AlignCenter);
    _badge->setAttribute(Qt::WA_TransparentForMouseEvents); // the circle takes no taps
    _badge->setStyleSheet(QStringLiteral("background: #EF4444; color: white; font-size: 10px; font-weight: 700;"
                                         "border-radius: 8px; padding: 0 4px;"));
    _badge->hide();

    auto &hub = UnifiedNotificationService::instance();
    // The signal only reports later changes, so the present count is read once here; setCount
    // writes to the badge, which must exist by now.
    setCount(hub.unreadCount());
    connect(&hub, &UnifiedNotificationService::badgeChanged, this, &NotificationBell::setCount);
}

// Negative counts are treated like 0; 99 gives "99" and 100 gives "99+".
QString NotificationBell::badgeText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString NotificationBell::shownBadge() const
{
    // Asks whether the badge would show if the bell did, so the answer is right even before the
    // window is on screen.
    return _badge->isVisibleTo(this) ? _badge->text() : QString();
}

void NotificationBell::setCount(int count)
{
    _count = count;
    const QString text = badgeText(count);
    _badge->setText(text);
    // Text and visibility are set before placeBadge, which measures the text and skips a hidden
    // badge.
    _badge->setVisible(!text.isEmpty());
    // The red count is said with the button, as it is seen with it.
    const QString name = L10n::tr(QStringLiteral("Notifications"));
    _button->setAccessibleName(text.isEmpty() ? name
                                              : name + QStringLiteral(", ") + L10n::trArgs("%s unread", {text}));
    placeBadge();
}

void NotificationBell::placeBadge()
{
    // A hidden badge is placed when a count shows it: sizing it would polish its style
    // sheet and load its font for nothing (a shell with no unread notices is built with
    // the badge hidden).
    if (_badge->isHidden())
        return;
    _badge->adjustSize();
    // The 16 px minimum matches the style sheet's 8 px radius, so one digit sits in a circle and
    // longer text in a pill.
    const int w = std::max(16, _badge->sizeHint().width());
    _badge->setFixedSize(w, 16);
    // The right edge stays put while the badge grows leftwards: in the 44 px bell a 16 px badge
    // starts at x = 30, a 24 px one at x = 22.
    _badge->move(width() - 4 - w + 6, 4 - 2);
    _badge->raise();
}

void NotificationBell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

void NotificationBell::_navigateToNotifications()
{
    if (auto *nav = rootNavigator())
        openNotificationsDrawer(*nav);
}

QCoro::Task<void> abrirNotificacao(QPointer<QWidget> context, AppNotification notification)
{
    co_await swapRoleIfNeeded(context, notification.forRole());
    // The role switch can take a while; if the card went away or was hidden meanwhile, the opening
    // is dropped.
    if (!shown(context))
        co_return;
    if (QWidget *sheet = sheetOf(context)) {
        if (auto *nav = rootNavigator())
            nav->popOverlay(sheet);
    }
    const QString action = notification.actionUrl().value_or(QString());
    // A missing action and a blank one are treated alike: the destination is then worked out from
    // the notification itself.
    if (action.trimmed().isEmpty()) {
        NavigationService::instance().navigateTo(NotificationRules::pathByOldMap(notification));
        co_return;
    }
    const QString path = NotificationRules::normalize(action);
    // An action leading to the notifications page ends here, with the sheet closed and no
    // navigation.
    if (path == QLatin1String("/app/notifications"))
        co_return;
    NavigationService::instance().navigateTo(path);
}

QCoro::Task<void> abrirCaminhoDoAviso(QString path, std::optional<QString> roleText)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return;
    if (auto *nav = rootNavigator()) {
        // Done before the wait, so the click brings the window up even if the wait then runs out.
        bringWindowForward(nav->window());
    }
    // Wait for a signed-in screen: the click may come while the app is still starting.
    const AppWait wait = AppWait::config();
    QElapsedTimer clock;
    clock.start();
    QPointer<QWidget> context;
    while (true) {
        // Looked up again on each round, because the navigator or the session may appear or be
        // replaced between two looks.
        auto *nav = rootNavigator();
        AuthProvider *auth = appAuth();
        if (nav && nav->isVisible() && auth && auth->currentUser()) {
            context = nav;
            break;
        }
        // Tested after the look, so even a zero limit gets one try. With 10000 ms and 300 ms, the
        // look at about 9900 ms still waits once more, and the click is given up near 10200 ms.
        if (clock.elapsed() >= wait.limit.count())
            co_return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(wait.pollInterval);
        // Suspends until the timer fires, leaving the event loop free to finish the start-up being
        // waited for.
        co_await timer;
    }
    co_await swapRoleIfNeeded(context, roleText);
    if (!shown(context))
        co_return;
    NavigationService::instance().navigateTo(NotificationRules::normalize(trimmed));
}
