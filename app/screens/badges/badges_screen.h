#pragma once

#include "models/booking.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AccessBadge;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVariantAnimation;

// The badges of every attendee of one booking, one per page of a carousel whose
// neighbours peek in, with printing and saving of the current badge or of all of them.
// Booking details open it with the booking they show (BadgesScreen(booking)); the
// route "/app/booking/:id/badges" opens it for a booking identifier.
class BadgesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit BadgesScreen(Booking booking, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    // Where the pages and the dots stand while they slide to the current page.
    double slidePosition() const { return m_slideAt; }
    double dotPosition() const { return m_dotPosition; }
    // What a swipe does: makes page `index` current (clamped).
    void swipeTo(int index);
    bool isBusy() const { return m_busy; }
    QList<AccessBadge *> badges() const { return m_badges; }

    QCoro::Task<void> printCurrent();
    QCoro::Task<void> downloadCurrent();
    QCoro::Task<void> printAll();
    QCoro::Task<void> downloadAll();

Q_SIGNALS:
    void currentChanged(int index);
    void busyChanged(bool busy);
    void backRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> runAction(std::function<QCoro::Task<void>()> work);
    void layoutPages(double offsetPx = 0);
    void setBusy(bool busy);
    void retranslate();
    // Restyles the page for the theme now in force.
    void applyTheme();
    QRect carouselRect() const;

    Booking m_booking;
    QList<Attendee> m_attendees;
    QList<AccessBadge *> m_badges;
    int m_index = 0;
    double m_slideAt = 0;
    double m_dotPosition = 0;
    QPointer<QVariantAnimation> m_slide;
    QPointer<QVariantAnimation> m_dotSlide;
    bool m_busy = false;
    double m_dragStart = -1;
    double m_dragOffset = 0;
    bool m_dragged = false;

    QWidget *m_bar = nullptr;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_dots = nullptr;
    QWidget *m_actions = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_position = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_downloadAll = nullptr;
    QPushButton *m_printAll = nullptr;
    QLabel *m_separator = nullptr;
    QProgressBar *m_progress = nullptr;
};
