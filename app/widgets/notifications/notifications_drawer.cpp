/*
 * Shows notifications in a panel: it loads them page by page, takes in those that arrive live,
 * filters them by tab, and marks or deletes them. The widgets are disposable: a change edits the
 * drawer's own list and fields, and rebuild() then draws header, tabs and body anew from them.
 * Loading and listening begin with the first show, not with construction. Reading and deleting
 * change the list at once and put it back if the service call throws; a deletion is sent only once
 * its snack bar closes without an undo. Work that may outlive the drawer holds a QPointer and
 * tests it first.
 */
#include "widgets/notifications/notifications_drawer.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/notifications/unified_notification_service.h"
#include "utils/error_message.h"
#include "widgets/notifications/notification_bell.h"
#include "widgets/notifications/notification_item.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/pull_to_refresh.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Border and tint of the chosen tab, and its label colour in dark mode; in light mode the label
// takes the darker #047857 instead.
const QColor kDrawerAccent(0x10, 0xB9, 0x81);

// Read at the moment a widget is built. The answer is baked into style sheets, so a theme change
// shows only after a rebuild(), which the drawer's constructor ties to themeModeChanged.
bool notificationsDark()
{
    return ThemeProvider::instance().isDark();
}
QString drawerTextColour()
{
    return notificationsDark() ? QStringLiteral("#F9FAFB") : QStringLiteral("#111827");
}
QString greyColour()
{
    return notificationsDark() ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280");
}

// A page reply without its list: the drawer names this failure itself, since the generic
// text would hide that the service answered but sent nothing to show.
struct MissingNotifications : std::runtime_error
{
    // Needs a type of its own so that _loadNotifications can catch it ahead of its catch (...).
    // _loadMoreNotifications makes no difference between this and other failures.
    MissingNotifications() : std::runtime_error("No notifications data received") {}
};

// The "notifications" of a page reply, decoded; one bad element fails the page.
QList<AppNotification> decodePage(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(QStringLiteral("notifications"));
    // value() gives Undefined for an absent key and Null for an explicit null; both count as no
    // list. An empty array is neither: it passes and yields an empty page, which the drawer shows
    // as having no notifications.
    if (list.isUndefined() || list.isNull())
        throw MissingNotifications();
    if (!list.isArray())
        throw DecodeError(QStringLiteral("notifications"), QStringLiteral("expected a list"));
    QList<AppNotification> page;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The index goes into the error's path, so a bad third element is reported as
        // notifications[2]. The page is a local list, so a throw here leaves the drawer's own list
        // as it was.
        if (!array[i].isObject())
            throw DecodeError(QStringLiteral("notifications[%1]").arg(i), QStringLiteral("expected a map"));
        page.append(AppNotification::fromJson(array[i].toObject()));
    }
    return page;
}

// A flat round button whose text is a Material Icons ligature: the font draws the word as one
// glyph. The tip doubles as the accessible name, since a screen reader would otherwise be given
// the ligature word, such as "done_all". The 18 px radius is half the fixed 36 px side, which
// makes the hover background a circle.
QToolButton *drawerIconButton(const QString &ligature, const QString &tip, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(ligature);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(22);
    b->setFont(font);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(36, 36);
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: 18px; }"
                                    "QToolButton:hover { background: rgba(127,127,127,40); }")
                         .arg(drawerTextColour()));
    return b;
}

// Centred and wrapped, because the texts put in it are translations or error messages whose length
// is not known beforehand.
QLabel *textLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// The one slot for the bar now on show, shared by all drawers. As a QPointer it turns null by
// itself when the bar is destroyed, so a reader must test it before use.
QPointer<DeletionSnackBar> &currentSnackBar()
{
    static QPointer<DeletionSnackBar> bar;
    return bar;
}

} // namespace

// ---------------------------------------------------------------- tabs

namespace {

// Chips laid out in rows that wrap at the width they are given, so every bucket shows
// without a sideways scroll bar however long its translated label is.
class ChipFlow : public QWidget
{
public:
    static inline constexpr int kGap = 8;
    using QWidget::QWidget;

