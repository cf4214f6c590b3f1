/*
 * Builds the dialogs that create, approve, reject, edit, reset and delete user accounts, and the
 * one that shows a one-time password. AdminDialog supplies the card, the buttons and the path of a
 * confirmation; its subclasses add fields to body(), call present() once these exist, and answer
 * values() and setInputsEnabled(). Confirmed values go straight to done(), or first through an
 * asynchronous sender while the dialog is busy and refuses to be dismissed. RoleTicks and
 * AreaTicks keep the chosen set themselves.
 */
#include "widgets/admin/user_admin_dialogs.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/notification_rules.h"
#include "utils/service_text.h"
#include "utils/visible_user.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace AdminUi {

namespace {

// The main text colour for a theme; muted() is its quieter partner for notes and disabled
// controls.
QString ink(bool dark)
{
    return dark ? QStringLiteral("#F4F4F5") : QStringLiteral("#111827");
}

QString muted(bool dark)
{
    return dark ? QStringLiteral("#9CA3AF") : QStringLiteral("#6B7280");
}

// The filled, outlined look of the dialogs' text fields.
QString inputStyle(bool dark)
{
    // All four values go into one arg() call, which fills the places in a single pass. The focus
    // border is 2 pixels instead of 1, so the field is marked by width as well as colour.
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 10px; padding: 9px 12px; font-size: 14px; }"
                          "QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid #F05E1B; }"
                          "QLineEdit:disabled, QPlainTextEdit:disabled { color: %4; }")
        .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#F9FAFB"), ink(dark),
             dark ? QStringLiteral("#3F3F46") : QStringLiteral("#D1D5DB"), muted(dark));
}

QString tickStyle(bool dark)
{
    // Shared by both kinds of ticks; AreaTicks appends its own indicator rule to it.
    return QStringLiteral("QCheckBox { color: %1; font-size: 14px; spacing: 10px; padding: 4px 0; }"
                          "QCheckBox:checked { font-weight: 700; }"
                          "QCheckBox:disabled { color: %2; }")
        .arg(ink(dark), muted(dark));
}

// Names typed by people end up in these labels. As plain text, a name such as "<b>Ana</b>" is
// shown letter by letter and not as bold type.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

// Finds the widget a dialog should cover: the navigator's overlay host if the context belongs to a
// navigator, otherwise the host that OverlayHost finds for it.
QWidget *overlayFor(QWidget *context)
{
    if (RootNavigator *nav = rootNavigatorOf(context))
        return nav->overlayHost();
    return OverlayHost::of(context);
}

// ---- RoleTicks

RoleTicks::RoleTicks(const AdminRules::RoleSet &offered, const AdminRules::RoleSet &initial, bool dark,
                     QWidget *parent)
    : QWidget(parent), m_chosen(initial)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    setStyleSheet(tickStyle(dark));
    // Only offered roles get a box. A role in initial that is not offered still starts out in
    // m_chosen, so chosen() can hold more than the boxes show.
    for (UserRole role : offered) {
        const QString name = AdminRules::roleName(role);
        auto *box = new QCheckBox(name, this);
        box->setObjectName(QStringLiteral("roleTick_") + name);
        // The code stays on the tick as the design shows it; a screen reader says the word.
        box->setAccessibleName(NotificationRules::rotuloDoPapel(role));
        box->setCursor(Qt::PointingHandCursor);
        // The box has already flipped when this runs, so the set has to agree or the box has to go
        // back. With only USER chosen, unticking USER makes toggleRole() return false, and
        // refresh() ticks the box again.
        connect(box, &QCheckBox::toggled, this, [this, role](bool on) {
            if (!AdminRules::toggleRole(m_chosen, role, on)) {
                refresh();   // the last ticked role stays ticked
                return;
            }
            // The boxes are matched to the set before the signal goes out, so a listener finds
            // both in agreement. A refused change sends no signal.
            refresh();
            Q_EMIT changed();
        });
        col->addWidget(box);
        // Kept in the order of the offer, which is also the order on screen; tick() and refresh()
        // both go through this list.
        m_ticks.append({role, box});
    }
    // Sets the first ticks from m_chosen without sending changed(), as nobody has changed anything
    // yet.
    refresh();
}

// Returns null for a role that was not offered, so callers have to test the result.
QCheckBox *RoleTicks::tick(UserRole role) const
{
    for (const auto &[r, box] : m_ticks)
        if (r == role)
            return box;
    return nullptr;
}

void RoleTicks::setTicksEnabled(bool enabled)
{
    for (const auto &t : m_ticks)
        t.second->setEnabled(enabled);
}

