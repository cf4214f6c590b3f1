#include "widgets/profile/profile_drawer.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/navigation_service.h"
#include "services/router/redirect.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/absolute_url.h"
#include "utils/responsive_helper.h"
#include "utils/session_end.h"
#include "utils/visible_user.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/notifications/notification_bell.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/profile/profile_exit_section.h"
#include "widgets/profile/profile_notification_status.h"
#include "widgets/profile/action_button.h"
#include "widgets/profile/avatar_group.h"
#include "widgets/profile/entry_card.h"
#include "widgets/profile/field.h"
#include "widgets/profile/profile_parts.h"
#include "widgets/profile/section.h"
#include "widgets/profile/profile_role_switcher.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/user_avatar.h"
#include "widgets/profile/paired_watches.h"
#include "widgets/profile/watch_pairing_dialog.h"
#include "widgets/shell/role_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// One line of text cut with an ellipsis when the column is too narrow; text() stays whole.
class ElidedProfileLabel : public QLabel
{
public:
    ElidedProfileLabel(const QString &objectName, QWidget *parent) : QLabel(parent)
    {
        setObjectName(objectName);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// A thin line across the panel.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Palette::isDarkTheme(this) ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7));
    }
};

// The bar a narrow sheet is dragged by.
// The bar at the top of the narrow sheet. Dragging it resizes the sheet; the drawer
// decides what a drag means.
class DragHandle : public QWidget
{
public:
    explicit DragHandle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("profileDragHandle"));
        setFixedHeight(20);
        setCursor(Qt::SizeVerCursor);
    }

    std::function<void()> started;
    std::function<void(int dy)> moved;
    std::function<void(int dy)> ended;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x71, 0x71, 0x7A));
        p.drawRoundedRect(QRectF((width() - 40) / 2.0, 10, 40, 4), 2, 2);
    }
    // Taken here so the shared sheet's own drag-to-dismiss does not also run.
    void mousePressEvent(QMouseEvent *event) override
    {
        m_startY = event->globalPosition().y();
        m_dragging = true;
        if (started)
            started();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging && moved)
            moved(int(std::lround(event->globalPosition().y() - m_startY)));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        m_dragging = false;
        if (ended)
            ended(int(std::lround(event->globalPosition().y() - m_startY)));
        event->accept();
    }

private:
    qreal m_startY = 0;
    bool m_dragging = false;
};

QString wireName(UserRole role)
{
    return QString(json::WireNames<UserRole>::names[size_t(role)]);
}

// The root navigator that holds `w`, else the app's.
Navigator *navigatorOf(QWidget *w)
{
    if (Navigator *nav = rootNavigatorOf(w))
        return nav;
    return NavigationService::instance().context();
}

} // namespace

ProfileDrawer::ProfileDrawer(AuthProvider *auth, QWidget *parent)
    : QWidget(parent), m_auth(auth), m_explicitAuth(auth != nullptr)
{
    setObjectName(QStringLiteral("profileDrawer"));
    setAccessibleName(L10n::tr("Profile Settings"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (AuthProvider *a = this->auth())
        connect(a, &AuthProvider::changed, this, &ProfileDrawer::onUserChanged);
    // Restyled in place while open (queued: the shell marks the window's theme first).
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] {
        applyTheme();
        for (QWidget *w : findChildren<QWidget *>())
            w->update();
        update();
    }, Qt::QueuedConnection);
    build();
}

ProfileDrawer::~ProfileDrawer() = default;

AuthProvider *ProfileDrawer::auth() const
{
    return m_explicitAuth ? m_auth.data() : appAuth();
}

const std::optional<User> &ProfileDrawer::user() const
{
    static const std::optional<User> none;
    AuthProvider *a = auth();
    return a ? a->currentUser() : none;
}

// ---- frame --------------------------------------------------------------------------

