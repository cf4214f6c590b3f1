/*
 * Draws one row made of a label, a track with a fill, and a value, and animates the fill. The
 * geometry comes from `labelWidth`, `valueWidth` and `trackRect`, which painting and the
 * clipped-label test share. `m_share` is the target and `m_shown` is what is painted; `animateTo`
 * moves the second towards the first. Nothing moves until the first show event, so a share
 * assigned earlier is just stored.
 */
#include "widgets/dashboards/horizontal_bar.h"

#include "widgets/common/icon.h"
#include "widgets/dashboards/chart_kit.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ChartKit {

HorizontalBar::HorizontalBar(const QString &label, double share, const QString &valorTexto,
                                 const QColor &colour, bool dark, QWidget *parent)
    : QWidget(parent), m_label(label), m_share(share), m_value(valorTexto), m_colour(colour), m_dark(dark)
{
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);
    setAccessibleName(label + QStringLiteral(": ") + valorTexto);
}

QFont HorizontalBar::labelFont() const
{
    // Starts from the widget's own font and fixes the pixel size. Measuring and painting both use
    // this method, so they agree on whether the label fits.
    QFont f = font();
    f.setPixelSize(11);
    return f;
}

QFont HorizontalBar::valueFont() const
{
    QFont b = font();
    b.setPixelSize(12);
    b.setBold(true);
    return b;
}

int HorizontalBar::naturalValueWidth() const
{
    constexpr int kValue = 30;
    // A text measured at 41.4 gives 41 + 2 = 43; one measured at 20 gets the minimum of 30.
    return std::max(kValue, qRound(measuredTextWidth(valueFont(), m_value)) + 2);
}

int HorizontalBar::valueWidth() const
{
    int widest = naturalValueWidth();
    if (const QWidget *body = parentWidget()) {
        // Asks the sibling rows for their natural width, not for `valueWidth`, which would call
        // back here without end. The search covers direct children of the parent, this row
        // included.
        for (const HorizontalBar *row : body->findChildren<const HorizontalBar *>(Qt::FindDirectChildrenOnly))
            widest = std::max(widest, row->naturalValueWidth());
    }
    return widest;
}

QRectF HorizontalBar::trackRect() const
{
    constexpr int kGap = 10, kTrack = 16;
    const int label = labelWidth(width());
    // A 400 wide row with a 30 wide value has a label column of 152, leaving 400 - 152 - 10 - 30 =
    // 208 for the track. A row too narrow for its columns gets a track of zero width, not a
    // negative one.
    const double trackW = std::max(0, width() - label - kGap - valueWidth());
    return QRectF(label, (height() - kTrack) / 2.0, trackW, kTrack);
}

int HorizontalBar::labelWidth(int widthPx)
{
    return std::clamp(int(std::lround(widthPx * 0.38)), 104, 190);
}

bool HorizontalBar::clippedLabel() const
{
    // The 6 is the space `paintEvent` keeps free after the label, so both must change together. At
    // a width of 400 the text has 146 pixels.
    return qRound(measuredTextWidth(labelFont(), m_label)) > labelWidth(width()) - 6;
}

QString HorizontalBar::labelHint() const
{
    // The label column keeps one width so the bars of a card line up; a label cut to it
    // reads whole on hover. Names come from the service, so the tooltip is plain text
    // (a plain tooltip is never wrapped, so it needs no markup to stay on one line).
    return clippedLabel() ? m_label : QString();
}

bool HorizontalBar::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        // An empty hint also hides a tooltip that is still open. The event counts as handled
        // either way.
        const QString tip = labelHint();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
}

void HorizontalBar::assign(const QString &label, double share, const QString &valorTexto, const QColor &colour)
{
    m_label = label;
    m_value = valorTexto;
    m_colour = colour;
    setAccessibleName(label + QStringLiteral(": ") + valorTexto);
    // The rows beside it may now need a wider value column.
    if (QWidget *body = parentWidget())
        body->update();
    // Before the first show the new share is stored without moving; `showEvent` animates to it
    // later. An unchanged share leaves a running animation alone.
    if (share != m_share) {
        m_share = share;
        if (m_shownOnce)
            animateTo(share);
    }
    update();
}

double HorizontalBar::fillWidth(double share, double widthPx)
{
    // A NaN would pass through the clamp, so a share that is not finite counts as zero.
    if (!std::isfinite(share))
        share = 0;
    // On a 200 wide track, 0.005 gives 1 and is raised to 3, while 1.5 is cut to 200. The inner
    // minimum keeps the lower limit from passing the upper one on a track narrower than 3.
    return std::clamp(share * widthPx, std::min(3.0, widthPx), widthPx);
}

void HorizontalBar::animateTo(double targetValue)
{
    // Stopped first, so that no later frame of the old move overwrites a value set directly below.
    if (m_animation)
        m_animation->stop();
    const int ms = durationText(420);
    if (ms <= 0) {
        m_shown = targetValue;
        update();
        return;
    }
    // Created once and reused; the row owns it as its parent.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_shown = v.toDouble();
            update();
        });
    }
    // Starts from the share on screen, so a move that interrupts another carries on without a
    // jump.
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(targetValue);
    m_animation->setDuration(ms);
    m_animation->start();
}

void HorizontalBar::showEvent(QShowEvent *)
{
    // Hiding and showing the row again does not replay the growth. `continueOf` has to be called
    // before this point to have an effect.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_shown = m_start;
        animateTo(m_share);
    }
}

void HorizontalBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int kLabel = labelWidth(width());
    constexpr int kTrack = 16;
    const QFont f = labelFont();
    p.setFont(f);
    p.setPen(m_dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80));
    const QRect label(0, 0, kLabel - 6, height());
    const QColor surface = cardSurface(m_dark);
    drawTextIn(p, f, QRectF(label), Qt::AlignVCenter | Qt::AlignLeft, m_label, label.width(), surface);
    const QFont b = valueFont();
    const int valueW = valueWidth();
    const QRectF track = trackRect();
    QColor background = m_dark ? QColor(Qt::white) : QColor(Qt::black);
    background.setAlphaF(0.05);
    roundedBox(p, track, kTrack / 2.0, kTrack / 2.0, background);
    const double w = fillWidth(m_shown, track.width());
    const QRectF fillRect(track.left(), track.top(), w, kTrack);
    if (m_animation && m_animation->state() == QAbstractAnimation::Running) {
        // Every frame has its own width: drawn, not kept.
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawRoundedRect(fillRect, std::min(w, double(kTrack)) / 2.0, kTrack / 2.0);
    } else {
        // The horizontal radius shrinks with a short fill: 1.5 for a width of 3, and 8 from a
        // width of 16 upwards.
        roundedBox(p, fillRect, std::min(w, double(kTrack)) / 2.0, kTrack / 2.0, m_colour);
    }
    p.setFont(b);
    p.setPen(m_dark ? QColor(Qt::white) : QColor(Qt::black));
    drawTextIn(p, b, QRectF(width() - valueW, 0, valueW, height()), Qt::AlignVCenter | Qt::AlignRight, m_value, -1,
                  surface);
}

} // namespace ChartKit