// Copies the state one way, from m_chosen to the boxes; the set is the truth and the boxes only
// show it.
void RoleTicks::refresh()
{
    for (const auto &[role, box] : m_ticks) {
        // Without the blocker, setChecked() would fire toggled and run the handler above again
        // from inside itself. It is released at the end of each round, before the next box.
        const QSignalBlocker quiet(box);
        box->setChecked(m_chosen.contains(role));
    }
}

// ---- AreaTicks

AreaTicks::AreaTicks(const QStringList &initial, bool withDescriptions, bool dark, QWidget *parent)
    : QWidget(parent), m_chosen(initial)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // With descriptions each area is a block of two labels, which needs a gap of 8 to keep the
    // blocks apart; bare ticks sit close together.
    col->setSpacing(withDescriptions ? 8 : 0);
    // Appended after the shared style so that a ticked area shows a green indicator, while role
    // ticks keep the usual one.
    setStyleSheet(tickStyle(dark)
                  + QStringLiteral("QCheckBox::indicator:checked { background: #10B981; border: 1px solid #10B981;"
                                   " border-radius: 3px; image: none; }"));
    for (const AdminRules::AreaInfo &info : AdminRules::approvalAreas()) {
        const QString code = QString::fromLatin1(info.code);
        const QString label = L10n::tr(QString::fromUtf8(info.label));
        // Button text can give an ampersand a special meaning as a shortcut mark, so the visible
        // text goes through asButtonText(), while the accessible name below takes the label
        // unchanged.
        auto *box = new QCheckBox(ServiceText::asButtonText(label), this);
        box->setObjectName(QStringLiteral("areaTick_") + code);
        box->setAccessibleName(label);
        box->setCursor(Qt::PointingHandCursor);
        // Set before the connection is made, so showing the initial state does not run
        // toggleArea() on the list it came from.
        box->setChecked(m_chosen.contains(code));
        // The code is captured by value because the loop variable is gone when a click arrives.
        // Unlike the roles, areas may all be unticked, so no box ever has to be put back.
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) { AdminRules::toggleArea(m_chosen, code, on); });
        if (withDescriptions) {
            auto *row = new QVBoxLayout;
            row->setSpacing(0);
            row->addWidget(box);
            auto *text = plainLabel(L10n::tr(QString::fromUtf8(info.description)), this);
            // The left margin of 28 moves the description in from the edge, beneath the label
            // rather than beneath the indicator.
            text->setContentsMargins(28, 0, 0, 0);
            text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted(dark)));
            // The description is a separate label that the keyboard never lands on; attached to
            // the box, it can be read out together with the tick.
            box->setAccessibleDescription(text->text());
            row->addWidget(text);
            col->addLayout(row);
        } else {
            col->addWidget(box);
        }
        m_ticks.append({code, box});
    }
}

// Compares the codes exactly and returns null when none matches, which includes codes that are in
// the chosen list but have no box.
QCheckBox *AreaTicks::tick(const QString &code) const
{
    for (const auto &[c, box] : m_ticks)
        if (c == code)
            return box;
    return nullptr;
}

void AreaTicks::setTicksEnabled(bool enabled)
{
    for (const auto &t : m_ticks)
        t.second->setEnabled(enabled);
}

// ---- AdminDialog

