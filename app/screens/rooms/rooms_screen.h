#pragma once

#include "models/room_booking.h"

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
    QTimer *refreshTimer() const { return _timer; }
    // Pull-to-refresh over the screen (cards and error view); F5 does the same.
    PullToRefresh *pullToRefresh() const { return _pull; }

    QDate selectedDay() const { return _selectedDay; }
    int weekOffset() const { return _weekOffset; }
    bool isLoading() const { return _loading; }
    std::optional<QString> error() const { return _error; }
    QList<QJsonObject> slotsForRoom(RoomType room) const { return _bookedSlots.value(codeOf(room)); }
    QList<QDate> weekDates() const;
    // The strip's cell of the week's `index`-th day (0 is Sunday).
    RoomsUi::WeekDayCell *dayCell(int index) const { return _dayCells.value(index); }
    bool dayDisabled(const QDate &day) const;

    void selectDay(const QDate &day);
    void goToToday();
    void moveWeek(int delta);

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

private:
    static QString codeOf(RoomType room);
    QCoro::Task<void> runLoad();
    void render();
    void buildWeekStrip();
    void retranslate();
    void layoutCards();
    bool dark() const;

    bool _inFlowPanel;
    QDate _selectedDay;
    int _weekOffset = 0;
    bool _loading = true;
    std::optional<QString> _error;
    QHash<QString, QList<QJsonObject>> _bookedSlots;
    QTimer *_timer = nullptr;
    PullToRefresh *_pull = nullptr;
    // Only the newest load's reply is shown: an older one may come back after it.
    int _loadSerial = 0;

    QLabel *_monthLabel = nullptr;
    QPushButton *_today = nullptr;
    QPushButton *_prevWeek = nullptr;
    QPushButton *_nextWeek = nullptr;
    QList<RoomsUi::WeekDayCell *> _dayCells;
    RovingFocus *_dayFocus = nullptr;
    QStackedLayout *_stack = nullptr;
    QWidget *_weekendPage = nullptr;
    QLabel *_weekendTitle = nullptr;
    QLabel *_weekendText = nullptr;
    QWidget *_loadingPage = nullptr;
    QWidget *_errorPage = nullptr;
    QLabel *_errorTitle = nullptr;
    QLabel *_errorText = nullptr;
    QPushButton *_retry = nullptr;
    QLabel *_pullHint = nullptr;
    QWidget *_gridPage = nullptr;
    QGridLayout *_grid = nullptr;
    QList<RoomCard *> _cards;
};

// One room's card: picture, free-hours badge, capacity, use bar and counts.
class RoomCard : public QWidget
{
    Q_OBJECT
public:
    RoomCard(RoomType room, QWidget *parent = nullptr);
    void setDay(const QList<QJsonObject> &daySlots, const QDate &day, const QDateTime &now, bool dark);
    RoomType room() const { return _room; }
    QString badgeText() const { return _badge; }
    bool busy() const { return _busy; }
    int usedShown() const;
    int approvedCount() const { return _approved; }
    int pendingCount() const { return _pending; }
    void setAspect(double ratio) { _aspect = ratio; updateGeometry(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return int(w / _aspect); }
    QSize sizeHint() const override { return {300, int(300 / _aspect)}; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RoomType _room;
    QString _badge;
    quint32 _badgeColour = 0;
    bool _busy = false;
    double _usage = 0;
    int _approved = 0;
    int _pending = 0;
    bool _dark = true;
    double _aspect = 1.45;
};
