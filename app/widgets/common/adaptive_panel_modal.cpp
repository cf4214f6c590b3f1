/*
 * Runs timed value changes, draws soft shadows, and drives a layer that covers a host widget and
 * holds one card. Opening the layer animates a progress value from 0 to 1, and closing runs it
 * from wherever it stands back to 0. That one value sets both the darkness behind the card and, by
 * default, the card's opacity. A close stores its result first, fades, then hides the layer, emits
 * the result and posts the layer's deletion. The duration rules at the top apply to the layer too,
 * so with reduced motion opening and closing complete inside the call that starts them.
 */
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/motion_pause.h"

#include "platform/reduced_motion.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/seen_gate.h"

#include <QApplication>
#include <QCache>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace Motion {

namespace {
double &scaleRef()
{
    static double s = 1.0;
    return s;
}
} // namespace

void setScale(double scale) { scaleRef() = scale; }
double scale() { return scaleRef(); }
// Scales a nominal time, so 240 ms at scale 0.5 gives 120. Reduced motion gives 0, which `run`
// takes as "jump to the end".
int duration(int ms)
{
    const auto reduced = ReducedMotion::instance();
    if (reduced && reduced->enabled())
        return 0;
    return int(std::lround(ms * scaleRef()));
}

// Unlike `duration`, this ignores reduced motion: a wait keeps its scaled length even when
// movement is switched off.
int pause(int ms)
{
    return int(std::lround(ms * scaleRef()));
}

void loopWhileSeen(QWidget *widget, QAbstractAnimation *animation)
{
    if (!widget || !animation)
        return;
    // The callback can outlive the animation, so it holds a guarded pointer and does nothing once
    // the animation is gone.
    QPointer<QAbstractAnimation> a(animation);
    whileSeen(widget, animation, [a](bool seen) {
        if (!a)
            return;
        const auto state = a->state();
        // A paused loop resumes where it was, while a stopped one starts again; a running one is
        // left alone so that it doesn't jump.
        if (seen) {
            if (state == QAbstractAnimation::Paused)
                a->resume();
            else if (state == QAbstractAnimation::Stopped)
                a->start();
        } else if (state == QAbstractAnimation::Running) {
            a->pause();
        }
    });
}

// With a zero duration, `onValue(to)` and then `onDone` run before this returns, and the result is
// null; callers must be ready for both. Otherwise the animation deletes itself when it stops, so a
// kept pointer has to be a guarded one. Stopping it early doesn't call `onDone`, because
// `finished` is emitted only at the natural end.
QVariantAnimation *run(QObject *owner, int ms, double from, double to,
                       const QEasingCurve &curve, std::function<void(double)> onValue,
                       std::function<void()> onDone)
{
    const int d = duration(ms);
    if (d <= 0) {
        if (onValue)
            onValue(to);
        if (onDone)
            onDone();
        return nullptr;
    }
    auto *a = new QVariantAnimation(owner);
    a->setDuration(d);
    a->setStartValue(from);
    a->setEndValue(to);
    a->setEasingCurve(curve);
    QObject::connect(a, &QVariantAnimation::valueChanged, owner,
                     [onValue](const QVariant &v) {
                         if (onValue)
                             onValue(v.toDouble());
                     });
    QObject::connect(a, &QVariantAnimation::finished, owner, [onDone] {
        if (onDone)
            onDone();
    });
    a->start(QAbstractAnimation::DeleteWhenStopped);
    return a;
}

QEasingCurve easeOutCubic() { return QEasingCurve(QEasingCurve::OutCubic); }

QEasingCurve fastOutSlowIn()
{
    QEasingCurve c(QEasingCurve::BezierSpline);
    // The last point must be (1, 1), where an easing spline has to end; the first two are the
    // control points.
    c.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return c;
}

} // namespace Motion