AdminDialog::AdminDialog(QWidget *host, const QString &name, const QString &title, const QString &subtitle,
                         const QString &confirmLabel, QColor confirmColour)
    : ModalOverlay(host, 0.5, true), m_dark(Palette::isDarkTheme(host)), m_confirmLabel(confirmLabel)
{
    setObjectName(name);
    setAccessibleName(title);
    // Created without a parent and handed to the overlay by setCard() further down.
    m_cardFrame = new QFrame;
    m_cardFrame->setObjectName(QStringLiteral("adminDialogCard"));
    // The border is bound to the card's object name so that it does not repeat on the labels
    // inside. The field style is added to the same sheet and so reaches each input that a subclass
    // places in the card.
    m_cardFrame->setStyleSheet(QStringLiteral("#adminDialogCard { background: %1; border: 1px solid %2; border-radius: 18px; }"
                                              "#adminDialogCard QLabel { color: %3; background: transparent; }")
                                   .arg(m_dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                        m_dark ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB"), ink(m_dark))
                               + inputStyle(m_dark));
    auto *col = new QVBoxLayout(m_cardFrame);
    col->setContentsMargins(24, 22, 24, 18);
    col->setSpacing(6);
    m_title = plainLabel(title, m_cardFrame);
    m_title->setObjectName(QStringLiteral("adminDialogTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700;"));
    col->addWidget(m_title);
    m_subtitle = plainLabel(subtitle, m_cardFrame);
    m_subtitle->setObjectName(QStringLiteral("adminDialogSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(muted(m_dark)));
    // A hidden widget takes no room in a layout, so a dialog with an empty subtitle, such as the
    // one for a new user, shows no gap for it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    col->addWidget(m_subtitle);
    col->addSpacing(8);
    // Subclasses add their fields here. The layout is nested in the card's, so a widget made with
    // the dialog as its parent is moved under the card frame when it is added, and takes on the
    // card's style.
    m_body = new QVBoxLayout;
    m_body->setSpacing(6);
    col->addLayout(m_body);
    col->addSpacing(14);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    m_cancel = new QPushButton(L10n::tr("Cancel"), m_cardFrame);
    m_cancel->setObjectName(QStringLiteral("adminDialogCancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setAutoDefault(false);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                           " padding: 9px 16px; font-size: 14px; font-weight: 600; border-radius: 10px; }"
                                           "QPushButton:hover, QPushButton:focus { background: %2; }"
                                           "QPushButton:disabled { color: %3; }")
                                .arg(ink(m_dark), m_dark ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6"),
                                     muted(m_dark)));
    m_confirm = new QPushButton(confirmLabel, m_cardFrame);
    m_confirm->setObjectName(QStringLiteral("adminDialogConfirm"));
    m_confirm->setAccessibleName(confirmLabel);
    m_confirm->setCursor(Qt::PointingHandCursor);
    // Enter is not to press the button by way of the auto-default rule; this goes with
    // keyPressEvent() below, which swallows the key when it reaches the dialog.
    m_confirm->setAutoDefault(false);
    // The button loses its text while a request runs; the minimum width keeps it from shrinking to
    // the spinner.
    m_confirm->setMinimumWidth(96);
    // The three shades come from one colour. darker(115) divides the brightness by 1.15, so the
    // red EF4444 goes from 239 to about 208. The disabled shade is written with its alpha part in
    // front, a form that Qt style sheets understand.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 9px 18px;"
                                            " font-size: 14px; font-weight: 700; border-radius: 10px; }"
                                            "QPushButton:hover, QPushButton:focus { background: %2; }"
                                            "QPushButton:disabled { background: %3; color: white; }")
                                 .arg(confirmColour.name(), confirmColour.darker(115).name(),
                                      Palette::cor(confirmColour.rgba(), 0.6).name(QColor::HexArgb)));
    // A layout inside the button centres the spinner where the text stands; setBusy() shows one
    // and removes the other.
    auto *spinLayout = new QHBoxLayout(m_confirm);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(Qt::white, m_confirm, 18);
    m_spinner->setObjectName(QStringLiteral("adminDialogSpinner"));
    m_spinner->hide();
    spinLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    row->addWidget(m_cancel);
    row->addWidget(m_confirm);
    col->addLayout(row);
    setCard(m_cardFrame);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The button is disabled while busy as well; the test also covers a click that arrives by
        // another path, such as one made in code.
        if (!m_busy)
            closeWith();
    });
    connect(m_confirm, &QPushButton::clicked, this, &AdminDialog::confirm);
}

// Adds a line of text to the end of the body, so the order of the calls is the order on screen. It
// is a bold field label by default, or a small grey note when small is set.
QLabel *AdminDialog::addText(const QString &text, const QString &name, bool small)
{
    auto *l = plainLabel(text, m_cardFrame);
    l->setObjectName(name);
    l->setStyleSheet(small ? QStringLiteral("font-size: 12px; color: %1;").arg(muted(m_dark))
                           : QStringLiteral("font-size: 14px; font-weight: 600;"));
    m_body->addWidget(l);
    return l;
}

// Adds an empty, hidden error line below whatever was added last, so call it right after its
// field. The subclass keeps the pointer, and its values() fills and shows the label.
QLabel *AdminDialog::addError(const QString &name)
{
    auto *l = plainLabel({}, m_cardFrame);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 12px;"));
    l->setAccessibleDescription(QStringLiteral("alert"));
    l->hide();
    m_body->addWidget(l);
    return l;
}

