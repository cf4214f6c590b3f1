/*
 * Builds the foot of the profile panel, where the user signs out or deletes the account, and the
 * two modal dialogs that ask first. A click starts a detached coroutine that opens a dialog and
 * waits for its overlay to end; the answer comes back through a shared bool that outlives the
 * dialog. Deletion adds a second coroutine: while the first still waits, confirmRequested starts
 * runDeletion(), which calls the service and either closes the dialog as confirmed or shows the
 * error in it for another try. Panel and dialog may vanish during a wait, so the coroutines hold
 * QPointers and test them before touching either.
 */
#include "widgets/profile/profile_exit_section.h"
#include "utils/error_message.h"
#include "widgets/common/spinner.h"
#include "widgets/common/overlay_end.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/sign_in/sign_in_widgets.h"
#include "widgets/common/toast_notification.h"

#include <QCoroSignal>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The same red as #EF4444 in the style sheets below; the painted icons and spinners take it from
// here, so both have to change together.
const QColor kExitRed(0xEF, 0x44, 0x44);
// Must stay in capitals, because wordConfirms() compares it with upper-cased input. The caption
// above the field spells the word on its own, inside a translated string.
constexpr auto kDeleteWord = "DELETE";

// The card of both dialogs: #18181B in the dark theme, white in the light one.
void styleCard(QFrame *card, bool dark)
{
    // Short texts must not squeeze the card to a sliver; narrow windows still fit it.
    if (QWidget *w = card->window())
        card->setMinimumWidth(std::min(340, w->width() - 40));
    // The selectors depend on names set elsewhere: the object name overlayCard, the muted property
    // from dialogText() and the role property from cancelButton(). Qt matches such properties when
    // a widget is polished, so changing one on a visible widget needs a re-polish to take effect.
    card->setStyleSheet(
        dark ? QStringLiteral(
                   "QFrame#overlayCard { background: #18181B; border: 1px solid #27272A; border-radius: 16px; }"
                   " QLabel { color: #FAFAFA; background: transparent; }"
                   " QLabel[muted=\"true\"] { color: #A1A1AA; }"
                   " QLineEdit { background: #0A0A0B; color: #FAFAFA; border: 1px solid #3F3F46;"
                   " border-radius: 10px; padding: 9px 12px; }"
                   " QLineEdit:focus { border-color: #71717A; }"
                   " QLineEdit:disabled { color: #71717A; }"
                   " QPushButton[role=\"cancel\"] { background: transparent; color: #E4E4E7; border: none;"
                   " padding: 9px 14px; }"
                   " QPushButton[role=\"cancel\"]:disabled { color: #52525B; }")
             : QStringLiteral(
                   "QFrame#overlayCard { background: white; border: 1px solid #E4E4E7; border-radius: 16px; }"
                   " QLabel { color: #18181B; background: transparent; }"
                   " QLabel[muted=\"true\"] { color: #52525B; }"
                   " QLineEdit { background: #FAFAFA; color: #18181B; border: 1px solid #D4D4D8;"
                   " border-radius: 10px; padding: 9px 12px; }"
                   " QLineEdit:focus { border-color: #71717A; }"
                   " QLineEdit:disabled { color: #A1A1AA; }"
                   " QPushButton[role=\"cancel\"] { background: transparent; color: #3F3F46; border: none;"
                   " padding: 9px 14px; }"
                   " QPushButton[role=\"cancel\"]:disabled { color: #A1A1AA; }"));
}

// Used by the confirming button of both dialogs and set on the button itself, so it looks the same
// in either theme. The disabled rule is what the user sees on the delete button until the word is
// typed.
QString redButtonStyle()
{
    return QStringLiteral("QPushButton { background: #EF4444; color: white; border: none; border-radius: 10px;"
                          " padding: 9px 16px; font-weight: 600; }"
                          " QPushButton:hover { background: #DC2626; }"
                          " QPushButton:disabled { background: rgba(239, 68, 68, 0.35);"
                          " color: rgba(255, 255, 255, 0.6); }");
}

