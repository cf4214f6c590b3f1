// The availability calendar against the stand-in service: what each role loads and
// may tap, what a requester learns of other people's bookings, the day's events,
// live reload over the realtime channel, the draft and flow hooks, and failures.
#include "support/booking_bodies.h"
#include "utils/venue_clock.h"
#include "sign_in/sign_in_test_support.h"

#include "l10n/l10n.h"
#include "models/booking.h"
#include "screens/booking/booking_form_screen.h"
#include "screens/calendar/calendar_screen.h"
#include "services/booking/booking_rules.h"
#include "services/calendar/ui/calendar_hooks.h"
#include "services/realtime_service.h"
#include "standin_websockets.h"
#include "widgets/calendar/calendar_day_events.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/calendar/month_view.h"
#include "widgets/calendar/vertical_pager.h"
#include "widgets/calendar/year_view.h"
#include "widgets/common/theme.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QApplication>
#include <QtTest>

using testsupport::runTask;

namespace {

const QString kUser = QStringLiteral("ueli.user");
const QString kManager = QStringLiteral("marco.manager");

// Seeded demo bookings (standin/seed/calendar.json), by days from today.
const QString kOthersApproved = QStringLiteral("b-cal-1"); // someone else's, approved, +2 days
const QString kOwnUnderReview = QStringLiteral("b-cal-2"); // the requester's own, +3 days

std::optional<Booking> find(const CalendarOccupancy &o, const QString &id)
{
    for (const Booking &b : o.bookings())
        if (b.id() == id)
            return b;
    return std::nullopt;
}

} // namespace

class TestCalendarScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignInWorld> w;
    std::unique_ptr<CalendarScreen> screen;
    QStringList flowStarts;
    QList<QPair<QString, QTime>> formsOpened;
    std::function<void(bool)> formDone;

    void signIn(const QString &login)
    {
        runTask(w->auth->login(login, w->passwordOf(login)));
        QVERIFY(w->auth->currentUser());
    }
    void open(CalendarScreen::Config config)
    {
        screen = std::make_unique<CalendarScreen>(std::move(config), w->window.get());
        w->window->resize(1100, 760);
        screen->resize(1100, 760);
        screen->show();
        w->window->show();
        QTRY_VERIFY(!screen->isLoading());
    }
    // The day's cell, paging the month view to it first.
    DayCell *cellOf(const QDate &day)
    {
        const int page = CalendarPages::pageOfMonth(screen->today(), day);
        while (screen->monthPage() != page) {
            const int before = screen->monthPage();
            page > before ? screen->next() : screen->previous();
            if (!QTest::qWaitFor([&] { return screen->monthPage() != before; }))
                return nullptr;
        }
        return screen->currentMonthView()->cellFor(day);
    }
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const auto &r : w->fx->server().receivedRequests())
            n += r.path() == path;
        return n;
    }
    QStringList cardTitles() const
    {
        QStringList out;
        for (QWidget *card : screen->events()->cards())
            for (QLabel *l : card->findChildren<QLabel *>())
                if (l->objectName().endsWith(QLatin1String("CardTitle")))
                    out << l->text();
        return out;
    }

private slots:
    void init()
    {
        w = std::make_unique<SignInWorld>();
        flowStarts.clear();
        formsOpened.clear();
        CalendarHooks::instance().iniciarFluxo = [this](QWidget *) { flowStarts << QStringLiteral("flow"); };
        CalendarHooks::instance().openForm = [this](QWidget *, const Booking &b, QTime start,
                                                           std::function<void(bool)> done) {
            formsOpened.append({b.id(), start});
            formDone = std::move(done);
        };
    }
    void cleanup()
    {
        screen.reset();
        RealtimeService::instance().resetForTesting();
        CalendarHooks::reset();
        formDone = nullptr;
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }

    void requesterSeesOthersOnlyAsReserved();
    void reviewersLoadTheAdministratorsList();
    void availabilityRoutesEnforceRoles();
    void requesterTaps();
    void managerTapsEveryDay();
    void dayPickerHandsTheDayOver();
    void dayPickerByKeys();
    void yearTapSwitchesToMonth();
    void headerPagesAndToday();
    void weekdayNamesClearTheScrollCue_data();
    void weekdayNamesClearTheScrollCue();
    void namesOfDaysAndMonthsStayAsTheyStand_data();
    void namesOfDaysAndMonthsStayAsTheyStand();
    void viewsShowTheFocusedYear();
    void dragPagesWithTheMouse();
    void liveReloadWithoutSpinner();
    void routeStartsFlowOrOpensDraft();
    void draftFormSavesThroughTheCalendar();
    void failedDraftShowsToast();
    void failedLoadShowsErrorAndRetries();
    void dayCellsSpeakDateAndStatus();
};

