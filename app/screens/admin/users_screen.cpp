#include "screens/admin/users_screen.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/admin/admin_rules.h"
#include "services/api_service.h"
#include "services/create_check.h"
#include "utils/error_message.h"
#include "utils/service_text.h"
#include "utils/session_end.h"
#include "utils/url_encoding.h"
#include "utils/visible_user.h"
#include "widgets/admin/admin_look.h"
#include "widgets/admin/approve_user_dialog.h"
#include "widgets/admin/create_user_dialog.h"
#include "widgets/admin/delete_user_dialog.h"
#include "widgets/admin/manage_areas_dialog.h"
#include "widgets/admin/manage_roles_dialog.h"
#include "widgets/admin/one_time_password_dialog.h"
#include "widgets/admin/reject_user_dialog.h"
#include "widgets/admin/reset_password_dialog.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/form_state.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/wrap_layout.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AdminRules;
using namespace AdminLook;
using AdminUi::AdminDialog;

namespace {

// The list's scroll area, whose visible part can end above the floating button.
class UserListArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    using QAbstractScrollArea::setViewportMargins;
};

// A one-line label that ends in "…" when its text does not fit.
class ElidedUserLabel : public QLabel
{
public:
    // Other people's words (a name, a login) read in the order they were stored.
    ElidedUserLabel(const QString &text, QWidget *parent) : QLabel(ServiceText::inStoredOrder(text), parent)
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(QLabel::text());
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 2, QLabel::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// A line that asks the row it sits in for no more width than it must have, so that it
// gives way before the role badges beside it do.
class NameLine : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {minimumSizeHint().width(), QWidget::sizeHint().height()}; }
};

QLabel *avatar(const QString &initial, const QColor &fg, const QString &bg, int diameter, QWidget *parent)
{
    auto *a = new QLabel(initial, parent);
    a->setObjectName(QStringLiteral("userAvatar"));
    a->setTextFormat(Qt::PlainText);
    a->setAlignment(Qt::AlignCenter);
    a->setFixedSize(diameter, diameter);
    a->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 700; font-size: %4px;")
                         .arg(bg, fg.name())
                         .arg(diameter / 2)
                         .arg(diameter * 4 / 10));
    return a;
}

// `spoken` says whom the action is about: the same icons repeat on every card, so a
// screen reader hears "Delete Ana Admin", not "Delete User" once per person.
QToolButton *actionButton(const QString &name, const QString &icon, const QColor &colour, const QString &tip,
                          const QString &spoken, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(spoken);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setIcon(QIcon(Icon::pixmap(icon, 20, colour, 2.0)));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(34, 34);
    return b;
}

QCoro::Task<bool> refused()
{
    co_return false;
}

// The request id of one dialog's action. Confirming again with the same entries is a
// retry of the same request; changed entries are another request.
class ActionId
{
public:
    QString forValues(const QVariantMap &values)
    {
        if (m_id.isEmpty() || values != m_values) {
            m_values = values;
            m_id = ApiService::newRequestId();
        }
        return m_id;
    }

private:
    QVariantMap m_values;
    QString m_id;
};

// Sends a create, and once more under the same id when no answer came: the first one
// may have been carried out with its reply lost, and the service gives that reply
// again instead of refusing the second as a duplicate.
template <typename Send>
QCoro::Task<QJsonObject> sendOrAskAgain(QPointer<QObject> alive, Send send)
{
    std::exception_ptr failure;
    try {
        co_return co_await send();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !CreateCheck::uncertain(failure))
        std::rethrow_exception(failure);
    co_return co_await send();
}

} // namespace

