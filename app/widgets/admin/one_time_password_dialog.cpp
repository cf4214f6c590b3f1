/*
 * Shows a freshly made password in a card with a Copy and a Done button, and limits how long a
 * copy stays on the clipboard. The constructor builds the whole card, hands it over with
 * setCard(), then lays it out and opens it. A click on Copy reads the password back from its
 * label, copies it and starts a timer that belongs to the application rather than to the dialog.
 * The delay is one value shared by all dialogs of this kind, read at the moment of the copy.
 */
#include "widgets/admin/one_time_password_dialog.h"

#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "widgets/admin/admin_look.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace AdminUi {

namespace {

// One value for the whole process. It is read when a copy is made, so a change does not affect a
// timer that is already running.
std::chrono::milliseconds g_clipboardLife = std::chrono::seconds(45);

} // namespace

OneTimePasswordDialog::OneTimePasswordDialog(QWidget *host, const QString &userName, const QString &login,
                                             const QString &password)
    : ModalOverlay(host, 0.5, false)
{
    setObjectName(QStringLiteral("oneTimePasswordDialog"));
    setAccessibleName(L10n::tr("One-time password"));
    const bool dark = Palette::isDarkTheme(host);
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("adminDialogCard"));
    // The border is tied to the object name. A bare border rule would pass down to the labels and
    // frames inside the card and outline each of them too.
    frame->setStyleSheet(QStringLiteral("#adminDialogCard { background: %1; border: 1px solid %2; border-radius: 18px; }"
                                        "#adminDialogCard QLabel { color: %3; background: transparent; }")
                             .arg(dark ? QStringLiteral("#18181B") : QStringLiteral("#FFFFFF"),
                                  dark ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB"), AdminLook::ink(dark)));
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(24, 22, 24, 18);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(QStringLiteral("vpn_key"), 24, QColor(0xFF10B981), frame));
    auto *title = AdminLook::plainLabel(L10n::tr("One-time password"), frame);
    title->setStyleSheet(QStringLiteral("font-size: 19px; font-weight: 700;"));
    head->addWidget(title, 1);
    col->addLayout(head);
    auto *text = AdminLook::plainLabel(L10n::trArgs("Pass this password on to %s (%s). It is shown only now and cannot be recovered later; they choose their own at the first sign-in.",
                                         {userName, login}),
                            frame);
    text->setObjectName(QStringLiteral("oneTimePasswordText"));
    text->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(AdminLook::muted(dark)));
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
    // Left on automatic detection, a label may take text with angle brackets for markup and show
    // something other than the real password. Plain text shows each character as it is.
    m_password->setTextFormat(Qt::PlainText);
    // Selecting by mouse and keyboard keeps a way open to copy by hand, which the error toast
    // below asks for when the button fails.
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
    m_copy->setIcon(QIcon(Icon::pixmap(QStringLiteral("content_copy"), 16, QColor(AdminLook::ink(dark)), 2.0)));
    m_copy->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                         " border-radius: 8px; padding: 6px 12px; font-weight: 600; }"
                                         "QPushButton:hover:!focus { border-color: #F05E1B; } QPushButton:focus { outline: none; }")
                              .arg(AdminLook::ink(dark), dark ? QStringLiteral("#52525B") : QStringLiteral("#D1D5DB")));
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
                                         "QPushButton:hover:!focus { background: #D44F14; } QPushButton:focus { outline: none; }"));
    row->addWidget(m_done);
    col->addLayout(row);
    setCard(frame);

    connect(m_copy, &QPushButton::clicked, this, [this] {
        try {
            // A copy of its own, which the timer's function captures by value, so the later
            // comparison needs neither the label nor the dialog.
            const QString password = m_password->text();
            // If this throws, neither the timer nor the success toast is reached, and the handler
            // below reports the failure instead.
            Share::instance()->copyText(password);
            // The clipboard is shared with every program: the password leaves it after a
            // while, unless the user has copied something else meanwhile. The dialog may
            // be gone by then; the application outlives it.
            QTimer::singleShot(clipboardLife(), qApp, [password] {
                // This runs with qApp as the timer's context. With the dialog as context, closing
                // it would cancel the call and leave the password on the clipboard.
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
    // Closes without a result; there is nothing to report back from a dialog that only shows
    // something.
    connect(m_done, &QPushButton::clicked, this, [this] { closeWith(); });
    relayout();
    open();
    // Focus starts on Copy rather than Done, so a first press of Space copies the password and
    // does not close the dialog.
    m_copy->setFocus();
}

std::chrono::milliseconds OneTimePasswordDialog::clipboardLife()
{
    return g_clipboardLife;
}

// Takes effect for copies made from now on, in dialogs already open as well as in new ones.
void OneTimePasswordDialog::setClipboardLife(std::chrono::milliseconds life)
{
    g_clipboardLife = life;
}

// Centres the card, at most 460 wide and with at least 16 pixels free on each side. In an area 360
// wide the card gets 328 and starts at x = 16; in one 1000 wide it gets 460 and starts at x = 270.
QRect OneTimePasswordDialog::cardGeometry(const QSize &area) const
{
    const int w = std::min(460, area.width() - 32);
    // The height depends on the width, because the explanation wraps. heightForWidth() gives -1
    // when the layout has no such dependence; then the size hint counts, or 280 while no card is
    // set.
    const int want = card() ? card()->heightForWidth(w) : -1;
    const int h = std::min(area.height() - 32, want > 0 ? want : (card() ? card()->sizeHint().height() : 280));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

} // namespace AdminUi
