/*
 * Keeps a stack of pages, the last one on top, and animates the changes between them. Each change
 * updates the stack at once and leaves just the visual ending, such as dropping effects and hiding
 * or deleting a page, to a callback held by run(). Methods that put in or take out a page first
 * call finishTransitions(), so an earlier ending is carried out before the stack changes again.
 */
#include "services/ui/router/shell_page_area.h"

#include "l10n/l10n.h"

#include "services/ui/router/router_animations.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {

// The starting opacity is set right away, so the page is not drawn at full strength before the
// first animation step. The page owns the effect, and setting a new one deletes the one before.
QPropertyAnimation *fade(QWidget *page, qreal from, qreal to, int ms, QEasingCurve curve)
{
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(from);
    page->setGraphicsEffect(effect);
    auto *anim = new QPropertyAnimation(effect, "opacity");
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    return anim;
}

QPropertyAnimation *slide(QWidget *page, QPoint from, QPoint to, int ms)
{
    auto *anim = new QPropertyAnimation(page, "pos");
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    anim->setEasingCurve(QEasingCurve::InOutCubic);
    return anim;
}

// Effects cost a render pass each frame; a page at rest has none.
void settle(QWidget *page)
{
    if (page)
        page->setGraphicsEffect(nullptr);
}

} // namespace

ShellPageArea::ShellPageArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("shellPageArea"));
    setAccessibleName(L10n::tr("Page"));
}

QWidget *ShellPageArea::topPage() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last().widget.data();
}

Location ShellPageArea::topLocation() const
{
    return m_pages.isEmpty() ? Location{} : m_pages.last().location;
}

// Reparenting hides a widget, so show() has to follow; the size is set first so that the page
// appears already filling the area.
void ShellPageArea::adopt(QWidget *page)
{
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    page->raise();
}

void ShellPageArea::retire(QWidget *page)
{
    if (!page)
        return;
    page->hide();
    // Later, never now: the page may be the one whose button asked to leave it.
    page->deleteLater();
}

void ShellPageArea::run(QAbstractAnimation *animation, std::function<void()> done)
{
    // With no duration the ending runs before this returns, so callers find the final state at
    // once.
    if (animation->totalDuration() <= 0) {
        delete animation;
        done();
        return;
    }
    QPointer<QAbstractAnimation> guard(animation);
    m_running.append({guard, done});
    connect(animation, &QAbstractAnimation::finished, this, [this, guard] {
        for (qsizetype i = 0; i < m_running.size(); ++i) {
            // The entry is removed before its ending is called, so the ending runs once. If
            // finishTransitions() has already emptied the list, nothing is found.
            if (m_running[i].first == guard) {
                auto finish = m_running.takeAt(i).second;
                finish();
                break;
            }
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShellPageArea::finishTransitions()
{
    // The list is emptied first, so a finished signal sent during the loop cannot run an ending a
    // second time.
    const auto running = std::exchange(m_running, {});
    for (const auto &[animation, done] : running) {
        if (animation)
            animation->stop();
        done();
        // stop() only schedules the deletion. Deleting here ends the animation's hold on the page
        // now, and a null pointer does no harm.
        delete animation.data();
    }
}

void ShellPageArea::crossFade(QWidget *from, QWidget *to)
{
    const int ms = RouterAnimations::crossFadeMs();
    adopt(to);
    // The area's first page has nothing to fade from: it shows at once, as the shell
    // around it does, instead of rising out of an empty area (and being drawn through an
    // offscreen copy of the whole page for its first frames).
    if (ms <= 0 || !from) {
        retire(from);
        return;
    }
    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(fade(to, 0.0, 1.0, ms, QEasingCurve::OutCubic));
    if (from)
        group->addAnimation(fade(from, 1.0, 0.0, ms, QEasingCurve::InCubic));
    QPointer<QWidget> in(to), out(from);
    run(group, [this, in, out] {
        settle(in);
        retire(out);
    });
}

void ShellPageArea::setPage(const Location &location, QWidget *page)
{
    finishTransitions();
    QWidget *old = topPage();
    // The top page is left out because crossFade() still needs it: of three pages, the first two
    // go at once and the third fades.
    for (qsizetype i = 0; i + 1 < m_pages.size(); ++i)
        retire(m_pages[i].widget);
    m_pages = {{location, page}};
    crossFade(old, page);
}

void ShellPageArea::replaceTop(const Location &location, QWidget *page)
{
    finishTransitions();
    QWidget *old = topPage();
    if (m_pages.isEmpty())
        m_pages.append({location, page});
    else
        m_pages.last() = {location, page};
    crossFade(old, page);
}

void ShellPageArea::pushPage(const Location &location, QWidget *page)
{
    finishTransitions();
    // Read before the append, after which topPage() would be the new page.
    QPointer<QWidget> below(topPage());
    m_pages.append({location, page});
    adopt(page);
    const int ms = RouterAnimations::shellForwardMs();
    // A short shift rather than a full slide: 3% of the width, so 30 pixels in an area 1000 wide.
    const QPoint start(qRound(width() * 0.03), 0);
    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(fade(page, 0.0, 1.0, ms, QEasingCurve::InOutCubic));
    group->addAnimation(slide(page, start, QPoint(0, 0), ms));
    if (ms <= 0)
        page->move(0, 0);
    QPointer<QWidget> in(page);
    // This also runs when the transition is cut short or has no duration. The page may then still
    // be transparent or off its place, so both are put right here.
    run(group, [in, below] {
        settle(in);
        if (in)
            in->move(0, 0);
        // A covered page keeps its state but is not drawn.
        if (below)
            below->hide();
    });
}

bool ShellPageArea::popPage()
{
    finishTransitions();
    if (m_pages.size() < 2)
        return false;
    // The page leaves the stack before its fade, so topPage() already names the page below and a
    // resize no longer touches the leaving one.
    QPointer<QWidget> leaving(m_pages.takeLast().widget);
    if (QWidget *below = topPage()) {
        below->setGeometry(rect());
        below->show();
    }
    if (leaving)
        leaving->raise();
    const int ms = RouterAnimations::shellReverseMs();
    if (ms <= 0 || !leaving) {
        retire(leaving);
        return true;
    }
    const QPoint end(qRound(width() * 0.03), 0);
    auto *group = new QParallelAnimationGroup(this);
    group->addAnimation(fade(leaving, 1.0, 0.0, ms, QEasingCurve::InOutCubic));
    group->addAnimation(slide(leaving, QPoint(0, 0), end, ms));
    run(group, [this, leaving] { retire(leaving); });
    return true;
}

// Only the address changes; the page stays, and a running transition goes on.
void ShellPageArea::retargetTop(const Location &location)
{
    if (m_pages.isEmpty())
        return;
    m_pages.last().location = location;
    if (QWidget *page = m_pages.last().widget)
        page->setProperty("routeLocation", location.toString());
}

// Index 0 is the bottom page. The swap is not animated.
void ShellPageArea::rebuildPage(int index, QWidget *page)
{
    if (index < 0 || index >= m_pages.size())
        return;
    finishTransitions();
    QWidget *old = m_pages[index].widget;
    m_pages[index].widget = page;
    adopt(page);
    // adopt() has shown and raised the page, so a covered one must be hidden again: of three
    // pages, index 1 is hidden and index 2 stays on top.
    if (index + 1 < m_pages.size())
        page->hide();
    else
        page->raise();
    retire(old);
}

void ShellPageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the pages, so each is resized here, covered ones included.
    for (const Page &p : std::as_const(m_pages)) {
        if (p.widget)
            p.widget->setGeometry(rect());
    }
}
