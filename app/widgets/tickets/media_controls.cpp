/*
 * Draws the controls of the media players by hand: a round icon button, a waveform and a seek bar.
 * Values come in through setters that repaint, and the seek bar sends the user's changes out as
 * `moved`. Mouse, keys and screen reader all go through SeekBar::moveTo(), while a player
 * reporting its position uses setValue(), which emits nothing; this split keeps a position update
 * from turning into a new seek. Positions are shares from 0 to 1 inside the bar and per cent
 * towards accessibility.
 */
#include "widgets/tickets/media_controls.h"

#include "services/tickets/media_rules.h"
#include "widgets/common/icon.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>


// The icon takes three fifths of the diameter in whole pixels until setIconSize() changes it: 44
// gives 26.
RoundIconButton::RoundIconButton(int diameter, QWidget *parent)
    : QAbstractButton(parent), m_diameter(diameter), m_iconSize(diameter * 3 / 5)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void RoundIconButton::setColours(const QColor &background, const QColor &icon)
{
    m_background = background;
    m_iconColour = icon;
    update();
}

void RoundIconButton::setIconName(const QString &name)
{
    m_icon = name;
    update();
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor bg = m_background;
    if (!isEnabled())
        bg.setAlphaF(bg.alphaF() * 0.5);
    else if (isDown())
        bg = bg.darker(115);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(r);
    Icon::paint(p, r, m_icon, m_iconSize, m_iconColour);
}

WaveformView::WaveformView(qint64 seed, int bars, double thickness, QWidget *parent)
    : QWidget(parent), m_heights(media::waveformHeights(seed, bars)), m_thickness(thickness)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WaveformView::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void WaveformView::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

// The share of bar `i` is i / count, and equality counts as played: with 50 bars at progress 0.5,
// bars 0 to 25 are full. Bar 0 is full at progress 0 too.
bool WaveformView::barIsPlayed(int i) const
{
    return double(i) / double(m_heights.size()) <= m_progress;
}

double WaveformView::barX(int i, double w) const
{
    const int n = int(m_heights.size());
    if (n < 2)
        return w / 2;
    // The free width is split into n - 1 gaps, so the outer bars touch both edges. With w = 100,
    // five bars of thickness 4 leave gaps of 20, and the centres are 2, 26, 50, 74 and 98.
    return i * ((w - n * m_thickness) / (n - 1) + m_thickness) + m_thickness / 2;
}

void WaveformView::paintEvent(QPaintEvent *)
{
    ++m_repaints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    QColor faint = m_colour;
    faint.setAlphaF(m_colour.alphaF() * 0.3);
    for (int i = 0; i < m_heights.size(); ++i) {
        const double x = barX(i, width());
        const double v = m_heights[i] * h;
        p.setPen(QPen(barIsPlayed(i) ? m_colour : faint, m_thickness, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, (h - v) / 2), QPointF(x, (h + v) / 2));
    }
}

namespace {

// The seek bar is heard as a slider with its value, which a screen reader can also set.
class SeekBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit SeekBarAccessible(SeekBar *bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the value interface lies at another address than
        // `this`, and the caller gets a bare void pointer.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return bar()->valueText();
        return QAccessibleWidget::text(t);
    }
    // Per cent with one decimal: 0.1234 becomes 123 after rounding and is reported as 12.3.
    QVariant currentValue() const override { return qRound(bar()->value() * 1000) / 10.0; }
    void setCurrentValue(const QVariant &value) override { bar()->moveTo(value.toDouble() / 100.0); }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 5.0; }

private:
    SeekBar *bar() const { return static_cast<SeekBar *>(object()); }
};

QAccessibleInterface *seekBarAccessible(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<SeekBar *>(object))
        return new SeekBarAccessible(bar);
    // Null tells Qt that this factory does not serve the object, so it goes on to its other
    // factories.
    return nullptr;
}

} // namespace

SeekBar::SeekBar(QWidget *parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(seekBarAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(32);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void SeekBar::setValue(double value)
{
    // Out-of-range input is clamped before the comparison, so a value pushed past the end again
    // neither repaints nor is announced again.
    const double v = std::clamp(value, 0.0, 1.0);
    if (v == m_value)
        return;
    m_value = v;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, qRound(v * 1000) / 10.0);
        QAccessible::updateAccessibility(&changed);
    }
}

void SeekBar::setValueText(const QString &text)
{
    m_valueText = text;
}

QString SeekBar::valueText() const
{
    return m_valueText.isEmpty() ? QStringLiteral("%1 %").arg(qRound(m_value * 100)) : m_valueText;
}

void SeekBar::setColours(const QColor &played, const QColor &rest)
{
    m_played = played;
    m_rest = rest;
    update();
}

double SeekBar::valueAt(double x) const
{
    // The track is inset by 16 pixels, the radius of the halo, as in paintEvent(). At a width of
    // 232 it runs from 16 to 216, so x = 66 gives 0.25; a width of 32 or less leaves no track and
    // gives 0.
    const double left = 16, right = width() - 16;
    if (right <= left)
        return 0.0;
    return std::clamp((x - left) / (right - left), 0.0, 1.0);
}

void SeekBar::moveTo(double value)
{
    setValue(value);
    // Sends the clamped value, and does so even when it did not change, for instance on Right at
    // the end of the bar.
    Q_EMIT moved(m_value);
}

void SeekBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double left = 16, right = width() - 16, cy = height() / 2.0;
    const double x = left + (right - left) * m_value;
    p.setPen(QPen(m_rest, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, cy), QPointF(right, cy));
    p.setPen(QPen(m_played, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(left, cy), QPointF(x, cy));
    p.setPen(Qt::NoPen);
    if (m_hover || hasFocus()) {
        QColor halo = m_played;
        halo.setAlphaF(0.2);
        p.setBrush(halo);
        p.drawEllipse(QPointF(x, cy), 16, 16);
    }
    p.setBrush(m_played);
    p.drawEllipse(QPointF(x, cy), 8, 8);
}

void SeekBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        moveTo(valueAt(event->position().x()));
}

void SeekBar::mouseMoveEvent(QMouseEvent *event)
{
    // A move event carries no button of its own, so the held ones are asked through buttons().
    if (event->buttons() & Qt::LeftButton)
        moveTo(valueAt(event->position().x()));
}

void SeekBar::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: moveTo(m_value - 0.05); break;
    case Qt::Key_Right: moveTo(m_value + 0.05); break;
    case Qt::Key_Home: moveTo(0.0); break;
    case Qt::Key_End: moveTo(1.0); break;
    // Other keys go to the base class, which passes them on to the parent: so Space reaches a
    // video view and Escape the viewer around it.
    default: QWidget::keyPressEvent(event); return;
    }
}

void SeekBar::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void SeekBar::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}
