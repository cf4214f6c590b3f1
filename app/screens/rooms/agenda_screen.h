#pragma once

#include "models/booking.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class SessionSource;

// The approved bookings of one month as a timeline of day cards, kept current by the
// bookings channel. A tap leads to the booking in the user's own list, or, for staff,
// in the approvals list.
class PullToRefresh;

class AgendaScreen : public QWidget
{
    Q_OBJECT
public:
    explicit AgendaScreen(SessionSource *session = nullptr, QWidget *parent = nullptr);
    ~AgendaScreen() override;

    void loadMonth(const QDate &anyDayOfMonth);
    void goToPreviousMonth();
    void goToNextMonth();
    void goToToday();

    QDate shownMonth() const { return m_month; }
    const QList<Booking> &bookings() const { return _bookings; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    // The days of the timeline, in the order shown.
    QList<QDate> shownDays() const;
    // Pull-to-refresh over the screen (timeline and error view); F5 does the same.
    PullToRefresh *pullToRefresh() const { return m_pull; }

    void handleRealtimeBookingUpdate(const QJsonObject &booking);
    void handleRealtimeBookingDelete(const QString &id);
    void onBookingTap(const Booking &booking);

Q_SIGNALS:
    void loadFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> runLoad(QDate month);
    void render();
    void retranslate();
    // Restyles the page for the theme now in force, keeping the month, the reader's place
    // and the keyboard's.
    void applyTheme();
    QWidget *dayRow(const QDate &day, const QList<Booking> &items, bool first, bool last);
    QWidget *bookingCard(const Booking &booking);
    bool dark() const;

    SessionSource *m_session;
    QDate m_month;
    QList<Booking> _bookings;
    bool m_loading = true;
    std::optional<QString> m_error;
    // Only the newest load's reply is shown: an older one may come back after it.
    int m_loadSerial = 0;

    QLabel *m_monthLabel = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *_next = nullptr;
    QPushButton *m_today = nullptr;
    QStackedLayout *_stack = nullptr;
    QLabel *m_errorTitle = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    // The booking cards of the timeline now shown (the rows drawn before go later).
    QList<QPointer<QWidget>> m_cards;
    PullToRefresh *m_pull = nullptr;
};
