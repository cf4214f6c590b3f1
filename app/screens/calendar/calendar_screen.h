#pragma once

#include "models/day_availability.h"
#include "services/calendar/calendar_occupancy.h"
#include "widgets/calendar/month_view.h"
#include "widgets/calendar/year_view.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CalendarDayEvents;
class Navigator;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RovingFocus;
class QBoxLayout;
class SessionSource;
class VerticalPager;

// The venue's availability by month and by year, day by day. Two modes:
// - booking mode (no `onDateSelected`): the date step of the engagement route, with the
//   flow bar; a tap selects a day and lists its events; the booking flow or the edit
//   form of a draft opens over it;
// - day-picker mode (`onDateSelected` given): embedded by the reschedule drawer and the
//   event-dates sheet; a tap on an enabled day of the month view hands the day over.
class CalendarScreen : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        std::optional<QString> draftId;
        std::function<void(const QDate &)> onDateSelected;
        bool hideFlowBar = false;
        bool startFlow = false;
        // Who is signed in (role decides taps and what the events list shows); none
        // counts as a requester who is not signed in.
        QPointer<SessionSource> session;
        Navigator *navigator = nullptr;
        // The local date; tests fix it.
        std::function<QDate()> today;
    };

    // The route's screen: starts the flow exactly when there is no draft.
    static Config forRoute(std::optional<QString> draftId, SessionSource *session, Navigator *navigator);
    // A day picker (reschedule drawer, event-dates sheet): never starts a flow.
    static Config forDayPicker(std::function<void(const QDate &)> onDateSelected, SessionSource *session,
                               bool hideFlowBar);

    explicit CalendarScreen(Config config, QWidget *parent = nullptr);
    ~CalendarScreen() override;

    enum class ViewMode { month, year };
    ViewMode viewMode() const { return m_mode; }
    void setViewMode(ViewMode mode);

    // State, for the views and for tests.
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    const CalendarOccupancy &occupancy() const { return m_occupancy; }
    const QHash<QString, DayAvailability> &dayAvailabilityCache() const { return m_availability; }
    QDate focusedMonth() const { return m_focused; }
    std::optional<QDate> selectedDay() const { return m_selected; }
    QDate today() const;
    int monthPage() const;
    int yearPage() const;
    MonthView *currentMonthView() const;
    YearView *currentYearView() const;
    CalendarDayEvents *events() const { return m_events; }

    bool isDateBookable(const QDate &day) const;
    QList<Booking> bookingsForDay(const QDate &day, bool filterForAdminManager = false) const
    {
        return m_occupancy.bookingsForDay(day, filterForAdminManager);
    }

    // Header actions.
    void previous();
    void next();
    void goToToday();

    QCoro::Task<void> loadBookings(bool showLoading = true);
    QCoro::Task<void> loadDayAvailability(QDate day);

Q_SIGNALS:
    // After every completed load of bookings, successful or not.
    void bookingsLoaded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildFlowBar();
    QWidget *buildHeader();
    void retranslate();
    void setupRealtimeListeners();
    void removeRealtimeListeners();
    QCoro::Task<void> loadAndOpenDraft(QString id);
    void showBookingFormWithDraft(const Booking &booking);
    void openFlowIfScheduling();
    void onMonthDayTapped(const QDate &day);
    void onYearDayTapped(const QDate &day);
    // The keys left the shown month or year: the page turns at once and the day takes
    // the focus.
    void onMonthDayWanted(const QDate &day);
    void onYearDayWanted(const QDate &day);
    MonthView::Input monthInput(int page) const;
    YearView::Input yearInput(int page) const;
    void onMonthPageChanged(int page);
    void onYearPageChanged(int page);
    void refreshMonths();
    void refreshYears();
    void refreshEvents();
    void showState();
    void updateTitle();
    void updateCues();
    // Fades `w` in over `ms` (nothing under reduced motion); `slide` more pixels it
    // comes down from above while it does.
    void fade(QWidget *w, int ms, int slide = 0);
    // Shows or hides a scroll cue with a 260 ms fade.
    void showCue(QLabel *cue, bool shown);
    void applyTheme();
    bool reviewer() const;
    bool requester() const;
    bool dark() const;

    Config m_config;
    ViewMode m_mode = ViewMode::month;
    bool m_loading = true;
    std::optional<QString> m_error;
    QDate m_focused;
    std::optional<QDate> m_selected;
    CalendarOccupancy m_occupancy;
    QHash<QString, DayAvailability> m_availability;

    QWidget *m_flowBar = nullptr;
    QLabel *m_flowCaption = nullptr;
    QLabel *m_flowTitle = nullptr;
    QLabel *m_flowHint = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_prev = nullptr;
    QToolButton *m_next = nullptr;
    QBoxLayout *m_headerBox = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_today = nullptr;
    // Month and year are one Tab stop; the arrows switch the view.
    RovingFocus *m_viewSwitch = nullptr;
    QPushButton *m_monthToggle = nullptr;
    QPushButton *m_yearToggle = nullptr;
    QStackedWidget *m_state = nullptr; // spinner, error, calendar
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QStackedWidget *m_views = nullptr; // month, year
    VerticalPager *m_monthPager = nullptr;
    VerticalPager *m_yearPager = nullptr;
    QLabel *m_cueTop = nullptr;
    QLabel *m_cueBottom = nullptr;
    QWidget *m_box = nullptr;
    CalendarDayEvents *m_events = nullptr;
};
