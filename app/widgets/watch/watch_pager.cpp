/*
 * Shows a row of pages at one fractional position and turns them by drag, wheel or key. Each way
 * of turning ends in setPagerPosition, directly during a drag or through animateTo otherwise, and
 * that method places the pages and sends the signals. Drags are read in an event filter on the
 * whole application, so they work over the controls of a page too; a press starts as undecided and
 * becomes a horizontal or a vertical drag once it has moved far enough. The page dots are a
 * separate widget that is told its state through setPageState and blends to it with an animation
 * of its own.
 */
#include "widgets/watch/watch_pager.h"

#include "l10n/l10n.h"

#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/watch_kit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr double kThreshold = 8;      // px before a press becomes a drag
constexpr double kThrow = 300; // px/s that carries a swipe to the next page
} // namespace

WatchPages::WatchPages(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("watchPager"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    m_anim = new QVariantAnimation(this);
    m_anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setPagerPosition(v.toDouble()); });
    // Mouse events go to the control under the pointer, so the pager would miss a drag that starts
    // on a child. Filtering at the application lets it see them first.
    qApp->installEventFilter(this);
}

WatchPages::~WatchPages()
{
    qApp->removeEventFilter(this);
}

void WatchPages::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages << page;
    placeChildren();
    page->show();
}

// Clamping stops a drag dead at the first and last page, and the inner max keeps the range valid
// with no pages. positionChanged goes out before m_current is updated, so a slot on it can still
// read the previous page from currentArea(). The page changes at the halfway point: 0.49 rounds to
// 0, 0.5 to 1.
void WatchPages::setPagerPosition(double pos)
{
    pos = std::clamp(pos, 0.0, double(std::max(0, count() - 1)));
    if (pos == m_pos)
        return;
    m_pos = pos;
    placeChildren();
    emit positionChanged(m_pos);
    const int rounded = int(std::lround(m_pos));
    if (rounded != m_current) {
        m_current = rounded;
        emit pageChanged(m_current);
    }
}

void WatchPages::placeChildren()
{
    const int w = width();
    for (int i = 0; i < m_pages.size(); ++i) {
        // At position 1.25 and width 200, page 1 lies at -50 and page 2 at 150; pages 0 and 3 are
        // more than one page away and get hidden.
        const int x = int(std::lround((i - m_pos) * w));
        m_pages[i]->setGeometry(x, 0, w, height());
        // Pages out of sight cost nothing to paint.
        m_pages[i]->setVisible(std::abs(i - m_pos) < 1.0);
    }
}

void WatchPages::resizeEvent(QResizeEvent *)
{
    placeChildren();
}

void WatchPages::animateTo(int page, int ms)
{
    page = std::clamp(page, 0, std::max(0, count() - 1));
    // Stopped before a jump as well, or a running animation would overwrite the new position at
    // its next tick.
    m_anim->stop();
    if (ms <= 0 || OrvelaWatch::withoutMotion()) {
        setPagerPosition(page);
        return;
    }
    m_anim->setDuration(ms);
    // Starts from where the pages stand, so a turn that interrupts another goes on without a jump.
    m_anim->setStartValue(m_pos);
    m_anim->setEndValue(double(page));
    m_anim->start();
}

void WatchPages::goTo(int page)
{
    animateTo(page, 0);
}

// A slow release settles on the nearest page, a fast one on the next page in its direction. Let go
// at 1.2, a slow drag returns to 1, while one at -400 px/s goes on to 2. The 1e-9 keeps a tiny
// rounding error on a whole position from counting as a further page.
void WatchPages::release()
{
    int targetValue = int(std::lround(m_pos));
    if (m_speed < -kThrow)
        targetValue = int(std::ceil(m_pos - 1e-9));
    else if (m_speed > kThrow)
        targetValue = int(std::floor(m_pos + 1e-9));
    // One drag turns at most one page past where it began: from 1.0 the range is 0 to 2. A drag
    // that caught the pages moving, say at 1.4, may end on 0 to 3.
    targetValue = std::clamp(targetValue, int(std::floor(m_initialPos)) - 1, int(std::ceil(m_initialPos)) + 1);
    animateTo(targetValue, 300);
}

QAbstractScrollArea *WatchPages::scrollOf(QWidget *w) const
{
    for (; w && w != this; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    return nullptr;
}

int WatchPages::pageStep(const QKeyEvent *key)
{
    // Keys of the numeric pad carry KeypadModifier and still count; with another modifier, such as
    // Ctrl or Shift, the key is left to others.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return 0;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return 1;
    default:
        return 0;
    }
}