void TestCalendarScreen::requesterSeesOthersOnlyAsReserved()
{
    signIn(kUser);
    open(CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator));
    QCOMPARE(requestsTo(QStringLiteral("/api/bookings/availability")), 1);
    QCOMPARE(requestsTo(QStringLiteral("/api/bookings/availability-admin")), 0);

    // The service left out whose booking it is; the requester's own comes in full.
    const auto others = find(screen->occupancy(), kOthersApproved);
    QVERIFY(others);
    QVERIFY(others->companyName().isEmpty());
    QVERIFY(!others->requesterName());
    QVERIFY(!others->contactEmail());
    const auto own = find(screen->occupancy(), kOwnUnderReview);
    QVERIFY(own);
    QCOMPARE(own->companyName(), QStringLiteral("Northwind Retail"));
    // Cancelled bookings are not sent at all.
    QVERIFY(!find(screen->occupancy(), QStringLiteral("b-cal-13")));

    // The events list of that day names nobody. Seen from a week earlier, so the day
    // is past the notice whatever weekday the test runs on.
    // Seeded days sit a number of days from today, so pick another requester's
    // booking that falls on a weekday with room left.
    QDate day;
    for (const Booking &b : screen->occupancy().bookings()) {
        const QDate d = bookingDay(b);
        const auto halves = screen->occupancy().halvesTaken(d);
        if (b.companyName().isEmpty() && !isWeekend(d) && !(halves.morning && halves.afternoon)) {
            day = d;
            break;
        }
    }
    QVERIFY(day.isValid());
    auto config = CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator);
    config.today = [day] { return day.addDays(-7); };
    open(config);
    DayCell *cell = cellOf(day);
    QVERIFY(cell && cell->isEnabled());
    cell->click();
    QTRY_VERIFY(!screen->events()->cards().isEmpty());
    for (const QString &title : cardTitles())
        QCOMPARE(title, QStringLiteral("Reserved"));
}

void TestCalendarScreen::reviewersLoadTheAdministratorsList()
{
    signIn(kManager);
    open(CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator));
    QCOMPARE(requestsTo(QStringLiteral("/api/bookings/availability-admin")), 1);
    QCOMPARE(requestsTo(QStringLiteral("/api/bookings/availability")), 0);
    const auto others = find(screen->occupancy(), kOthersApproved);
    QVERIFY(others);
    QCOMPARE(others->companyName(), QStringLiteral("Harbour Logistics"));

    // The manager's list of that day shows the organisation and the status chip.
    const QDate day = bookingDay(*others);
    DayCell *cell = cellOf(day);
    QVERIFY(cell);
    cell->click();
    QTRY_VERIFY(!screen->events()->cards().isEmpty());
    QVERIFY(cardTitles().contains(QStringLiteral("Harbour Logistics")));
    // Other seeded bookings can fall on the same day: the chip is read off this one's card.
    QWidget *harbour = nullptr;
    for (QWidget *card : screen->events()->cards())
        if (card->accessibleName().contains(QStringLiteral("Harbour Logistics")))
            harbour = card;
    QVERIFY(harbour);
    QVERIFY2(harbour->accessibleName().contains(QStringLiteral("APPROVED")), qPrintable(harbour->accessibleName()));
    // Today's availability (the venue's today) was asked for and cached under its machine date.
    QTRY_VERIFY(screen->dayAvailabilityCache().contains(VenueClock::today().toString(Qt::ISODate)));
}

