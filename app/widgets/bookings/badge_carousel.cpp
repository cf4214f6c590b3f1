/*
 * Shows a booking's badges one at a time and turns the pages by arrows, keys or a sideways drag.
 * Each of these ends in setPage(), which limits the page, refreshes the view through sync(),
 * starts the slide and then tells listeners. Drags are followed both on the carousel itself and,
 * through an event filter, on the badges, with one shared starting point. With fewer than two
 * badges there are no arrows or dots, and keyboard focus and dragging are not set up.
 */
#include "widgets/bookings/badge_carousel.h"

#include "l10n/l10n.h"
#include "services/badges/badge_rules.h"
#include "widgets/badges/access_badge.h"
#include "widgets/bookings/booking_details_panels.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace BookingPanels {

// The starting page is forced into range: page 7 of 3 badges becomes 2, and an empty list gives 0,
// since its size counts as 1 here.
BadgeCarousel::BadgeCarousel(const QList<BadgeInfo> &badges, bool dark, int page, QWidget *parent)
    : QFrame(parent), m_badges(badges), _page(std::clamp(page, 0, int(std::max<qsizetype>(badges.size(), 1)) - 1))
{
    setObjectName(QStringLiteral("badgeCarousel"));
    // The selector names this frame, so the border is not inherited by the frames and labels
    // inside it.
    setStyleSheet(QStringLiteral("#badgeCarousel{border:1px solid %1;border-radius:12px;}").arg(border(dark).name()));
    const bool many = badges.size() > 1;
    setAccessibleName(L10n::tr(QStringLiteral("Access Badges")));
    if (many) {
        // The arrow keys turn the pages once the carousel has focus.
        setFocusPolicy(Qt::StrongFocus);
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = styledText(L10n::tr(QStringLiteral("Access Badges")), 16, QFont::Bold, QColor());
    titles->addWidget(title);
    // The count line of a carousel is shown as written in every language.
    auto *sub = styledText(many ? QStringLiteral("Swipe to see all ") + QString::number(badges.size()) + QStringLiteral(" badges")
                          : L10n::tr(QStringLiteral("Print badge for requester")),
                     12, QFont::Normal, grey(dark));
    sub->setObjectName(QStringLiteral("badgeSubtitle"));
    titles->addWidget(sub);
    // "Open all badges" reads the same in every language, as the count line above it.
    auto *openButton = new QPushButton(many ? QStringLiteral("Open all badges") : L10n::tr(QStringLiteral("Open badge")), this);
    openButton->setObjectName(QStringLiteral("openBadges"));
    openButton->setAccessibleName(openButton->text());
    openButton->setFlat(true);
    openButton->setIcon(QIcon(Icon::pixmap(QStringLiteral("badge"), 18, QColor(0xFF10B981), 2.0)));
    openButton->setStyleSheet(QStringLiteral("QPushButton{color:#10b981;font-weight:600;text-align:left;background:transparent;"
                                              "border:none;padding:4px 0;}"));
    connect(openButton, &QPushButton::clicked, this, &BadgeCarousel::openAll);
    titles->addWidget(openButton, 0, Qt::AlignLeft);
    head->addLayout(titles, 1);
    if (many) {
        // Makes one arrow button. The tip doubles as the accessible name, since the button's text
        // is only an icon glyph.
        auto arrow = [this](const QString &icon, const QString &name, const QString &tip) {
            auto *b = new QPushButton(Icon::glyph(icon), this);
            b->setFont(Icon::font(22));
            b->setFlat(true);
            b->setObjectName(name);
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setFixedSize(36, 36);
            b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:18px;}"
                                            "QPushButton:disabled{color:#a1a1aa;}"
                                            "QPushButton:hover{background:rgba(128,128,128,40);}"));
            return b;
        };
        m_prev = arrow(QStringLiteral("chevron_left"), QStringLiteral("previousBadge"), L10n::tr(QStringLiteral("Previous badge")));
        _next = arrow(QStringLiteral("chevron_right"), QStringLiteral("nextBadge"), L10n::tr(QStringLiteral("Next badge")));
        connect(m_prev, &QPushButton::clicked, this, [this] { setPage(_page - 1); });
        connect(_next, &QPushButton::clicked, this, [this] { setPage(_page + 1); });
        head->addWidget(m_prev, 0, Qt::AlignTop);
        head->addWidget(_next, 0, Qt::AlignTop);
    }
    v->addLayout(head);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("badgePages"));
    for (const BadgeInfo &b : badges) {
        auto *holder = new QWidget(m_pages);
        auto *hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        auto *badge = new AccessBadge(b, false, true, holder);
        // Badges receive their own mouse events, so without the filter a drag begun on one would
        // go unnoticed here.
        badge->installEventFilter(this);
        hl->addWidget(badge, 0, Qt::AlignHCenter);
        m_pages->addWidget(holder);
    }
    v->addWidget(m_pages);
    if (many) {
        m_dots = new QWidget(this);
        m_dots->setObjectName(QStringLiteral("badgeDots"));
        auto *dl = new QHBoxLayout(m_dots);
        dl->setSpacing(6);
        dl->addStretch(1);
        // One dot per badge, created in page order; sync() matches dots to pages by that order.
        for (qsizetype i = 0; i < badges.size(); ++i) {
            auto *dot = new QFrame(m_dots);
            dot->setObjectName(QStringLiteral("badgeDot"));
            dot->setFixedHeight(8);
            dl->addWidget(dot);
        }
        dl->addStretch(1);
        v->addWidget(m_dots);
    }
    // Comes last, because it sets the state of the pages, arrows and dots created above.
    sync();
}