    // Chips are placed in the order they are added. Adding one does not lay out the others; that
    // happens at the next resize, so the chips are added before the flow is first shown.
    void addChip(QWidget *chip)
    {
        chip->setParent(this);
        m_chips << chip;
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing run through the same place(), so the height promised to the parent
    // layout is the height the rows really take.
    int heightForWidth(int width) const override { return place(width, false); }
    // Before the first layout there may be no width to wrap at, so 360 px stands in for it. The
    // resize that follows corrects the height.
    QSize sizeHint() const override { return {width() > 0 ? width() : 360, heightForWidth(width() > 0 ? width() : 360)}; }
    // A minimum width of 0 lets the flow shrink below the length of its chips in one line; they
    // wrap instead of holding the panel open.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width() > 0 ? width() : 360)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Moves the chips for the new width, then tells the parent layout that the size hints have
        // changed, since they depend on the width. Without the second step the flow could keep the
        // height of its old number of rows.
        place(width(), true);
        updateGeometry();
    }

private:
    // Walks the chips from left to right and returns the total height; only with apply does it
    // move them. Example: at width 360 the row runs from x 16 to 344. Three chips of 120 x 32
    // start at 16, 144 and 272; the third would end at 392, so it wraps to x 16, y 8 + 32 + 8 =
    // 48, and the height is 48 + 32 + 8 = 88. Without chips the result is 16, the two margins.
    int place(int width, bool apply) const
    {
        const QMargins m(16, 8, 16, 8);
        // Keeps the row at least one pixel wide when the width is smaller than the two side
        // margins, as it is at width 0.
        const int right = std::max(width - m.right(), m.left() + 1);
        int x = m.left(), y = m.top(), rowHeight = 0;
        for (QWidget *chip : m_chips) {
            // The chip's own row (label and pill) decides its size, not a button's
            // usual minimum width.
            QSize s = chip->layout() ? chip->layout()->sizeHint() : chip->sizeHint();
            s.setWidth(std::min(s.width(), right - m.left()));
            if (x > m.left() && x + s.width() > right) {
                x = m.left();
                y += rowHeight + kGap;
                rowHeight = 0;
            }
            if (apply)
                chip->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + kGap;
            rowHeight = std::max(rowHeight, s.height());
        }
        return y + rowHeight + m.bottom();
    }

    QList<QWidget *> m_chips;
};

} // namespace

// Builds one checkable chip per bucket and reports a click through onSelect; it does not change
// the selection itself. The drawer answers by storing the key and building a new row, so what is
// drawn here is fixed for the life of this widget.
NotificationRoleTabs::NotificationRoleTabs(const QList<NotificationRules::CaixaDeNotificacoes> &buckets,
                                           const std::optional<QString> &selected,
                                           std::function<void(const std::optional<QString> &)> onSelect,
                                           QWidget *parent, bool animateSelection)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationRoleTabs"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Nothing to choose from: the row takes no height in the drawer's layout, and neither a flow
    // nor a keyboard stop is made.
    if (buckets.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    auto *flow = new ChipFlow(this);
    flow->setObjectName(QStringLiteral("notificationTabRow"));
    QList<QWidget *> chips;
    // Stays null when none of the buckets has the selected key.
    QWidget *stop = nullptr;
    for (const auto &bucket : buckets) {
        // Both sides are optionals, so the bucket without a key is the chosen one when nothing is
        // selected.
        const bool isSelected = bucket.key == selected;
        auto *chip = new QPushButton;
        // The object name depends on the key alone, so the same tab has the same name in the next
        // row. rebuild() relies on that to give the keyboard focus back.
        const QString keyName = bucket.key.value_or(QStringLiteral("ALL"));
        chip->setObjectName(QStringLiteral("tab_") + keyName);
        const QString label = rotulo(bucket.key);
        const int unread = bucket.naoLidas();
        // The count is drawn in a separate label inside the button, so it is also put into the
        // button's own accessible name.
        chip->setAccessibleName(unread > 0 ? L10n::trArgs(QStringLiteral("%s, %s unread"),
                                                          {label, QString::number(unread)})
                                           : label);
        chip->setProperty("unread", unread);
        chip->setCheckable(true);
        // The kinds of notification are the drawer's tabs.
        KeyboardAccess::setChoiceRole(chip, QAccessible::PageTab);
        chip->setChecked(isSelected);
        chip->setCursor(Qt::PointingHandCursor);
        // The label and the count as a pill beside it.
        auto *row = new QHBoxLayout(chip);
        // With a pill the right margin shrinks from 14 to 8, as the pill brings padding of its
        // own.
        row->setContentsMargins(14, 6, unread > 0 ? 8 : 14, 6);
        row->setSpacing(6);
        auto *text = new QLabel(label, chip);
        text->setObjectName(QStringLiteral("tabLabel"));
        // Lets presses fall through to the button beneath; otherwise the label would sit between
        // the pointer and the chip. The pill below does the same.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        text->setStyleSheet(QStringLiteral("color: %1; font-weight: %2; background: transparent;")
                                .arg(isSelected ? (notificationsDark() ? kDrawerAccent.name() : QStringLiteral("#047857")) : drawerTextColour(),
                                     isSelected ? QStringLiteral("700") : QStringLiteral("500")));
        row->addWidget(text);
        if (unread > 0) {
            auto *pill = new QLabel(QString::number(unread), chip);
            pill->setObjectName(QStringLiteral("tabUnreadPill"));
            pill->setAttribute(Qt::WA_TransparentForMouseEvents);
            pill->setAlignment(Qt::AlignCenter);
            pill->setMinimumWidth(20);
            pill->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 1px 6px;"
                                               " font-size: 11px; font-weight: 700;")
                                    .arg(isSelected ? QStringLiteral("#047857") : QStringLiteral("#4B5563")));
            row->addWidget(pill);
        }
        chip->setMinimumSize(row->sizeHint());
        const QString border = isSelected ? kDrawerAccent.name() : (notificationsDark() ? QStringLiteral("#374151") : QStringLiteral("#D1D5DB"));
        // Draws the chip with its tint at fraction t: the alpha is 0.12 * t, so 0.06 halfway.
        // HexArgb is needed because the plain name() of a colour drops the alpha and would paint a
        // solid green. A chip that is not selected comes out the same for any t.
        auto style = [chip, border, isSelected](double t) {
            QColor tint = kDrawerAccent;
            tint.setAlphaF(float(0.12 * t));
            chip->setStyleSheet(QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 16px;"
                                               " background: %3; }")
                                    .arg(isSelected ? 2 : 1)
                                    .arg(border, isSelected ? tint.name(QColor::HexArgb) : QStringLiteral("transparent")));
        };
        // Sets the finished look first, which is all an unanimated chip gets. The animation then
        // runs the same function again from 0 to 1.
        style(1.0);
        if (isSelected && animateSelection) {
            // The newly chosen chip takes its tint in 140 ms.
            Motion::run(chip, kTabAnimationMs, 0.0, 1.0, Motion::easeOutCubic(), style);
        }
        // The key is captured by value, since the bucket belongs to a list that may be gone by the
        // time of the click.
        connect(chip, &QPushButton::clicked, this, [onSelect, key = bucket.key] { onSelect(key); });
        flow->addChip(chip);
        chips << chip;
        if (isSelected)
            stop = chip;
    }
    outer->addWidget(flow);
    // The kinds are one Tab stop, on the chosen kind. A kind only shows other
    // notifications of those loaded, so the arrows choose as they move; the drawer draws
    // the tabs anew for it, so the choice waits until the key has been handled.
    auto *keys = new RovingFocus(flow);
    keys->setItems(chips);
    keys->setStop(stop);
    keys->setChoosesAfterMove(true);
}