void ProfileDrawer::build()
{
    const auto &u = user();
    if (!u)
        return;   // nobody signed in: an empty panel
    m_shownRoles = u->roles();

    auto *handle = new DragHandle(this);
    handle->hide();
    handle->started = [this] { m_dragStartFactor = m_sheetFactor; };
    handle->moved = [this](int dy) { dragSheet(dy, false); };
    handle->ended = [this](int dy) { dragSheet(dy, true); };
    m_handle = handle;
    m_column->addWidget(m_handle);
    m_column->addWidget(buildHeader());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("profileScroll"));
    // Scrolls with its content's keys and the wheel; no Tab stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAccessibleName(L10n::tr("Profile Settings"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("profileContent"));
    m_content->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(m_content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(12);

    list->addWidget(buildIdentityCard());
    if (m_shownRoles.size() > 1) {
        m_roleSlot = buildRoleSwitcherSlot();
        if (m_roleSlot)
            list->addWidget(m_roleSlot);
    }

    m_account = new profile::Section(QStringLiteral("profileAccount"), QStringLiteral("person"),
                           L10n::tr("Account"), buildAccountBody(), m_content);
    connect(m_account, &profile::Section::headerClicked, this, [this] { toggleSection(SectionId::account); });
    list->addWidget(m_account);

    m_notificationsBody = buildNotificationsBody();
    m_notifications = new profile::Section(QStringLiteral("profileNotifications"), QStringLiteral("notifications"),
                                 L10n::tr("Notifications"), m_notificationsBody, m_content);
    connect(m_notifications, &profile::Section::headerClicked, this,
            [this] { toggleSection(SectionId::notifications); });
    list->addWidget(m_notifications);

    m_security = new profile::Section(QStringLiteral("profileSecurity"), QStringLiteral("lock"),
                            L10n::tr("Security"), buildSecurityBody(), m_content);
    connect(m_security, &profile::Section::headerClicked, this, [this] { toggleSection(SectionId::security); });
    list->addWidget(m_security);

    list->addSpacing(4);
    list->addWidget(new Divider(m_content));
    list->addSpacing(4);
    list->addWidget(buildWatchEntries());
    if (QWidget *exit = buildExitSlot())
        list->addWidget(exit);
    list->addStretch(1);

    m_scroll->setWidget(m_content);
    m_column->addWidget(m_scroll, 1);
}

QWidget *ProfileDrawer::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("profileHeader"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 16, 10);
    row->setSpacing(6);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("profileClose"));
    close->setAccessibleName(L10n::tr("Close"));
    close->setToolTip(L10n::tr("Close"));
    close->setCursor(Qt::PointingHandCursor);
    close->setAutoRaise(true);
    close->setFixedSize(40, 40);
    close->setFont(Icon::font(22));
    close->setText(Icon::glyph(QStringLiteral("close")));
    connect(close, &QToolButton::clicked, this, &ProfileDrawer::closePanel);
    row->addWidget(close);
    auto *title = new QLabel(L10n::tr("Profile Settings"), header);
    title->setObjectName(QStringLiteral("profileTitle"));
    title->setAccessibleName(title->text());
    row->addWidget(title, 1);
    column->addLayout(row);
    column->addWidget(new Divider(header));
    return header;
}