namespace CardShadow {

namespace {

// Three box-blur passes approximate a gaussian well enough for a shadow.
void boxBlurAlpha(QImage &img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    QVector<int> line(std::max(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
            // The row is copied first because the blurred values overwrite it while the window
            // still needs the old ones.
            for (int x = 0; x < w; ++x)
                line[x] = qAlpha(row[x]);
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += line[std::clamp(x, 0, w - 1)];
            // The sum slides instead of being added up afresh: with radius 2, pixel 5 averages 3
            // to 7, then 8 is added and 3 dropped for pixel 6. Indexes past an edge repeat the
            // edge pixel.
            for (int x = 0; x < w; ++x) {
                row[x] = qRgba(0, 0, 0, sum / (2 * radius + 1));
                sum += line[std::min(x + radius + 1, w - 1)] - line[std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = qAlpha(reinterpret_cast<QRgb *>(img.scanLine(y))[x]);
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += line[std::clamp(y, 0, h - 1)];
            for (int y = 0; y < h; ++y) {
                reinterpret_cast<QRgb *>(img.scanLine(y))[x] = qRgba(0, 0, 0, sum / (2 * radius + 1));
                sum += line[std::min(y + radius + 1, h - 1)] - line[std::max(y - radius, 0)];
            }
        }
    }
}

} // namespace

void paintShadow(QPainter &painter, const QRectF &rect, qreal radius, const QColor &colour,
            qreal dy, qreal blur)
{
    if (rect.isEmpty() || colour.alpha() == 0)
        return;
    static QCache<QString, QImage> cache(64);
    const int pad = int(std::ceil(blur));
    const QSize size(int(rect.width()) + 2 * pad, int(rect.height()) + 2 * pad);
    // Colour and `dy` are left out of the key because they are applied after the lookup, so
    // shadows that differ only in those share one mask.
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(size.width()).arg(size.height())
                            .arg(radius).arg(blur);
    QImage *mask = cache.object(key);
    if (!mask) {
        mask = new QImage(size, QImage::Format_ARGB32);
        mask->fill(Qt::transparent);
        {
            QPainter p(mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRoundedRect(QRectF(pad, pad, rect.width(), rect.height()), radius, radius);
        }
        // Three passes spread the edge by three radii, which the padding has to hold: a blur of 24
        // gives radius 8, a reach of 24 and a pad of 24.
        boxBlurAlpha(*mask, std::max(1, int(blur / 3)));
        cache.insert(key, mask);
    }
    // Tinting works on a copy, since the cached mask must stay uncoloured for later calls.
    QImage tinted = mask->copy();
    {
        QPainter p(&tinted);
        // SourceIn keeps the mask's alpha and replaces its colour. The fill is opaque, and the
        // colour's own alpha is applied once, through the painter's opacity below.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), QColor(colour.red(), colour.green(), colour.blue()));
    }
    painter.save();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.drawImage(QPointF(rect.x() - pad, rect.y() - pad + dy), tinted);
    painter.restore();
}

} // namespace CardShadow

ModalOverlay::ModalOverlay(QWidget *host, qreal barrierOpacity, bool dismissible)
    : QWidget(host)
    , m_host(host)
    , m_barrierOpacity(barrierOpacity)
    , m_dismissible(dismissible)
{
    setFocusPolicy(Qt::StrongFocus);
    FocusKeeper::markLayer(this);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
}

ModalOverlay::~ModalOverlay() = default;

void ModalOverlay::setCard(QWidget *card)
{
    m_card = card;
    card->setParent(this);
    relayout();
}

void ModalOverlay::relayout()
{
    if (m_card)
        m_card->setGeometry(cardGeometry(size()));
    update();
}

void ModalOverlay::open()
{
    // The root navigator keeps the list of open layers: its pop and Escape close the
    // newest, and leaving the signed-in shell closes them all.
    FocusKeeper::opening(this);
    // The layer is registered only when the host's direct parent is the root navigator; under
    // another parent it still opens, but isn't on that list.
    if (auto *nav = m_host ? qobject_cast<RootNavigator *>(m_host->parentWidget()) : nullptr)
        nav->pushOverlay(this);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    m_animation = Motion::run(this, enterMs(), 0.0, 1.0, enterCurve(),
                              [this](double t) { applyProgress(t); });
}

void ModalOverlay::applyProgress(double t)
{
    m_progress = t;
    animateCard(t);
    update();
}

void ModalOverlay::animateCard(double t)
{
    if (m_card) {
        // The effect is dropped at full opacity so that a settled card paints directly; the exit
        // fade creates a new one.
        if (t >= 1.0) {
            m_card->setGraphicsEffect(nullptr);
        } else {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_card->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(m_card);
                m_card->setGraphicsEffect(effect);
            }
            effect->setOpacity(t);
        }
    }
}

// The first close wins: `m_closing` is set before `closing()` and `closeStarted`, so a handler
// that closes again changes nothing. The exit time shrinks with the progress reached, so a layer
// closed at 0.5 takes half of `exitMs()`.
void ModalOverlay::closeWith(const QVariant &result)
{
    if (m_closing)
        return;
    m_closing = true;
    m_result = result;
    closing();
    Q_EMIT closeStarted();
    FocusKeeper::closing(this);
    if (m_animation)
        m_animation->stop();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const double from = m_progress;
    Motion::run(this, int(exitMs() * from), from, 0.0, QEasingCurve(QEasingCurve::Linear),
                [this](double t) { applyProgress(t); }, [this] { finish(); });
}

// Also cuts short a fade that `closeWith` began; the result given there is kept and the closing
// steps aren't repeated.
void ModalOverlay::closeAtOnce(const QVariant &result)
{
    if (!m_closing) {
        m_closing = true;
        m_result = result;
        closing();
        Q_EMIT closeStarted();
        FocusKeeper::closing(this);
    }
    if (m_animation)
        m_animation->stop();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress = 0.0;
    finish();
}

void ModalOverlay::finish()
{
    // Both the fade's end and `closeAtOnce` lead here, and `finished` must be emitted once.
    if (m_finished)
        return;
    m_finished = true;
    hide();
    const QVariant result = m_result;
    // A handler of `finished` may delete the layer, so members aren't touched after the signal
    // without this check.
    QPointer<ModalOverlay> self(this);
    Q_EMIT finished(result);
    // Awaiters of `finished` resume through a queued call on this object, so it must
    // outlive that call: the deletion is posted after it.
    if (self)
        self->deleteLater();
}

void ModalOverlay::dismiss()
{
    if (m_dismissible)
        closeWith();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The darkness follows the progress: a barrier opacity of 0.5 at progress 0.5 gives an alpha
    // of 63.
    p.fillRect(rect(), QColor(0, 0, 0, int(255 * m_barrierOpacity * m_progress)));
    if (m_card)
        paintBackdrop(p, m_card->geometry());
}

void ModalOverlay::paintBackdrop(QPainter &, const QRect &) {}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // A press that the card's widgets ignore travels up to this layer; it is accepted here so that
    // it neither dismisses the layer nor reaches the host.
    if (m_card && m_card->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    event->accept();
    dismiss();
}

// Escape is consumed even when the layer isn't dismissible, in which case `dismiss` does nothing.
void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss();
        return;
    }
    if (KeyboardAccess::pressDefaultButton(this, event))
        return;
    // Keys the card does not use stop here, so the page under the layer never sees
    // them; the shortcut layer still does, on the window.
    QWidget::keyPressEvent(event);
}

void ModalOverlay::resizeEvent(QResizeEvent *)
{
    relayout();
}

// Layout requests are ignored once closing has begun, so changing content can't resize the card
// during its fade.
bool ModalOverlay::event(QEvent *event)
{
    // A card whose content changed its size hint asks its parent (this layer) to lay
    // out again: the card grows or shrinks with its content, up to its cap.
    if (event->type() == QEvent::LayoutRequest && !m_closing)
        relayout();
    return QWidget::event(event);
}

// Returning true tells Qt the move was handled, so Tab isn't passed on to the parent's focus
// chain.
bool ModalOverlay::focusNextPrevChild(bool next)
{
    KeyboardAccess::cycleFocus(this, next);
    return true;
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // The new geometry triggers `resizeEvent`, which places the card again; the host still
    // receives its own event.
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}