void TestCalendarScreen::availabilityRoutesEnforceRoles()
{
    signIn(kUser);
    // A requester asking for the reviewers' list is refused by the service itself.
    QVERIFY(testsupport::failureOf(ApiService::instance().getAvailabilityBookings(true)));
    // The day availability hides others' company names too, and needs a real date.
    const QDate day = VenueClock::today().addDays(2);
    const DayAvailability a = runTask(ApiService::instance().getDayAvailability(day));
    QVERIFY(a.allPeriods());
    QCOMPARE(a.allPeriods()->size(), 2);
    const QJsonObject raw = runTask(ApiService::instance().checkAvailability(day));
    for (const QJsonValue &b : raw.value(QStringLiteral("existingBookings")).toArray())
        if (b.toObject().value(QStringLiteral("id")).toString() == kOthersApproved)
            QVERIFY(!b.toObject().contains(QStringLiteral("companyName")));
    QVERIFY(testsupport::failureOf(ApiService::instance().get(QStringLiteral("/api/bookings/availability/2025-02-30"))));
    QVERIFY(testsupport::failureOf(
        ApiService::instance().checkAvailability(day, QStringLiteral("SPACE_TRIP"))));
}

void TestCalendarScreen::requesterTaps()
{
    signIn(kUser);
    open(CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator));
    const QDate today = screen->today();
    MonthView *month = screen->currentMonthView();
    // Today is too soon for a requester; the first bookable weekday can be tapped.
    QVERIFY(!month->cellFor(today)->isEnabled());
    QDate first = BookingRules::firstBookableDate(today);
    while (screen->occupancy().halvesTaken(first).morning && screen->occupancy().halvesTaken(first).afternoon)
        first = first.addDays(1);
    DayCell *cell = cellOf(first);
    QVERIFY(cell);
    QCOMPARE(cell->isEnabled(), !isWeekend(first));
    if (!cell->isEnabled())
        return;
    cell->click();
    QCOMPARE(screen->selectedDay(), first);
    QVERIFY(screen->currentMonthView()->cellFor(first)->look().selected);
}

void TestCalendarScreen::managerTapsEveryDay()
{
    signIn(kManager);
    open(CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator));
    const QDate today = screen->today();
    for (const QDate &d : CalendarPages::monthGrid(today))
        if (d.isValid())
            QVERIFY2(screen->currentMonthView()->cellFor(d)->isEnabled(), qPrintable(d.toString()));
}

void TestCalendarScreen::dayPickerHandsTheDayOver()
{
    signIn(kManager);
    QList<QDate> picked;
    open(CalendarScreen::forDayPicker([&picked](const QDate &d) { picked << d; }, w->auth.get(), false));
    // No flow bar and no flow in a day picker.
    QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("calendarFlowBar")));
    const QDate target = screen->today().addDays(1);
    const std::optional<QDate> before = screen->selectedDay();
    screen->currentMonthView()->cellFor(target.month() == screen->today().month() ? target : screen->today())->click();
    QCOMPARE(picked.size(), 1);
    QCOMPARE(screen->selectedDay(), before);
    QTest::qWait(0);
    QVERIFY(flowStarts.isEmpty());
}

