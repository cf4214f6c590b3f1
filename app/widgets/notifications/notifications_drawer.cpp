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
#include "widgets/common/overlay_dialogs.h"

#include <QDebug>
#include <QHBoxLayout>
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

const QColor kAccent(0x10, 0xB9, 0x81);

bool dark()
{
    return ThemeProvider::instance().isDark();
}
QString textColour()
{
    return dark() ? QStringLiteral("#F9FAFB") : QStringLiteral("#111827");
}
QString greyColour()
{
    return dark() ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280");
}

// The "notifications" of a page reply, decoded; one bad element fails the page.
QList<AppNotification> decodePage(const QJsonObject &reply)
{
    const QJsonValue list = reply.value(QStringLiteral("notifications"));
    if (list.isUndefined() || list.isNull())
        throw std::runtime_error("No notifications data received");
    if (!list.isArray())
        throw DecodeError(QStringLiteral("notifications"), QStringLiteral("expected a list"));
    QList<AppNotification> page;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array[i].isObject())
            throw DecodeError(QStringLiteral("notifications[%1]").arg(i), QStringLiteral("expected a map"));
        page.append(AppNotification::fromJson(array[i].toObject()));
    }
    return page;
}

QToolButton *iconButton(const QString &ligature, const QString &tip, const QString &name, QWidget *parent)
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
                         .arg(textColour()));
    return b;
}

QLabel *textLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

QPointer<DeletionSnackBar> &currentSnackBar()
{
    static QPointer<DeletionSnackBar> bar;
    return bar;
}

} // namespace

// ---------------------------------------------------------------- tabs

NotificationRoleTabs::NotificationRoleTabs(const QList<NotificationRules::CaixaDeNotificacoes> &buckets,
                                           const std::optional<QString> &selected,
                                           std::function<void(const std::optional<QString> &)> onSelect,
                                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationRoleTabs"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (buckets.isEmpty()) {
        setFixedHeight(0);
        hide();
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *row = new QWidget(scroll);
    row->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    for (const auto &bucket : buckets) {
        const bool isSelected = bucket.key == selected;
        auto *chip = new QPushButton(row);
        const QString keyName = bucket.key.value_or(QStringLiteral("ALL"));
        chip->setObjectName(QStringLiteral("tab_") + keyName);
        const QString label = rotulo(bucket.key);
        const int unread = bucket.naoLidas();
        chip->setText(unread > 0 ? QStringLiteral("%1  %2").arg(label).arg(unread) : label);
        chip->setAccessibleName(label);
        chip->setProperty("unread", unread);
        chip->setCheckable(true);
        chip->setChecked(isSelected);
        chip->setCursor(Qt::PointingHandCursor);
        const QString border = isSelected ? kAccent.name() : (dark() ? QStringLiteral("#374151") : QStringLiteral("#D1D5DB"));
        QColor tint = kAccent;
        tint.setAlphaF(0.12f);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 16px; padding: 6px 14px;"
                                           " color: %3; font-weight: %4; background: %5; }")
                                .arg(isSelected ? 2 : 1)
                                .arg(border, isSelected ? kAccent.name() : textColour(),
                                     isSelected ? QStringLiteral("700") : QStringLiteral("500"),
                                     isSelected ? tint.name(QColor::HexArgb) : QStringLiteral("transparent")));
        connect(chip, &QPushButton::clicked, this, [onSelect, key = bucket.key] { onSelect(key); });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    scroll->setWidget(row);
    scroll->setFixedHeight(row->sizeHint().height() + 6);
    outer->addWidget(scroll);
}

// ---------------------------------------------------------------- snack bar

DeletionSnackBar::DeletionSnackBar(QWidget *window, std::function<void(bool)> closed)
    : QFrame(window), _closed(std::move(closed)), _timer(new QTimer(this))
{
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
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &DeletionSnackBar::dismiss);
    _timer->start(4000);
    if (window) {
        const int w = std::min(480, window->width() - 32);
        resize(w, sizeHint().height());
        move((window->width() - w) / 2, window->height() - height() - 24);
    }
    show();
    raise();
}