// The card's style sheet gives labels a colour but no font, so size and weight come from the QFont
// set here. The parent owns the label.
QLabel *dialogTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    return title;
}

QLabel *dialogText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogText"));
    label->setWordWrap(true);
    // Selects the softer text colour in the sheet from styleCard(); without it the label would
    // look like a title in colour.
    label->setProperty("muted", true);
    QFont f = label->font();
    f.setPixelSize(14);
    label->setFont(f);
    return label;
}

// Leaves the click unconnected, because the dialogs differ: the sign-out dialog dismisses at once,
// the deletion dialog only when no deletion is running.
QPushButton *cancelButton(QWidget *parent)
{
    auto *b = new QPushButton(L10n::tr(QStringLiteral("Cancel")), parent);
    b->setObjectName(QStringLiteral("cancelButton"));
    b->setAccessibleName(b->text());
    b->setProperty("role", QStringLiteral("cancel"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The sign-out entry: icon, label and chevron on a card; a spinner and the busy text
// while signing out.
class SignOutCard : public QAbstractButton
{
public:
    explicit SignOutCard(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("signOutCard"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_spinner = new Spinner(kExitRed, this);
        m_spinner->setFixedSize(18, 18);
        m_spinner->hide();
        // Comes last because setBusy() uses the spinner; it also gives the card its first text,
        // accessible name and cursor.
        setBusy(false);
    }
    // Changes only the look. The card stays enabled while busy, and repeated clicks are turned
    // away by ProfileExitSection::_handleLogout().
    void setBusy(bool busy)
    {
        m_busy = busy;
        // Shown in English in every language, like the deletion's busy text.
        setText(busy ? QStringLiteral("Signing out...") : L10n::tr(QStringLiteral("Sign out")));
        setAccessibleName(text());
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        m_spinner->setVisible(busy);
        update();
    }
    QSize sizeHint() const override { return {300, 56}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = Palette::isDarkTheme(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards on each side, so the 1 px border is not cut at the edges: at width
        // 300 the path runs from 0.5 to 299.5 and the pen covers 0 to 300.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(hasFocus() ? Palette::colour(Palette::kAccent)
                                 : (dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7)),
                      1));
        // The hover fill is dropped while busy, since a click would do nothing then.
        p.setBrush(underMouse() && !m_busy ? (dark ? Palette::colour(Palette::kHighSurface) : QColor(0xF4, 0xF4, 0xF5))
                                          : (dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white)));
        p.drawRoundedRect(box, 14, 14);
        const QRect iconRect(16, (height() - 22) / 2, 22, 22);
        // The spinner is a child widget, so it is placed here instead of drawn. At height 56 the
        // icon box starts at (16, 17) and its centre is (26, 27), which puts the 18 px spinner at
        // (18, 19), 2 px inside the 22 px box.
        if (m_busy)
            m_spinner->move(iconRect.center().x() - 8, iconRect.center().y() - 8);
        else
            Icon::paint(p, iconRect, QStringLiteral("logout"), 20, kExitRed);
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(dark ? QColor(0xFA, 0xFA, 0xFA) : QColor(0x18, 0x18, 0x1B));
        // Leaves 44 px at the right for the chevron. At width 300 the text starts at 51 and is 205
        // wide, so it ends at 256, 8 px before the chevron at 264. Longer text is elided.
        const QRect textRect(iconRect.right() + 14, 0, width() - iconRect.right() - 14 - 44, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        Icon::paint(p, QRectF(width() - 36, (height() - 20) / 2.0, 20, 20), QStringLiteral("chevron_right"), 20,
                    Palette::colour(Palette::kMutedText));
    }
    // paintEvent() reads underMouse() for the hover fill, so entering and leaving must ask for a
    // repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    // Copy of the section's m_signingOut, written by setBusy() and read while painting.
    bool m_busy = false;
    QWidget *m_spinner = nullptr;
};

} // namespace

// ---- LogoutConfirmDialog

LogoutConfirmDialog::LogoutConfirmDialog(QWidget *context, std::shared_ptr<bool> confirmed)
    : OverlayDialog(context), m_confirmed(std::move(confirmed))
{
    setObjectName(QStringLiteral("logoutConfirmDialog"));
    const QString heading = L10n::tr(QStringLiteral("Logout"));
    setAccessibleName(heading);
    styleCard(card(), Palette::isDarkTheme(context));
    cardLayout()->addWidget(dialogTitle(heading, card()));
    cardLayout()->addWidget(dialogText(L10n::tr(QStringLiteral("Are you sure you want to logout?")), card()));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = cancelButton(card());
    auto *confirm = new QPushButton(L10n::tr(QStringLiteral("Logout")), card());
    confirm->setObjectName(QStringLiteral("confirmLogoutButton"));
    confirm->setAccessibleName(confirm->text());
    confirm->setStyleSheet(redButtonStyle());
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setDefault(true);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    cardLayout()->addLayout(actions);
    // Refusing needs no write: the caller created the flag as false, and a plain dismissal leaves
    // it so.
    connect(cancel, &QPushButton::clicked, this, &OverlayDialog::dismiss);
    // The flag is set before dismiss(), because the coroutine waiting for the overlay to end reads
    // it as soon as it resumes. The other way round, a confirmation could be taken for a refusal.
    connect(confirm, &QPushButton::clicked, this, [this] {
        *m_confirmed = true;
        dismiss();
    });
}

// Escape is a refusal and stops here; other keys get the base handling.
void LogoutConfirmDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

// Accepts the press wherever it lands, so it does not travel on to the widgets under the overlay.
// A press on the card itself changes nothing.
void LogoutConfirmDialog::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!card()->geometry().contains(event->position().toPoint()))
        dismiss();
}

