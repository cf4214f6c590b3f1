/*
 * Stacks full-height pages and turns them by wheel, drag or animation. Each of these changes the
 * fractional m_position, which placePages() turns into geometry, while m_current holds the page
 * the pager is on or heading for. Drags arrive through an event filter on the pages and their
 * children, because those widgets get the mouse first. A turn ends in settle(), which builds the
 * neighbours, trims the kept pages and places what is left.
 */
#include "widgets/calendar/vertical_pager.h"

#include "widgets/common/adaptive_panel_modal.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

VerticalPager::VerticalPager(int initialPage, int maxPage, Factory factory, Refresher refresher, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
    , m_refresher(std::move(refresher))
    , m_maxPage(maxPage)
    , m_current(initialPage)
    , m_position(initialPage)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_position = v.toReal();
        placePages();
    });
    // m_current already names the target by now, so settle() finds no change and sends no second
    // pageChanged.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { settle(m_current); });
    for (int p = initialPage - 1; p <= initialPage + 1; ++p)
        ensure(p);
    placePages();
}

QWidget *VerticalPager::ensure(int index)
{
    if (index < 0 || index > m_maxPage)
        return nullptr;
    if (QWidget *existing = m_pages.value(index))
        return existing;
    // The factory must return a widget. setParent() gives the pager ownership and hides the page,
    // hence the show() further down.
    QWidget *w = m_factory(index);
    w->setParent(this);
    watch(w);
    w->show();
    m_pages.insert(index, w);
    return w;
}

void VerticalPager::watch(QWidget *w)
{
    w->installEventFilter(this);
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(this);
}

void VerticalPager::refreshAll()
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        m_refresher(it.value(), it.key());
}

void VerticalPager::placePages()
{
    const int h = height();
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        // With a height of 800 and a position of 2.25, page 2 sits at -200 and page 3 at 600; page
        // 4, at 1400, is hidden.
        const qreal offset = (it.key() - m_position) * h;
        QWidget *w = it.value();
        const bool inView = std::abs(offset) < h;
        w->setGeometry(0, int(std::lround(offset)), width(), h);
        w->setVisible(inView);
    }
}

void VerticalPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePages();
}

void VerticalPager::jumpTo(int page)
{
    page = qBound(0, page, m_maxPage);
    m_animation.stop();
    m_position = page;
    settle(page);
}

void VerticalPager::jumpWithFocus(int page, const std::function<void(QWidget *)> &focusIn)
{
    page = qBound(0, page, m_maxPage);
    m_animation.stop();
    // The new page covers the old one for the moment, since a hidden page could not take the
    // focus.
    if (QWidget *w = ensure(page)) {
        w->setGeometry(0, 0, width(), height());
        w->show();
        w->raise();
        if (focusIn)
            focusIn(w);
    }
    m_position = page;
    settle(page);
}

void VerticalPager::animateTo(int page, int durationMs)
{
    page = qBound(0, page, m_maxPage);
    // A drag too short to turn leaves m_current unchanged but the position between pages, so both
    // have to match.
    if (page == m_current && qFuzzyCompare(m_position, qreal(page)))
        return;
    // Under reduced motion the page turns at once.
    if (Motion::duration(durationMs) <= 0) {
        jumpTo(page);
        return;
    }
    ensure(page);
    const int before = m_current;
    // Set at the start of the turn, so a second wheel notch counts on from it: from 3 the first
    // goes to 4, the second to 5.
    m_current = page;
    m_animation.stop();
    m_animation.setStartValue(m_position);
    m_animation.setEndValue(qreal(page));
    m_animation.setDuration(durationMs);
    m_animation.start();
    placePages();
    if (before != page)
        Q_EMIT pageChanged(page);
}

void VerticalPager::settle(int page)
{
    const int before = m_current;
    m_current = page;
    m_position = page;
    for (int p = page - 1; p <= page + 1; ++p)
        ensure(p);
    trim();
    placePages();
    if (before != page)
        Q_EMIT pageChanged(page);
}

void VerticalPager::trim()
{
    while (m_pages.size() > kKeepAlive) {
        // Drop the page farthest from the current one.
        const int first = m_pages.firstKey(), last = m_pages.lastKey();
        const int drop = std::abs(first - m_current) > std::abs(last - m_current) ? first : last;
        if (std::abs(drop - m_current) <= 1)
            break;
        // Deletion waits for the event loop, as settle() can run while a page's child is still
        // handling a mouse release.
        m_pages.take(drop)->deleteLater();
    }
}

void VerticalPager::wheelEvent(QWheelEvent *event)
{
    m_wheelAccum += event->angleDelta().y();
    if (std::abs(m_wheelAccum) >= 120) {
        const int step = m_wheelAccum > 0 ? -1 : 1;
        // Small deltas add up, such as three of 40; anything beyond 120 is dropped, so one event
        // turns at most one page.
        m_wheelAccum = 0;
        animateTo(m_current + step);
    }
    event->accept();
}

bool VerticalPager::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            w->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_dragging = false;
        // Global, because the page moves under the pointer during a drag and local coordinates
        // would move with it.
        m_pressY = me->globalPosition().y();
        m_pressPosition = m_position;
        m_pressedButton = qobject_cast<QAbstractButton *>(watched);
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed || height() <= 0)
            break;
        auto *me = static_cast<QMouseEvent *>(event);
        const qreal dy = me->globalPosition().y() - m_pressY;
        if (!m_dragging && std::abs(dy) > 12) {
            m_dragging = true;
            m_animation.stop();
            if (m_pressedButton)
                m_pressedButton->setDown(false);
        }
        if (m_dragging) {
            m_position = qBound(0.0, m_pressPosition - dy / height(), qreal(m_maxPage));
            ensure(int(std::floor(m_position)));
            ensure(int(std::ceil(m_position)));
            placePages();
            // The pressed widget sees neither this move nor the release, so a drag ends without a
            // click.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            break;
        m_pressed = false;
        if (m_dragging) {
            m_dragging = false;
            // A quarter page is enough to move on.
            const qreal moved = m_position - m_pressPosition;
            // Counted from where the press began, so a long drag still turns one page: from 4,
            // dragging up 240 of 800 pixels gives 4.3 and goes to 5.
            int target = int(std::lround(m_pressPosition));
            if (moved > 0.25)
                target += 1;
            else if (moved < -0.25)
                target -= 1;
            animateTo(target, 260);
            if (m_pressedButton)
                m_pressedButton->setDown(false);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