// The month grid is one Tab stop: the arrows move a day or a week over open days,
// Home and End go to the first and last open day, Tab leaves the grid and Enter picks.
void TestCalendarScreen::dayPickerByKeys()
{
    signIn(kManager);
    QList<QDate> picked;
    open(CalendarScreen::forDayPicker([&picked](const QDate &d) { picked << d; }, w->auth.get(), true));
    w->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
    MonthView *month = screen->currentMonthView();
    QList<DayCell *> stops;
    for (DayCell *c : month->findChildren<DayCell *>())
        if (c->isVisible() && (c->focusPolicy() & Qt::TabFocus))
            stops << c;
    QCOMPARE(stops.size(), 1);
    DayCell *start = stops.first();
    QCOMPARE(start->day(), month->tabStop());
    QVERIFY(start->isEnabled());
    start->setFocus(Qt::TabFocusReason);
    const auto focusedDay = [] {
        auto *c = qobject_cast<DayCell *>(QApplication::focusWidget());
        return c ? c->day() : QDate();
    };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    const QDate last = focusedDay();
    QCOMPARE(last.month(), start->day().month());
    QVERIFY(last >= start->day());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    const QDate first = focusedDay();
    QVERIFY(first <= start->day());
    // Right goes to the next open day; Down a week on (or the next open day after it).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QVERIFY(focusedDay() > first);
    const QDate before = focusedDay();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QVERIFY(!focusedDay().isValid() || focusedDay() >= before.addDays(7) || focusedDay() == before);
    QCOMPARE(month->tabStop(), focusedDay());
    // Still one Tab stop, now where the keyboard is.
    int tabStops = 0;
    for (DayCell *c : month->findChildren<DayCell *>())
        tabStops += c->isVisible() && (c->focusPolicy() & Qt::TabFocus);
    QCOMPARE(tabStops, 1);
    const QDate chosen = focusedDay();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!qobject_cast<DayCell *>(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedDay(), chosen);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(picked, QList<QDate>{chosen});

    // Past the month's last open day the arrows go on in the next month, and back; Page
    // Down and Page Up turn a month and keep the day of the month. The page follows the
    // keyboard, and the grid stays one Tab stop.
    const QDate shown(screen->focusedMonth().year(), screen->focusedMonth().month(), 1);
    QDate lastOfMonth;
    for (int i = 0; i < 45 && focusedDay().isValid() && focusedDay().month() == shown.month(); ++i) {
        lastOfMonth = focusedDay();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    }
    QCOMPARE(lastOfMonth, QDate(shown.year(), shown.month(), shown.daysInMonth())); // a reviewer may pick any day
    QCOMPARE(focusedDay(), lastOfMonth.addDays(1));
    QCOMPARE(screen->focusedMonth(), shown.addMonths(1));
    QCOMPARE(screen->currentMonthView()->tabStop(), focusedDay());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(focusedDay(), lastOfMonth);
    QCOMPARE(screen->focusedMonth(), shown);
    // Up from the month's first week goes on in the month before.
    for (int i = 0; i < 6 && focusedDay().day() > 7; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    const QDate firstOfMonth = focusedDay();
    QVERIFY(firstOfMonth.day() <= 7 && firstOfMonth.month() == shown.month());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(focusedDay(), firstOfMonth.addDays(-7));
    QCOMPARE(screen->focusedMonth(), shown.addMonths(-1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(focusedDay(), firstOfMonth.addDays(-7).addMonths(1));
    QCOMPARE(screen->focusedMonth(), shown);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(screen->focusedMonth(), shown.addMonths(1));
    QVERIFY(screen->currentMonthView()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.last(), focusedDay());
}

void TestCalendarScreen::yearTapSwitchesToMonth()
{
    signIn(kManager);
    QList<QDate> picked;
    open(CalendarScreen::forDayPicker([&picked](const QDate &d) { picked << d; }, w->auth.get(), true));
    screen->setViewMode(CalendarScreen::ViewMode::year);
    YearView *year = screen->currentYearView();
    QVERIFY(year);
    // A free weekday some weeks ahead.
    QDate target = screen->today().addDays(50);
    while (isWeekend(target) || !year->cellFor(target) || !year->cellFor(target)->isEnabled()) {
        target = target.addDays(1);
        // Turn to the next year once, when the search crosses into it.
        if (target.year() != year->year()) {
            screen->next();
            QTRY_VERIFY(screen->currentYearView()->year() == target.year());
            year = screen->currentYearView();
        }
    }
    year->cellFor(target)->click();
    QCOMPARE(screen->viewMode(), CalendarScreen::ViewMode::month);
    QCOMPARE(screen->selectedDay(), target);
    QCOMPARE(screen->focusedMonth(), QDate(target.year(), target.month(), 1));
    QCOMPARE(screen->monthPage(), CalendarPages::pageOfMonth(screen->today(), target));
    QVERIFY(picked.isEmpty()); // the year view never hands a day over
}

// The up cue sits in the month pager's top-right corner, over the weekday row: on a
// narrow window Saturday's name (wide in Tamil and Malayalam) must stay clear of it,
// and on a wide one it stays centred over its column.
void TestCalendarScreen::weekdayNamesClearTheScrollCue_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const char *language : {"en", "ta", "ml"})
        for (const int width : {480, 1100})
            QTest::addRow("%s %d", language, width) << QString::fromLatin1(language) << width;
}

void TestCalendarScreen::weekdayNamesClearTheScrollCue()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    AppTheme::installFonts();
    L10n::setLanguage(language);
    L10n::applyDateLocale();
    signIn(kUser);
    auto config = CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true);
    config.today = [] { return QDate(2025, 3, 10); };
    open(config);
    w->window->resize(width, 760);
    screen->resize(width, 760);
    auto *cue = screen->findChild<QLabel *>(QStringLiteral("scrollCueTop"));
    QVERIFY(cue);
    QTRY_VERIFY(cue->isVisible());
    QCoreApplication::processEvents();

    const auto heads = screen->currentMonthView()->findChildren<QLabel *>(QStringLiteral("weekdayHead"));
    QCOMPARE(heads.size(), 7);
    QLabel *saturday = heads.last();
    const QFontMetrics metrics = saturday->fontMetrics();
    const QRect text = QStyle::alignedRect(Qt::LeftToRight, saturday->alignment(),
                                           QSize(metrics.horizontalAdvance(saturday->text()), metrics.height()),
                                           saturday->contentsRect());
    const QRect textOnScreen(saturday->mapTo(screen.get(), text.topLeft()), text.size());
    const QRect cueOnScreen(cue->mapTo(screen.get(), QPoint(0, 0)), cue->size());
    QVERIFY2(!textOnScreen.intersects(cueOnScreen),
             qPrintable(QStringLiteral("%1 at %2..%3, the cue from %4").arg(saturday->text())
                            .arg(textOnScreen.left()).arg(textOnScreen.right()).arg(cueOnScreen.left())));
    // Still within its own column.
    QVERIFY(text.left() >= 0 && text.right() <= saturday->rect().right());
    if (width > 1000)
        QVERIFY(qAbs(text.center().x() - saturday->rect().center().x()) <= 1);
}