// Centres the card with at least 16 pixels free around it. In an area of 800 by 600 a card that
// wants 700 in height gets 460 by 568 and is placed at 170, 16.
QRect AdminDialog::cardGeometry(const QSize &area) const
{
    const int w = std::min(460, area.width() - 32);
    // Wrapped text makes the height depend on the width. A result of -1 means the layout has no
    // such rule; then the size hint is used, or 320 while there is no card.
    const int want = card() ? card()->heightForWidth(w) : -1;
    const int h = std::min(area.height() - 32, want > 0 ? want : (card() ? card()->sizeHint().height() : 320));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void AdminDialog::dismiss()
{
    // While the service is being asked the dialog stays: its answer decides.
    if (!m_busy)
        ModalOverlay::dismiss();
}

void AdminDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in a field never confirms; only the button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting the event ends it here; it goes neither to the base class nor on to the
        // widgets behind the dialog.
        event->accept();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

// Takes one confirmation from check to close. Without a sender the dialog reports and closes at
// once; with one, send() does both after a positive answer.
void AdminDialog::confirm()
{
    // A second confirmation during a request or the closing phase would send the same values
    // twice.
    if (m_busy || isClosing())
        return;
    // Not a plain getter: a subclass may show its error labels and move the focus in here before
    // it returns nullopt.
    const std::optional<QVariantMap> v = values();
    if (!v)
        return;
    if (!m_sender) {
        Q_EMIT done(*v);
        closeWith(*v);
        return;
    }
    // Returns without waiting for the answer, so the window stays responsive; the rest happens in
    // send().
    AppStart::runDetached(send(*v));
}

// Takes the map by value on purpose. The coroutine goes on after confirm() has returned, and a
// reference to the local values there would dangle.
QCoro::Task<void> AdminDialog::send(QVariantMap v)
{
    // The dialog can be destroyed while the coroutine waits. The guarded pointer then turns null,
    // which a plain this would not do.
    QPointer<AdminDialog> self(this);
    setBusy(true);
    // A copy in the coroutine's own frame stays alive until the answer comes, even if the dialog
    // and its m_sender are gone by then.
    Sender sender = m_sender;
    const bool accepted = co_await sender(v);
    // This has to come first after the wait: until it has passed, no member may be touched. A
    // dialog that is already closing reports nothing either.
    if (!self || self->isClosing())
        co_return;
    // Done for both answers. After a refusal the dialog stays open with its inputs usable and the
    // entered values intact, ready for another try.
    setBusy(false);
    if (accepted) {
        // Listeners hear of the success before the dialog starts to close.
        Q_EMIT done(v);
        closeWith(v);
    }
}

// Subclasses call this at the end of their constructors and not the base class, because the card
// is measured here and needs the fields in place. Focus is set afterwards.
void AdminDialog::present()
{
    relayout();
    open();
}

// Switches the dialog between waiting and usable, with the flag set first. It relies on the
// subclass having built its inputs, since setInputsEnabled() reaches into them.
void AdminDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    // The spinner takes the place of the text; m_confirmLabel was kept so that the label can be
    // put back.
    m_confirm->setText(busy ? QString() : m_confirmLabel);
    m_spinner->setVisible(busy);
    setInputsEnabled(!busy);
}

// ---- Create

CreateUserDialog::CreateUserDialog(QWidget *host, UserRole viewerRole)
    : AdminDialog(host, QStringLiteral("createUserDialog"), L10n::tr("Create New User"), {}, L10n::tr("Create"),
                  QColor(0xFFF05E1B))
{
    addText(L10n::tr("Name"), QStringLiteral("createUserNameLabel"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("createUserName"));
    m_name->setAccessibleName(L10n::tr("Name"));
    m_name->setPlaceholderText(QStringLiteral("Maria Silva"));
    // The field itself stops typing and pasting at 120 characters, so a longer name never gets to
    // the check.
    m_name->setMaxLength(120);
    body()->addWidget(m_name);
    m_nameError = addError(QStringLiteral("createUserNameError"));
    body()->addSpacing(6);
    addText(L10n::tr("Nickname (login)"), QStringLiteral("createUserNicknameLabel"));
    m_nickname = new QLineEdit(this);
    m_nickname->setObjectName(QStringLiteral("createUserNickname"));
    m_nickname->setAccessibleName(L10n::tr("Nickname (login)"));
    m_nickname->setPlaceholderText(L10n::trArgs("e.g. %s", {QStringLiteral("maria.silva")}));
    m_nickname->setMaxLength(64);
    body()->addWidget(m_nickname);
    m_nicknameError = addError(QStringLiteral("createUserNicknameError"));
    addText(L10n::tr("A one-time password is generated and shown after creating — pass it on, it cannot be recovered later."),
            QStringLiteral("createUserNote"), true);
    body()->addSpacing(8);
    addText(L10n::tr("Roles"), QStringLiteral("createUserRolesLabel"));
    // Opens with USER ticked, and the roles on offer depend on the role of the viewer.
    m_roles = new RoleTicks(AdminRules::createRolesOffered(viewerRole), {UserRole::USER}, dark(), this);
    m_roles->setObjectName(QStringLiteral("createUserRoles"));
    body()->addWidget(m_roles);
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameError->hide(); });
    connect(m_nickname, &QLineEdit::textEdited, this, [this] { m_nicknameError->hide(); });
    present();
    m_name->setFocus();
}