// ---- DeleteAccountDialog

DeleteAccountDialog::DeleteAccountDialog(QWidget *context, std::shared_ptr<bool> confirmed)
    : OverlayDialog(context), m_confirmed(std::move(confirmed))
{
    setObjectName(QStringLiteral("deleteAccountDialog"));
    const QString heading = L10n::tr(QStringLiteral("Delete Account"));
    setAccessibleName(heading);
    styleCard(card(), Palette::isDarkTheme(context));

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(Icon::label(QStringLiteral("warning_amber"), 24, kExitRed, card()));
    head->addWidget(dialogTitle(heading, card()), 1);
    cardLayout()->addLayout(head);
    cardLayout()->addWidget(dialogText(
        L10n::tr(QStringLiteral(
            "This will permanently delete your account and all associated data. This action cannot be undone.")),
        card()));

    // Caption, field and error sit in a column of their own to stay 6 px apart, whatever spacing
    // the card uses. The error label takes no room while hidden.
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(6);
    auto *caption = new QLabel(L10n::tr(QStringLiteral("Type DELETE to confirm")), card());
    caption->setObjectName(QStringLiteral("deleteCaption"));
    QFont cf = caption->font();
    cf.setPixelSize(13);
    cf.setWeight(QFont::DemiBold);
    caption->setFont(cf);
    fieldColumn->addWidget(caption);
    m_field = new QLineEdit(card());
    m_field->setObjectName(QStringLiteral("deleteConfirmField"));
    m_field->setAccessibleName(caption->text());
    // The word itself is never translated.
    m_field->setPlaceholderText(QString::fromLatin1(kDeleteWord));
    fieldColumn->addWidget(m_field);
    m_error = new QLabel(card());
    m_error->setObjectName(QStringLiteral("deleteError"));
    m_error->setWordWrap(true);
    // A widget's own style sheet wins over that of its ancestors, so this red overrides the QLabel
    // colour set on the card.
    m_error->setStyleSheet(QStringLiteral("color: #EF4444;"));
    m_error->hide();
    fieldColumn->addWidget(m_error);
    cardLayout()->addLayout(fieldColumn);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = cancelButton(card());
    m_delete = new QPushButton(L10n::tr(QStringLiteral("Yes, delete my account")), card());
    m_delete->setObjectName(QStringLiteral("confirmDeleteButton"));
    m_delete->setAccessibleName(m_delete->text());
    m_delete->setStyleSheet(redButtonStyle());
    m_delete->setCursor(Qt::PointingHandCursor);
    // A child of the button, so it lies over the button's face; refresh() blanks the text and
    // centres the spinner there.
    m_spinner = new Spinner(kExitRed, m_delete);
    m_spinner->setFixedSize(18, 18);
    m_spinner->hide();
    actions->addWidget(m_cancel);
    actions->addWidget(m_delete);
    cardLayout()->addLayout(actions);

    // Turns typed letters into capitals. setText() does not emit textEdited, so this cannot call
    // itself, but it moves the cursor to the end, hence the restore: inserting "e" into "DLETE"
    // gives "DeLETE" with the cursor at 2, setText() moves it to 6, and it goes back to 2.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = m_field->cursorPosition();
            m_field->setText(upper);
            m_field->setCursorPosition(cursor);
        }
    });
    // textChanged also fires for the setText() above, so the button state follows the final text.
    // An old error goes away with the first change.
    connect(m_field, &QLineEdit::textChanged, this, [this] {
        m_error->clear();
        m_error->hide();
        refresh();
    });
    // click() does nothing on a disabled button, so Return has no effect until the word is right.
    connect(m_field, &QLineEdit::returnPressed, m_delete, &QPushButton::click);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_deleting)
            dismiss();
    });
    // Only asks for the deletion and leaves the dialog open. The owner answers through
    // setDeleting(), then closeConfirmed() or setError(), which lets the user try again after a
    // failure.
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (!m_deleting && wordConfirms(m_field->text()))
            Q_EMIT confirmRequested();
    });
    // The field is still empty, so this starts the delete button disabled and records its first
    // minimum width.
    refresh();
    m_field->setFocus();
}

