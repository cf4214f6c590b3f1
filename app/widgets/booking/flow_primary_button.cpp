/*
 * Paints a green footer button by hand in two shapes: a rounded rectangle with a centred label,
 * and a pill with a label and a trailing arrow. setBusy creates or discards a looping animation
 * whose ticks store an angle and ask for a repaint. paintEvent turns that angle into a rotating
 * arc and picks colours from the busy flag and the widget's enabled, hover and focus state.
 */
#include "widgets/booking/flow_primary_button.h"

#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <QVariantAnimation>

FlowPrimaryButton::FlowPrimaryButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setMinimumWidth(120);
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    setFont(f);
}

void FlowPrimaryButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy && !m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(900);
        // Loops until setBusy(false) discards it, one full turn every 900 ms.
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        m_spin->start();
    } else if (!busy && m_spin) {
        m_spin->deleteLater();
        // Cleared at once, so a setBusy(true) that comes before the deferred deletion builds a
        // fresh animation.
        m_spin = nullptr;
    }
    update();
}

void FlowPrimaryButton::setLeadsOn(bool leadsOn)
{
    m_leadsOn = leadsOn;
    update();
}

void FlowPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Busy switches off the hover and focus looks but keeps the full fill; only a disabled button
    // that is not busy fades to 0.35.
    const bool enabled = isEnabled() && !m_busy;
    QColor fill = Palette::colour(kFlowGreen, enabled || m_busy ? 1.0 : 0.35);
    if (enabled && underMouse())
        fill = fill.darker(108);
    // Half the height makes the ends semicircles: a 40 px high pill gets a radius of 20.
    const qreal radius = m_leadsOn ? height() / 2.0 : 10;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (hasFocus() && enabled) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), radius - 2, radius - 2);
    }
    if (m_leadsOn) {
        // The label and the arrow stand centred together; a label too long for the
        // button is cut at its end, never the arrow.
        constexpr int kArrow = 18;
        constexpr int kGap = 8;
        const QFontMetrics fm(font());
        // 32 is a 16 px margin on both sides. At the minimum width of 120 the label gets 120 - 32
        // - 8 - 18 = 62 px; the floor of 0 covers narrower widths.
        const int room = std::max(0, width() - 32 - kGap - kArrow);
        const QString label = fm.elidedText(text(), Qt::ElideRight, room);
        const int labelWidth = fm.horizontalAdvance(label);
        const qreal left = (width() - (labelWidth + kGap + kArrow)) / 2.0;
        p.setPen(enabled || m_busy ? QColor(Qt::white) : QColor(255, 255, 255, 150));
        p.setFont(font());
        p.drawText(QRectF(left, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        const QRectF arrow(left + labelWidth + kGap, (height() - kArrow) / 2.0, kArrow, kArrow);
        if (m_busy) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // QPainter counts arcs in sixteenths of a degree, counterclockwise when positive, so
            // the minus sign turns the arc clockwise. The 270 degree span leaves a quarter open,
            // which makes the turning visible.
            p.drawArc(arrow.adjusted(2, 2, -2, -2), int(-m_angle * 16), 270 * 16);
        } else {
            Icon::paint(p, arrow, QStringLiteral("arrow_forward"), kArrow,
                        enabled ? QColor(Qt::white) : QColor(255, 255, 255, 150));
        }
        return;
    }
    if (m_busy) {
        const QRectF r(width() / 2.0 - 9, height() / 2.0 - 9, 18, 18);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(r.adjusted(1, 1, -1, -1), int(-m_angle * 16), 270 * 16);
        return;
    }
    p.setPen(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 150));
    p.setFont(font());
    p.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignCenter, text());
}
