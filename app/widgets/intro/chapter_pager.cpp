/*
 * Holds a fractional page number and lays the chapter views side by side around it. Drags and
 * animation steps go through setPage, which clamps the value, moves the views and emits
 * pageChanged. Wheel, keys and the end of a drag pick a whole chapter and pass it to animateTo,
 * which keeps at most one run current. In a right-to-left layout the views, drags and arrow keys
 * are mirrored, while page numbers keep their order.
 */
#include "widgets/intro/chapter_pager.h"

#include "platform/reduced_motion.h"
#include "services/intro/intro_chapters.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/intro/chapter_view.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>
#include <tuple>

namespace IntroUi {

ChapterPager::ChapterPager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("introPager"));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::OpenHandCursor);
    for (int i = 0; i < IntroChapters::kCount; ++i)
        m_views.push_back(new ChapterView(i, this));
}

void ChapterPager::setPage(double page)
{
    page = std::clamp(page, 0.0, double(IntroChapters::kCount - 1));
    if (page == m_page)
        return;
    m_page = page;
    place();
    Q_EMIT pageChanged(m_page);
}

// At page 1.25 and a width of 400, chapter 1 sits at x = -100 and chapter 2 at 300; right-to-left
// negates both. Views a full page or more away are hidden, so a whole page number leaves one view
// visible.
void ChapterPager::place()
{
    for (ChapterView *view : m_views) {
        const double offset = (view->index() - m_page) * width();
        const int x = int(std::lround(layoutDirection() == Qt::RightToLeft ? -offset : offset));
        view->setGeometry(x, 0, width(), height());
        view->setPage(m_page);
        view->setVisible(std::abs(view->index() - m_page) < 1.0);
    }
}

void ChapterPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The page is unchanged here, so setPage would return early; the views still need the new
    // width.
    place();
}

bool ChapterPager::isAnimating() const
{
    return m_animation != nullptr;
}

void ChapterPager::animateTo(int target, int ms)
{
    target = std::clamp(target, 0, IntroChapters::kCount - 1);
    // Stopping a run before its end emits no finished(), so the old target is not applied over the
    // new one.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    if (ReducedMotion::instance()->enabled() || ms <= 0) {
        setPage(target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setObjectName(QStringLiteral("introPagerAnimation"));
    animation->setStartValue(m_page);
    animation->setEndValue(double(target));
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setPage(v.toDouble()); });
    // A pageChanged listener may start another run from inside setPage, so m_animation is cleared
    // only while it still points to this one. deleteLater is needed because the animation is still
    // emitting its signal.
    connect(animation, &QVariantAnimation::finished, this, [this, animation, target] {
        setPage(target);
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
    });
    m_animation = animation;
    animation->start();
}

void ChapterPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // A press catches the page in mid-flight, and the drag goes on from there.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPage = m_page;
    setCursor(Qt::ClosedHandCursor);
}

void ChapterPager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || width() <= 0)
        return;
    const double dir = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    // Measured from the press and not from the last move, so steps don't build up error. From page
    // 1 at a width of 400, a pull of 100 px to the left gives 1.25, or 0.75 right-to-left.
    setPage(m_dragStartPage - dir * (event->position().x() - m_dragStartX) / width());
}

void ChapterPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    // A pull of a fifth of the page is enough to turn it.
    const double moved = m_page - m_dragStartPage;
    // Started at page 1, a release at 1.25 goes on to 2, and one at 1.1 runs back to 1.
    int target = int(std::lround(m_dragStartPage));
    if (moved > 0.2)
        target = int(std::ceil(m_page));
    else if (moved < -0.2)
        target = int(std::floor(m_page));
    animateTo(target, 300);
}

void ChapterPager::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // The stronger axis counts, and its sign is turned so that scrolling down or right is positive
    // and leads to the next chapter.
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : -delta.y();
    if (amount == 0)
        return;
    // Accepted before the time check, so the swallowed steps don't scroll a parent either.
    event->accept();
    // One page per gesture: a trackpad sends a stream of small steps.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastWheel < 350)
        return;
    // Set only when a page turns, so a long stream turns another page once 350 ms have passed. By
    // then the 520 ms ease-out is about 96% done, and rounding counts from the chapter being
    // reached.
    m_lastWheel = now;
    const int current = int(std::lround(m_page));
    animateTo(current + (amount > 0 ? 1 : -1), 520);
}

void ChapterPager::keyPressEvent(QKeyEvent *event)
{
    // Right-to-left swaps the arrow keys alone; Page Down still means the next chapter.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown)
        step = rtl && event->key() == Qt::Key_Right ? -1 : 1;
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp)
        step = rtl && event->key() == Qt::Key_Left ? 1 : -1;
    if (step == 0)
        return QWidget::keyPressEvent(event);
    event->accept();
    animateTo(int(std::lround(m_page)) + step, 520);
}

void ChapterPager::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // Focus set by code or by window activation tells nothing about the user's device, so the last
    // input decides.
    m_keyRing = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason
                || (reason != Qt::MouseFocusReason && KeyboardAccess::lastInputWasKeyboard());
    update();
}

void ChapterPager::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_keyRing = false;
    update();
}

void ChapterPager::paintEvent(QPaintEvent *)
{
    if (!showsFocusRing())
        return;
    // The app's focus ring, as the shared one draws it on buttons and cards: a 2 px
    // accent line on the edge with a thin line of the page's colour inside it. The
    // chapters keep 24 px clear at the sides, so it runs behind nothing they draw.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Moved in by half the 2 px pen, so the stroke isn't cut at the widget's edge.
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = std::min<qreal>(12, std::min(ring.width(), ring.height()) / 2);
    p.setPen(QPen(Palette::colour(Palette::kAccent), 2));
    p.drawRoundedRect(ring, radius, radius);
    // 1.5 px is half of each pen together, so the two lines touch without overlapping; the radius
    // shrinks by the same amount to keep the corners parallel.
    const QRectF inner = ring.adjusted(1.5, 1.5, -1.5, -1.5);
    if (inner.width() > 4 && inner.height() > 4) {
        // The intro is dark in either theme.
        p.setPen(QPen(Qt::black, 1));
        p.drawRoundedRect(inner, radius - 1.5, radius - 1.5);
    }
}

} // namespace IntroUi