DeletionSnackBar::~DeletionSnackBar()
{
    finish();
}

DeletionSnackBar *DeletionSnackBar::current()
{
    return currentSnackBar();
}

void DeletionSnackBar::undo()
{
    _undone = true;
    dismiss();
}

void DeletionSnackBar::dismiss()
{
    finish();
    hide();
    deleteLater();
}

void DeletionSnackBar::finish()
{
    if (_finished)
        return;
    _finished = true;
    if (currentSnackBar() == this)
        currentSnackBar() = nullptr;
    if (auto closed = std::move(_closed))
        closed(_undone);
}

// ---------------------------------------------------------------- drawer

NotificationsDrawer::NotificationsDrawer(AuthProvider *auth, QWidget *parent)
    : QWidget(parent), _auth(auth), _explicitAuth(auth != nullptr),
      _clock([] { return QDateTime::currentDateTimeUtc(); }), _ageTimer(new QTimer(this)),
      _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("notificationsDrawer"));
    setAccessibleName(L10n::tr(QStringLiteral("Notifications")));
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _ageTimer->setInterval(60000);
    connect(_ageTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            rebuild();
    });
    rebuild();
}

NotificationsDrawer::~NotificationsDrawer() = default;

AuthProvider *NotificationsDrawer::auth() const
{
    return _explicitAuth ? _auth.data() : authDoApp();
}

void NotificationsDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void NotificationsDrawer::start()
{
    if (_started)
        return;
    _started = true;
    AppStart::runDetached(_loadNotifications());
    _setupRealtimeListener();
    _ageTimer->start();
}

void NotificationsDrawer::selectBucket(const std::optional<QString> &key)
{
    _selectedKey = key;
    rebuild();
}

QCoro::Task<void> NotificationsDrawer::_loadNotifications()
{
    QPointer<NotificationsDrawer> self(this);
    _isLoading = true;
    _error.reset();
    _nextOffset = 0;
    _hasMore = true;
    rebuild();
    try {
        const QJsonObject reply = co_await ApiService::instance().getNotifications(std::nullopt, kPageSize, 0);
        const QList<AppNotification> page = decodePage(reply);
        if (!self)
            co_return;
        _notifications = page;
        _isLoading = false;
        _nextOffset = kPageSize;
        _hasMore = page.size() == kPageSize;
    } catch (...) {
        const QString text = mensagemDeErro(std::current_exception());
        if (!self)
            co_return;
        _error = text;
        _isLoading = false;
    }
    rebuild();
}

QCoro::Task<void> NotificationsDrawer::_loadMoreNotifications()
{
    if (_isLoadingMore || !_hasMore)
        co_return;
    QPointer<NotificationsDrawer> self(this);
    _isLoadingMore = true;
    rebuild();
    try {
        const int offset = _nextOffset;
        const QJsonObject reply = co_await ApiService::instance().getNotifications(std::nullopt, kPageSize, offset);
        const QList<AppNotification> page = decodePage(reply);
        if (!self)
            co_return;
        _notifications.append(page);
        _isLoadingMore = false;
        _nextOffset += kPageSize;
        _hasMore = page.size() == kPageSize;
    } catch (...) {
        if (!self)
            co_return;
        _isLoadingMore = false; // silent: the button comes back
    }
    rebuild();
}

void NotificationsDrawer::_setupRealtimeListener()
{
    connect(&UnifiedNotificationService::instance(), &UnifiedNotificationService::notificationReceived, this,
            &NotificationsDrawer::_onIncoming);
}

void NotificationsDrawer::_onIncoming(const QJsonObject &json)
{
    try {
        _notifications.prepend(AppNotification::fromJson(json));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("NotificationsDrawer: failed to process incoming notification: ")
                                  + QString::fromUtf8(e.what());
        return;
    }
    rebuild();
}