UsersScreen::UsersScreen(SessionSource *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("usersScreen"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    col->addWidget(m_body);

    m_loadingPage = new QWidget;
    auto *lcol = new QVBoxLayout(m_loadingPage);
    auto *spinner = new Spinner(QColor(0xFFF05E1B), m_loadingPage, 32);
    spinner->setObjectName(QStringLiteral("usersSpinner"));
    lcol->addWidget(spinner, 0, Qt::AlignCenter);
    m_body->addWidget(m_loadingPage);

    const AdminLook::ErrorPage failed = AdminLook::errorPage(QStringLiteral("users"));
    m_errorPage = failed.page;
    m_errorText = failed.text;
    m_retry = failed.retry;
    connect(m_retry, &QPushButton::clicked, this, [this] { reloadLater(); });
    m_body->addWidget(m_errorPage);

    m_emptyPage = new QWidget;
    auto *mcol = new QVBoxLayout(m_emptyPage);
    mcol->addStretch();
    mcol->addWidget(Icon::label(QStringLiteral("people_outline"), 56, QColor(0xFF9CA3AF), m_emptyPage), 0,
                    Qt::AlignHCenter);
    m_emptyText = plain({}, QStringLiteral("color: #9CA3AF; font-size: 15px;"), m_emptyPage);
    m_emptyText->setObjectName(QStringLiteral("usersEmpty"));
    mcol->addWidget(m_emptyText, 0, Qt::AlignHCenter);
    mcol->addStretch();
    m_body->addWidget(m_emptyPage);

    m_listPage = new UserListArea;
    m_listPage->setObjectName(QStringLiteral("usersList"));
    m_listPage->setWidgetResizable(true);
    m_listPage->setFrameShape(QFrame::NoFrame);
    m_listPage->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_listPage->viewport()->setAutoFillBackground(false);
    // A deleted user's card takes its buttons with it: the keyboard stays in the list.
    FocusKeeper::markHolder(m_listPage);
    m_body->addWidget(m_listPage);
    QScrollBar *bar = m_listPage->verticalScrollBar();
    m_pull = new PullToRefresh(m_listPage, [bar] { return bar->value() <= bar->minimum(); },
                               [this] { reloadLater(); });

    m_newUser = new QPushButton(this);
    m_newUser->setObjectName(QStringLiteral("newUserButton"));
    m_newUser->setCursor(Qt::PointingHandCursor);
    m_newUser->setIcon(QIcon(Icon::pixmap(QStringLiteral("person_add"), 20, Qt::white, 2.0)));
    m_newUser->setIconSize(QSize(20, 20));
    // A pill: 52 px high (the line's 24 and the padding), so the 26 px corners are half
    // of it. A radius over half the height is not drawn at all.
    m_newUser->setStyleSheet(QStringLiteral("QPushButton { background: #F05E1B; color: white; border: none; border-radius: 26px;"
                                            " padding: 14px 22px; min-height: 24px; font-size: 14px; font-weight: 700; }"
                                            "QPushButton:hover:!focus { background: #D44F14; } QPushButton:focus { outline: none; }"));
    connect(m_newUser, &QPushButton::clicked, this, [this] { _showCreateUserDialog(); });
    // F5 loads both lists again, as on every other list page.
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { reloadLater(); });

    if (m_session)
        connect(m_session.data(), &SessionSource::changed, this, [this] {
            if (!m_loading)
                render();
        });
    retranslate();
    // A theme switch only restyles the page: the cards are drawn again from the lists
    // held, at the same place, and nothing is asked of the service again.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] {
        if (!m_loading)
            render();
    });
    reloadLater();
}

QString UsersScreen::viewerId() const
{
    if (auto *auth = qobject_cast<AuthProvider *>(m_session.data()))
        if (auth->currentUser())
            return auth->currentUser()->id();
    return {};
}

UserRole UsersScreen::viewerRole() const
{
    if (auto *auth = qobject_cast<AuthProvider *>(m_session.data()))
        if (auth->currentUser())
            return auth->currentUser()->role();
    if (m_session)
        if (const auto user = m_session->user())
            return json::fromWire<UserRole>(user->role).value_or(UserRole::USER);
    return UserRole::USER;
}

bool UsersScreen::dark() const
{
    return Palette::isDarkTheme(this);
}

void UsersScreen::reloadLater()
{
    AppStart::runDetached(_loadUsers());
}