bool WatchPages::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type == QEvent::KeyPress && watched != this) {
        // On a control of a face (a chip) these keys would go on to the face's scroll
        // area: the faces turn all the same. The keyboard comes back to the dial first,
        // since the face it stood on slides out of sight.
        auto *w = qobject_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        const int step = pageStep(key);
        // The control that holds the watch's keyboard: inside the desktop preview the
        // application's focus stays on the device that shows the watch.
        if (!w || step == 0 || !isAncestorOf(w) || w->window()->focusWidget() != w)
            return false;
        setFocus(Qt::OtherFocusReason);
        // Comes after setFocus, because focusInEvent decides the ring by its own rule and could
        // switch it off.
        setKeyRing(true);
        animateTo(m_current + step);
        key->accept();
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // An application filter also sees events for objects that are not widgets, such as native
    // windows, and for widgets outside the pager.
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        setKeyRing(false);
        // A press catches the pages in mid-turn, so m_initialPos may be fractional.
        m_anim->stop();
        m_gesture = PagerGesture::Pending;
        m_start = m_last = me->globalPosition();
        m_lastMs = now;
        m_speed = 0;
        m_initialPos = m_pos;
        m_target = w;
        m_scroll = scrollOf(w);
        m_initialScroll = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
        // The press still reaches the control, since it may turn out to be a tap.
        return false;
    }
    if (m_gesture == PagerGesture::NoGesture)
        return false;
    if (type == QEvent::MouseMove) {
        const QPointF d = me->globalPosition() - m_start;
        // Two moves can share a millisecond; at least 1 keeps the division valid.
        const qint64 dt = std::max<qint64>(1, now - m_lastMs);
        // Smoothed so that one uneven move does not decide the throw. Two moves of 6 px left in 10
        // ms each (-600 px/s) give -240, then -384, which passes the throw limit.
        m_speed = 0.6 * m_speed + 0.4 * (me->globalPosition().x() - m_last.x()) * 1000.0 / dt;
        m_last = me->globalPosition();
        m_lastMs = now;
        if (m_gesture == PagerGesture::Pending) {
            if (std::hypot(d.x(), d.y()) < kThreshold)
                return false;
            // The direction is fixed here until release; an exact diagonal counts as vertical.
            m_gesture = std::abs(d.x()) > std::abs(d.y()) ? PagerGesture::Horizontal : PagerGesture::Vertical;
            // The drag owns the touch now: the chip under it must not tap on release.
            for (QWidget *p = m_target; p && p != this; p = p->parentWidget()) {
                if (auto *chip = qobject_cast<ChipDoPulso *>(p)) {
                    chip->cancelTouch();
                    break;
                }
                if (auto *button = qobject_cast<QAbstractButton *>(p)) {
                    button->setDown(false);
                    break;
                }
            }
        }
        // Measured from the start of the drag, so errors do not add up: 50 px left at width 200
        // moves 1.0 to 1.25.
        if (m_gesture == PagerGesture::Horizontal && width() > 0)
            setPagerPosition(m_initialPos - d.x() / width());
        else if (m_gesture == PagerGesture::Vertical && m_scroll)
            m_scroll->verticalScrollBar()->setValue(m_initialScroll - int(d.y()));
        return true;
    }
    // Release.
    const PagerGesture gesture = m_gesture;
    m_gesture = PagerGesture::NoGesture;
    if (gesture == PagerGesture::Horizontal) {
        release();
        return true;
    }
    // A press that never became a drag returns false, so the control gets its release and can tap.
    return gesture == PagerGesture::Vertical;
}

void WatchPages::keyPressEvent(QKeyEvent *e)
{
    if (const int step = pageStep(e)) {
        setKeyRing(true);
        animateTo(m_current + step);
        e->accept();
        return;
    }
    // Up and Down scroll the face shown, whose own scroll area takes no keyboard.
    const bool up = e->key() == Qt::Key_Up;
    if ((up || e->key() == Qt::Key_Down) && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        setKeyRing(true);
        if (QWidget *page = pageIndex(m_current))
            if (auto *area = page->findChild<QAbstractScrollArea *>())
                area->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
        // Accepted even when the face has nothing to scroll, so the key does not pass on to a
        // parent.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void WatchPages::setKeyRing(bool on)
{
    if (on == m_keyRing)
        return;
    m_keyRing = on;
    update();
}

void WatchPages::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    const Qt::FocusReason reason = e->reason();
    // Focus given by code or by a returning window has no telling reason, so the last input
    // decides; a click never shows the ring.
    setKeyRing(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
               || (reason != Qt::MouseFocusReason && KeyboardAccess::lastInputWasKeyboard()));
    // setKeyRing skips the repaint when the flag is unchanged, yet the ring also depends on having
    // the focus.
    update();
}

void WatchPages::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    // m_keyRing may stay set; showsFocusRing also asks for the focus, so this repaint clears the
    // ring.
    update();
}