// ---------------------------------------------------------------- snack bar

DeletionSnackBar::DeletionSnackBar(QWidget *window, std::function<void(bool)> closed)
    : QFrame(window), m_closed(std::move(closed)), m_timer(new QTimer(this))
{
    // At most one bar is open. Dismissing the older one runs its callback here and now, so its
    // deletion goes out before the new bar appears and can no longer be undone. It must come
    // before the slot is overwritten, or the older bar could not be reached.
    if (currentSnackBar())
        currentSnackBar()->dismiss();
    currentSnackBar() = this;
    setObjectName(QStringLiteral("deletionSnackBar"));
    setStyleSheet(QStringLiteral("#deletionSnackBar { background: #323232; border-radius: 8px; }"
                                 "QLabel { color: white; font-size: 14px; }"
                                 "QPushButton { color: #34D399; background: transparent; border: none;"
                                 " font-weight: 700; font-size: 14px; padding: 4px 8px; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->addWidget(new QLabel(L10n::tr(QStringLiteral("Notification deleted")), this), 1);
    auto *undoButton = new QPushButton(L10n::tr(QStringLiteral("Undo")), this);
    undoButton->setObjectName(QStringLiteral("undoButton"));
    undoButton->setCursor(Qt::PointingHandCursor);
    connect(undoButton, &QPushButton::clicked, this, &DeletionSnackBar::undo);
    layout->addWidget(undoButton);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DeletionSnackBar::dismiss);
    // The time left for an undo. The deletion waits for it, because finish() is what reports the
    // outcome.
    m_timer->start(4000);
    if (window) {
        // Centred, 24 px above the bottom edge, at most 480 px wide with 16 px free at each side.
        // A window of 400 gives a width of 368 at x 16; one of 1000 gives 480 at x 260.
        const int w = std::min(480, window->width() - 32);
        resize(w, sizeHint().height());
        move((window->width() - w) / 2, window->height() - height() - 24);
    }
    // A child added to a window that is already visible stays hidden until shown, and raise() puts
    // it above its siblings.
    show();
    raise();
}

// Covers a bar destroyed along with its window, without dismiss(): the callback still runs, with
// false, so the deletion is sent and not lost.
DeletionSnackBar::~DeletionSnackBar()
{
    finish();
}

// The bar now open, or null. The drawer uses it to let the undo shortcut act on the bar although
// the keyboard focus is elsewhere.
DeletionSnackBar *DeletionSnackBar::current()
{
    return currentSnackBar();
}

// The flag has to be set before dismiss(), which passes it on to the callback straight away.
void DeletionSnackBar::undo()
{
    m_undone = true;
    dismiss();
}

// Reports the outcome at once but leaves the object alive until the event loop runs again, since
// it is called from the bar's own button and timer.
void DeletionSnackBar::dismiss()
{
    finish();
    hide();
    deleteLater();
}

// Runs the callback exactly once, whichever of undo, timeout, replacement or destruction comes
// first. Both dismiss() and the destructor call it, so the second call must do nothing.
void DeletionSnackBar::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A bar clears the slot only if it still holds it, so it cannot wipe out a newer one.
    if (currentSnackBar() == this)
        currentSnackBar() = nullptr;
    // Moved into a local, so whatever the callback captured is released when this returns. An
    // empty function tests false and is skipped.
    if (auto closed = std::move(m_closed))
        closed(m_undone);
}