QList<AppNotification> NotificationsDrawer::_sortNotifications() const
{
    return NotificationRules::ordenar(NotificationRules::daCaixa(_notifications, _selectedKey));
}

void NotificationsDrawer::replaceById(const AppNotification &notification)
{
    for (AppNotification &n : _notifications)
        if (n.id() == notification.id())
            n = notification;
}

void NotificationsDrawer::insertClamped(int index, const AppNotification &notification)
{
    _notifications.insert(std::clamp<qsizetype>(index, 0, _notifications.size()), notification);
}

QCoro::Task<void> NotificationsDrawer::_handleNotificationTap(AppNotification notification)
{
    QPointer<NotificationsDrawer> self(this);
    if (!notification.isRead())
        co_await _markAsRead(notification);
    if (!self)
        co_return;
    QPointer<QWidget> context(this);
    co_await abrirNotificacao(context, notification);
}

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
    const QList<AppNotification> kept = _notifications;
    for (AppNotification &n : _notifications)
        n = n.copyWith(true);
    rebuild();
    try {
        co_await UnifiedNotificationService::instance().markAllAsRead();
    } catch (...) {
        if (!self)
            co_return;
        _notifications = kept;
        rebuild();
    }
}

void NotificationsDrawer::_handleSwipeDelete(const AppNotification &notification)
{
    const qsizetype index = std::find_if(_notifications.begin(), _notifications.end(),
                                         [&](const AppNotification &n) { return n.id() == notification.id(); })
                            - _notifications.begin();
    if (index >= _notifications.size())
        return;
    _notifications.removeAt(index);
    rebuild();

    // The snack bar belongs to the window, so the deletion is still sent when the sheet
    // closes meanwhile.
    QPointer<NotificationsDrawer> self(this);
    QWidget *host = window();
    if (auto *nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context()))
        host = nav->overlayHost();
    new DeletionSnackBar(host, [self, notification, index](bool undone) {
        if (undone) {
            if (self) {
                self->insertClamped(int(index), notification);
                self->rebuild();
            }
            return;
        }
        auto send = [](QPointer<NotificationsDrawer> self, AppNotification notification, int index) -> QCoro::Task<void> {
            try {
                const QString id = notification.id();
                co_await ApiService::instance().deleteNotification(id);
            } catch (const std::exception &e) {
                qDebug().noquote() << QStringLiteral("NotificationsDrawer: failed to delete notification ")
                                          + notification.id() + QStringLiteral(": ") + QString::fromUtf8(e.what());
                if (self) {
                    self->insertClamped(index, notification);
                    self->rebuild();
                }
            }
        };
        AppStart::runDetached(send(self, notification, int(index)));
    });
}