QCoro::Task<void> UsersScreen::_loadUsers()
{
    QPointer<UsersScreen> self(this);
    const int serial = ++m_loadSerial;
    m_loading = true;
    m_error.reset();
    render();
    ApiService &api = ApiService::instance();
    // Both requests go out at once; each is awaited on its own so neither is left
    // running unobserved when the other fails.
    auto usersRequest = api.getUsers();
    auto pendingRequest = api.getPendingUsers();
    std::optional<QString> failure;
    QJsonObject usersReply, pendingReply;
    try {
        usersReply = co_await std::move(usersRequest);
    } catch (const std::exception &e) {
        failure = mensagemDeErro(e);
    }
    try {
        pendingReply = co_await std::move(pendingRequest);
    } catch (const std::exception &e) {
        if (!failure)
            failure = mensagemDeErro(e);
    }
    if (!self || serial != m_loadSerial)
        co_return;
    if (!failure) {
        try {
            QList<User> users = usersOf(usersReply);
            QList<User> pending = usersOf(pendingReply);
            m_users = std::move(users);
            m_pendingUsers = std::move(pending);
        } catch (const std::exception &e) {
            failure = mensagemDeErro(e);
        }
    }
    m_error = failure;
    m_loading = false;
    render();
    if (const std::optional<int> row = std::exchange(m_approvedRow, std::nullopt))
        keyboardToPendingRow(*row);
    Q_EMIT loaded();
}

void UsersScreen::keyboardToPendingRow(int index)
{
    // Only a keyboard that was left nowhere is placed: the approved row and its dialog
    // are gone, and a user who moved on keeps their way.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus->isVisible())
        return;
    if (m_body->currentWidget() != m_listPage)
        return;
    QList<QToolButton *> approves;
    for (QFrame *card : m_listPage->widget()->findChildren<QFrame *>(QStringLiteral("pendingUserCard")))
        if (auto *b = card->findChild<QToolButton *>(QStringLiteral("approveButton")))
            approves << b;
    // The next request in line, else the one before, else the list's first control.
    if (approves.isEmpty())
        KeyboardAccess::cycleFocus(m_listPage->widget(), true);
    else
        approves.at(std::clamp(index, 0, int(approves.size()) - 1))->setFocus(Qt::OtherFocusReason);
}

