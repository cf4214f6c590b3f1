#include "widgets/common/animated_height.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/value_transition.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QVariantAnimation>

#include <cmath>

void relayoutUpwards(QWidget *widget)
{
    // Each activation ends by telling the level above that its size hint changed, so
    // going up one level at a time carries the new height to the top in one pass.
    for (QWidget *w = widget ? widget->parentWidget() : nullptr; w && w->isVisible(); w = w->parentWidget()) {
        if (!w->layout()) {
            // A level without a layout (a scroll area's viewport) learns of the change
            // by a request Qt would only deliver on the next turn: it is sent now.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(w, &request);
            break;
        }
        w->layout()->activate();
        if (w->isWindow())
            break;
    }
}

AnimatedHeight::AnimatedHeight(QWidget *content, int ms, int gap, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_gap(gap)
{
    // Never taller than it says: a layout with room to spare must not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    content->setParent(this);
    m_step = new ValueTransition(this, ms, Motion::easeOutCubic(), [this](double) {
        updateGeometry();
        relayoutUpwards(this);
        placeChildren();
    }, 1.0);
    m_targetSeen = targetFor(content->sizeHint().width());
}

int AnimatedHeight::targetFor(int w) const
{
    if (m_content->isHidden())
        return 0;
    const int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    return m_gap + std::max(h, 0);
}

int AnimatedHeight::targetHeight() const
{
    return targetFor(width() > 0 ? width() : m_content->sizeHint().width());
}

QVariantAnimation *AnimatedHeight::anim() const
{
    return m_step->anim();
}

int AnimatedHeight::heightForWidth(int w) const
{
    const int targetValue = targetFor(w);
    const double t = m_step->valor();
    if (t >= 1.0)
        return targetValue;
    return int(std::lround(m_de + (targetValue - m_de) * t));
}

QSize AnimatedHeight::sizeHint() const
{
    const int w = width() > 0 ? width() : m_content->sizeHint().width();
    return {m_content->sizeHint().width(), heightForWidth(w)};
}

QSize AnimatedHeight::minimumSizeHint() const
{
    return {m_content->minimumSizeHint().width(), 0};
}

void AnimatedHeight::refreshNow()
{
    const int targetValue = targetHeight();
    placeChildren();
    if (targetValue == m_targetSeen)
        return;
    m_targetSeen = targetValue;
    // Not on screen yet (or already there): nothing to watch move.
    if (!isVisible() || width() <= 0 || (!anim() && height() == targetValue)) {
        m_step->assign(1.0);
        return;
    }
    m_de = height();
    m_step->assign(0.0);
    m_step->goTo(1.0);
}

bool AnimatedHeight::event(QEvent *event)
{
    // The content asks for another size (it was shown, hidden or laid out anew).
    if (event->type() == QEvent::LayoutRequest)
        refreshNow();
    return QWidget::event(event);
}

void AnimatedHeight::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void AnimatedHeight::placeChildren()
{
    if (m_content->isHidden())
        return;
    const int w = width();
    const int h = m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    m_content->setGeometry(0, m_gap, w, std::max(h, 0));
}
