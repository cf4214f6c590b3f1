/*
 * Builds the shared frame of the administration dialogs and runs their confirmation. A click on
 * the confirming button reaches confirm(), which collects the subclass's values() and either
 * closes at once or hands them to send(). send() holds the dialog busy while the sender works,
 * then closes it or gives the fields back. m_busy ties this together: while it is set, dismissing,
 * cancelling and confirming again do nothing. A subclass adds its fields in its own constructor
 * and calls present() last.
 */
#include "widgets/admin/admin_dialog.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/admin/admin_look.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/spinner.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace AdminUi {

QWidget *overlayFor(QWidget *context)
{
    // The overlay of the root navigator goes first; the general lookup serves a context that has
    // no such navigator.
    if (RootNavigator *nav = rootNavigatorOf(context))
        return nav->overlayHost();
    return OverlayHost::of(context);
}

// The theme is read from `host` once and written into the style sheets, so an open dialog keeps
// its colours if the theme changes. No virtual of the subclass is needed here, because its fields
// do not exist yet.
AdminDialog::AdminDialog(QWidget *host, const QString &name, const QString &title, const QString &subtitle,
                         const QString &confirmLabel, QColor confirmColour)
    : ModalOverlay(host, 0.5, true), m_dark(Palette::isDarkTheme(host)), m_confirmLabel(confirmLabel)
{
    setObjectName(name);
    setAccessibleName(title);
    m_cardFrame = new QFrame;
    m_cardFrame->setObjectName(QStringLiteral("adminDialogCard"));
    // The id selector keeps the background and border on the frame itself; a rule without a
    // selector would also reach its child widgets.
    m_cardFrame->setStyleSheet(QStringLiteral("#adminDialogCard { background: %1; border: 1px solid %2; border-radius: 18px; }"
                                              "#adminDialogCard QLabel { color: %3; background: transparent; }")
                                   .arg(m_dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                        m_dark ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB"), AdminLook::ink(m_dark))
                               + AdminLook::inputStyle(m_dark));
    auto *col = new QVBoxLayout(m_cardFrame);
    col->setContentsMargins(24, 22, 24, 18);
    col->setSpacing(6);
    m_title = AdminLook::plainLabel(title, m_cardFrame);
    m_title->setObjectName(QStringLiteral("adminDialogTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700;"));
    col->addWidget(m_title);
    m_subtitle = AdminLook::plainLabel(subtitle, m_cardFrame);
    m_subtitle->setObjectName(QStringLiteral("adminDialogSubtitle"));
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(AdminLook::muted(m_dark)));
    // A hidden label takes no room in the layout, so an empty subtitle leaves no blank line.
    m_subtitle->setVisible(!subtitle.isEmpty());
    col->addWidget(m_subtitle);
    col->addSpacing(8);
    // Left empty here: addText(), addError() and the subclass fill it, and it keeps their rows
    // above the buttons whatever the order of the calls.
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
    // The keyboard's place is marked by the shared focus ring alone: neither the style's
    // focus frame nor the pointer's tint (shown only on a button without the keyboard)
    // fills a box inside the ring.
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                           " padding: 9px 16px; font-size: 14px; font-weight: 600; border-radius: 10px; }"
                                           "QPushButton:hover:!focus { background: %2; } QPushButton:focus { outline: none; }"
                                           "QPushButton:disabled { color: %3; }")
                                .arg(AdminLook::ink(m_dark), m_dark ? QStringLiteral("#27272A") : QStringLiteral("#F3F4F6"),
                                     AdminLook::muted(m_dark)));
    m_confirm = new QPushButton(confirmLabel, m_cardFrame);
    m_confirm->setObjectName(QStringLiteral("adminDialogConfirm"));
    // Set apart from the text because setBusy() blanks the text, and the button must keep its name
    // for screen readers meanwhile.
    m_confirm->setAccessibleName(confirmLabel);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setAutoDefault(false);
    // Keeps the button from shrinking to almost nothing when its text gives way to the spinner.
    m_confirm->setMinimumWidth(96);
    // HexArgb writes the alpha of the disabled fill into the style sheet; plain name() would leave
    // it out.
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 9px 18px;"
                                            " font-size: 14px; font-weight: 700; border-radius: 10px; }"
                                            "QPushButton:hover:!focus { background: %2; } QPushButton:focus { outline: none; }"
                                            "QPushButton:disabled { background: %3; color: white; }")
                                 .arg(confirmColour.name(), confirmColour.darker(115).name(),
                                      Palette::colour(confirmColour.rgba(), 0.6).name(QColor::HexArgb)));
    // A layout inside the button centres the spinner where the label stands; setBusy() shows one
    // and blanks the other.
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
        if (!m_busy)
            closeWith();
    });
    connect(m_confirm, &QPushButton::clicked, this, &AdminDialog::confirm);
}

