/*
 * Shows a ticket's code as a fixed-size pill and copies the whole code when it is activated. The
 * size and the painting both start from chipFont() and shownText(), so a change to either reaches
 * both, while the paddings are written out in each place and have to be kept equal by hand. A
 * language change renews only the accessible name, since the painted text is not translated.
 */
#include "widgets/tickets/ticket_reference_chip.h"

#include "utils/error_message.h"

#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "services/tickets/ticket_preview.h"
#include "widgets/common/icon.h"
#include "widgets/common/toast_notification.h"

#include <QEvent>
#include <QPainter>

TicketReferenceChip::TicketReferenceChip(QString code, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_code(std::move(code)), m_dark(dark)
{
    setObjectName(QStringLiteral("ticketReferenceChip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(m_code);
    connect(this, &QAbstractButton::clicked, this, &TicketReferenceChip::_copy);
    retranslate();
    // The code has no setter and its font is fixed, so the size worked out here holds for the
    // chip's whole life.
    setFixedSize(sizeHint());
}

QString TicketReferenceChip::shownText() const
{
    return shortTicketReference(m_code);
}

void TicketReferenceChip::setDark(bool dark)
{
    m_dark = dark;
    update();
}

QFont TicketReferenceChip::chipFont() const
{
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(11);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return f;
}

QSize TicketReferenceChip::sizeHint() const
{
    const QFontMetrics fm(chipFont());
    // From the left: 8 of padding, the text, a gap of 4, the 12 pixel icon and 8 of padding. A
    // text 60 wide gives 92.
    return {8 + fm.horizontalAdvance(shownText()) + 4 + 12 + 8, std::max(22, fm.height() + 8)};
}

void TicketReferenceChip::retranslate()
{
    setAccessibleName(L10n::trArgs(QStringLiteral("Ticket code %s. Copy"), {m_code}));
}

void TicketReferenceChip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QAbstractButton::changeEvent(event);
}

void TicketReferenceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10));
    p.drawRoundedRect(r, 6, 6);
    const QColor fg = m_dark ? QColor(0xFF9CA3AF) : QColor(0xFF6B7280);
    p.setFont(chipFont());
    p.setPen(fg);
    const QFontMetrics fm(chipFont());
    const QString text = shownText();
    p.drawText(QRectF(8, 0, fm.horizontalAdvance(text) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    // Placed from the right edge by the same 8 and 12 that sizeHint() reserves, which leaves the
    // gap after the text.
    Icon::paint(p, QRectF(width() - 8 - 12, (height() - 12) / 2.0, 12, 12), QStringLiteral("content_copy"), 12, fg);
}

void TicketReferenceChip::_copy()
{
    // The whole code, not the shortened one.
    try {
        Share::instance()->copyText(m_code);
    } catch (const std::exception &e) {
        // The user's words for the failure, never the layer's own text.
        ToastNotification::show(this, mensagemDeErro(e), ToastType::error);
        return;
    }
    // A chip hidden by now gives no success message; a failure above is reported either way.
    if (isVisible())
        ToastNotification::show(this, L10n::tr(QStringLiteral("Ticket code copied")), ToastType::success,
                                std::chrono::milliseconds(2000));
}