QWidget *ProfileDrawer::buildIdentityCard()
{
    const User &u = *user();
    auto *card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("profileIdentityCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    m_avatar = new profile::AvatarGroup(getAbsoluteUrl(u.avatarUrl()), u.name(), card);
    connect(m_avatar, &profile::AvatarGroup::uploadRequested, this,
            [this] { AppStart::runDetached(_uploadAvatar()); });
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    m_nameLabel = new ElidedProfileLabel(QStringLiteral("profileName"), card);
    texts->addWidget(m_nameLabel);
    m_loginLabel = new ElidedProfileLabel(QStringLiteral("profileLogin"), card);
    texts->addWidget(m_loginLabel);
    m_roleBadge = new QLabel(card);
    m_roleBadge->setObjectName(QStringLiteral("profileRoleBadge"));
    texts->addSpacing(4);
    texts->addWidget(m_roleBadge, 0, Qt::AlignLeft);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    fillIdentity();
    return card;
}

void ProfileDrawer::fillIdentity()
{
    const auto &u = user();
    if (!u || !m_nameLabel)
        return;
    m_nameLabel->setText(u->name());
    m_nameLabel->setAccessibleName(u->name());
    const QString login = usuarioVisivel(u->email());
    m_loginLabel->setText(login);
    m_loginLabel->setAccessibleName(login);
    m_roleBadge->setText(wireName(u->role()));
    m_roleBadge->setAccessibleName(m_roleBadge->text());
    if (m_emailValue) {
        m_emailValue->setText(login);
        m_emailValue->setAccessibleName(login);
    }
    m_avatar->setUser(getAbsoluteUrl(u->avatarUrl()), u->name());
}

void ProfileDrawer::onUserChanged()
{
    const auto &u = user();
    if (!u) {
        // Signed out while open: show nothing more of the account.
        if (m_content)
            m_content->hide();
        return;
    }
    if (!m_nameLabel)
        return;
    fillIdentity();
    if (u->roles() != m_shownRoles && m_roleSlot == nullptr && u->roles().size() > 1) {
        m_shownRoles = u->roles();
        m_roleSlot = buildRoleSwitcherSlot();
        if (m_roleSlot)
            static_cast<QVBoxLayout *>(m_content->layout())->insertWidget(1, m_roleSlot);
    }
}

QWidget *ProfileDrawer::buildRoleSwitcherSlot()
{
    AuthProvider *provider = auth();
    if (!provider)
        return nullptr;
    auto *switcher = new ProfileRoleSwitcher(provider, m_content);
    connect(switcher, &ProfileRoleSwitcher::switched, this, &ProfileDrawer::afterRoleSwitch);
    return switcher;
}

QWidget *ProfileDrawer::buildNotificationsBody()
{
    auto *body = new ProfileNotificationStatus;
    body->setObjectName(QStringLiteral("profileNotificationsBody"));
    return body;
}

QWidget *ProfileDrawer::buildExitSlot()
{
    AuthProvider *provider = auth();
    if (!provider)
        return nullptr;
    return new ProfileExitSection(provider, m_content);
}

QWidget *ProfileDrawer::buildWatchEntries()
{
    auto *box = new QWidget(m_content);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *mine = new profile::EntryCard(QStringLiteral("profileMyWatch"), QStringLiteral("watch"),
                               L10n::tr("My watch"), L10n::tr("Your day on the Wear OS screen"), box);
    connect(mine, &QAbstractButton::clicked, this, &ProfileDrawer::openWatchPreview);
    column->addWidget(mine);
    auto *connectWatch =
        new profile::EntryCard(QStringLiteral("profileConnectWatch"), QStringLiteral("add_link"),
                      L10n::tr("Connect a watch"),
                      L10n::tr("Approve the code shown on your Wear OS watch"), box);
    connect(connectWatch, &QAbstractButton::clicked, this, &ProfileDrawer::openWatchPairing);
    column->addWidget(connectWatch);
    column->addWidget(new PairedWatchesList(auth(), box));
    return box;
}

// ---- sections -----------------------------------------------------------------------

profile::Section *ProfileDrawer::section(SectionId id) const
{
    switch (id) {
    case SectionId::account:
        return m_account;
    case SectionId::notifications:
        return m_notifications;
    case SectionId::security:
        return m_security;
    }
    return nullptr;
}

bool ProfileDrawer::isExpanded(SectionId id) const
{
    profile::Section *s = section(id);
    return s && s->expanded();
}

void ProfileDrawer::setSectionExpanded(SectionId id, bool expanded)
{
    if (profile::Section *s = section(id))
        s->setExpanded(expanded);
}

void ProfileDrawer::toggleSection(SectionId id)
{
    profile::Section *s = section(id);
    if (!s)
        return;
    const bool open = !s->expanded();
    s->setExpanded(open);
    switch (id) {
    case SectionId::account:
    case SectionId::security:
        _animateSheetSize();
        break;
    case SectionId::notifications:
        // The real body counts the registered devices afresh each time it opens.
        if (open && m_notificationsBody
            && m_notificationsBody->metaObject()->indexOfMethod("refresh()") >= 0)
            QMetaObject::invokeMethod(m_notificationsBody, "refresh");
        break;
    }
}

void ProfileDrawer::_animateSheetSize()
{
    if (!m_narrow)
        return;
    const double target = (isExpanded(SectionId::account) || isExpanded(SectionId::security))
                              ? kSheetExpanded
                              : kSheetCollapsed;
    if (target == m_sheetTarget)
        return;
    m_sheetTarget = target;
    QPointer<ProfileDrawer> self(this);
    Motion::run(this, profile::motionMs(kSheetMs), m_sheetFactor, target, Motion::fastOutSlowIn(),
                [self](double v) {
                    if (self)
                        self->applySheetFactor(v);
                });
}

void ProfileDrawer::applySheetFactor(double factor)
{
    m_sheetFactor = factor;
    if (AdaptivePanel *panel = AdaptivePanel::of(this))
        panel->setSheetFactor(factor);
}

void ProfileDrawer::dragSheet(int dy, bool released)
{
    AdaptivePanel *panel = AdaptivePanel::of(this);
    if (!m_narrow || !panel || panel->height() <= 0)
        return;
    const double wanted = m_dragStartFactor - double(dy) / panel->height();
    if (released && wanted < kSheetMin - kSheetDismissSlack) {
        // Pulled well below the smallest size: the sheet goes, as a modal sheet does.
        closePanel();
        return;
    }
    applySheetFactor(std::clamp(wanted, kSheetMin, kSheetMax));
    // A section toggled after a drag animates to its size from wherever the drag left.
    m_sheetTarget = m_sheetFactor;
}

// ---- lifecycle ----------------------------------------------------------------------

void ProfileDrawer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        firstLayout();
    }
}