void TestCalendarScreen::headerPagesAndToday()
{
    signIn(kUser);
    auto config = CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true);
    config.today = [] { return QDate(2025, 3, 10); };
    open(config);
    QCOMPARE(screen->monthPage(), 12);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("March 2025"));
    screen->next();
    QTRY_COMPARE(screen->focusedMonth(), QDate(2025, 4, 1));
    QTRY_COMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("April 2025"));
    // Previous never goes below page 0.
    for (int i = 0; i < 15; ++i)
        screen->previous();
    QTRY_COMPARE(screen->monthPage(), 0);
    QVERIFY(!screen->findChild<QLabel *>(QStringLiteral("scrollCueTop"))->isVisible());
    screen->goToToday();
    QTRY_COMPARE(screen->monthPage(), 12);
    QCOMPARE(screen->selectedDay(), QDate(2025, 3, 10));
    screen->setViewMode(CalendarScreen::ViewMode::year);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("2025"));
    QVERIFY(!screen->events()->isVisibleTo(screen.get()));
    screen->next();
    QTRY_COMPARE(screen->yearPage(), 11);
    QTRY_COMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("2026"));
    // Portuguese titles, translated in place.
    L10n::setLanguage(QStringLiteral("pt"));
    L10n::applyDateLocale();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(screen.get(), &change);
    QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("calendarToday"))->text(), QStringLiteral("Hoje"));
}

void TestCalendarScreen::namesOfDaysAndMonthsStayAsTheyStand_data()
{
    QTest::addColumn<QString>("language");
    for (const L10n::Language &language : L10n::supportedLanguages())
        QTest::newRow(qPrintable(language.code)) << language.code;
}

