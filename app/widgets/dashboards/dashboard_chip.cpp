/*
 * Two hand-painted buttons: a chip that fades between an outlined and a filled look, and a text
 * button with a faint wash behind it under the mouse or with the keyboard. Theme colours are read
 * from Tones at each paint, so setDark only stores a flag and asks for a repaint. A click does not
 * select a chip: its owner calls setSelected, which moves one blend level, and paintEvent derives
 * the fill, the border and the label colour from that level.
 */
#include "widgets/dashboards/dashboard_chip.h"
#include "widgets/common/keyboard_access.h"

#include "widgets/common/icon.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"

#include <QPainter>
#include <QVariantAnimation>

namespace Dashboards {

namespace {
// Straight-line blend of each channel, alpha included: `t` 0 gives `a`, 1 gives `b`, and red going
// from 1.0 to 0.0 at `t` 0.25 gives 0.75.
QColor mixColours(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
} // namespace

DashboardChip::DashboardChip(bool dark, const QString &text, const QString &icon, QWidget *parent, bool pill)
    : QAbstractButton(parent), m_dark(dark), m_icon(icon), m_pill(pill)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Qt's own checked state stays out of it, so a click cannot toggle the chip; m_selected holds
    // the choice.
    setCheckable(false);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_mix = v.toDouble();
        update();
    });
    setButtonText(text);
}

void DashboardChip::setButtonText(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    updateGeometry();
}

void DashboardChip::setDark(bool dark)
{
    m_dark = dark;
    update();
}

void DashboardChip::setSelected(bool s)
{
    // A chip that can be selected is one answer among its row's: read as a radio button
    // that is checked when selected.
    KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
    KeyboardAccess::setChoiceState(this, s);
    // Only past the role and state: a new chip told it is not selected matches m_selected already,
    // and would otherwise never be announced as a choice.
    if (s == m_selected)
        return;
    m_selected = s;
    m_animation->stop();
    const int ms = ChartKit::durationText(160);
    // No time to animate: the blend jumps to its end.
    if (ms <= 0) {
        m_mix = s ? 1 : 0;
        update();
        return;
    }
    // Starts from the level on screen, so a chip deselected at 0.6 fades from 0.6 to 0 without a
    // jump.
    m_animation->setStartValue(m_mix);
    m_animation->setEndValue(s ? 1.0 : 0.0);
    m_animation->setDuration(ms);
    m_animation->start();
    updateGeometry();
}

QFont DashboardChip::labelFont() const
{
    QFont f = font();
    f.setPixelSize(12);
    // The weight switches at once while the colours fade; a pill is bold in both states.
    f.setWeight(m_pill || m_selected ? QFont::Bold : QFont::Medium);
    return f;
}

QSize DashboardChip::sizeHint() const
{
    QFont f = labelFont();
    // Measured in bold even when the label is drawn lighter, so selecting a chip does not widen it
    // and rewrap its row.
    f.setWeight(QFont::Bold);
    const int mx = 11;
    const int my = m_pill ? 6 : 8;
    int w = 2 * mx + QFontMetrics(f).horizontalAdvance(text());
    if (!m_icon.isEmpty())
        w += 13 + 6;
    return {w, 2 * my + QFontMetrics(f).height()};
}

void DashboardChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(m_dark);
    const double radius = m_pill ? height() / 2.0 : 8.0;
    QColor fill = t.text;
    // Fill and outline trade places: at a blend of 0.25 the fill has a quarter of its opacity and
    // the border three quarters.
    fill.setAlphaF(m_mix);
    QColor borderColour = t.rowLine;
    borderColour.setAlphaF(1.0 - m_mix);
    p.setPen(QPen(borderColour, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QColor outside = m_pill ? t.secondary : t.text;
    // The selected label lies on a fill of the main text colour, white in the dark theme, so it
    // takes the opposite one.
    const QColor inside = m_dark ? QColor(Qt::black) : QColor(Qt::white);
    const QColor c = mixColours(outside, inside, m_mix);
    const QFont f = labelFont();
    const int tw = QFontMetrics(f).horizontalAdvance(text());
    // Icon (13), gap (6) and text are centred as one group; the 19 must match the width added in
    // sizeHint.
    int x = (width() - tw - (m_icon.isEmpty() ? 0 : 19)) / 2;
    if (!m_icon.isEmpty()) {
        Icon::paint(p, QRectF(x, 0, 13, height()), m_icon, 13, c);
        x += 19;
    }
    p.setFont(f);
    p.setPen(c);
    p.drawText(QRect(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

DashboardTextButton::DashboardTextButton(bool dark, const QString &icon, QWidget *parent, QColor colour, bool bold)
    : QAbstractButton(parent), m_dark(dark), m_icon(icon), m_colour(colour), m_bold(bold)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void DashboardTextButton::setButtonText(const QString &text)
{
    setText(text);
    setAccessibleName(text);
    updateGeometry();
}

void DashboardTextButton::setDark(bool dark)
{
    m_dark = dark;
    update();
}

QFont DashboardTextButton::labelFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(m_bold);
    return f;
}

QSize DashboardTextButton::sizeHint() const
{
    const int ic = m_icon.isEmpty() ? 0 : 15 + 6;
    return {16 + ic + QFontMetrics(labelFont()).horizontalAdvance(text()), 30};
}

void DashboardTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(m_dark);
    // Without a colour of its own the button follows the theme's secondary tone.
    const QColor c = m_colour.isValid() ? m_colour : t.secondary;
    if (underMouse() || hasFocus()) {
        QColor h = c;
        h.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(h);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    int x = 8;
    if (!m_icon.isEmpty()) {
        Icon::paint(p, QRectF(x, 0, 15, height()), m_icon, 15, c);
        x += 21;
    }
    p.setFont(labelFont());
    p.setPen(c);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace Dashboards