void ProfileDrawer::firstLayout()
{
    applyTheme();
    if (!m_account)
        return;
    m_narrow = ResponsiveHelper::isMobile(this);
    m_handle->setVisible(m_narrow);
    if (m_narrow) {
        // The sheet's heights are this panel's to choose; the shared sheet keeps them.
        AdaptivePanel::setSheetExtent(this, {kSheetCollapsed, kSheetMin, kSheetMax});
        if (AdaptivePanel *panel = AdaptivePanel::of(this))
            panel->setSheetFactor(m_sheetFactor);
    }
    const QWidget *w = window();
    if (w->width() >= kAccountOpenMinWidth && w->height() >= kAccountOpenMinHeight)
        m_account->setExpanded(true, false);
}

void ProfileDrawer::applyTheme()
{
    m_dark = Palette::isDarkTheme(this);
    const QString text = m_dark ? QStringLiteral("#FFFFFF") : QStringLiteral("#09090B");
    const QString muted = m_dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#71717A");
    const QString border = m_dark ? QStringLiteral("#27272A") : QStringLiteral("#E4E4E7");
    const QString card = m_dark ? QStringLiteral("#111113") : QStringLiteral("#FFFFFF");
    const QString field = m_dark ? QStringLiteral("#18181B") : QStringLiteral("#F4F4F5");
    const QString tile = m_dark ? QStringLiteral("rgba(255,255,255,0.08)") : QStringLiteral("rgba(0,0,0,0.05)");
    const QString focus = m_dark ? QStringLiteral("#71717A") : QStringLiteral("#52525B");
    setStyleSheet(QStringLiteral(
        "QScrollArea#profileScroll, QWidget#profileContent { background: transparent; border: none; }"
        "QLabel { color: %1; background: transparent; }"
        "QLabel#profileTitle { font-size: 18px; font-weight: 700; }"
        "QLabel#profileName { font-size: 17px; font-weight: 700; }"
        "QLabel#profileLogin { color: %2; font-size: 13px; }"
        "QLabel#profileRoleBadge { background: %7; color: %1; border-radius: 6px; padding: 2px 8px;"
        "  font-size: 11px; font-weight: 700; letter-spacing: 1px; }"
        "QFrame#profileIdentityCard { background: %4; border: 1px solid %3; border-radius: 16px; }"
        "QToolButton#profileClose { color: %1; border: none; border-radius: 20px; background: transparent; }"
        "QToolButton#profileClose:hover { background: %7; }"
        "QLabel[role=\"caption\"] { color: %2; font-size: 13px; font-weight: 600; }"
        "QLabel[role=\"fieldIcon\"], QLabel[role=\"boxIcon\"] { color: %2; }"
        "QLabel[role=\"error\"] { color: #EF4444; font-size: 12px; }"
        "QLabel[role=\"note\"] { color: %2; font-size: 12px; }"
        "QFrame[role=\"fieldBox\"], QFrame[role=\"readonlyBox\"] { background: %5; border: 1px solid %3;"
        "  border-radius: 10px; }"
        "QFrame[role=\"fieldBox\"][invalid=\"true\"] { border-color: #EF4444; }"
        "QFrame[role=\"noteBox\"] { background: %7; border-radius: 10px; }"
        "QLineEdit { background: transparent; border: none; color: %1; font-size: 15px;"
        "  lineedit-password-character: 8226; selection-background-color: %6; }"
        "QLineEdit:disabled { color: %2; }"
        "QPushButton[role=\"eye\"] { border: none; background: transparent; color: %2; border-radius: 18px;"
        "  padding: 0; }"
        "QPushButton[role=\"eye\"]:hover { background: %7; }"
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
        "QScrollBar::handle:vertical { background: %3; border-radius: 3px; min-height: 32px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                      .arg(text, muted, border, card, field, focus, tile));
}

void ProfileDrawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Palette::isDarkTheme(this) ? Palette::colour(Palette::kBackground) : QColor(Qt::white);
    if (ResponsiveHelper::isMobile(this)) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 24), 20, 20);
        p.fillPath(path, fill);
    } else {
        p.fillRect(rect(), fill);
    }
}

