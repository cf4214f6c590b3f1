#include "widgets/common/cross_fade.h"

#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/animated_height.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {
const char *const kObjectName = "crossFade";
}

double CrossFade::oldOpacity(double t)
{
    return 1.0 - QEasingCurve(QEasingCurve::InCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

double CrossFade::newOpacity(double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

QPixmap CrossFade::portrait(QWidget *w)
{
    if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return {};
    return w->grab();
}

QVariantAnimation *CrossFade::anim() const
{
    return m_animation.data();
}

CrossFade *CrossFade::em(QWidget *host)
{
    if (!host)
        return nullptr;
    // A layer that has ended waits for its deletion; it plays no more.
    for (CrossFade *c : host->findChildren<CrossFade *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly))
        if (!c->m_finished)
            return c;
    return nullptr;
}

CrossFade *CrossFade::play(QWidget *host, const QPixmap &old, QWidget *newOne, EntryItem entry, int ms)
{
    if (CrossFade *playing = em(host))
        playing->finish();
    if (!host || !newOne || Motion::duration(ms) <= 0 || !host->isVisible())
        return nullptr;
    // Where the host stands now: showing the new content below lays the window out
    // again, which already gives the host its new height.
    const int heightOf = host->height();
    const int minBefore = host->minimumHeight();
    const int maxBefore = host->maximumHeight();
    // A widget just put into a shown layout is shown on the next turn of the event
    // loop; it is shown now so its picture can be taken.
    if (!newOne->isVisible() && !(newOne->testAttribute(Qt::WA_WState_ExplicitShowHide) && newOne->isHidden()))
        newOne->show();
    // With the height moving, the host is laid out at its final height first, so the
    // new content's picture is the one it will end with; then it goes back to where it
    // stood and grows or shrinks from there.
    int alturaPara = heightOf;
    if (entry.height) {
        alturaPara = host->hasHeightForWidth() ? host->heightForWidth(host->width()) : host->sizeHint().height();
        alturaPara = std::clamp(alturaPara, minBefore, maxBefore);
        host->setFixedHeight(alturaPara);
        if (host->layout())
            host->layout()->activate();
    }
    // The new content as it will stand, taken before it is hidden under the layer.
    const QPixmap newPortrait = newOne->isVisible() ? newOne->grab() : QPixmap();
    const QPoint pos = newOne->mapTo(host, QPoint(0, 0));
    auto *layer = new CrossFade(host, old, newPortrait, pos, entry);
    layer->m_target = newOne;
    layer->m_host = host;
    layer->m_heightOf = heightOf;
    layer->m_heightFor = alturaPara;
    if (entry.height) {
        layer->m_holdingHeight = true;
        layer->m_minBefore = minBefore;
        layer->m_maxBefore = maxBefore;
        // The layer covers the host whatever height it has on the way.
        host->installEventFilter(layer);
        host->setFixedHeight(heightOf);
    }
    auto *hidden = new QGraphicsOpacityEffect(newOne);
    hidden->setOpacity(0.0);
    newOne->setGraphicsEffect(hidden);
    QPointer<CrossFade> self(layer);
    layer->m_animation = Motion::run(
        layer, ms, 0.0, 1.0, QEasingCurve(QEasingCurve::Linear),
        [self](double t) {
            if (self)
                self->assign(t);
        },
        [self] {
            if (self)
                self->finish();
        });
    return self;
}

CrossFade::CrossFade(QWidget *host, const QPixmap &old, const QPixmap &newOne, QPoint newPos, EntryItem entry)
    : QWidget(host)
    , m_old(old)
    , m_new(newOne)
    , m_newPos(newPos)
    , m_entry(entry)
{
    setObjectName(QLatin1String(kObjectName));
    // Clicks reach the content under it; the layer only paints.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(host->rect());
    raise();
    show();
}

int CrossFade::heightIn(double t) const
{
    const double e = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
    return int(std::lround(m_heightOf + (m_heightFor - m_heightOf) * e));
}

void CrossFade::assign(double t)
{
    m_t = std::clamp(t, 0.0, 1.0);
    if (m_holdingHeight && m_host) {
        m_host->setFixedHeight(heightIn(m_t));
        // What stands below the host moves with it on this same frame.
        relayoutUpwards(m_host);
    }
    update();
}

void CrossFade::releaseHeight()
{
    if (!m_holdingHeight)
        return;
    m_holdingHeight = false;
    if (!m_host)
        return;
    m_host->removeEventFilter(this);
    m_host->setMinimumHeight(m_minBefore);
    m_host->setMaximumHeight(m_maxBefore);
}

bool CrossFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && !m_finished)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void CrossFade::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_animation)
        m_animation->stop();
    if (m_target)
        m_target->setGraphicsEffect(nullptr);
    releaseHeight();
    hide();
    deleteLater();
}

void CrossFade::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal dpr = m_new.isNull() ? 1.0 : m_new.devicePixelRatio();
    if (!m_old.isNull()) {
        const double o = oldOpacity(m_t);
        p.setOpacity(o);
        const double w = m_old.width() / m_old.devicePixelRatio();
        p.drawPixmap(QPointF((1 - o) * m_entry.lateral * w, 0), m_old);
    }
    if (m_new.isNull())
        return;
    const double e = newOpacity(m_t);
    p.setOpacity(e);
    const QSizeF size = QSizeF(m_new.size()) / dpr;
    const QRectF target(QPointF(m_newPos) + QPointF((1 - e) * m_entry.lateral * size.width(),
                                                      (1 - e) * m_entry.rise * size.height()),
                        size);
    const double s = m_entry.growOf + (1 - m_entry.growOf) * e;
    p.translate(target.center());
    p.scale(s, s);
    p.translate(-target.center());
    p.drawPixmap(target, m_new, QRectF(QPointF(0, 0), QSizeF(m_new.size())));
}