// ---------------------------------------------------------------- drawer

NotificationsDrawer::NotificationsDrawer(AuthProvider *auth, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_explicitAuth(auth != nullptr),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }), m_ageTimer(new QTimer(this)),
      m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("notificationsDrawer"));
    setAccessibleName(L10n::tr(QStringLiteral("Notifications")));
    // A list: the panel holding it opens at its full height, whatever the list holds.
    AdaptivePanel::setFillsPanel(this);
    // The colours are written into the style sheets when the widgets are built, so a new theme
    // needs new widgets.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] { rebuild(); });
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_ageTimer->setInterval(60000);
    // A card is given the current time when it is built and does not ask again, so the list is
    // rebuilt once a minute to renew it. A hidden drawer skips this. The timer is started in
    // start().
    connect(m_ageTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            rebuild();
    });
    rebuild();
}

NotificationsDrawer::~NotificationsDrawer() = default;

// The flag decides, not a null test on the pointer: a drawer that was given a provider does not
// switch to appAuth() even if that pointer has become null.
AuthProvider *NotificationsDrawer::auth() const
{
    return m_explicitAuth ? m_auth.data() : appAuth();
}

// A widget can be shown many times; start() lets only the first one through.
void NotificationsDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

// Arrives here when the focused child has not handled the key itself. With no bar open the
// shortcut has nothing to undo and goes on to the base class.
void NotificationsDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Undo)) {
        if (DeletionSnackBar *bar = DeletionSnackBar::current()) {
            event->accept();
            bar->undo();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Runs once in the drawer's life. The guard also keeps the live signal from being connected twice,
// which would add each arrival to the list twice.
void NotificationsDrawer::start()
{
    if (m_started)
        return;
    m_started = true;
    AppStart::runDetached(_loadNotifications());
    _setupRealtimeListener();
    m_ageTimer->start();
}

// Only filters the notifications already loaded; no request is made. The comparison must come
// before the key is stored, or it would find no change and the new tab would not animate.
void NotificationsDrawer::selectBucket(const std::optional<QString> &key)
{
    m_animateTabs = m_selectedKey != key;
    m_selectedKey = key;
    rebuild();
}

// Loads the first page and replaces the list with it; also used by Retry and by a pull. The old
// list is kept until the reply has been decoded, though the body shows the spinner meanwhile.
QCoro::Task<void> NotificationsDrawer::_loadNotifications()
{
    // The drawer may be destroyed while the reply is awaited. After each co_await the members may
    // be touched only once this pointer has been tested.
    QPointer<NotificationsDrawer> self(this);
    m_isLoading = true;
    m_error.reset();
    m_nextOffset = 0;
    m_hasMore = true;
    rebuild();
    try {
        const QJsonObject reply = co_await ApiService::instance().getNotifications(std::nullopt, kPageSize, 0);
        const QList<AppNotification> page = decodePage(reply);
        if (!self)
            co_return;
        m_notifications = page;
        m_isLoading = false;
        m_nextOffset = kPageSize;
        // A full page means there may be more, a shorter one ends the list. When the total is an
        // exact multiple of the page size, one more request is needed to find out: it brings an
        // empty page, and the button goes.
        m_hasMore = page.size() == kPageSize;
    } catch (const MissingNotifications &) {
        if (!self)
            co_return;
        m_error = L10n::tr("No notifications data received");
        m_isLoading = false;
    } catch (...) {
        // Must be taken inside the handler, as current_exception() is null outside it. It does not
        // touch the drawer, so it may come before the test of self.
        const QString text = mensagemDeErro(std::current_exception());
        if (!self)
            co_return;
        m_error = text;
        m_isLoading = false;
    }
    rebuild();
}

// Appends the next page. The guard ignores a call while one is under way or after the last page.
// On failure the offset and m_hasMore stay as they were, so the next tap asks for the same page
// again.
QCoro::Task<void> NotificationsDrawer::_loadMoreNotifications()
{
    if (m_isLoadingMore || !m_hasMore)
        co_return;
    QPointer<NotificationsDrawer> self(this);
    m_isLoadingMore = true;
    rebuild();
    try {
        const int offset = m_nextOffset;
        const QJsonObject reply = co_await ApiService::instance().getNotifications(std::nullopt, kPageSize, offset);
        const QList<AppNotification> page = decodePage(reply);
        if (!self)
            co_return;
        m_notifications.append(page);
        m_isLoadingMore = false;
        // Counts what was asked for, not what is held: cards swiped away and notifications that
        // arrived live do not shift it.
        m_nextOffset += kPageSize;
        m_hasMore = page.size() == kPageSize;
    } catch (...) {
        if (!self)
            co_return;
        m_isLoadingMore = false; // silent: the button comes back
    }
    rebuild();
}

void NotificationsDrawer::_setupRealtimeListener()
{
    // With the drawer as receiver, Qt drops the connection when the drawer is destroyed.
    connect(&UnifiedNotificationService::instance(), &UnifiedNotificationService::notificationReceived, this,
            &NotificationsDrawer::onIncoming);
}

// The decoding comes before the change to the list, so a malformed message is logged and leaves
// the list and the widgets untouched. The place at the front is not what the user sees, since
// _sortNotifications orders the cards.
void NotificationsDrawer::onIncoming(const QJsonObject &json)
{
    try {
        m_notifications.prepend(AppNotification::fromJson(json));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("NotificationsDrawer: failed to process incoming notification: ")
                                  + QString::fromUtf8(e.what());
        return;
    }
    rebuild();
}

// Returns a filtered, sorted list and leaves m_notifications in its own order. A position in one
// is therefore no position in the other, which _handleSwipeDelete has to keep apart.
QList<AppNotification> NotificationsDrawer::_sortNotifications() const
{
    return NotificationRules::sortNotifications(NotificationRules::daCaixa(m_notifications, m_selectedKey));
}

// Without a match it does nothing, as when the notification was deleted or a reload dropped it
// while a request was running.
void NotificationsDrawer::replaceById(const AppNotification &notification)
{
    for (AppNotification &n : m_notifications)
        if (n.id() == notification.id())
            n = notification;
}

// The index was taken before the deletion and the list may have shrunk since, for instance through
// a reload. Index 7 in a list of 3 becomes 3, which appends.
void NotificationsDrawer::insertClamped(int index, const AppNotification &notification)
{
    m_notifications.insert(std::clamp<qsizetype>(index, 0, m_notifications.size()), notification);
}

// Takes its argument by value: the signal hands over a reference into the card, and _markAsRead
// rebuilds the list, which sends that card to deletion while this is still running.
QCoro::Task<void> NotificationsDrawer::_handleNotificationTap(AppNotification notification)
{
    QPointer<NotificationsDrawer> self(this);
    // _markAsRead swallows a failure of the service, so the notification opens even if it could
    // not be marked.
    if (!notification.isRead())
        co_await _markAsRead(notification);
    if (!self)
        co_return;
    QPointer<QWidget> context(this);
    co_await abrirNotificacao(context, notification);
}

// Shows the notification as read before asking the service. If the call throws, the argument,
// still the unread original, is put back in its place.
QCoro::Task<void> NotificationsDrawer::_markAsRead(AppNotification notification)
{
    if (notification.isRead())
        co_return;
    QPointer<NotificationsDrawer> self(this);
    replaceById(notification.copyWith(true));
    rebuild();
    try {
        const QString id = notification.id();
        co_await UnifiedNotificationService::instance().markAsRead(id);
    } catch (...) {
        if (!self)
            co_return;
        replaceById(notification);
        rebuild();
    }
}

QCoro::Task<void> NotificationsDrawer::_markAllAsRead()
{
    QPointer<NotificationsDrawer> self(this);
    // A snapshot from before the change. Qt lists share their data until one is written to, so the
    // loop below alters m_notifications alone. If the service fails, the snapshot replaces the
    // list as a whole.
    const QList<AppNotification> kept = m_notifications;
    for (AppNotification &n : m_notifications)
        n = n.copyWith(true);
    rebuild();
    try {
        co_await UnifiedNotificationService::instance().markAllAsRead();
    } catch (...) {
        if (!self)
            co_return;
        m_notifications = kept;
        rebuild();
    }
}

// Takes the card out of the list at once, but leaves the request to the snack bar's callback, so
// an undo within its time needs no call to the service.
void NotificationsDrawer::_handleSwipeDelete(const AppNotification &notification)
{
    const qsizetype index = std::find_if(m_notifications.begin(), m_notifications.end(),
                                         [&](const AppNotification &n) { return n.id() == notification.id(); })
                            - m_notifications.begin();
    // find_if gave the end, so the notification is no longer in the list, as after a second delete
    // of the same card.
    if (index >= m_notifications.size())
        return;
    // Deleted from the keyboard (Delete on its card): the keyboard goes on to the card
    // that takes its place in the list, or the one before it at the end.
    const QString cardName = QStringLiteral("notificationCard_") + notification.id();
    // Must be read before rebuild(), which hides the old cards and so takes the focus away from
    // them.
    QWidget *focus = QApplication::focusWidget();
    const bool keyboardOnIt = focus && focus->objectName() == cardName && isAncestorOf(focus);
    // The order on screen, taken while the deleted card is still in it; its position there tells
    // which card comes next.
    QStringList order;
    for (const AppNotification &n : _sortNotifications())
        order << n.id();
    const qsizetype place = order.indexOf(notification.id());
    m_notifications.removeAt(index);
    rebuild();
    if (keyboardOnIt && place >= 0) {
        order.removeAt(place);
        if (!order.isEmpty()) {
            // With A, B, C on screen, deleting B (place 1) leaves A, C and goes to min(1, 1),
            // which is C. Deleting C (place 2) leaves A, B and goes to min(2, 1), which is B.
            const QString next = QStringLiteral("notificationCard_") + order.at(std::min(place, order.size() - 1));
            // Once the new cards are shown (the old ones wait for deletion, hidden), and
            // only if the keyboard was not moved meanwhile.
            QPointer<NotificationsDrawer> self(this);
            QTimer::singleShot(0, this, [self, next] {
                QWidget *now = QApplication::focusWidget();
                if (!self || (now && now->isVisible() && !now->property("focusLayer").toBool()))
                    return;
                for (auto *card : self->findChildren<NotificationCard *>(next)) {
                    if (card->isVisible()) {
                        card->setFocus(Qt::OtherFocusReason);
                        break;
                    }
                }
            });
        }
    }

    // The snack bar belongs to the window, so the deletion is still sent when the sheet
    // closes meanwhile.
    QPointer<NotificationsDrawer> self(this);
    QWidget *host = window();
    if (auto *nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context()))
        host = nav->overlayHost();
    // Owned by its parent and deleted by its own dismiss(), so no pointer is kept here. The index
    // is the position in m_notifications before the removal, which is where an undo or a failed
    // request puts the card back.
    new DeletionSnackBar(host, [self, notification, index](bool undone) {
        if (undone) {
            if (self) {
                self->insertClamped(int(index), notification);
                self->rebuild();
            }
            return;
        }
        // Has no captures and takes all it needs as parameters: those are copied into the
        // coroutine and live as long as it does, while captures would go with the lambda, which
        // ends before the reply comes.
        auto send = [](QPointer<NotificationsDrawer> self, AppNotification notification, int index) -> QCoro::Task<void> {
            try {
                const QString id = notification.id();
                co_await ApiService::instance().deleteNotification(id);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("NotificationsDrawer: failed to delete notification ")
                                          + notification.id() + QStringLiteral(": ") + QString::fromUtf8(e.what());
                // The request failed, so the card comes back, provided the drawer is still there
                // to show it.
                if (self) {
                    self->insertClamped(index, notification);
                    self->rebuild();
                }
            }
        };
        AppStart::runDetached(send(self, notification, int(index)));
    });
}

// Throws away header, tabs and body and builds them again from the fields. The old ones are hidden
// and deleted later, not at once, because this can run inside a signal of one of their own
// buttons. The name of the focused tab and the scroll position must be read first, while the old
// widgets still exist.
void NotificationsDrawer::rebuild()
{
    // A tab chosen by the keyboard keeps it on its twin in the new row.
    const QString focusedTab = KeyboardAccess::focusedNameWithin(m_tabs);
    // The spinner, error and empty bodies have no scroll area, so the last known position lasts
    // through a reload.
    if (auto *scroll = m_body ? m_body->findChild<QScrollArea *>(QStringLiteral("notificationsScroll")) : nullptr)
        m_scrollValue = scroll->verticalScrollBar()->value();
    for (QWidget *w : {_header, m_tabs, m_body}) {
        if (w) {
            m_layout->removeWidget(w);
            w->hide();
            w->deleteLater();
        }
    }
    _header = _buildDrawerHeader();
    m_layout->addWidget(_header);

    QList<UserRole> roles;
    QStringList areas;
    // With nobody signed in, both lists stay empty and the buckets are worked out without roles or
    // areas.
    if (AuthProvider *a = auth(); a && a->currentUser()) {
        roles = a->currentUser()->roles();
        areas = a->currentUser()->areas();
    }
    // The animation flag is used up here by std::exchange, so a later rebuild, such as the one
    // each minute, does not play the tint again.
    m_tabs = new NotificationRoleTabs(NotificationRules::caixasDe(m_notifications, roles, areas), m_selectedKey,
                                     [this](const std::optional<QString> &key) {
                                         // Deferred: the tab row goes away with the rebuild.
                                         QTimer::singleShot(0, this, [this, key] { selectBucket(key); });
                                     },
                                     this, std::exchange(m_animateTabs, false));
    m_layout->addWidget(m_tabs);
    m_body = _buildBody();
    // The stretch gives the body the height that header and tabs leave over.
    m_layout->addWidget(m_body, 1);
    KeyboardAccess::focusTwin(m_tabs, focusedTab);
}

QWidget *NotificationsDrawer::_buildDrawerHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("drawerHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 10, 12, 10);
    row->setSpacing(6);
    auto *close = drawerIconButton(QStringLiteral("close"), L10n::tr(QStringLiteral("Close")),
                             QStringLiteral("drawerCloseButton"), header);
    connect(close, &QToolButton::clicked, this, [this] {
        AdaptivePanel::close(this);
        Q_EMIT closeRequested();
    });
    row->addWidget(close);
    auto *title = new QLabel(L10n::tr(QStringLiteral("Notifications")), header);
    title->setObjectName(QStringLiteral("drawerTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(drawerTextColour()));
    row->addWidget(title, 1);
    // Looks at the whole loaded list, not just the chosen tab, as _markAllAsRead works on all of
    // it too. The button goes with the rebuild after a tap.
    const bool anyUnread = std::any_of(m_notifications.begin(), m_notifications.end(),
                                       [](const AppNotification &n) { return !n.isRead(); });
    if (anyUnread) {
        auto *all = drawerIconButton(QStringLiteral("done_all"), L10n::tr(QStringLiteral("Mark all read")),
                               QStringLiteral("markAllReadButton"), header);
        connect(all, &QToolButton::clicked, this, [this] { AppStart::runDetached(_markAllAsRead()); });
        row->addWidget(all);
    }
    column->addLayout(row);
    auto *line = new QFrame(header);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(notificationsDark() ? QStringLiteral("#1F2937") : QStringLiteral("#E5E7EB")));
    column->addWidget(line);
    return header;
}

// Picks one of four views, and the order of the tests matters: loading hides an earlier error or
// list, and an error hides the notifications still held from before. The test for empty looks at
// the whole list, not at the chosen tab.
QWidget *NotificationsDrawer::_buildBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("drawerBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);

    if (m_isLoading) {
        layout->addStretch(1);
        auto *ring = new BusyRing(body);
        ring->setObjectName(QStringLiteral("drawerSpinner"));
        layout->addWidget(ring, 0, Qt::AlignCenter);
        layout->addStretch(1);
        return body;
    }
    if (m_error) {
        layout->setContentsMargins(24, 0, 24, 0);
        layout->addStretch(1);
        layout->addWidget(iconLabel(QStringLiteral("error_outline"), 64, QColor(0xEF, 0x44, 0x44), body), 0, Qt::AlignCenter);
        layout->addWidget(textLabel(L10n::tr(QStringLiteral("Error loading notifications")),
                                    QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(drawerTextColour()), body));
        auto *message = textLabel(*m_error, QStringLiteral("color: %1;").arg(greyColour()), body);
        message->setObjectName(QStringLiteral("drawerErrorText"));
        layout->addWidget(message);
        auto *retry = new QPushButton(L10n::tr(QStringLiteral("Retry")), body);
        retry->setObjectName(QStringLiteral("drawerRetryButton"));
        connect(retry, &QPushButton::clicked, this, [this] { AppStart::runDetached(_loadNotifications()); });
        layout->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch(1);
        return body;
    }
    if (m_notifications.isEmpty()) {
        layout->addStretch(1);
        layout->addWidget(iconLabel(QStringLiteral("notifications_none"), 64, QColor(greyColour()), body), 0, Qt::AlignCenter);
        auto *empty = textLabel(L10n::tr(QStringLiteral("No notifications")),
                                QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(drawerTextColour()), body);
        empty->setObjectName(QStringLiteral("drawerEmpty"));
        layout->addWidget(empty);
        layout->addWidget(textLabel(L10n::tr(QStringLiteral("You're all caught up!")),
                                    QStringLiteral("color: %1;").arg(greyColour()), body));
        layout->addStretch(1);
        // Nothing yet: a pull still asks the service again.
        new PullToRefresh(body, [] { return true; }, [this] { AppStart::runDetached(_loadNotifications()); });
        return body;
    }

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("notificationsScroll"));
    scroll->setAccessibleName(L10n::tr(QStringLiteral("Notifications")));
    // Keeps the scroll area itself from being a Tab stop, so the keyboard goes to the cards and
    // the button inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                         "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 0; }"
                                         "QScrollBar::handle:vertical { background: rgba(127,127,127,90);"
                                         " border-radius: 4px; min-height: 32px; }"
                                         "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                                         "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
    QScrollBar *bar = scroll->verticalScrollBar();
    // A pull counts only at the top of the list. A list too short to scroll has its value at the
    // minimum, so it passes as well.
    new PullToRefresh(scroll, [bar] { return bar->value() <= bar->minimum(); },
                      [this] { AppStart::runDetached(_loadNotifications()); });
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("notificationsList"));
    list->setAccessibleName(L10n::tr(QStringLiteral("Notifications")));
    KeyboardAccess::setAccessibleRole(list, QAccessible::List);
    list->setStyleSheet(QStringLiteral("#notificationsList { background: transparent; }"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(10);
    for (const AppNotification &n : _sortNotifications())
        column->addWidget(_buildNotificationCard(n));
    // The list ends in one of three ways: a spinner while a page is on its way, a button while
    // there may be more, or a note that there is no more.
    if (m_isLoadingMore) {
        auto *ring = new BusyRing(list);
        ring->setObjectName(QStringLiteral("loadMoreSpinner"));
        column->addWidget(ring, 0, Qt::AlignCenter);
    } else if (m_hasMore) {
        auto *more = new QPushButton(L10n::tr(QStringLiteral("Load more")), list);
        more->setObjectName(QStringLiteral("loadMoreButton"));
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                           " border-radius: 8px; padding: 8px 16px; }")
                                .arg(drawerTextColour(), notificationsDark() ? QStringLiteral("#374151") : QStringLiteral("#D1D5DB")));
        more->setText(L10n::tr(QStringLiteral("Load more")) + QStringLiteral("  ⌄"));
        connect(more, &QPushButton::clicked, this, [this] { AppStart::runDetached(_loadMoreNotifications()); });
        column->addWidget(more, 0, Qt::AlignCenter);
    } else {
        auto *end = textLabel(L10n::tr(QStringLiteral("No more notifications")),
                              QStringLiteral("color: %1;").arg(greyColour()), list);
        end->setObjectName(QStringLiteral("noMoreNotifications"));
        column->addWidget(end);
    }
    // Takes up the spare height, so a few cards stay at the top at their own size.
    column->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    const int value = m_scrollValue;
    // The new list has not been laid out yet and its scroll bar has no range, so setting 600 now
    // would be cut to 0. One turn of the event loop later the range is there. With the scroll area
    // as context, the call is dropped if another rebuild has deleted it.
    QTimer::singleShot(0, scroll, [scroll, value] { scroll->verticalScrollBar()->setValue(value); });
    return body;
}