std::optional<QVariantMap> CreateUserDialog::values()
{
    // Collects both verdicts first. An empty string means no problem; any other text is the
    // message, translated before it is shown.
    const QString nameProblem = AdminRules::nameProblem(m_name->text());
    const QString nickProblem = AdminRules::nicknameProblem(m_nickname->text());
    m_nameError->setText(nameProblem.isEmpty() ? QString() : L10n::tr(nameProblem));
    m_nameError->setVisible(!nameProblem.isEmpty());
    m_nicknameError->setText(nickProblem.isEmpty() ? QString() : L10n::tr(nickProblem));
    m_nicknameError->setVisible(!nickProblem.isEmpty());
    // With both fields wrong the name gets the focus, as it stands first; with only the nickname
    // wrong, the nickname does.
    if (!nameProblem.isEmpty() || !nickProblem.isEmpty()) {
        (nameProblem.isEmpty() ? m_nickname : m_name)->setFocus();
        return std::nullopt;
    }
    // Name and nickname lose their outer blanks here, so " maria.silva " is sent as "maria.silva";
    // the roles travel under their wire names.
    return QVariantMap{{QStringLiteral("name"), m_name->text().trimmed()},
                       {QStringLiteral("nickname"), m_nickname->text().trimmed()},
                       {QStringLiteral("roles"), AdminRules::wireNames(m_roles->chosen())}};
}

void CreateUserDialog::setInputsEnabled(bool enabled)
{
    m_name->setEnabled(enabled);
    m_nickname->setEnabled(enabled);
    m_roles->setTicksEnabled(enabled);
}

// ---- Approve

ApproveUserDialog::ApproveUserDialog(QWidget *host, const User &user, UserRole viewerRole)
    : AdminDialog(host, QStringLiteral("approveUserDialog"), L10n::tr("Approve User"),
                  L10n::trArgs("Approve %s (%s)", {user.name(), usuarioVisivel(user.email())}), L10n::tr("Approve"),
                  QColor(0xFF10B981))
{
    addText(L10n::tr("Assign Roles"), QStringLiteral("approveRolesLabel"));
    // The ticks must exist before the area section is built, which reads the chosen roles and
    // listens to their changes.
    m_roles = new RoleTicks(AdminRules::approveRolesOffered(viewerRole), {UserRole::USER}, dark(), this);
    m_roles->setObjectName(QStringLiteral("approveRoles"));
    body()->addWidget(m_roles);

    // A viewer who may not set approval areas is not offered them: the service would
    // refuse them after the approval.
    if (AdminRules::areasOffered(viewerRole))
        buildAreaSection();
    present();
    // Focus goes to the first role on offer, which varies with the viewer. constFirst() needs a
    // list with at least one entry.
    if (auto *first = m_roles->tick(AdminRules::approveRolesOffered(viewerRole).constFirst()))
        first->setFocus();
}

// Called only for viewers who are offered areas. For the others m_areas stays unset, which is why
// values() and setInputsEnabled() test it.
void ApproveUserDialog::buildAreaSection()
{
    m_areaSection = new QWidget(this);
    m_areaSection->setObjectName(QStringLiteral("approveAreaSection"));
    auto *areaCol = new QVBoxLayout(m_areaSection);
    areaCol->setContentsMargins(0, 10, 0, 0);
    areaCol->setSpacing(4);
    auto *heading = plainLabel(L10n::tr("Approval Areas"), m_areaSection);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    areaCol->addWidget(heading);
    auto *note = plainLabel(L10n::tr("Everyone in an area has to sign off before it closes."), m_areaSection);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(muted(dark())));
    areaCol->addWidget(note);
    // Starts with no area ticked and leaves out the descriptions; the note above explains the
    // group as a whole.
    m_areas = new AreaTicks({}, false, dark(), m_areaSection);
    areaCol->addWidget(m_areas);
    body()->addWidget(m_areaSection);
    // Shows or hides the section to suit the chosen roles. The card's height changes with it, so
    // relayout() has to follow for the card to be measured and centred again.
    auto follow = [this] {
        m_areaSection->setVisible(AdminRules::areasShown(m_roles->chosen()));
        relayout();
    };
    connect(m_roles, &RoleTicks::changed, this, follow);
    // Sets the first state without a relayout, because present() does one right after the section
    // is built.
    m_areaSection->setVisible(AdminRules::areasShown(m_roles->chosen()));
}