void NotificationsDrawer::rebuild()
{
    if (auto *scroll = _body ? _body->findChild<QScrollArea *>(QStringLiteral("notificationsScroll")) : nullptr)
        _scrollValue = scroll->verticalScrollBar()->value();
    for (QWidget *w : {_header, _tabs, _body}) {
        if (w) {
            _layout->removeWidget(w);
            w->hide();
            w->deleteLater();
        }
    }
    _header = _buildDrawerHeader();
    _layout->addWidget(_header);

    QList<UserRole> roles;
    QStringList areas;
    if (AuthProvider *a = auth(); a && a->currentUser()) {
        roles = a->currentUser()->roles();
        areas = a->currentUser()->areas();
    }
    _tabs = new NotificationRoleTabs(NotificationRules::caixasDe(_notifications, roles, areas), _selectedKey,
                                     [this](const std::optional<QString> &key) {
                                         // Deferred: the tab row goes away with the rebuild.
                                         QTimer::singleShot(0, this, [this, key] { selectBucket(key); });
                                     },
                                     this);
    _layout->addWidget(_tabs);
    _body = _buildBody();
    _layout->addWidget(_body, 1);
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
    auto *close = iconButton(QStringLiteral("close"), L10n::tr(QStringLiteral("Close")),
                             QStringLiteral("drawerCloseButton"), header);
    connect(close, &QToolButton::clicked, this, &NotificationsDrawer::closeRequested);
    row->addWidget(close);
    auto *title = new QLabel(L10n::tr(QStringLiteral("Notifications")), header);
    title->setObjectName(QStringLiteral("drawerTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700; color: %1;").arg(textColour()));
    row->addWidget(title, 1);
    const bool anyUnread = std::any_of(_notifications.begin(), _notifications.end(),
                                       [](const AppNotification &n) { return !n.isRead(); });
    if (anyUnread) {
        auto *all = iconButton(QStringLiteral("done_all"), L10n::tr(QStringLiteral("Mark all read")),
                               QStringLiteral("markAllReadButton"), header);
        connect(all, &QToolButton::clicked, this, [this] { AppStart::runDetached(_markAllAsRead()); });
        row->addWidget(all);
    }
    column->addLayout(row);
    auto *line = new QFrame(header);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(dark() ? QStringLiteral("#1F2937") : QStringLiteral("#E5E7EB")));
    column->addWidget(line);
    return header;
}

QWidget *NotificationsDrawer::_buildBody()
{
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("drawerBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);

    if (_isLoading) {
        layout->addStretch(1);
        auto *ring = new BusyRing(body);
        ring->setObjectName(QStringLiteral("drawerSpinner"));
        layout->addWidget(ring, 0, Qt::AlignCenter);
        layout->addStretch(1);
        return body;
    }
    if (_error) {
        layout->setContentsMargins(24, 0, 24, 0);
        layout->addStretch(1);
        layout->addWidget(iconLabel(QStringLiteral("error_outline"), 64, QColor(0xEF, 0x44, 0x44), body), 0, Qt::AlignCenter);
        layout->addWidget(textLabel(L10n::tr(QStringLiteral("Error loading notifications")),
                                    QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(textColour()), body));
        auto *message = textLabel(*_error, QStringLiteral("color: %1;").arg(greyColour()), body);
        message->setObjectName(QStringLiteral("drawerErrorText"));
        layout->addWidget(message);
        auto *retry = new QPushButton(L10n::tr(QStringLiteral("Retry")), body);
        retry->setObjectName(QStringLiteral("drawerRetryButton"));
        connect(retry, &QPushButton::clicked, this, [this] { AppStart::runDetached(_loadNotifications()); });
        layout->addWidget(retry, 0, Qt::AlignCenter);
        layout->addStretch(1);
        return body;
    }
    if (_notifications.isEmpty()) {
        layout->addStretch(1);
        layout->addWidget(iconLabel(QStringLiteral("notifications_none"), 64, QColor(greyColour()), body), 0, Qt::AlignCenter);
        auto *empty = textLabel(L10n::tr(QStringLiteral("No notifications")),
                                QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(textColour()), body);
        empty->setObjectName(QStringLiteral("drawerEmpty"));
        layout->addWidget(empty);
        layout->addWidget(textLabel(L10n::tr(QStringLiteral("You're all caught up!")),
                                    QStringLiteral("color: %1;").arg(greyColour()), body));
        layout->addStretch(1);
        return body;
    }

    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("notificationsScroll"));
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
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("notificationsList"));
    list->setStyleSheet(QStringLiteral("#notificationsList { background: transparent; }"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(10);
    for (const AppNotification &n : _sortNotifications())
        column->addWidget(_buildNotificationCard(n));
    if (_isLoadingMore) {
        auto *ring = new BusyRing(list);
        ring->setObjectName(QStringLiteral("loadMoreSpinner"));
        column->addWidget(ring, 0, Qt::AlignCenter);
    } else if (_hasMore) {
        auto *more = new QPushButton(L10n::tr(QStringLiteral("Load more")), list);
        more->setObjectName(QStringLiteral("loadMoreButton"));
        more->setCursor(Qt::PointingHandCursor);
        more->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                           " border-radius: 8px; padding: 8px 16px; }")
                                .arg(textColour(), dark() ? QStringLiteral("#374151") : QStringLiteral("#D1D5DB")));
        more->setText(L10n::tr(QStringLiteral("Load more")) + QStringLiteral("  ⌄"));
        connect(more, &QPushButton::clicked, this, [this] { AppStart::runDetached(_loadMoreNotifications()); });
        column->addWidget(more, 0, Qt::AlignCenter);
    } else {
        auto *end = textLabel(L10n::tr(QStringLiteral("No more notifications")),
                              QStringLiteral("color: %1;").arg(greyColour()), list);
        end->setObjectName(QStringLiteral("noMoreNotifications"));
        column->addWidget(end);
    }
    column->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    const int value = _scrollValue;
    QTimer::singleShot(0, scroll, [scroll, value] { scroll->verticalScrollBar()->setValue(value); });
    return body;
}

