#pragma once

#include "models/room_booking.h"
#include "services/rooms/room_records.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <optional>

class RovingFocus;

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTimer;
class RoomCard;
namespace RoomsUi {
class WeekDayCell;
}

// Books the venue's rooms by the half hour: a week strip picks a weekday, one card per
// room tells how the day looks, and a card opens the room's day panel and from there
// the booking form. Inside the booking entry panel (`inFlowPanel`) the panels it opens
// become the flow's second and third steps.
class PullToRefresh;

class RoomsScreen : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kRefreshMs = 30'000;

    explicit RoomsScreen(bool inFlowPanel = false, QWidget *parent = nullptr);

    void loadAvailability(bool showLoading = true);
    // One tick of the periodic refresh: a quiet reload while today is shown.
    void refreshTick();
    QTimer *refreshTimer() const { return m_timer; }
    // Pull-to-refresh over the screen (cards and error view); F5 does the same.
    PullToRefresh *pullToRefresh() const { return m_pull; }

    QDate selectedDay() const { return m_selectedDay; }
    int weekOffset() const { return m_weekOffset; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    QList<BookedSlot> slotsForRoom(RoomType room) const { return m_bookedSlots.value(codeOf(room)); }
    QList<QDate> weekDates() const;
    // The strip's cell of the week's `index`-th day (0 is Sunday).
    RoomsUi::WeekDayCell *dayCell(int index) const { return m_dayCells.value(index); }
    bool dayDisabled(const QDate &day) const;

    void selectDay(const QDate &day);
    void goToToday();
    void moveWeek(int delta);
    // The end of a sideways swipe over the week strip, by its speed in pixels a second:
    // leftwards (negative) shows the next week, rightwards the previous one; a swipe
    // that ends at rest keeps the week and picks its first weekday.
    void swipeWeek(double velocity);
    // A press that travels this far sideways over the strip is a swipe, not a tap.
    static inline constexpr int kSwipeSlop = 16;
    // Slower than this (pixels a second), or still for longer than kRestMs before the
    // release, a swipe ends at rest.
    static inline constexpr double kMinFlingVelocity = 50.0;
    static inline constexpr int kRestMs = 100;

    RoomCard *card(RoomType room) const;
    // Opens the room's day panel and the booking form as the cards and the panel do.
    void showRoomDetail(RoomType room);
    void showBookingForm(RoomType room);
    // Whether the signed-in user is the developer account (the form's sample-data button).
    bool quickFill() const;
    // Sends a booking; true when the service took it.
    // `requestId` is the form's: pressing "Submit" again after a failure is the same
    // request, which the service never carries out twice.
    QCoro::Task<bool> submitBooking(QJsonObject booking, QString requestId = {});

Q_SIGNALS:
    void loadFinished();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString codeOf(RoomType room);
    QCoro::Task<void> runLoad();
    void render();
    void buildWeekStrip();
    void retranslate();
    void layoutCards();
    bool dark() const;

    bool m_inFlowPanel;
    QDate m_selectedDay;
    int m_weekOffset = 0;
    bool m_loading = true;
    std::optional<QString> m_error;
    RoomDaySlots m_bookedSlots;
    QTimer *m_timer = nullptr;
    PullToRefresh *m_pull = nullptr;
    // Only the newest load's reply is shown: an older one may come back after it.
    int m_loadSerial = 0;
    // A press on the week strip, followed until its release: where it started and the
    // last two places it passed (global pixels, event timestamps in ms).
    struct StripDrag
    {
        QPointF start, last, before;
        quint64 lastAt = 0, beforeAt = 0;
        bool swiping = false;
    };
    std::optional<StripDrag> m_stripDrag;

    QLabel *m_monthLabel = nullptr;
    QPushButton *m_today = nullptr;
    QPushButton *m_prevWeek = nullptr;
    QPushButton *m_nextWeek = nullptr;
    QList<RoomsUi::WeekDayCell *> m_dayCells;
    RovingFocus *m_dayFocus = nullptr;
    QStackedLayout *_stack = nullptr;
    QWidget *m_weekendPage = nullptr;
    QLabel *m_weekendTitle = nullptr;
    QLabel *m_weekendText = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorTitle = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_pullHint = nullptr;
    QWidget *m_gridPage = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<RoomCard *> m_cards;
};

// One room's card: picture, free-hours badge, capacity, use bar and counts.
class RoomCard : public QWidget
{
    Q_OBJECT
public:
    RoomCard(RoomType room, QWidget *parent = nullptr);
    void setDay(const QList<BookedSlot> &daySlots, const QDate &day, const QDateTime &now, bool dark);
    RoomType room() const { return m_room; }
    QString badgeText() const { return _badge; }
    bool busy() const { return m_busy; }
    int usedShown() const;
    int approvedCount() const { return m_approved; }
    int pendingCount() const { return m_pending; }
    void setAspect(double ratio) { m_aspect = ratio; updateGeometry(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return int(w / m_aspect); }
    QSize sizeHint() const override { return {300, int(300 / m_aspect)}; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RoomType m_room;
    QString _badge;
    quint32 m_badgeColour = 0;
    bool m_busy = false;
    double m_usage = 0;
    int m_approved = 0;
    int m_pending = 0;
    bool m_dark = true;
    double m_aspect = 1.45;
};
