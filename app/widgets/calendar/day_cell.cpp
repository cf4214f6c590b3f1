/*
 * Paints one day of a calendar grid and plays its change of selection. setLook() takes the whole
 * description of the day, decides whether the change is animated, and refreshes the names that
 * tests, tooltips and screen readers see. Two animations move separate progress values between 0
 * and 1, and each step asks for a repaint. paintEvent() reads only the stored look and those two
 * values, so a new look needs nothing beyond a call to setLook().
 */
#include "widgets/calendar/day_cell.h"

#include "l10n/date_format.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

DayCell::DayCell(Size size, QWidget *parent)
    : QAbstractButton(parent)
    , m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Month cells share out spare height as well as width; year cells ask only for their preferred
    // height.
    setSizePolicy(QSizePolicy::Expanding, size == Size::month ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    // Days outside the month keep their place, so every grid has six even rows.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

// Compares the new look with the stored one before replacing it, so m_look has to be assigned
// after `play` is worked out. A cell that is not visible jumps straight to the end state.
void DayCell::setLook(const Look &look)
{
    // Only a change of selection on the same day plays; a cell given another day (a
    // page turned) or the same look again (a reload) shows it as it stands.
    const bool play = look.day == m_look.day && look.selected != m_look.selected && isVisible();
    const double to = look.selected ? 1.0 : 0.0;
    // Running animations stop before new ones start or the values are set directly; otherwise an
    // old one would go on writing m_grow or m_underline over the new state.
    for (QVariantAnimation *a : {m_animNumber.data(), m_animUnderline.data()})
        if (a)
            a->stop();
    m_animNumber = nullptr;
    m_animUnderline = nullptr;
    if (play) {
        QPointer<DayCell> self(this);
        // The run starts from the present m_grow, not from 0 or 1: a day deselected when its
        // growth stands at 0.4 shrinks from 0.4 without a jump. The QPointer makes a late step
        // harmless once the cell is gone.
        m_animNumber = Motion::run(this, kGrowMs, m_grow, to, Motion::easeOutCubic(), [self](double v) {
            if (self) {
                self->m_grow = v;
                self->update();
            }
        });
        m_animUnderline = Motion::run(this, kUnderlineMs, m_underline, to, Motion::easeOutCubic(), [self](double v) {
            if (self) {
                self->m_underline = v;
                self->update();
            }
        });
    } else {
        m_grow = to;
        m_underline = to;
    }
    m_look = look;
    setObjectName(QStringLiteral("dayCell-") + look.day.toString(Qt::ISODate));
    const QString date = DateFormat::format(look.day, QStringLiteral("EEEE, d MMMM yyyy"));
    setAccessibleName(look.status.isEmpty() ? date : date + QStringLiteral(", ") + look.status);
    // A year cell has room for the number and a bar only, so its full date and status go into the
    // tooltip.
    setToolTip(m_size == Size::year ? accessibleName() : QString());
    update();
}

// Null when the last setLook() did not animate, and again once the animation object has been
// deleted, as QPointer clears itself.
QVariantAnimation *DayCell::numberAnimation() const
{
    return m_animNumber.data();
}

QVariantAnimation *DayCell::underlineAnimation() const
{
    return m_animUnderline.data();
}

QSize DayCell::sizeHint() const
{
    return m_size == Size::month ? QSize(72, 56) : QSize(18, 18);
}

QSize DayCell::minimumSizeHint() const
{
    return m_size == Size::month ? QSize(36, 36) : QSize(12, 14);
}

void DayCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The keyboard's shared ring takes the place of the cell's own faint one.
    if (hasFocus() && !KeyboardAccess::focusRingShown(this)) {
        QColor ring = m_look.numberColour;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 1.5));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
    }
    if (underMouse() && isEnabled()) {
        QColor hover = m_look.numberColour;
        hover.setAlphaF(0.06);
        p.fillRect(r.adjusted(2, 2, -2, -2), hover);
    }

    const QString number = QString::number(m_look.day.day());
    if (m_size == Size::year) {
        QFont f(QString::fromLatin1(kBodyFontFamily));
        // 55 % of the height, held between 9 and 12 pixels: a cell 18 high gives 9, one 30 high
        // gives 16 and is cut to 12.
        f.setPixelSize(qMax(9, qMin(int(r.height() * 0.55), 12)));
        f.setBold(m_look.bold);
        p.setFont(f);
        p.setPen(m_look.numberColour);
        // The lowest 3 pixels are kept out of the text area, because the availability bar is drawn
        // there.
        const QRectF textRect(r.left(), r.top(), r.width(), r.height() - 3);
        p.drawText(textRect, Qt::AlignCenter, number);
        if (m_look.bar.isValid()) {
            const qreal w = qMin(r.width() * 0.5, 10.0);
            p.fillRect(QRectF(r.center().x() - w / 2, r.bottom() - 3, w, 2), m_look.bar);
        }
        return;
    }

    QFont numberFont(QString::fromLatin1(kBodyFontFamily));
    // Every vertical position below follows from the height. At 56 pixels the number is 15 pixels
    // in size and starts at about 10, its box is 21 high, the underline lies at about 32 and the
    // label begins at about 35.
    const int base = qBound(11, int(r.height() * 0.28), 17);
    numberFont.setPixelSize(base);
    numberFont.setBold(true);
    QFont labelFont(QString::fromLatin1(kBodyFontFamily));
    labelFont.setPixelSize(qBound(8, int(r.height() * 0.17), 11));

    const qreal numberTop = r.top() + r.height() * 0.18;
    const qreal numberHeight = base * 1.4;
    p.setFont(numberFont);
    p.setPen(m_look.numberColour);
    const QRectF numberRect(r.left(), numberTop, r.width(), numberHeight);
    // The selected number grows to 110 % around its own centre.
    const double scale = 1.0 + 0.1 * m_grow;
    // The scaling is undone straight after the number, so the underline and the label keep their
    // own size and place.
    p.save();
    p.translate(numberRect.center());
    p.scale(scale, scale);
    p.translate(-numberRect.center());
    p.drawText(numberRect, Qt::AlignHCenter | Qt::AlignVCenter, number);
    p.restore();

    const qreal underY = numberTop + numberHeight + 1;
    // The underline wins over today's faint bar for as long as any of it is left, so on
    // deselecting today the faint bar returns only when the progress reaches 0.
    if (m_underline > 0) {
        // The underline grows from the centre to the cell's full width.
        const qreal w = (r.width() - 4) * m_underline;
        p.fillRect(QRectF(r.center().x() - w / 2, underY, w, 2), QColor(0xFFF05E1Bu));
    } else if (m_look.todayBar) {
        QColor faint = m_look.numberColour;
        faint.setAlphaF(0.35);
        p.fillRect(QRectF(r.center().x() - 8, underY, 16, 2), faint);
    }
    if (!m_look.label.isEmpty()) {
        p.setFont(labelFont);
        p.setPen(m_look.labelColour);
        const QRectF labelRect(r.left() + 1, underY + 3, r.width() - 2, r.bottom() - underY - 3);
        // A status word longer than the cell (Tamil, Malayalam) shrinks first, then takes
        // a second line at a blank when the cell is tall enough; only what still does not
        // fit is cut.
        while (labelFont.pixelSize() > 7
               && QFontMetricsF(labelFont).horizontalAdvance(m_look.label) > labelRect.width())
            labelFont.setPixelSize(labelFont.pixelSize() - 1);
        // The painter holds its own copy of the font, so the size found by the loop counts only
        // after it is set again.
        p.setFont(labelFont);
        const QFontMetricsF fm(labelFont);
        if (fm.horizontalAdvance(m_look.label) <= labelRect.width()) {
            p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop, m_look.label);
        } else {
            // Wrapped text can still come out wider than the rectangle when a single word is too
            // long, which is why the width is checked as well as the height. The small allowances
            // absorb fractional font metrics.
            const QRectF needed = fm.boundingRect(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                                                  m_look.label);
            if (m_look.label.contains(u' ') && needed.height() <= labelRect.height() + 1
                && needed.width() <= labelRect.width() + 0.5)
                p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_look.label);
            else
                p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
                           fm.elidedText(m_look.label, Qt::ElideRight, labelRect.width()));
        }
    }
}