QWidget *NotificationsDrawer::_buildNotificationCard(const AppNotification &notification)
{
    auto *card = new NotificationCard(notification, _clock());
    connect(card, &NotificationCard::tapped, this,
            [this](const AppNotification &n) { AppStart::runDetached(_handleNotificationTap(n)); });
    connect(card, &NotificationCard::swiped, this, [this](const AppNotification &n) {
        QTimer::singleShot(0, this, [this, n] { _handleSwipeDelete(n); });
    });
    return card;
}

// ---------------------------------------------------------------- sheet

NotificationsSheet::NotificationsSheet(AuthProvider *auth, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationsSheet"));
    _panel = new QWidget(this);
    _panel->setObjectName(QStringLiteral("notificationsSheetPanel"));
    _panel->setAttribute(Qt::WA_StyledBackground);
    const bool isDark = dark();
    _panel->setStyleSheet(QStringLiteral("#notificationsSheetPanel { background: %1; }")
                              .arg(isDark ? QStringLiteral("#0B0F17") : QStringLiteral("#F9FAFB")));
    auto *layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    _drawer = new NotificationsDrawer(auth, _panel);
    layout->addWidget(_drawer);
    connect(_drawer, &NotificationsDrawer::closeRequested, this, &NotificationsSheet::close);
    if (parent)
        parent->installEventFilter(this);
}

void NotificationsSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    fit();
}

void NotificationsSheet::fit()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    setGeometry(host->rect());
    if (width() >= 600) {
        const int w = std::min(400, width());
        _panel->setGeometry(width() - w, 0, w, height());
    } else {
        const int h = int(height() * 0.75);
        _panel->setGeometry(0, height() - h, width(), h);
    }
}

bool NotificationsSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fit();
    return QWidget::eventFilter(watched, event);
}

void NotificationsSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
    if (width() < 600) {
        // Top corners of the bottom sheet.
        return;
    }
    p.setPen(QColor(0, 0, 0, 60));
    p.drawLine(_panel->geometry().topLeft() - QPoint(1, 0), _panel->geometry().bottomLeft() - QPoint(1, 0));
}

void NotificationsSheet::mousePressEvent(QMouseEvent *event)
{
    if (!_panel->geometry().contains(event->position().toPoint()))
        close();
}

void NotificationsSheet::close()
{
    if (auto *nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context())) {
        if (parentWidget() == nav->overlayHost()) {
            nav->popOverlay(this);
            return;
        }
    }
    hide();
    deleteLater();
}

QWidget *abrirGavetaDeNotificacoes(RootNavigator &navigator, AuthProvider *auth)
{
    auto *sheet = new NotificationsSheet(auth, navigator.overlayHost());
    navigator.pushOverlay(sheet);
    return sheet;
}
