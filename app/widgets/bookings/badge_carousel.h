#pragma once

#include "services/badges/badge_rules.h"

#include <QFrame>
#include <QPushButton>

#include <optional>

class QStackedWidget;

namespace BookingPanels {

// The access badges of an approved booking: a title, "Open badge(s)", arrows and dots
// around a one-badge-per-page carousel.
class BadgeCarousel : public QFrame
{
    Q_OBJECT
public:
    BadgeCarousel(const QList<BadgeInfo> &badges, bool dark, int page, QWidget *parent = nullptr);
    int page() const { return _page; }
    int count() const { return int(m_badges.size()); }
    void setPage(int page);
    // A horizontal drag longer than this turns the page.
    static inline constexpr int kSwipeDistance = 40;
    static inline constexpr int kSlideMs = 250;

Q_SIGNALS:
    void pageChanged(int page);
    void openAll();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // A badge takes its own presses (a tap opens it full-screen): the carousel watches
    // them, so a drag that starts on a badge still turns the page.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Turns the page when the drag from where it started is a swipe; true when it did.
    bool endDrag(const QPointF &at);
    void sync();
    void slideIn(int direction);

    QList<BadgeInfo> m_badges;
    int _page = 0;
    std::optional<QPointF> m_dragStart;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *_next = nullptr;
    QWidget *m_dots = nullptr;
};

} // namespace BookingPanels