// Ignores case and outer spaces but nothing else: " delete " confirms, while "DELETE ME" and an
// empty field do not.
bool DeleteAccountDialog::wordConfirms(const QString &typed)
{
    return typed.trimmed().toUpper() == QLatin1String(kDeleteWord);
}

QString DeleteAccountDialog::errorText() const
{
    return m_error->text();
}

// Starting clears the error of the previous try. Stopping leaves the typed word in the field, so
// refresh() arms the button again for a retry.
void DeleteAccountDialog::setDeleting(bool deleting)
{
    m_deleting = deleting;
    if (deleting) {
        m_error->clear();
        m_error->hide();
    }
    refresh();
}

// An empty message hides the label. A shown message stays until the field changes or a new
// deletion starts.
void DeleteAccountDialog::setError(const QString &message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

// Call this only once the service has deleted the account: deleteAccount() reads the flag as its
// order to sign out. It bypasses the m_deleting guards of Cancel and Escape, and sets the flag
// before dismissing for the same reason as the sign-out dialog.
void DeleteAccountDialog::closeConfirmed()
{
    *m_confirmed = true;
    dismiss();
}

// Derives the state of all controls from m_deleting and the typed word, so it must run after
// either of them changes.
void DeleteAccountDialog::refresh()
{
    m_field->setEnabled(!m_deleting);
    m_cancel->setEnabled(!m_deleting);
    m_delete->setEnabled(!m_deleting && wordConfirms(m_field->text()));
    m_delete->setText(m_deleting ? QString() : L10n::tr(QStringLiteral("Yes, delete my account")));
    // The minimum width only grows. With a label that needs 190 px, the blank text of the busy
    // state asks for less, but the maximum stays at 190 and the button does not shrink under the
    // spinner.
    m_delete->setMinimumWidth(std::max(m_delete->minimumWidth(), m_delete->sizeHint().width()));
    m_spinner->setVisible(m_deleting);
    // Centred from the button's current size: on a button of 200 by 40 the 18 px spinner lands at
    // (91, 11).
    m_spinner->move((m_delete->width() - m_spinner->width()) / 2, (m_delete->height() - m_spinner->height()) / 2);
}

void DeleteAccountDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed even while deleting, so the base class never sees it and cannot act on
    // it.
    if (event->key() == Qt::Key_Escape) {
        if (!m_deleting)
            dismiss();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

// ---- ProfileExitSection

ProfileExitSection::ProfileExitSection(AuthProvider *auth, QWidget *parent) : QWidget(parent), m_auth(auth)
{
    setObjectName(QStringLiteral("profileExitSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    m_signOut = new SignOutCard(this);
    // The card takes ownership of the effect, so m_fade is valid as long as the card is.
    m_fade = new QGraphicsOpacityEffect(m_signOut);
    m_fade->setOpacity(1.0);
    m_signOut->setGraphicsEffect(m_fade);
    // Has no range yet; render() sets duration, start and end before each run.
    _fadeAnimation = new QVariantAnimation(this);
    connect(_fadeAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { m_fade->setOpacity(v.toDouble()); });
    column->addWidget(m_signOut);
    connect(m_signOut, &QAbstractButton::clicked, this, &ProfileExitSection::_handleLogout);

    m_deleteLink = new QPushButton(this);
    m_deleteLink->setObjectName(QStringLiteral("deleteAccountLink"));
    m_deleteLink->setFlat(true);
    m_deleteLink->setMinimumHeight(44);
    QFont lf = m_deleteLink->font();
    lf.setPixelSize(13);
    m_deleteLink->setFont(lf);
    column->addWidget(m_deleteLink, 0, Qt::AlignHCenter);
    connect(m_deleteLink, &QPushButton::clicked, this, &ProfileExitSection::_handleDeleteAccount);
    // Gives the link its first text, colour and cursor, which the constructor leaves unset.
    render();
}

void ProfileExitSection::render()
{
    // The member is a QAbstractButton because SignOutCard is local to this source file. The cast
    // holds as long as the constructor is the one place that assigns m_signOut.
    static_cast<SignOutCard *>(m_signOut)->setBusy(m_signingOut);
    const double opacity = m_signingOut ? 0.6 : 1.0;
    // Compares with the opacity shown now, so a render() caused by the deletion alone starts no
    // fade. If one arrives mid-fade, say at 0.8 on the way to 0.6, a new run goes on from 0.8
    // without a jump.
    if (!qFuzzyCompare(m_fade->opacity(), opacity)) {
        const int ms = ReducedMotion::instance()->enabled() ? 0 : Motion::duration(kFadeMs);
        // Must come before the direct setOpacity() too, or a fade still running would overwrite
        // the value with its next step.
        _fadeAnimation->stop();
        if (ms <= 0) {
            m_fade->setOpacity(opacity);
        } else {
            _fadeAnimation->setDuration(ms);
            _fadeAnimation->setStartValue(m_fade->opacity());
            _fadeAnimation->setEndValue(opacity);
            _fadeAnimation->start();
        }
    }
    // Shown in English in every language.
    m_deleteLink->setText(m_deleting ? QStringLiteral("Deleting account...") : L10n::tr(QStringLiteral("Delete account")));
    m_deleteLink->setAccessibleName(m_deleteLink->text());
    // The link stays enabled while deleting and only looks inactive; _handleDeleteAccount()
    // ignores the clicks.
    m_deleteLink->setCursor(m_deleting ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_deleteLink->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 8px 16px; color: %1; }"
                       " QPushButton:hover { text-decoration: underline; }")
            .arg(m_deleting ? QStringLiteral("#71717A") : QStringLiteral("#EF4444")));
}

// m_signingOut turns true after the confirmation, so this stops clicks during the sign-out itself.
// logout() tests the flag again once its dialog has ended.
void ProfileExitSection::_handleLogout()
{
    if (m_signingOut)
        return;
    AppStart::runDetached(logout());
}

QCoro::Task<void> ProfileExitSection::logout()
{
    // Taken before the first wait, because the section may be destroyed while the dialog is open.
    QPointer<ProfileExitSection> self(this);
    auto confirmed = std::make_shared<bool>(false);
    auto *dialog = new LogoutConfirmDialog(this, confirmed);
    dialog->open();
    // A named awaiter: GCC 12 destroys temporaries inside a co_await twice.
    auto closed = OverlayEnd(static_cast<OverlayDialog *>(dialog));
    co_await std::move(closed);
    // The order matters: m_signingOut is a member and may be read only after self has shown that
    // the section still exists.
    if (!*confirmed || !self || m_signingOut)
        co_return;
    m_signingOut = true;
    render();
    // The provider may be gone, hence the test. Nothing touches the section after this wait, so it
    // may be destroyed meanwhile.
    if (m_auth)
        co_await m_auth->logout();
    // The panel does not close itself: it leaves with the signed-in shell.
}

void ProfileExitSection::_handleDeleteAccount()
{
    if (m_deleting)
        return;
    AppStart::runDetached(deleteAccount());
}

QCoro::Task<void> ProfileExitSection::deleteAccount()
{
    // These locals live in the coroutine frame and replace the members after the wait, when the
    // section may be gone. The window is kept as a second place to show the final message.
    QPointer<ProfileExitSection> self(this);
    QPointer<QWidget> window = this->window();
    QPointer<AuthProvider> auth = m_auth;
    auto confirmed = std::make_shared<bool>(false);
    QPointer<DeleteAccountDialog> dialog = new DeleteAccountDialog(this, confirmed);
    // With the dialog as context, the connection ends with it. The deletion runs detached while
    // this coroutine goes on waiting below, and a retry after an error emits the signal again.
    connect(dialog, &DeleteAccountDialog::confirmRequested, dialog,
            [self, dialog] { AppStart::runDetached(runDeletion(self, dialog)); });
    dialog->open();
    // The dialog goes with this section when the panel closes: that ends the wait too.
    auto closed = OverlayEnd(static_cast<OverlayDialog *>(dialog.data()));
    co_await std::move(closed);

    // Reached when the dialog ends without a confirmed deletion; the link gets its normal look
    // back if the section is still there.
    if (!*confirmed) {
        if (self) {
            m_deleting = false;
            render();
        }
        co_return;
    }
    // The account is gone at the service: this machine signs out whatever happened to
    // the panel meanwhile, or it would keep a session of an account that no longer exists.
    if (auth)
        co_await auth->logout();
    const QString done = L10n::tr(QStringLiteral("Your account has been deleted."));
    // this may be used only when self is set. Otherwise the message goes to the window, and if
    // that is gone too, nothing is shown.
    if (self) {
        m_deleting = false;
        render();
        ToastNotification::show(this, done, ToastType::success);
    } else if (window) {
        ToastNotification::show(window, done, ToastType::success);
    }
}

QCoro::Task<void> ProfileExitSection::runDeletion(QPointer<ProfileExitSection> self,
                                                  QPointer<DeleteAccountDialog> dialog)
{
    // The isDeleting() test keeps a second signal from sending a second request for the same
    // dialog.
    if (!dialog || dialog->isDeleting())
        co_return;
    dialog->setDeleting(true);
    if (self) {
        self->m_deleting = true;
        self->render();
    }
    // Stays null on success; the code after the try block chooses its path by it.
    std::exception_ptr failure;
    try {
        co_await ApiService::instance().deleteAccount();
    } catch (...) {
        failure = std::current_exception();
    }
    // The section's m_deleting is left true here: deleteAccount() clears it after the sign-out, so
    // the link keeps its busy text until then.
    if (!failure) {
        if (dialog)
            dialog->closeConfirmed();
        co_return;
    }
    // The dialog stays open with the word still typed, so the user can read the error and press
    // the button again.
    if (dialog) {
        dialog->setDeleting(false);
        dialog->setError(mensagemDeErro(failure, ServiceMessage::asItStands));
    }
    if (self) {
        self->m_deleting = false;
        self->render();
    }
}
