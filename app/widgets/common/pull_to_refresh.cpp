/*
 * Adds a pull gesture to a widget by watching the whole application's mouse and wheel events, and
 * calls back when the pull has gone far enough. A drag passes from press to move to release, while
 * wheel turns add up until they reach the threshold or a timer clears them. Both feed setPull,
 * which holds the distance and places the round marker, and both end in release, which decides
 * whether to refresh. release is queued on the event loop, so m_pull has to keep its value until
 * it runs.
 */
#include "widgets/common/pull_to_refresh.h"

#include "l10n/l10n.h"
#include "widgets/common/palette_colors.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

PullIndicator::PullIndicator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pullIndicator"));
    setAccessibleName(L10n::tr("Pull to refresh"));
    // The marker lies over the area's content, so presses on it must reach what is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kSize, kSize);
    hide();
}

void PullIndicator::setProgress(double progress)
{
    // Kept unclamped: the paint code limits the arc's length itself but lets the turn go on past
    // 1.
    m_progress = progress;
    setAccessibleName(progress >= 1.0 ? L10n::tr("Release to refresh") : L10n::tr("Pull to refresh"));
    update();
}

void PullIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? Palette::colour(Palette::kHighSurface) : QColor(Qt::white));
    p.drawEllipse(r);
    p.setPen(QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    // The arc fills with the pull and turns a little, as the marker of a pull does.
    const double f = std::clamp(m_progress, 0.0, 1.0);
    QPen arc(Palette::colour(Palette::kEmerald), 2.5);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    const QRectF inner = r.adjusted(8, 8, -8, -8);
    // Qt counts arc angles in sixteenths of a degree, with 90 degrees at the top and negative
    // spans clockwise. At progress 0.5 the start is 1440 - 2160 = -720, or -45 degrees, and the
    // span is -2400, or 150 degrees clockwise. Past 1 the span stays at 300 degrees while the
    // start keeps turning.
    const int start = int(90 * 16 - m_progress * 270 * 16);
    p.drawArc(inner, start, -int(f * 300 * 16));
}

PullToRefresh::PullToRefresh(QWidget *area, std::function<bool()> atTop,
                             std::function<void()> onRefresh)
    : QObject(area)
    , m_area(area)
    , m_atTop(std::move(atTop))
    , m_onRefresh(std::move(onRefresh))
    , m_indicator(new PullIndicator(area))
    , m_wheelRest(new QTimer(this))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    m_wheelRest->setSingleShot(true);
    m_wheelRest->setInterval(kWheelRestMs);
    // A drag that began after the last wheel turn owns the pull now, so the timeout leaves it
    // alone.
    connect(m_wheelRest, &QTimer::timeout, this, [this] {
        if (!m_tracking)
            setPull(0);
    });
    // Cards inside take presses for their own taps and swipes; the application
    // filter sees the drag before they do.
    qApp->installEventFilter(this);
}

PullToRefresh::~PullToRefresh()
{
    // The application object may already be gone when this is destroyed during shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool PullToRefresh::inside(QObject *watched) const
{
    // The application filter hears events for objects of every kind, so those that are not
    // widgets, or lie outside a visible area, are turned away here.
    auto *w = qobject_cast<QWidget *>(watched);
    return m_area && w && (w == m_area || m_area->isAncestorOf(w)) && m_area->isVisible();
}

void PullToRefresh::setPull(int pull)
{
    m_pull = std::max(0, pull);
    if (!m_area)
        return;
    if (m_pull <= 0) {
        m_indicator->hide();
        m_indicator->setProgress(0);
        return;
    }
    const double progress = double(m_pull) / kThreshold;
    m_indicator->setProgress(progress);
    // It comes down with half the pull, no further than a little past its mark.
    const int travel = std::min(int(std::lround(m_pull * 0.5)), kThreshold / 2 + 12);
    // Travel is where the marker's centre sits. A pull of 40 gives travel 20 and a top edge at 2;
    // a pull of 200 is capped at 80 / 2 + 12 = 52, with the top edge at 34.
    m_indicator->move((m_area->width() - PullIndicator::kSize) / 2, travel - PullIndicator::kSize / 2);
    m_indicator->show();
    m_indicator->raise();
}

void PullToRefresh::release()
{
    // Read before setPull(0) clears the distance. The state is reset before the callback runs, so
    // the callback finds the gesture finished.
    const bool refresh = m_pull >= kThreshold;
    m_tracking = false;
    m_pulling = false;
    setPull(0);
    if (refresh && m_onRefresh)
        m_onRefresh();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton && inside(watched) && m_atTop && m_atTop()) {
            m_tracking = true;
            m_pulling = false;
            // Global coordinates, because later moves may be delivered to another widget with its
            // own origin.
            m_startY = e->globalPosition().y();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_tracking)
            break;
        auto *e = static_cast<QMouseEvent *>(event);
        const int dy = int(std::lround(e->globalPosition().y() - m_startY));
        // Once set, this holds until the gesture ends: dragging back above the starting point
        // gives a negative dy, which setPull turns into 0, and the drag remains a pull.
        if (!m_pulling && dy >= kStartSlop)
            m_pulling = true;
        if (m_pulling) {
            setPull(dy);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_tracking)
            break;
        const bool wasPulling = m_pulling;
        // Deferred: a reload may rebuild the list this filter watches.
        if (wasPulling) {
            QPointer<PullToRefresh> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->release();
            });
            m_tracking = false;
            return true;
        }
        // The drag never passed the slop, so the release goes on and the widget underneath gets
        // its ordinary click.
        m_tracking = false;
        break;
    }
    case QEvent::Wheel: {
        if (!inside(watched) || m_tracking)
            break;
        auto *e = static_cast<QWheelEvent *>(event);
        const int up = e->angleDelta().y();
        if (up > 0 && m_atTop && m_atTop()) {
            // An ordinary wheel notch reports 120, which adds 40, so two notches reach the
            // threshold of 80. Each turn restarts the rest timer, so only turns close together add
            // up.
            setPull(m_pull + up / 3);
            m_wheelRest->start();
            if (m_pull >= kThreshold) {
                // Otherwise the timer could clear the pull before the queued release reads it.
                m_wheelRest->stop();
                QPointer<PullToRefresh> self(this);
                QTimer::singleShot(0, this, [self] {
                    if (self)
                        self->release();
                });
            }
            return true;
        }
        // Turning back drops the whole pull at once, and the event still goes on to scroll the
        // list.
        if (up < 0 && m_pull > 0)
            setPull(0);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