void UsersScreen::render()
{
    if (m_loading) {
        m_body->setCurrentWidget(m_loadingPage);
        placeNewButton();
        return;
    }
    if (m_error) {
        m_errorText->setText(*m_error);
        m_body->setCurrentWidget(m_errorPage);
        placeNewButton();
        return;
    }
    if (m_users.isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
        placeNewButton();
        return;
    }
    const bool d = dark();
    const int side = width() >= kWide ? 24 : 16;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("usersListBody"));
    content->setStyleSheet(QStringLiteral("#usersListBody { background: transparent; }"));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(side, 8, side, 8);
    col->setSpacing(12);
    if (!m_pendingUsers.isEmpty()) {
        col->addWidget(_buildPendingSection(d));
        col->addSpacing(4);
    }
    for (const User &u : m_users)
        col->addWidget(_buildUserCard(u, d));
    col->addStretch();
    // The cards' actions are one Tab stop, a card to a row walked by the arrows: a
    // hundred users are not four hundred presses of Tab.
    static const QStringList kActions{QStringLiteral("approveButton"),       QStringLiteral("rejectButton"),
                                      QStringLiteral("manageRolesButton"),   QStringLiteral("manageAreasButton"),
                                      QStringLiteral("resetPasswordButton"), QStringLiteral("deleteUserButton")};
    QList<QList<QWidget *>> actionRows;
    for (QFrame *card : content->findChildren<QFrame *>()) {
        if (card->objectName() != QLatin1String("pendingUserCard") && card->objectName() != QLatin1String("userCard"))
            continue;
        QList<QWidget *> row;
        for (QToolButton *b : card->findChildren<QToolButton *>())
            if (kActions.contains(b->objectName()))
                row << b;
        actionRows << row;
    }
    auto *keys = new RovingFocus(content);
    keys->setRows(actionRows);
    const int scroll = m_listPage->verticalScrollBar()->value();
    // The control the keyboard is on, by its name and its user's card: the new list
    // gives it to that control's twin (a language change renames every button, so the
    // name it is spoken by cannot find it).
    QString focusedName, focusedUser;
    if (QWidget *f = QApplication::focusWidget(); f && m_listPage->widget() && m_listPage->widget()->isAncestorOf(f)) {
        focusedName = f->objectName();
        for (QWidget *w = f; w && w != m_listPage && focusedUser.isEmpty(); w = w->parentWidget())
            focusedUser = w->property("userId").toString();
    }
    // The old list may hold the button whose click got us here: it goes once that
    // click is over.
    if (QWidget *old = m_listPage->takeWidget())
        old->deleteLater();
    m_listPage->setWidget(content);
    if (!focusedName.isEmpty()) {
        for (QWidget *twin : content->findChildren<QWidget *>(focusedName)) {
            QWidget *card = twin;
            while (card && card != content && !card->property("userId").isValid())
                card = card->parentWidget();
            const QString user = card && card != content ? card->property("userId").toString() : QString();
            if (user == focusedUser && twin->focusPolicy() != Qt::NoFocus) {
                twin->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    // The new list is laid out in later passes; the reader's place comes back with it.
    FormState::scrollBackTo(m_listPage->verticalScrollBar(), scroll);
    m_body->setCurrentWidget(m_listPage);
    placeNewButton();
}

QWidget *UsersScreen::_buildPendingSection(bool d)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("pendingSection"));
    box->setStyleSheet(QStringLiteral("#pendingSection { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(rgba(QColor(0xFFF59E0B), d ? 0.10 : 0.08), rgba(QColor(0xFFF59E0B), 0.35)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(QStringLiteral("hourglass_empty"), 20, QColor(0xFFF59E0B), box));
    auto *title = plain(L10n::trArgs("Pending Approval (%s)", {m_pendingUsers.size()}),
                        QStringLiteral("color: %1; font-size: 15px; font-weight: 700; background: transparent;")
                            .arg(d ? QStringLiteral("#FCD34D") : QStringLiteral("#B45309")),
                        box);
    title->setObjectName(QStringLiteral("pendingTitle"));
    head->addWidget(title, 1);
    col->addLayout(head);
    for (const User &u : m_pendingUsers)
        col->addWidget(_buildPendingUserCard(u, d));
    return box;
}

QWidget *UsersScreen::_buildPendingUserCard(const User &user, bool d)
{
    const QString shownName = ServiceText::inStoredOrder(user.name());
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pendingUserCard"));
    card->setProperty("userId", user.id());
    card->setStyleSheet(QStringLiteral("#pendingUserCard { background: %1; border-radius: 12px; }")
                            .arg(d ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF")));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(avatar(initialOf(shownName), QColor(0xFFB45309), QStringLiteral("#FEF3C7"), 40, card));
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *name = new ElidedUserLabel(shownName, card);
    name->setObjectName(QStringLiteral("pendingUserName"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600; background: transparent;").arg(ink(d)));
    text->addWidget(name);
    auto *login = new ElidedUserLabel(usuarioVisivel(user.email()), card);
    login->setObjectName(QStringLiteral("pendingUserLogin"));
    login->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(muted(d)));
    text->addWidget(login);
    row->addLayout(text, 1);
    auto *approve = actionButton(QStringLiteral("approveButton"), QStringLiteral("check_circle_outline"),
                                 QColor(0xFF10B981), L10n::tr("Approve"), L10n::trArgs("Approve %s", {shownName}), card);
    auto *reject = actionButton(QStringLiteral("rejectButton"), QStringLiteral("highlight_off"), QColor(0xFFEF4444),
                                L10n::tr("Reject"), L10n::trArgs("Reject %s", {shownName}), card);
    connect(approve, &QToolButton::clicked, this, [this, user] { _showApproveDialog(user); });
    connect(reject, &QToolButton::clicked, this, [this, user] { _showRejectConfirmation(user); });
    row->addWidget(approve);
    row->addWidget(reject);
    return card;
}

QWidget *UsersScreen::_buildUserCard(const User &user, bool d)
{
    const QString shownName = ServiceText::inStoredOrder(user.name());
    const QString me = viewerId();
    const bool own = isOwnCard(user, me);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("userCard"));
    card->setProperty("userId", user.id());
    card->setStyleSheet(QStringLiteral("#userCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(d ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                 d ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB")));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 12, 10);
    col->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    const QColor main = QColor::fromRgba(roleColour(user.role()));
    top->addWidget(avatar(initialOf(shownName), main, rgba(main, 0.20), 48, card), 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    // The name takes what it needs, the "You" badge follows it, and the rest of the line
    // stays empty; a long name is cut before the badge.
    auto *nameLine = new NameLine(card);
    nameLine->setObjectName(QStringLiteral("userNameLine"));
    auto *nameRow = new QHBoxLayout(nameLine);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    auto *name = new ElidedUserLabel(shownName, nameLine);
    name->setObjectName(QStringLiteral("userName"));
    name->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 700; background: transparent;").arg(ink(d)));
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    nameRow->addWidget(name);
    if (own) {
        auto *you = plain(L10n::tr("You"), QStringLiteral("color: #2196F3; background: rgba(33,150,243,0.15);"
                                                        " border-radius: 8px; padding: 1px 8px; font-size: 11px; font-weight: 700;"),
                          nameLine);
        you->setObjectName(QStringLiteral("youBadge"));
        nameRow->addWidget(you, 0);
    }
    nameRow->addStretch(1);
    who->addWidget(nameLine);
    auto *handle = new ElidedUserLabel(QStringLiteral("@") + handleOf(user.email()), card);
    handle->setObjectName(QStringLiteral("userHandle"));
    handle->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(muted(d)));
    who->addWidget(handle);
    top->addLayout(who, 1);

    auto *badges = new QWidget(card);
    badges->setObjectName(QStringLiteral("roleBadges"));
    badges->setStyleSheet(QStringLiteral("#roleBadges { background: transparent; }"));
    auto *wrap = new WrapLayout(badges, 6, 6);
    wrap->setContentsMargins(0, 0, 0, 0);
    auto addBadge = [&](UserRole role, qreal tint, qreal textAlpha, bool strong, bool border) {
        const QColor c = QColor::fromRgba(roleColour(role));
        auto *b = plain(roleName(role),
                        QStringLiteral("color: %1; background: %2; border: %3; border-radius: 8px; padding: 2px 8px;"
                                       " font-size: 11px; font-weight: %4;")
                            .arg(rgba(c, textAlpha), rgba(c, tint),
                                 border ? QStringLiteral("1px solid %1").arg(rgba(c, 0.40)) : QStringLiteral("none"),
                                 strong ? QStringLiteral("700") : QStringLiteral("400")),
                        badges);
        b->setObjectName(QStringLiteral("roleBadge_") + roleName(role));
        b->setProperty("main", strong);
        wrap->addWidget(b);
    };
    if (user.roles().size() <= 1) {
        addBadge(user.role(), 0.10, 1.0, true, false);
    } else {
        for (UserRole r : user.roles()) {
            const bool isMain = r == user.role();
            addBadge(r, isMain ? 0.15 : 0.05, isMain ? 1.0 : 0.6, isMain, isMain);
        }
    }
    badges->setMaximumWidth(std::max(120, width() / 3));
    top->addWidget(badges, 0, Qt::AlignTop | Qt::AlignRight);
    col->addLayout(top);

    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(d ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB")));
    col->addWidget(rule);

    auto *foot = new QHBoxLayout;
    foot->setSpacing(4);
    foot->addWidget(Icon::label(QStringLiteral("calendar_today"), 14, QColor(muted(d)), card));
    auto *joined = plain(L10n::trArgs("Joined %s", {DateFormat::format(user.createdAt().toLocalTime().date(),
                                                                        QStringLiteral("MMM d, yyyy"))}),
                         QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(muted(d)), card);
    joined->setObjectName(QStringLiteral("userJoined"));
    foot->addWidget(joined, 1);
    const CardActions actions = actionsFor(user, me, viewerRole());
    const QColor grey(muted(d));
    if (actions.roles) {
        auto *b = actionButton(QStringLiteral("manageRolesButton"), QStringLiteral("admin_panel_settings"), grey,
                               L10n::tr("Manage Roles"), L10n::trArgs("Manage roles of %s", {shownName}), card);
        connect(b, &QToolButton::clicked, this, [this, user] { _showManageRolesDialog(user); });
        foot->addWidget(b);
    }
    if (actions.areas) {
        auto *b = actionButton(QStringLiteral("manageAreasButton"), QStringLiteral("checklist"),
                               user.areas().isEmpty() ? grey : QColor(0xFF10B981), L10n::tr("Approval Areas"),
                               L10n::trArgs("Approval areas of %s", {shownName}), card);
        connect(b, &QToolButton::clicked, this, [this, user] { _showManageAreasDialog(user); });
        foot->addWidget(b);
    }
    if (actions.resetPassword) {
        auto *b = actionButton(QStringLiteral("resetPasswordButton"), QStringLiteral("lock_reset"), grey,
                               L10n::tr("Reset Password"), L10n::trArgs("Reset password of %s", {shownName}), card);
        connect(b, &QToolButton::clicked, this, [this, user] { _showResetPasswordDialog(user); });
        foot->addWidget(b);
    }
    if (actions.remove) {
        auto *b = actionButton(QStringLiteral("deleteUserButton"), QStringLiteral("delete_outline"), QColor(0xFFEF4444),
                               L10n::tr("Delete User"), L10n::trArgs("Delete %s", {shownName}), card);
        connect(b, &QToolButton::clicked, this, [this, user] { _showDeleteConfirmation(user); });
        foot->addWidget(b);
    }
    col->addLayout(foot);
    return card;
}

// ---- Dialogs

AdminDialog *UsersScreen::_showCreateUserDialog()
{
    auto *dialog = new AdminUi::CreateUserDialog(AdminUi::overlayFor(this), viewerRole());
    QPointer<UsersScreen> self(this);
    auto action = std::make_shared<ActionId>();
    dialog->setSender([self, action](QVariantMap v) {
        if (!self)
            return refused();
        return self->_createUser(v.value(QStringLiteral("name")).toString(), v.value(QStringLiteral("nickname")).toString(),
                                 v.value(QStringLiteral("roles")).toStringList(), action->forValues(v));
    });
    return dialog;
}

AdminDialog *UsersScreen::_showApproveDialog(const User &user)
{
    auto *dialog = new AdminUi::ApproveUserDialog(AdminUi::overlayFor(this), user, viewerRole());
    QPointer<UsersScreen> self(this);
    const QString id = user.id();
    auto action = std::make_shared<ActionId>();
    dialog->setSender([self, id, action](QVariantMap v) {
        if (!self)
            return refused();
        return self->_approveUser(id, v.value(QStringLiteral("roles")).toStringList(),
                                  v.value(QStringLiteral("areas")).toStringList(), action->forValues(v));
    });
    return dialog;
}

AdminDialog *UsersScreen::_showRejectConfirmation(const User &user)
{
    auto *dialog = new AdminUi::RejectUserDialog(AdminUi::overlayFor(this), user);
    QPointer<UsersScreen> self(this);
    const QString id = user.id();
    dialog->setSender([self, id](QVariantMap v) {
        if (!self)
            return refused();
        return self->_rejectAccess(id, v.value(QStringLiteral("reason")).toString());
    });
    return dialog;
}

AdminDialog *UsersScreen::_showManageRolesDialog(const User &user)
{
    auto *dialog = new AdminUi::ManageRolesDialog(AdminUi::overlayFor(this), user);
    QPointer<UsersScreen> self(this);
    const QString id = user.id();
    dialog->setSender([self, id](QVariantMap v) {
        if (!self)
            return refused();
        return self->_updateUserRoles(id, v.value(QStringLiteral("roles")).toStringList());
    });
    return dialog;
}

AdminDialog *UsersScreen::_showManageAreasDialog(const User &user)
{
    auto *dialog = new AdminUi::ManageAreasDialog(AdminUi::overlayFor(this), user);
    QPointer<UsersScreen> self(this);
    const QString id = user.id();
    dialog->setSender([self, id](QVariantMap v) {
        if (!self)
            return refused();
        return self->_updateUserAreas(id, v.value(QStringLiteral("areas")).toStringList());
    });
    return dialog;
}

AdminDialog *UsersScreen::_showResetPasswordDialog(const User &user)
{
    auto *dialog = new AdminUi::ResetPasswordDialog(AdminUi::overlayFor(this), user);
    QPointer<UsersScreen> self(this);
    const QString id = user.id();
    dialog->setSender([self, id](QVariantMap v) {
        if (!self)
            return refused();
        return self->_resetPassword(id, v.value(QStringLiteral("password")).toString());
    });
    return dialog;
}

AdminDialog *UsersScreen::_showDeleteConfirmation(const User &user)
{
    if (isOwnCard(user, viewerId())) {
        ToastNotification::show(this, L10n::tr("You cannot delete your own account"), ToastType::warning);
        return nullptr;
    }
    auto *dialog = new AdminUi::DeleteUserDialog(AdminUi::overlayFor(this), user);
    QPointer<UsersScreen> self(this);
    const QString id = user.id();
    dialog->setSender([self, id](QVariantMap) {
        if (!self)
            return refused();
        return self->_deleteUser(id);
    });
    return dialog;
}

// ---- Senders

QCoro::Task<bool> UsersScreen::_createUser(QString name, QString nickname, QStringList roles, QString requestId)
{
    QPointer<UsersScreen> self(this);
    // The one-time password is shown once or never: it goes on the window's overlay, so
    // it still reaches the administrator who left this page while the account was being
    // made, as long as the same person is signed in.
    const QPointer<QWidget> overlay(AdminUi::overlayFor(this));
    const QPointer<SessionSource> session(m_session);
    const QString viewer = viewerId();
    const auto sameViewerSignedIn = [session, viewer] {
        if (viewer.isEmpty())
            return true;
        const auto *auth = qobject_cast<AuthProvider *>(session.data());
        // A sign-out under way has already closed the window's panels: a password shown
        // now would stay up for whoever comes to the machine next.
        return auth && !auth->isSigningOut() && auth->currentUser() && auth->currentUser()->id() == viewer;
    };
    ApiService &api = ApiService::instance();
    if (requestId.isEmpty())
        requestId = ApiService::newRequestId();
    const QString mainRole = mainRoleOf(roles);
    QJsonObject reply;
    try {
        const QJsonObject body{{QStringLiteral("name"), name},
                               {QStringLiteral("nickname"), nickname},
                               {QStringLiteral("role"), mainRole}};
        const auto send = [&] { return api.post(QStringLiteral("/api/auth/users"), body, requestId); };
        reply = co_await sendOrAskAgain(QPointer<QObject>(this), send);
    } catch (const std::exception &e) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (self && !sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return false;
    }
    // From here on the account exists: the dialog closes whatever happens next, so the
    // same account is never asked for twice.
    const CreatedAccount created = CreatedAccount::fromJson(reply);
    std::optional<QString> rolesProblem;
    bool ended = false;
    if (roles.size() > 1) {
        const QString &id = created.id;
        if (id.isEmpty()) {
            rolesProblem = L10n::tr("the service did not say which account it created");
        } else {
            try {
                co_await api.setUserRoles(id, roles);
            } catch (const std::exception &e) {
                rolesProblem = mensagemDeErro(e);
                ended = sessionEnd(e);
            }
        }
    }
    if (ended)
        co_return true;
    if (created.temporaryPassword && overlay && sameViewerSignedIn())
        new AdminUi::OneTimePasswordDialog(overlay, created.name.value_or(name), created.email.value_or(nickname),
                                           *created.temporaryPassword);
    if (!self)
        co_return true;
    if (rolesProblem)
        ToastNotification::show(this, L10n::trArgs("User created, but the roles could not be applied: %s", {*rolesProblem}),
                                ToastType::warning);
    else
        ToastNotification::show(this, L10n::tr("User created successfully!"), ToastType::success);
    reloadLater();
    co_return true;
}

QCoro::Task<bool> UsersScreen::_approveUser(QString userId, QStringList roles, QStringList areas, QString requestId)
{
    QPointer<UsersScreen> self(this);
    ApiService &api = ApiService::instance();
    if (requestId.isEmpty())
        requestId = ApiService::newRequestId();
    try {
        // The approval under the action's request id (approveUser makes one per call).
        const QString path = QStringLiteral("/api/auth/users/%1/approve").arg(UrlEncoding::component(userId));
        const QJsonObject body{{QStringLiteral("roles"), QJsonArray::fromStringList(roles)}};
        const auto send = [&] { return api.post(path, body, requestId); };
        co_await sendOrAskAgain(QPointer<QObject>(this), send);
    } catch (const std::exception &e) {
        if (self && !sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return false;
    }
    std::optional<QString> areasProblem;
    bool ended = false;
    if (!areas.isEmpty()) {
        try {
            co_await api.setUserAreas(userId, areas);
        } catch (const std::exception &e) {
            areasProblem = mensagemDeErro(e);
            ended = sessionEnd(e);
        }
    }
    if (!self || ended)
        co_return true;
    if (areasProblem)
        ToastNotification::show(this, L10n::trArgs("Approved, but the frontline was not set: %s", {*areasProblem}),
                                ToastType::warning);
    else
        ToastNotification::show(this, L10n::tr("User approved successfully!"), ToastType::success);
    for (int i = 0; i < int(m_pendingUsers.size()); ++i)
        if (m_pendingUsers.at(i).id() == userId)
            m_approvedRow = i;
    reloadLater();
    co_return true;
}

QCoro::Task<bool> UsersScreen::_rejectAccess(QString userId, QString reason)
{
    QPointer<UsersScreen> self(this);
    try {
        co_await ApiService::instance().rejectAccessRequest(userId, reason);
    } catch (const std::exception &e) {
        if (self && !sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return false;
    }
    if (!self)
        co_return true;
    // The lists are fresh before the toast says it is done.
    co_await _loadUsers();
    if (self)
        ToastNotification::show(this, L10n::tr("Access request rejected"), ToastType::success);
    co_return true;
}

QCoro::Task<bool> UsersScreen::_updateUserRoles(QString userId, QStringList roles)
{
    QPointer<UsersScreen> self(this);
    try {
        co_await ApiService::instance().setUserRoles(userId, roles);
    } catch (const std::exception &e) {
        if (self && !sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return false;
    }
    if (self) {
        ToastNotification::show(this, L10n::tr("Roles updated successfully!"), ToastType::success);
        reloadLater();
    }
    co_return true;
}

QCoro::Task<bool> UsersScreen::_updateUserAreas(QString userId, QStringList areas)
{
    QPointer<UsersScreen> self(this);
    try {
        co_await ApiService::instance().setUserAreas(userId, areas);
    } catch (const std::exception &e) {
        if (self && !sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return false;
    }
    if (self) {
        ToastNotification::show(this, L10n::tr("Areas updated successfully!"), ToastType::success);
        reloadLater();
    }
    co_return true;
}

QCoro::Task<bool> UsersScreen::_resetPassword(QString userId, QString password)
{
    QPointer<UsersScreen> self(this);
    try {
        co_await ApiService::instance().resetUserPassword(userId, password);
    } catch (const std::exception &e) {
        if (self && !sessionEnd(e))
            ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        co_return false;
    }
    if (self)
        ToastNotification::show(this, L10n::tr("Password reset successfully!"), ToastType::success);
    co_return true;
}

QCoro::Task<bool> UsersScreen::_deleteUser(QString userId)
{
    QPointer<UsersScreen> self(this);
    ApiService &api = ApiService::instance();
    std::exception_ptr failure;
    try {
        co_await api.deleteUser(userId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !CreateCheck::uncertain(failure) && !sessionEnd(failure)) {
        // A delete whose answer was lost is sent again (by the user after a time-out, or
        // by Qt itself when the connection closed unanswered), and that second one finds
        // nothing left to delete. The list tells a refusal from a delete that went through.
        bool gone = false;
        try {
            const QList<User> listed = usersOf(co_await api.getUsers());
            gone = std::none_of(listed.begin(), listed.end(), [&](const User &u) { return u.id() == userId; });
        } catch (...) {
            gone = false;
        }
        if (!self)
            co_return false;
        if (gone)
            failure = nullptr;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            if (self && !sessionEnd(e))
                ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        } catch (...) {
        }
        co_return false;
    }
    if (self) {
        ToastNotification::show(this, L10n::tr("User deleted successfully!"), ToastType::success);
        reloadLater();
    }
    co_return true;
}

// ---- Layout and language

void UsersScreen::placeNewButton()
{
    const QSize hint = m_newUser->sizeHint();
    m_newUser->setGeometry(width() - 20 - hint.width(), height() - 20 - hint.height(), hint.width(), hint.height());
    m_newUser->raise();
    // The list shows its cards above the button, 8 pixels clear of it: wherever the list
    // is scrolled, no card (its badges, its actions, the one the keyboard is on) lies
    // under the button.
    static_cast<UserListArea *>(m_listPage)->setViewportMargins(0, 0, 0, 20 + hint.height() + 8);
}

void UsersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wasWide = property("wide").toBool();
    const bool wide = width() >= kWide;
    setProperty("wide", wide);
    if (wide != wasWide && !m_loading && !m_error && !m_users.isEmpty())
        render();
    placeNewButton();
}

void UsersScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void UsersScreen::retranslate()
{
    setAccessibleName(L10n::tr("Users"));
    m_retry->setText(L10n::tr("Retry"));
    m_retry->setAccessibleName(m_retry->text());
    m_emptyText->setText(L10n::tr("No users found"));
    m_newUser->setText(L10n::tr("New User"));
    m_newUser->setAccessibleName(m_newUser->text());
    m_newUser->adjustSize();
    if (!m_loading)
        render();
    placeNewButton();
}