std::optional<QVariantMap> ApproveUserDialog::values()
{
    // Hiding the section does not untick its boxes, so m_areas can still hold codes that are out
    // of sight. areasToSend() is therefore given the roles along with the areas. Without a section
    // the key is still there, with an empty list.
    return QVariantMap{{QStringLiteral("roles"), AdminRules::wireNames(m_roles->chosen())},
                       {QStringLiteral("areas"), m_areas ? AdminRules::areasToSend(m_roles->chosen(), m_areas->chosen())
                                                         : QStringList()}};
}

void ApproveUserDialog::setInputsEnabled(bool enabled)
{
    m_roles->setTicksEnabled(enabled);
    if (m_areas)
        m_areas->setTicksEnabled(enabled);
}

// ---- Reject

RejectUserDialog::RejectUserDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("rejectUserDialog"), L10n::tr("Reject User"),
                  L10n::trArgs("Reject the access request from %s? The account is kept — they will see the reason and can request again.",
                               {user.name()}),
                  L10n::tr("Reject"), QColor(0xFFEF4444))
{
    addText(L10n::tr("Reason (optional)"), QStringLiteral("rejectReasonLabel"));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("rejectReason"));
    m_reason->setAccessibleName(L10n::tr("Reason (optional)"));
    m_reason->setPlaceholderText(L10n::tr("Shown to the person"));
    // Tab moves on to the next control and does not put a tab character into the reason.
    m_reason->setTabChangesFocus(true);
    const int line = m_reason->fontMetrics().lineSpacing();
    // Fixed at two text lines plus 26 pixels, measured with the field's own font: a line spacing
    // of 18 gives 62.
    m_reason->setFixedHeight(2 * line + 26);
    body()->addWidget(m_reason);
    auto *under = new QHBoxLayout;
    auto *note = plainLabel(L10n::tr("Without e-mail, this is the only explanation they get."), this);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(muted(dark())));
    under->addWidget(note, 1);
    m_counter = plainLabel(QStringLiteral("0/%1").arg(AdminRules::kReasonMaxLength), this);
    m_counter->setObjectName(QStringLiteral("rejectReasonCounter"));
    // Turns off the wrapping that plainLabel() switches on, so the counter cannot break into two
    // lines.
    m_counter->setWordWrap(false);
    m_counter->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(muted(dark())));
    under->addWidget(m_counter, 0, Qt::AlignTop);
    body()->addLayout(under);
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        // Typing or pasting past the limit keeps the first 500 characters.
        QString text = m_reason->toPlainText();
        if (text.size() > AdminRules::kReasonMaxLength) {
            // setPlainText() would fire textChanged again and run this function inside itself; the
            // blocker lasts until the end of this block.
            const QSignalBlocker quiet(m_reason);
            text.truncate(AdminRules::kReasonMaxLength);
            m_reason->setPlainText(text);
            // Replacing the whole text puts the cursor back at the start; without this step the
            // next letter typed would land in front of the reason.
            m_reason->moveCursor(QTextCursor::End);
        }
        // Uses the shortened copy: with a limit of 500, pasting 620 characters into an empty field
        // shows 500/500 and not 620/500.
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(AdminRules::kReasonMaxLength));
    });
    present();
    m_reason->setFocus();
}

std::optional<QVariantMap> RejectUserDialog::values()
{
    // Sent as typed, and empty if nothing was written, since a reason is optional.
    return QVariantMap{{QStringLiteral("reason"), m_reason->toPlainText()}};
}

void RejectUserDialog::setInputsEnabled(bool enabled)
{
    m_reason->setEnabled(enabled);
}

// ---- Manage roles

ManageRolesDialog::ManageRolesDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("manageRolesDialog"), L10n::tr("Manage Roles"),
                  L10n::trArgs("Roles for %s", {user.name()}), L10n::tr("Save"), QColor(0xFFF05E1B))
{
    AdminRules::RoleSet initial = user.roles();
    // Falls back on the single role() when the list of roles is empty, so the ticks always open
    // with one chosen.
    if (initial.isEmpty())
        initial = {user.role()};
    m_roles = new RoleTicks(AdminRules::allRoles(), initial, dark(), this);
    m_roles->setObjectName(QStringLiteral("manageRoles"));
    body()->addWidget(m_roles);
    addText(L10n::tr("At least one role must be selected."), QStringLiteral("manageRolesNote"), true);
    present();
    // Moves the focus only if ADMIN has a tick; tick() returns null otherwise.
    if (auto *first = m_roles->tick(UserRole::ADMIN))
        first->setFocus();
}

std::optional<QVariantMap> ManageRolesDialog::values()
{
    // The set cannot be empty here, because RoleTicks refuses to give up its last role.
    return QVariantMap{{QStringLiteral("roles"), AdminRules::wireNames(m_roles->chosen())}};
}