void WatchPages::paintEvent(QPaintEvent *)
{
    if (!showsFocusRing())
        return;
    // The app's focus ring, drawn to the round display: a 2 px accent line just inside
    // its edge, clear of the faces, with a thin black line inside it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF centre = QRectF(rect()).center();
    // For a 200 px display the radius is 97: the accent line covers 96 to 98 and the black one, at
    // 95.5, covers 95 to 96, so they touch without overlapping.
    const double radius = side / 2 - 3;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::colour(Palette::kAccent), 2));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(centre, radius - 1.5, radius - 1.5);
}

void WatchPages::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    if (std::abs(d.x()) > std::abs(d.y()) && d.x() != 0) {
        // Each mainly horizontal wheel event asks for one page from the rounded current one,
        // however large its delta. Vertical ones are ignored and pass to the parent.
        animateTo(m_current + (d.x() < 0 ? 1 : -1));
        e->accept();
        return;
    }
    e->ignore();
}

// ---------------------------------------------------------------- dots

PagePoints::PagePoints(int count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setObjectName(QStringLiteral("watchPageDots"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    for (int i = 0; i < count; ++i) {
        m_size << (i == 0 ? 5.5 : 3.5);
        m_orange << (i == 0 ? 1.0 : 0.0);
    }
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(180);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    // Ticks carry a shared progress from 0 to 1, and each dot blends from its own starting values.
    // Those lists are empty until setPageState fills them, so the animation must not run before
    // that.
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        for (int i = 0; i < m_count; ++i) {
            const double targetT = i == m_current ? 5.5 : 3.5;
            const double targetL = pointColour(i) == OrvelaWatch::orange() ? 1.0 : 0.0;
            m_size[i] = m_fromSize[i] + (targetT - m_fromSize[i]) * t;
            m_orange[i] = m_fromOrange[i] + (targetL - m_fromOrange[i]) * t;
        }
        update();
    });
    resize(sizeHint());
}

QSize PagePoints::sizeHint() const
{
    // Each dot takes 3.5 plus 5 for its gaps, and the current one 2 more: five dots need 44.5,
    // rounded up to 45.
    return {int(std::ceil(m_count * 3.5 + 2 + m_count * 5)), 6};
}

QColor PagePoints::pointColour(int i) const
{
    if (i == m_current || (i == 3 && m_unread))
        return OrvelaWatch::orange();
    return OrvelaWatch::branco(0.25);
}

void PagePoints::setPageState(int currentArea, bool unreadAlerts)
{
    // Named on every call: the app calls again after a change of language.
    setAccessibleName(L10n::trArgs(QStringLiteral("Page %s of %s"), {currentArea + 1, m_count}));
    if (currentArea == m_current && unreadAlerts == m_unread)
        return;
    m_current = currentArea;
    m_unread = unreadAlerts;
    // Copies what is on screen now, so a change in mid-animation blends on from there.
    m_fromSize = m_size;
    m_fromOrange = m_orange;
    m_anim->stop();
    if (OrvelaWatch::withoutMotion()) {
        m_anim->setCurrentTime(180);
        for (int i = 0; i < m_count; ++i) {
            m_size[i] = i == m_current ? 5.5 : 3.5;
            m_orange[i] = pointColour(i) == OrvelaWatch::orange() ? 1.0 : 0.0;
        }
        update();
        return;
    }
    m_anim->start();
}

void PagePoints::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double total = 0;
    for (double t : m_size)
        total += t + 5;
    // Centres the row by its present diameters, which change during the animation.
    double x = (width() - total) / 2;
    const double cy = height() / 2.0;
    for (int i = 0; i < m_count; ++i) {
        x += 2.5;
        const double d = m_size[i];
        const QColor a = OrvelaWatch::branco(0.25);
        const QColor b = OrvelaWatch::orange();
        const double t = m_orange[i];
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * t),
                                    float(a.alphaF() + (b.alphaF() - a.alphaF()) * t)));
        p.drawEllipse(QPointF(x + d / 2, cy), d / 2, d / 2);
        x += d + 2.5;
    }
}