QLabel *AdminDialog::addText(const QString &text, const QString &name, bool small)
{
    auto *l = AdminLook::plainLabel(text, m_cardFrame);
    l->setObjectName(name);
    l->setStyleSheet(small ? QStringLiteral("font-size: 12px; color: %1;").arg(AdminLook::muted(m_dark))
                           : QStringLiteral("font-size: 14px; font-weight: 600;"));
    m_body->addWidget(l);
    return l;
}

// Starts empty and hidden, taking no room until a subclass sets a text and shows it. The card owns
// the label.
QLabel *AdminDialog::addError(const QString &name)
{
    auto *l = AdminLook::plainLabel({}, m_cardFrame);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 12px;"));
    l->setAccessibleDescription(QStringLiteral("alert"));
    l->hide();
    m_body->addWidget(l);
    return l;
}

QRect AdminDialog::cardGeometry(const QSize &area) const
{
    const int w = std::min(460, area.width() - 32);
    // The labels wrap, so the height depends on the width chosen above. A result of 0 or less
    // means the card cannot tell, and its size hint is used instead. In an area 400 wide the card
    // is 368 wide and starts at x = 16; in one 1000 wide it is 460 wide and starts at 270.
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
        // Accepting the event stops Qt from offering the key to the parent widgets.
        event->accept();
        return;
    }
    ModalOverlay::keyPressEvent(event);
}

void AdminDialog::confirm()
{
    // confirm() is public, so a disabled button alone would not stop a second call during a
    // request or while the dialog closes.
    if (m_busy || isClosing())
        return;
    const std::optional<QVariantMap> v = values();
    if (!v)
        return;
    // Without a sender there is nothing to wait for: the values go out through done() and the
    // dialog closes without turning busy.
    if (!m_sender) {
        Q_EMIT done(*v);
        closeWith(*v);
        return;
    }
    AppStart::runDetached(send(*v));
}

QCoro::Task<void> AdminDialog::send(QVariantMap v)
{
    // The dialog can be destroyed while the coroutine is suspended, so `self` is checked before
    // any member is touched after the wait. `v` is taken by value and lives in the coroutine's
    // frame.
    QPointer<AdminDialog> self(this);
    // Everything is disabled while busy, and Qt would pass the keyboard from control to
    // control as each one goes (ending on the last tick or field it passed). It waits on
    // the dialog instead and comes back to the control it was on when the dialog stays.
    QPointer<QWidget> keyboardOn = QApplication::focusWidget();
    // Focus outside the dialog is left alone and forgotten, so the end of the request does not
    // pull the keyboard away from another widget.
    if (keyboardOn && isAncestorOf(keyboardOn))
        setFocus(Qt::OtherFocusReason);
    else
        keyboardOn = nullptr;
    setBusy(true);
    // The copy keeps the callable and its captures alive until the answer comes, even if the
    // dialog and its m_sender are gone by then.
    Sender sender = m_sender;
    const bool accepted = co_await sender(v);
    if (!self || self->isClosing())
        co_return;
    // Must come before the focus is handed back, since a disabled control cannot take it.
    setBusy(false);
    if (accepted) {
        Q_EMIT done(v);
        closeWith(v);
        co_return;
    }
    // The keyboard goes back only if it is nowhere or still on the dialog; a widget the user moved
    // to meanwhile keeps it.
    QWidget *focus = QApplication::focusWidget();
    if (keyboardOn && keyboardOn->isEnabled() && keyboardOn->isVisible() && (!focus || focus == this))
        keyboardOn->setFocus(Qt::OtherFocusReason);
}

void AdminDialog::present()
{
    // The fields were added after the base constructor ran, so the card is measured again before
    // it is shown.
    relayout();
    open();
}

void AdminDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    m_confirm->setText(busy ? QString() : m_confirmLabel);
    m_spinner->setVisible(busy);
    setInputsEnabled(!busy);
}

} // namespace AdminUi