void ProfileDrawer::closePanel()
{
    AdaptivePanel::close(this);
}

// ---- navigation ---------------------------------------------------------------------

void ProfileDrawer::afterRoleSwitch(UserRole role)
{
    const QString wire = wireName(role);
    QPointer<QWidget> overlay = OverlayHost::of(this);
    Navigator *nav = navigatorOf(this);
    closePanel();
    if (nav)
        nav->go(roleHome(wire));
    if (overlay)
        // The role as the header names it, in the user's language, never its wire id.
        ToastNotification::show(overlay,
                                L10n::trArgs("Switched to %s role",
                                             {L10n::tr(RoleMenu::_capitalizeRole(role))}),
                                ToastType::success);
}

void ProfileDrawer::openWatchPreview()
{
    Navigator *nav = navigatorOf(this);
    closePanel();
    // On top of the current page, so going back returns to it.
    if (nav)
        nav->push(QStringLiteral("/watch"));
}

void ProfileDrawer::openWatchPairing()
{
    // Over the panel, which stays open behind it.
    mostrarPareamentoDeRelogio(this);
}

// ---- failures and busy flags --------------------------------------------------------

void ProfileDrawer::_showError(std::exception_ptr failure)
{
    // A failure that ended the session shows nothing: the sign-in page says it all.
    if (sessionEnd(failure))
        return;
    ToastNotification::show(this, SignIn::failureText(failure), ToastType::error);
}

void ProfileDrawer::setSaving(bool saving)
{
    m_saving = saving;
    if (m_nameField)
        m_nameField->setBusy(saving);
    if (m_saveButton)
        m_saveButton->setBusy(saving);
}

void ProfileDrawer::setUploading(bool uploading)
{
    m_uploading = uploading;
    if (m_avatar)
        m_avatar->setUploading(uploading);
}

void ProfileDrawer::setChanging(bool changing)
{
    m_changing = changing;
    for (profile::Field *f : passwordFields())
        if (f)
            f->setBusy(changing);
    if (m_changeButton)
        m_changeButton->setBusy(changing);
}