void ManageRolesDialog::setInputsEnabled(bool enabled)
{
    m_roles->setTicksEnabled(enabled);
}

// ---- Manage approval areas

ManageAreasDialog::ManageAreasDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("manageAreasDialog"), L10n::tr("Approval Areas"),
                  L10n::trArgs("Which frontlines does %s sign off?", {user.name()}), L10n::tr("Save"),
                  QColor(0xFFF05E1B))
{
    // Starts from the user's present areas, with a description under each. Codes that have no tick
    // stay in the list and are returned by values() as well.
    m_areas = new AreaTicks(user.areas(), true, dark(), this);
    m_areas->setObjectName(QStringLiteral("manageAreas"));
    body()->addWidget(m_areas);
    present();
    if (auto *first = m_areas->tick(QStringLiteral("BUSINESS")))
        first->setFocus();
}

std::optional<QVariantMap> ManageAreasDialog::values()
{
    // May be an empty list, which means that the user signs off no area.
    return QVariantMap{{QStringLiteral("areas"), m_areas->chosen()}};
}

void ManageAreasDialog::setInputsEnabled(bool enabled)
{
    m_areas->setTicksEnabled(enabled);
}

// ---- Reset password

ResetPasswordDialog::ResetPasswordDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("resetPasswordDialog"), L10n::tr("Reset Password"),
                  L10n::trArgs("Reset password for %s", {user.name()}), L10n::tr("Reset"), QColor(0xFFF05E1B))
{
    addText(L10n::tr("New Password"), QStringLiteral("resetPasswordLabel"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("resetPasswordField"));
    m_password->setAccessibleName(L10n::tr("New Password"));
    // Masks the password on screen; text() still returns the real characters.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(L10n::tr("Min. 8 characters"));
    body()->addWidget(m_password);
    m_error = addError(QStringLiteral("resetPasswordError"));
    // Hides the old verdict once the text it was about has been changed.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_error->hide(); });
    present();
    m_password->setFocus();
}

std::optional<QVariantMap> ResetPasswordDialog::values()
{
    // Judged on confirm and not while typing, so a half-typed password brings up no error.
    const QString problem = AdminRules::passwordProblem(m_password->text());
    m_error->setText(problem.isEmpty() ? QString() : L10n::tr(problem));
    m_error->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        return std::nullopt;
    // Passed on exactly as typed, since blanks at the ends belong to the password.
    return QVariantMap{{QStringLiteral("password"), m_password->text()}};
}

void ResetPasswordDialog::setInputsEnabled(bool enabled)
{
    m_password->setEnabled(enabled);
}

// ---- Delete

DeleteUserDialog::DeleteUserDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("deleteUserDialog"), L10n::tr("Delete User"),
                  L10n::trArgs("Are you sure you want to delete %s? This action cannot be undone.", {user.name()}),
                  L10n::tr("Delete"), QColor(0xFFEF4444))
{
    present();
    // Cancel has the focus at the start, so a deletion takes a deliberate move to the other
    // button.
    cancelButton()->setFocus();
}

// ---- One-time password

