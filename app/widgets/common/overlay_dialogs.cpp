/*
 * Builds a dimmed layer that covers a window and carries a centred card, plus the waiting and
 * message dialogs that fill that card. The layer is a child of the context's top-level window and
 * follows its resizes through an event filter. open() shows and focuses it; dismiss() ends it once
 * by hiding it, emitting finished() and deferring its deletion. The busy ring is a separate widget
 * whose arc is turned by an endless animation.
 */
#include "widgets/common/overlay_dialogs.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/scaled_font.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kCardMaxWidth = 420;
} // namespace

// A null context gives an overlay without a parent; fitWindow() then leaves its geometry alone and
// no filter is installed.
OverlayDialog::OverlayDialog(QWidget *context) : QWidget(context ? context->window() : nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    FocusKeeper::markLayer(this);

    auto *outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("overlayCard"));
    m_card->setMaximumWidth(kCardMaxWidth);
    m_card->setAutoFillBackground(true);
    m_card->setFrameShape(QFrame::StyledPanel);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(24, 20, 24, 20);
    m_cardLayout->setSpacing(16);
    outer->addWidget(m_card, 0, Qt::AlignCenter);

    // No layout of the window manages the overlay, so it has to watch the window's Resize events
    // to keep covering it.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    fitWindow();
}

void OverlayDialog::open()
{
    fitWindow();
    // Told before show() and setFocus(), while the focus is still where the user left it.
    FocusKeeper::opening(this);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void OverlayDialog::dismiss()
{
    if (m_done)
        return;
    // Set before finished() goes out, so a handler that calls dismiss() again returns at once and
    // the signal is not repeated.
    m_done = true;
    FocusKeeper::closing(this);
    hide();
    Q_EMIT finished();
    // Deferred because dismiss() can run inside the clicked signal of a button on this very card.
    // WA_DeleteOnClose acts on close(), not on hide(), so the deletion is asked for here.
    deleteLater();
}

void OverlayDialog::fitWindow()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

bool OverlayDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitWindow();
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 120));
}

void OverlayDialog::mousePressEvent(QMouseEvent *event)
{
    // A click outside the card must not reach the page underneath nor close the dialog.
    event->accept();
}

void OverlayDialog::keyPressEvent(QKeyEvent *event)
{
    if (KeyboardAccess::pressDefaultButton(this, event))
        return;
    QWidget::keyPressEvent(event);
}

BusyRing::BusyRing(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setObjectName(QStringLiteral("busyRing"));
    // With reduced motion m_spin stays null and m_angle stays 0, which leaves a still
    // three-quarter ring.
    if (!ReducedMotion::instance()->enabled()) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        // 360 degrees draws the same arc as 0, so the endless one-second loop wraps without a
        // visible jump.
        m_spin->setEndValue(360.0);
        m_spin->setDuration(1000);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toReal();
            update();
        });
        // Turns only while it can be seen: a ring left on a page the stack does not show
        // (or in a minimised window) wakes nothing up.
        Motion::loopWhileSeen(this, m_spin);
    }
}

void BusyRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The 4-pixel pen reaches 2 pixels to each side of its path. In the 40-pixel widget the path
    // spans 4 to 36, so the stroke ends 2 pixels inside the edge and is not clipped.
    const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
    // drawArc() counts in sixteenths of a degree, counter-clockwise when positive, so the negated
    // angle turns the ring clockwise: at 90 the arc starts at -1440. The span of 4320 is three
    // quarters of a circle.
    p.drawArc(r, int(-m_angle * 16), 270 * 16);
}

WaitingOverlay::WaitingOverlay(QWidget *context, const QString &text) : OverlayDialog(context)
{
    auto *ring = new BusyRing(card());
    auto *label = new QLabel(text, card());
    label->setObjectName(QStringLiteral("overlayMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    cardLayout()->addWidget(ring, 0, Qt::AlignCenter);
    cardLayout()->addWidget(label);
    setAccessibleName(text);
}

MessageOverlay::MessageOverlay(QWidget *context, const QString &title, const QString &message)
    : OverlayDialog(context)
{
    auto *titleLabel = new QLabel(title, card());
    titleLabel->setObjectName(QStringLiteral("overlayTitle"));
    QFont f = scaledFont(titleLabel->font(), 1.25);
    f.setBold(true);
    titleLabel->setFont(f);

    auto *messageLabel = new QLabel(message, card());
    messageLabel->setObjectName(QStringLiteral("overlayMessage"));
    messageLabel->setWordWrap(true);
    // Keeps Qt from detecting rich text, so a message holding something like <b> shows those
    // characters literally.
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *ok = new QPushButton(L10n::tr(QStringLiteral("OK")), card());
    ok->setObjectName(QStringLiteral("overlayOkButton"));
    ok->setAccessibleName(ok->text());
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &OverlayDialog::dismiss);

    cardLayout()->addWidget(titleLabel);
    cardLayout()->addWidget(messageLabel);
    cardLayout()->addWidget(ok, 0, Qt::AlignRight);
    // open() focuses the overlay itself, not a widget in the card, so the title and message are
    // also set on the overlay for screen readers.
    setAccessibleName(title);
    setAccessibleDescription(message);
}

// The dialog deletes itself after dismissal, so the caller gets a QPointer that turns null then
// and must not delete it.
QPointer<MessageOverlay> MessageOverlay::showError(QWidget *context, const QString &message)
{
    if (!context)
        return nullptr;
    auto *dialog = new MessageOverlay(context, L10n::tr(QStringLiteral("Error")), message);
    dialog->setObjectName(QStringLiteral("errorDialog"));
    dialog->open();
    return dialog;
}

void MessageOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        dismiss();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}