QWidget *NotificationsDrawer::_buildNotificationCard(const AppNotification &notification)
{
    // Made without a parent; adding it to the list's layout gives it one. The time is passed in
    // from m_clock and stays fixed for the card.
    auto *card = new NotificationCard(notification, m_clock());
    connect(card, &NotificationCard::tapped, this,
            [this](const AppNotification &n) { AppStart::runDetached(_handleNotificationTap(n)); });
    connect(card, &NotificationCard::swiped, this, [this](const AppNotification &n) {
        // Deferred, with a copy of the notification: the deletion rebuilds the list and discards
        // the card that is still in the middle of sending this signal.
        QTimer::singleShot(0, this, [this, n] { _handleSwipeDelete(n); });
    });
    return card;
}

// ---------------------------------------------------------------- panel

QWidget *openNotificationsDrawer(RootNavigator &navigator, AuthProvider *auth)
{
    // The builders hold a QPointer, so one that runs after the provider is gone gets null and not
    // a dangling pointer.
    QPointer<AuthProvider> provider(auth);
    // Narrow: a sheet with rounded top corners that opens at 75 % of the height and
    // drags between 50 % and 90 %.
    PanelBuilder narrow = [provider, explicitAuth = auth != nullptr] {
        auto *drawer = new NotificationsDrawer(explicitAuth ? provider.data() : nullptr);
        auto *sheet = new PanelSheet(drawer);
        sheet->setObjectName(QStringLiteral("notificationsSheet"));
        AdaptivePanel::setSheetExtent(sheet, {0.75, 0.5, 0.9});
        return sheet;
    };
    // Here the drawer is the panel's content directly, without a sheet around it. Both builders
    // make a new drawer, which loads its own list when it is first shown.
    PanelBuilder wide = [provider, explicitAuth = auth != nullptr] {
        return new NotificationsDrawer(explicitAuth ? provider.data() : nullptr);
    };
    return AdaptivePanel::openSideSheet(&navigator, std::move(narrow), 400, std::move(wide));
}