// The weekday heads and the year's month titles read the same in every language, in
// the calendar of the engagement route and in the one a picker embeds; the calendar's
// other texts follow the language.
void TestCalendarScreen::namesOfDaysAndMonthsStayAsTheyStand()
{
    QFETCH(QString, language);
    L10n::setLanguage(language);
    L10n::applyDateLocale();
    signIn(kUser);
    const QStringList heads = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const QStringList titles = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto textsOf = [](QWidget *view, const QString &name) {
        QStringList out;
        for (QLabel *l : view->findChildren<QLabel *>(name))
            out << l->text();
        return out;
    };
    for (const bool picker : {false, true}) {
        auto config = picker ? CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true)
                             : CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator);
        config.today = [] { return QDate(2025, 3, 10); };
        open(config);
        QCOMPARE(textsOf(screen->currentMonthView(), QStringLiteral("weekdayHead")), heads);
        screen->setViewMode(CalendarScreen::ViewMode::year);
        QCOMPARE(textsOf(screen->currentYearView(), QStringLiteral("yearMonthTitle")), titles);
        // The calendar's own texts are in the language.
        QCOMPARE(screen->findChild<QPushButton *>(QStringLiteral("calendarToday"))->text(), L10n::tr("Today"));
        screen.reset();
    }
}

// Switching views keeps the period the user moved to: the year grids show the year of
// the month on screen, and back in months the year paged to is kept.
void TestCalendarScreen::viewsShowTheFocusedYear()
{
    signIn(kUser);
    auto config = CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true);
    config.today = [] { return QDate(2026, 12, 10); };
    open(config);
    screen->next();
    QTRY_COMPARE(screen->focusedMonth(), QDate(2027, 1, 1));
    screen->setViewMode(CalendarScreen::ViewMode::year);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("2027"));
    QTRY_COMPARE(screen->currentYearView()->year(), 2027);
    screen->next();
    QTRY_COMPARE(screen->currentYearView()->year(), 2028);
    screen->setViewMode(CalendarScreen::ViewMode::month);
    QCOMPARE(screen->focusedMonth(), QDate(2028, 1, 1));
    QTRY_COMPARE(screen->monthPage(), CalendarPages::pageOfMonth(QDate(2026, 12, 10), QDate(2028, 1, 1)));
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarTitle"))->text(), QStringLiteral("January 2028"));
}

void TestCalendarScreen::dragPagesWithTheMouse()
{
    signIn(kManager);
    auto config = CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true);
    config.today = [] { return QDate(2025, 3, 10); };
    QList<QDate> picked;
    config.onDateSelected = [&picked](const QDate &d) { picked << d; };
    open(config);
    DayCell *cell = screen->currentMonthView()->cellFor(QDate(2025, 3, 19));
    QVERIFY(cell && cell->isEnabled());
    // Dragging up by a third of the page over a day moves on one month and taps nothing.
    auto drag = [&](QWidget *target, int dy) {
        const QPointF from(target->width() / 2.0, target->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &press);
        for (int step = 1; step <= 4; ++step) {
            const QPointF at = from + QPointF(0, dy * step / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &move);
        }
        const QPointF to = from + QPointF(0, dy);
        QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(target, &release);
    };
    const int third = screen->findChild<QWidget *>(QStringLiteral("monthPager"))->height() / 3;
    drag(cell, -third);
    QTRY_COMPARE(screen->monthPage(), 13);
    QCOMPARE(screen->focusedMonth(), QDate(2025, 4, 1));
    QVERIFY(picked.isEmpty());
    QVERIFY(!cell->isDown());
    // A short drag snaps back; dragging down goes back a month.
    drag(screen->currentMonthView(), 20);
    QTest::qWait(400);
    QCOMPARE(screen->monthPage(), 13);
    drag(screen->currentMonthView(), third);
    QTRY_COMPARE(screen->monthPage(), 12);
    // The neighbours were built ahead and the pages scrolled away are kept.
    auto *pager = screen->findChild<VerticalPager *>(QStringLiteral("monthPager"));
    QVERIFY(pager->page(11) && pager->page(13));
    QCOMPARE(pager->page(13)->objectName(), QStringLiteral("monthPage-13"));
}