// Callers may pass a page one step past either end: it is clamped back to the current page, and
// then nothing moves and no signal is sent.
void BadgeCarousel::setPage(int page)
{
    page = std::clamp(page, 0, count() - 1);
    if (page == _page)
        return;
    // Has to be worked out before `_page` is overwritten.
    const int direction = page > _page ? 1 : -1;
    _page = page;
    // sync() must run before slideIn(), which animates whichever page is current.
    sync();
    slideIn(direction);
    Q_EMIT pageChanged(page);
}

void BadgeCarousel::slideIn(int direction)
{
    // The new badge slides in from the side it comes from (none under reduced motion).
    QPointer<QWidget> page = m_pages->currentWidget();
    if (!page)
        return;
    const int width = m_pages->width();
    // Going forward on a 300 wide carousel, the page starts at x = 300 and ends at 0; going back
    // it starts at -300. The guarded pointer is checked at each step because the page may be
    // destroyed during the slide.
    Motion::run(page, kSlideMs, double(direction * width), 0.0, Motion::easeOutCubic(), [page](double x) {
        if (page)
            page->move(int(x), page->y());
    });
}

// Left and right follow the reading direction: in a right-to-left layout the left key goes to the
// next badge. Handled keys are accepted even at the first or last page, while other keys go to the
// base class.
void BadgeCarousel::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left: setPage(_page + (rtl ? 1 : -1)); break;
    case Qt::Key_Right: setPage(_page + (rtl ? -1 : 1)); break;
    case Qt::Key_Home: setPage(0); break;
    case Qt::Key_End: setPage(count() - 1); break;
    default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
}

// Remembers where a possible drag starts, in the carousel's own coordinates. With a single badge
// there is nothing to turn, so the press is handled as usual.
void BadgeCarousel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && count() > 1) {
        m_dragStart = event->position();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void BadgeCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragStart || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    endDrag(event->position());
    event->accept();
}

// Needs a stored starting point, which both callers check first. The point is cleared before
// anything is decided, so each press is measured once, swipe or not.
bool BadgeCarousel::endDrag(const QPointF &at)
{
    const QPointF moved = at - *m_dragStart;
    m_dragStart.reset();
    // A mostly horizontal drag: leftwards shows the next badge, as a swipe does.
    if (std::abs(moved.x()) < kSwipeDistance || std::abs(moved.x()) <= std::abs(moved.y()))
        return false;
    // For a left-to-right layout, a move of (-60, 10) shows the next badge and (60, 10) the
    // previous one; right-to-left swaps them. A move of (-60, 80) was already turned down as
    // mostly vertical, and exactly 40 across is enough. The result is true even at the last page,
    // where setPage() changes nothing.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    setPage(_page + ((moved.x() < 0) != rtl ? 1 : -1));
    return true;
}

bool BadgeCarousel::eventFilter(QObject *watched, QEvent *event)
{
    if (count() > 1 && qobject_cast<AccessBadge *>(watched)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // Positions go through global coordinates, because the badge's local ones have a
            // different origin from the carousel's.
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton)
                m_dragStart = mapFromGlobal(me->globalPosition());
            break; // the badge still takes the press
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            // A swipe turns the page and never reaches the badge, whose release would
            // open it full-screen; a tap goes on to it.
            if (me->button() == Qt::LeftButton && m_dragStart && endDrag(mapFromGlobal(me->globalPosition())))
                return true;
            break;
        }
        default: break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Brings the stack, arrows and dots in line with `_page`. The null checks cover the single-badge
// form, which has neither arrows nor dots.
void BadgeCarousel::sync()
{
    m_pages->setCurrentIndex(_page);
    if (m_prev)
        m_prev->setEnabled(_page > 0);
    if (_next)
        _next->setEnabled(_page < count() - 1);
    if (m_dots) {
        const auto dots = m_dots->findChildren<QFrame *>(QStringLiteral("badgeDot"));
        // Read again on each call, so the active dot takes the text colour of the palette in force
        // at that time.
        const QString on = palette().color(QPalette::WindowText).name();
        for (qsizetype i = 0; i < dots.size(); ++i) {
            // The current page is marked by width as well as by colour: 24 against 8.
            dots[i]->setFixedWidth(i == _page ? 24 : 8);
            dots[i]->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(i == _page ? on : QStringLiteral("#a1a1aa")));
        }
    }
}

void BadgeCarousel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A badge's height follows from its width, so the stack's height is set again after each
    // resize.
    m_pages->setFixedHeight(int(AccessBadge::alturaPara(m_pages->width())));
}

} // namespace BookingPanels