OneTimePasswordDialog::OneTimePasswordDialog(QWidget *host, const QString &userName, const QString &login,
                                             const QString &password)
    : ModalOverlay(host, 0.5, false)
{
    setObjectName(QStringLiteral("oneTimePasswordDialog"));
    setAccessibleName(L10n::tr("One-time password"));
    const bool dark = Palette::isDarkTheme(host);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("adminDialogCard"));
    // Naming the card in the selector keeps its border off the labels and the inner box.
    frame->setStyleSheet(QStringLiteral("#adminDialogCard { background: %1; border: 1px solid %2; border-radius: 18px; }"
                                        "#adminDialogCard QLabel { color: %3; background: transparent; }")
                             .arg(dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                  dark ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB"), ink(dark)));
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(24, 22, 24, 18);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(QStringLiteral("vpn_key"), 24, QColor(0xFF10B981), frame));
    auto *title = plainLabel(L10n::tr("One-time password"), frame);
    title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700;"));
    head->addWidget(title, 1);
    col->addLayout(head);
    auto *text = plainLabel(L10n::trArgs("Pass this password on to %s (%s). It is shown only now and cannot be recovered later; they choose their own at the first sign-in.",
                                         {userName, login}),
                            frame);
    text->setObjectName(QStringLiteral("oneTimePasswordText"));
    text->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(muted(dark)));
    col->addWidget(text);
    col->addSpacing(4);
    auto *box = new QFrame(frame);
    box->setObjectName(QStringLiteral("oneTimePasswordBox"));
    box->setStyleSheet(QStringLiteral("#oneTimePasswordBox { background: %1; border: 1px dashed %2; border-radius: 10px; }")
                           .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6"),
                                dark ? QStringLiteral("#52525B") : QStringLiteral("#D1D5DB")));
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(14, 8, 8, 8);
    m_password = new QLabel(password, box);
    m_password->setObjectName(QStringLiteral("oneTimePassword"));
    // Without this, a password with characters such as < and > could be taken for markup and shown
    // wrongly.
    m_password->setTextFormat(Qt::PlainText);
    m_password->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A screen reader reads the password itself, as the label shows it; what it is goes
    // in the description.
    m_password->setAccessibleDescription(L10n::tr("One-time password"));
    m_password->setStyleSheet(QStringLiteral("font-family: 'DejaVu Sans Mono', monospace; font-size: 18px;"
                                             " font-weight: 700; letter-spacing: 1px;"));
    boxRow->addWidget(m_password, 1);
    m_copy = new QPushButton(L10n::tr("Copy"), box);
    m_copy->setObjectName(QStringLiteral("oneTimePasswordCopy"));
    m_copy->setAccessibleName(L10n::tr("Copy password"));
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setAutoDefault(false);
    m_copy->setIcon(QIcon(Icon::pixmap(QStringLiteral("content_copy"), 16, QColor(ink(dark)), 2.0)));
    m_copy->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 8px; padding: 6px 12px; font-weight: 600; }"
                                         "QPushButton:hover, QPushButton:focus { border-color: #F05E1B; }")
                              .arg(ink(dark), dark ? QStringLiteral("#52525B") : QStringLiteral("#D1D5DB")));
    boxRow->addWidget(m_copy);
    col->addWidget(box);
    col->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_done = new QPushButton(L10n::tr("Done"), frame);
    m_done->setObjectName(QStringLiteral("oneTimePasswordDone"));
    m_done->setAccessibleName(m_done->text());
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setAutoDefault(false);
    m_done->setStyleSheet(QStringLiteral("QPushButton { background: #F05E1B; color: white; border: none; padding: 9px 22px;"
                                         " font-size: 14px; font-weight: 700; border-radius: 10px; }"
                                         "QPushButton:hover, QPushButton:focus { background: #D44F14; }"));
    row->addWidget(m_done);
    col->addLayout(row);
    setCard(frame);

    connect(m_copy, &QPushButton::clicked, this, [this] {
        try {
            // Read from the label and held by value in the timer's function, so the comparison
            // works after the dialog is gone.
            const QString password = m_password->text();
            // An exception here skips the timer and the success toast and ends in the handler that
            // asks the user to copy by hand.
            Share::instance()->copyText(password);
            // The clipboard is shared with every program: the password leaves it after a
            // while, unless the user has copied something else meanwhile. The dialog may
            // be gone by then; the application outlives it.
            QTimer::singleShot(clipboardLife(), qApp, [password] {
                // The timer's context is qApp and not the dialog, whose destruction would cancel
                // the call and leave the password on the clipboard.
                QClipboard *clipboard = QGuiApplication::clipboard();
                if (clipboard && clipboard->text() == password)
                    clipboard->clear();
            });
            // The toast says what happened, never what was copied.
            ToastNotification::show(this, L10n::tr("Password copied to the clipboard"), ToastType::info,
                                    std::chrono::milliseconds(2000));
        } catch (const std::exception &) {
            ToastNotification::show(this, L10n::tr("Couldn't copy the password. Select it and copy it by hand."),
                                    ToastType::error);
        }
    });
    connect(m_done, &QPushButton::clicked, this, [this] { closeWith(); });
    relayout();
    open();
    // Space copies the password at first; closing takes a move to Done.
    m_copy->setFocus();
}

namespace {
// Shared by every dialog of this kind. The constructor above reaches it through clipboardLife(),
// so it may stand after it.
std::chrono::milliseconds g_clipboardLife = std::chrono::seconds(45);
}

std::chrono::milliseconds OneTimePasswordDialog::clipboardLife()
{
    return g_clipboardLife;
}

// Affects later copies only; a timer that has been started keeps its delay.
void OneTimePasswordDialog::setClipboardLife(std::chrono::milliseconds life)
{
    g_clipboardLife = life;
}

// The same placing as in AdminDialog, with 280 as the height while there is no card. An area 400
// by 300 gives a width of 368 and a height of at most 268, with 16 pixels free at the sides.
QRect OneTimePasswordDialog::cardGeometry(const QSize &area) const
{
    const int w = std::min(460, area.width() - 32);
    const int want = card() ? card()->heightForWidth(w) : -1;
    const int h = std::min(area.height() - 32, want > 0 ? want : (card() ? card()->sizeHint().height() : 280));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

} // namespace AdminUi
