#include "widgets/booking/flow_primary_button.h"

#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QPainter>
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
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        m_spin->start();
    } else if (!busy && m_spin) {
        m_spin->deleteLater();
        m_spin = nullptr;
    }
    update();
}

void FlowPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled() && !m_busy;
    QColor fill = Palette::cor(kFlowGreen, enabled || m_busy ? 1.0 : 0.35);
    if (enabled && underMouse())
        fill = fill.darker(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (hasFocus() && enabled) {
        p.setPen(QPen(QColor(255, 255, 255, 160), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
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