void TestCalendarScreen::liveReloadWithoutSpinner()
{
    signIn(kUser);
    standin::StandinWebSockets sockets(w->service);
    sockets.attach(w->fx->server());
    runTask(RealtimeService::instance().connect());
    QTRY_COMPARE(sockets.openCount(standin::StandinWebSockets::Channel::Realtime), 1);
    open(CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator));
    const int before = int(screen->occupancy().bookings().size());
    bool spinnerShown = false;
    connect(screen.get(), &CalendarScreen::bookingsLoaded, this, [&] { spinnerShown |= screen->isLoading(); });
    auto *state = screen->findChild<QStackedWidget *>(QStringLiteral("calendarState"));
    connect(state, &QStackedWidget::currentChanged, this, [&](int i) { spinnerShown |= i == 0; });
    QSignalSpy loaded(screen.get(), &CalendarScreen::bookingsLoaded);

    // The requester books a free weekday; the service pushes "booking_created" to them.
    QDate day = BookingRules::firstBookableDate(screen->today()).addDays(7);
    while (isWeekend(day) || !screen->occupancy().bookingsForDay(day).isEmpty())
        day = day.addDays(1);
    runTask(ApiService::instance().createBooking(testsupport::visitBody(day, "Live Co")));
    QTRY_VERIFY(loaded.count() >= 1);
    QTRY_COMPARE(int(screen->occupancy().bookings().size()), before + 1);
    QVERIFY(!spinnerShown);
    QCOMPARE(screen->occupancy().bookingsForDay(day).size(), 1);
    // The drawn grid follows at once: the day now reads as pending.
    DayCell *cell = cellOf(day);
    QVERIFY(cell);
    QCOMPARE(cell->look().label, QStringLiteral("Pending"));

    // A deleted event reloads as well, whatever it carries.
    const int loads = int(loaded.count());
    sockets.push(QJsonObject{{"type", "booking_deleted"}, {"data", QJsonObject{{"bookingId", "nothing"}}}});
    QTRY_VERIFY(loaded.count() > loads);
    QVERIFY(!spinnerShown);

    // Once the screen is gone its listeners are too.
    screen.reset();
    QCOMPARE(RealtimeService::instance().listenerCount(RealtimeService::List::BookingCreated), 0);
    QCOMPARE(RealtimeService::instance().listenerCount(RealtimeService::List::BookingDeleted), 0);
}

void TestCalendarScreen::routeStartsFlowOrOpensDraft()
{
    signIn(kUser);
    open(CalendarScreen::forRoute(std::nullopt, w->auth.get(), &w->navigator));
    QTRY_COMPARE(flowStarts.size(), 1);
    QVERIFY(formsOpened.isEmpty());
    screen.reset();

    // The requester's own booking, opened as a draft: no flow, the form at its time.
    open(CalendarScreen::forRoute(kOwnUnderReview, w->auth.get(), &w->navigator));
    QTRY_COMPARE(formsOpened.size(), 1);
    QCOMPARE(formsOpened[0].first, kOwnUnderReview);
    QCOMPARE(formsOpened[0].second, QTime(14, 0));
    QCOMPARE(flowStarts.size(), 1);
    QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("calendarFlowCaption"))->text(),
             QStringLiteral("ENGAGEMENT · EDITING"));
    const auto own = find(screen->occupancy(), kOwnUnderReview);
    QCOMPARE(screen->selectedDay(), bookingDay(*own));
    QVERIFY(screen->dayAvailabilityCache().contains(bookingDay(*own).toString(Qt::ISODate)));

    // A form that saved reloads the bookings with the spinner.
    const int loadsBefore = requestsTo(QStringLiteral("/api/bookings/availability"));
    formDone(true);
    QVERIFY(screen->isLoading());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(requestsTo(QStringLiteral("/api/bookings/availability")), loadsBefore + 1);

    // The back arrow leads to the booking options.
    screen->findChild<QAbstractButton *>(QStringLiteral("calendarBack"))->click();
    QCOMPARE(w->navigator.visited.last(), QStringLiteral("/app/book"));
}

