/*
 * Draws a row of progress segments followed by the step count as text. Each segment has a blend
 * value from 0 (faint) to 1 (green), which the animations started by setStep change and
 * segmentColour turns into a colour for painting. The constructor leaves the current step's
 * segment faint, and the first show calls setStep to blend it in.
 */
#include "widgets/booking/flow_step_dots.h"

#include "l10n/l10n.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"

#include <QPainter>
#include <QVariantAnimation>

// At least one segment is kept, because paintEvent divides by the total. The step is not limited:
// one past the total starts with every segment green and nothing left to blend.
FlowStepDots::FlowStepDots(int step, int total, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
    , m_total(std::max(1, total))
{
    setObjectName(QStringLiteral("flowStepDots"));
    setAccessibleName(progressText());
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_colours.fill(0.0, m_total);
    // Step 3 of 5 gives 1, 1, 1, 0, 0 here; the reset below makes it 1, 1, 0, 0, 0 until the first
    // show.
    for (int i = 0; i < std::min(m_step, m_total); ++i)
        m_colours[i] = 1.0;
    // The newest step's segment turns green as the step comes in.
    if (m_step >= 1 && m_step <= m_total)
        m_colours[m_step - 1] = 0.0;
}

void FlowStepDots::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show plays the blend; hiding and showing the widget again does not repeat it.
    if (m_shown)
        return;
    m_shown = true;
    setStep(m_step);
}

void FlowStepDots::setStep(int step)
{
    m_step = step;
    setAccessibleName(progressText());
    for (int i = 0; i < m_total; ++i) {
        const double to = i < m_step ? 1.0 : 0.0;
        if (m_colours[i] == to)
            continue;
        // An earlier blend of this segment must stop first, or two animations would write the same
        // entry. The new one starts from the value reached so far, so the colour does not jump.
        if (m_animations.value(i))
            m_animations[i]->stop();
        QPointer<FlowStepDots> self(this);
        m_animations[i] = Motion::run(this, kColourMs, m_colours[i], to, Motion::easeOutCubic(), [self, i](double v) {
            if (self) {
                self->m_colours[i] = v;
                self->update();
            }
        });
    }
    update();
}

// Null when no blend was started for the segment or its animation has since been deleted.
QVariantAnimation *FlowStepDots::anim(int i) const
{
    return m_animations.value(i).data();
}

QColor FlowStepDots::segmentColour(int i) const
{
    const bool dark = Palette::isDarkTheme(this);
    const QColor faint = dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
    const QColor green = Palette::colour(kFlowGreen);
    // An index outside the list reads as 0 and so gives the faint colour.
    const double k = std::clamp(m_colours.value(i), 0.0, 1.0);
    return QColor::fromRgbF(faint.redF() + (green.redF() - faint.redF()) * k,
                            faint.greenF() + (green.greenF() - faint.greenF()) * k,
                            faint.blueF() + (green.blueF() - faint.blueF()) * k,
                            faint.alphaF() + (green.alphaF() - faint.alphaF()) * k);
}

QString FlowStepDots::progressText() const
{
    return L10n::trArgs("%s / %s", {m_step, m_total});
}

QSize FlowStepDots::sizeHint() const
{
    return {240, 16};
}

void FlowStepDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const QString text = progressText();
    const int textWidth = p.fontMetrics().horizontalAdvance(text);
    const double barWidth = width() - textWidth - 12;
    // At 240 px wide with a 30 px text the bar is 198 px; five segments with four 5 px gaps get
    // (198 - 20) / 5 = 35.6 px each.
    const double segment = (barWidth - 5.0 * (m_total - 1)) / m_total;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < m_total; ++i) {
        p.setBrush(segmentColour(i));
        p.drawRoundedRect(QRectF(i * (segment + 5), height() / 2.0 - 2, segment, 4), 2, 2);
    }
    p.setPen(flowGreyText(dark));
    p.drawText(QRectF(width() - textWidth, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignRight, text);
}