// The calendar's own road to the edit form, with the real hooks: the form saves to the
// booking it was opened for, and the calendar reloads once it has.
void TestCalendarScreen::draftFormSavesThroughTheCalendar()
{
    CalendarHooks::reset();
    signIn(kUser);
    open(CalendarScreen::forRoute(kOwnUnderReview, w->auth.get(), &w->navigator));
    QPointer<BookingFormScreen> form;
    QTRY_VERIFY((form = w->window->findChild<BookingFormScreen *>()));
    form->findChild<QLineEdit *>(QStringLiteral("formEmployeeId"))->setText(QStringLiteral("E-42"));
    const int loadsBefore = requestsTo(QStringLiteral("/api/bookings/availability"));
    form->primary()->click();
    QTRY_VERIFY(!form || form->isClosing());

    QList<standin::HttpRequest> patches;
    for (const auto &r : w->fx->server().receivedRequests())
        if (r.method == "PATCH")
            patches << r;
    QCOMPARE(patches.size(), 1);
    QCOMPARE(patches.first().path(), QStringLiteral("/api/bookings/") + kOwnUnderReview);
    QCOMPARE(QJsonDocument::fromJson(patches.first().body).object().value("employeeId").toString(), QStringLiteral("E-42"));
    QVERIFY2(!w->toasts().join(u'\n').contains(QStringLiteral("error")), qPrintable(w->toasts().join(u'\n')));
    QTRY_COMPARE(requestsTo(QStringLiteral("/api/bookings/availability")), loadsBefore + 1);
}

void TestCalendarScreen::failedDraftShowsToast()
{
    signIn(kUser);
    // Someone else's booking answers as a missing one.
    open(CalendarScreen::forRoute(kOthersApproved, w->auth.get(), &w->navigator));
    QTRY_COMPARE(w->toasts().size(), 1);
    QVERIFY2(w->toasts().first().startsWith(QStringLiteral("error: Error loading draft: ")), qPrintable(w->toasts().first()));
    QVERIFY(formsOpened.isEmpty());
    QVERIFY(flowStarts.isEmpty());
    QVERIFY(!screen->errorText()); // the calendar itself stays usable
}

void TestCalendarScreen::failedLoadShowsErrorAndRetries()
{
    signIn(kUser);
    w->fx->server().scriptNextReply("GET", QStringLiteral("/api/bookings/availability"),
                                    standin::HttpResponse::json(500, QJsonObject{{"error", "Database down"}}));
    open(CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true));
    QCOMPARE(screen->errorText(), QStringLiteral("Database down"));
    auto *error = screen->findChild<QLabel *>(QStringLiteral("calendarError"));
    QVERIFY(error->isVisibleTo(screen.get()));
    QCOMPARE(error->text(), QStringLiteral("Database down"));
    // Paging does nothing while the pager is not shown.
    screen->next();
    QCOMPARE(screen->monthPage(), 12);

    // A malformed booking is left out (and logged); it does not fail the list.
    w->fx->server().scriptNextReply("GET", QStringLiteral("/api/bookings/availability"),
                                    standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{QJsonObject{{"id", 5}}}}}));
    screen->findChild<QPushButton *>(QStringLiteral("calendarRetry"))->click();
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(!screen->errorText());
    QVERIFY(screen->occupancy().bookings().isEmpty());

    runTask(screen->loadBookings());
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(!screen->errorText());
    QVERIFY(!screen->occupancy().bookings().isEmpty());
}

void TestCalendarScreen::dayCellsSpeakDateAndStatus()
{
    signIn(kUser);
    auto config = CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true);
    open(config);
    const QDate today = screen->today();
    DayCell *cell = screen->currentMonthView()->cellFor(today);
    QVERIFY(cell);
    QVERIFY(cell->accessibleName().contains(QString::number(today.year())));
    QVERIFY2(cell->accessibleName().contains(QString::fromLatin1(
                 screen->occupancy().monthCell(today, today, false).label ? screen->occupancy().monthCell(today, today, false).label : "")),
             qPrintable(cell->accessibleName()));
    // Every control of the header has a name.
    for (const char *name : {"calendarPrevious", "calendarNext", "calendarToday", "calendarMonthToggle",
                             "calendarYearToggle"})
        QVERIFY2(!screen->findChild<QWidget *>(QString::fromLatin1(name))->accessibleName().isEmpty(), name);
}

QTEST_MAIN(TestCalendarScreen)
#include "tst_calendar_screen.moc"
