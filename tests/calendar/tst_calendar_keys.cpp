// The calendar's day grids by keys alone: each grid is one Tab stop, the keys move the
// focus by day, week, month and year (turning the page when they leave it), closed days
// are skipped or refused, right-to-left layouts swap Left and Right, and a screen reader
// hears each day as a date in words.
#include "sign_in/sign_in_test_support.h"
#include "support/accessibility_tree.h"

#include "l10n/l10n.h"
#include "screens/calendar/calendar_screen.h"
#include "services/calendar/ui/calendar_hooks.h"
#include "services/realtime_service.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/calendar/month_view.h"
#include "widgets/calendar/vertical_pager.h"
#include "widgets/calendar/year_view.h"
#include "widgets/common/keyboard_access.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QtTest>

using testsupport::runTask;

namespace {

const QString kUser = QStringLiteral("ueli.user");
const QString kManager = QStringLiteral("marco.manager");

// A Tuesday far from the seeded bookings, so every day's state comes from the rules
// alone: a requester may book from Thursday 12 June on.
const QDate kToday(2031, 6, 10);

DayCell *focusedDay()
{
    return qobject_cast<DayCell *>(QApplication::focusWidget());
}

// The shown days that Tab stops on.
int tabStopsAmong(const QWidget *view)
{
    int n = 0;
    for (DayCell *c : view->findChildren<DayCell *>())
        n += c->isVisible() && (c->focusPolicy() & Qt::TabFocus);
    return n;
}

} // namespace

class TestCalendarKeys : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignInWorld> w;
    std::unique_ptr<CalendarScreen> screen;

    void open(const QString &login, CalendarScreen::ViewMode mode, bool fixedToday = true)
    {
        runTask(w->auth->login(login, w->passwordOf(login)));
        QVERIFY(w->auth->currentUser());
        auto config = CalendarScreen::forDayPicker([](const QDate &) {}, w->auth.get(), true);
        if (fixedToday)
            config.today = [] { return kToday; };
        screen = std::make_unique<CalendarScreen>(std::move(config), w->window.get());
        screen->resize(1100, 760);
        w->window->show();
        screen->show();
        w->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window.get()));
        QTRY_VERIFY(!screen->isLoading());
        screen->setViewMode(mode);
    }
    // Pages the view to `day` and gives its cell the focus.
    DayCell *focusOn(const QDate &day)
    {
        if (screen->viewMode() == CalendarScreen::ViewMode::month) {
            screen->findChild<VerticalPager *>(QStringLiteral("monthPager"))
                ->jumpTo(CalendarPages::pageOfMonth(screen->today(), day));
            if (!screen->currentMonthView()->focusDay(day))
                return nullptr;
        } else {
            screen->findChild<VerticalPager *>(QStringLiteral("yearPager"))
                ->jumpTo(CalendarPages::pageOfYear(screen->today(), day.year()));
            if (!screen->currentYearView()->focusDay(day))
                return nullptr;
        }
        return focusedDay();
    }
    QWidget *shownView() const
    {
        return screen->viewMode() == CalendarScreen::ViewMode::month ? static_cast<QWidget *>(screen->currentMonthView())
                                                                     : screen->currentYearView();
    }

private slots:
    void init()
    {
        w = std::make_unique<SignInWorld>();
        CalendarHooks::instance().iniciarFluxo = [](QWidget *) {};
    }
    void cleanup()
    {
        screen.reset();
        RealtimeService::instance().resetForTesting();
        CalendarHooks::reset();
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
        L10n::applyDateLocale();
    }

    void keysMoveTheFocus_data();
    void keysMoveTheFocus();
    void tabCrossesEachGridOnce_data();
    void tabCrossesEachGridOnce();
    void enterOnAYearDayKeepsTheKeyboard();
    void daysAndGridsSpeakInWords_data();
    void daysAndGridsSpeakInWords();
    void dayNamesCountTheEvents();
};

void TestCalendarKeys::keysMoveTheFocus_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("year");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("expected");

    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    // A manager may open every day of the month view, so these rows are the arithmetic.
    QTest::newRow("right: a day on") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_Right) << none << QDate(2031, 6, 11);
    QTest::newRow("left: a day back") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_Left) << none << QDate(2031, 6, 9);
    QTest::newRow("down: a week on") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_Down) << none << QDate(2031, 6, 17);
    QTest::newRow("up: a week back") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_Up) << none << QDate(2031, 6, 3);
    QTest::newRow("home: the Sunday of the week") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_Home) << none << QDate(2031, 6, 8);
    QTest::newRow("end: the Saturday of the week") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_End) << none << QDate(2031, 6, 14);
    QTest::newRow("home: the week's row ends at the 1st") << kManager << false << false << QDate(2031, 7, 2) << int(Qt::Key_Home) << none << QDate(2031, 7, 1);
    QTest::newRow("end: on the month's last day it stays") << kManager << false << false << QDate(2031, 6, 30) << int(Qt::Key_End) << none << QDate(2031, 6, 30);
    QTest::newRow("right: into the next month") << kManager << false << false << QDate(2031, 6, 30) << int(Qt::Key_Right) << none << QDate(2031, 7, 1);
    QTest::newRow("down: into the next month") << kManager << false << false << QDate(2031, 6, 30) << int(Qt::Key_Down) << none << QDate(2031, 7, 7);
    QTest::newRow("left: into the previous year") << kManager << false << false << QDate(2031, 1, 1) << int(Qt::Key_Left) << none << QDate(2030, 12, 31);
    QTest::newRow("page down: a month on") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_PageDown) << none << QDate(2031, 7, 10);
    QTest::newRow("page up: a month back") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_PageUp) << none << QDate(2031, 5, 10);
    QTest::newRow("page down: 31 January to the leap day") << kManager << false << false << QDate(2032, 1, 31) << int(Qt::Key_PageDown) << none << QDate(2032, 2, 29);
    QTest::newRow("ctrl page down: a year on") << kManager << false << false << QDate(2031, 6, 10) << int(Qt::Key_PageDown) << ctrl << QDate(2032, 6, 10);
    QTest::newRow("ctrl page down: the leap day to 28 February") << kManager << false << false << QDate(2032, 2, 29) << int(Qt::Key_PageDown) << ctrl << QDate(2033, 2, 28);
    QTest::newRow("ctrl page up: the leap day to 28 February") << kManager << false << false << QDate(2032, 2, 29) << int(Qt::Key_PageUp) << ctrl << QDate(2031, 2, 28);
    QTest::newRow("right-to-left: left goes on") << kManager << false << true << QDate(2031, 6, 10) << int(Qt::Key_Left) << none << QDate(2031, 6, 11);
    QTest::newRow("right-to-left: right goes back") << kManager << false << true << QDate(2031, 6, 10) << int(Qt::Key_Right) << none << QDate(2031, 6, 9);

    // A requester's closed days (weekends, inside the notice) are skipped or refused.
    QTest::newRow("requester: right skips the weekend") << kUser << false << false << QDate(2031, 6, 13) << int(Qt::Key_Right) << none << QDate(2031, 6, 16);
    QTest::newRow("requester: left into the notice is refused") << kUser << false << false << QDate(2031, 6, 12) << int(Qt::Key_Left) << none << QDate(2031, 6, 12);
    QTest::newRow("requester: home stops on the first open day") << kUser << false << false << QDate(2031, 6, 18) << int(Qt::Key_Home) << none << QDate(2031, 6, 16);
    QTest::newRow("requester: page down onto a Sunday stays in its month") << kUser << false << false << QDate(2031, 7, 31) << int(Qt::Key_PageDown) << none << QDate(2031, 8, 29);
    QTest::newRow("requester: page up into the notice finds the month's first open day") << kUser << false << false << QDate(2031, 7, 10) << int(Qt::Key_PageUp) << none << QDate(2031, 6, 12);
    QTest::newRow("requester: page up into a past month is refused") << kUser << false << false << QDate(2031, 6, 12) << int(Qt::Key_PageUp) << none << QDate(2031, 6, 12);

    // The year view: weekends and past days are closed even for a manager; the keys run
    // from one month's grid into the next and turn the page at the year's end.
    QTest::newRow("year: right over a weekend into the next month") << kManager << true << false << QDate(2031, 10, 31) << int(Qt::Key_Right) << none << QDate(2031, 11, 3);
    QTest::newRow("year: down into the next month") << kManager << true << false << QDate(2031, 6, 30) << int(Qt::Key_Down) << none << QDate(2031, 7, 7);
    QTest::newRow("year: page down") << kManager << true << false << QDate(2031, 6, 11) << int(Qt::Key_PageDown) << none << QDate(2031, 7, 11);
    QTest::newRow("year: right into the next year") << kManager << true << false << QDate(2031, 12, 31) << int(Qt::Key_Right) << none << QDate(2032, 1, 1);
    QTest::newRow("year: ctrl page down") << kManager << true << false << QDate(2031, 6, 11) << int(Qt::Key_PageDown) << ctrl << QDate(2032, 6, 11);
    QTest::newRow("year: ctrl page up into the past is refused") << kManager << true << false << QDate(2031, 6, 11) << int(Qt::Key_PageUp) << ctrl << QDate(2031, 6, 11);
    QTest::newRow("year: left from today is refused") << kManager << true << false << QDate(2031, 6, 10) << int(Qt::Key_Left) << none << QDate(2031, 6, 10);
    QTest::newRow("year: right-to-left right goes back") << kManager << true << true << QDate(2031, 6, 11) << int(Qt::Key_Right) << none << QDate(2031, 6, 10);
}

void TestCalendarKeys::keysMoveTheFocus()
{
    QFETCH(QString, login);
    QFETCH(bool, year);
    QFETCH(bool, rtl);
    QFETCH(QDate, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, expected);

    open(login, year ? CalendarScreen::ViewMode::year : CalendarScreen::ViewMode::month);
    if (rtl)
        screen->setLayoutDirection(Qt::RightToLeft);
    DayCell *from = focusOn(start);
    QVERIFY2(from && from->day() == start, qPrintable(start.toString(Qt::ISODate)));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    DayCell *to = focusedDay();
    QVERIFY2(to, "the focus left the grid");
    QCOMPARE(to->day(), expected);
    // The day is on the page shown, shows the ring, and is the grid's only Tab stop;
    // the header follows the page.
    QVERIFY(to->isVisible());
    QVERIFY(shownView()->isAncestorOf(to));
    QVERIFY(KeyboardAccess::focusRingShown(to));
    QCOMPARE(tabStopsAmong(shownView()), 1);
    QCOMPARE(screen->focusedMonth().year(), expected.year());
    if (!year)
        QCOMPARE(screen->focusedMonth().month(), expected.month());
}

void TestCalendarKeys::tabCrossesEachGridOnce_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("year");
    QTest::newRow("month, requester") << kUser << false;
    QTest::newRow("month, manager") << kManager << false;
    QTest::newRow("year, requester") << kUser << true;
    QTest::newRow("year, manager") << kManager << true;
}

// Tab walks round the calendar and stops once in the grid, on the chosen day (today at
// start) or, when that is closed, on the first open day; Shift+Tab comes back to it.
void TestCalendarKeys::tabCrossesEachGridOnce()
{
    QFETCH(QString, login);
    QFETCH(bool, year);
    open(login, year ? CalendarScreen::ViewMode::year : CalendarScreen::ViewMode::month);
    auto *todayButton = screen->findChild<QPushButton *>(QStringLiteral("calendarToday"));
    todayButton->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops;
    QList<DayCell *> days;
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        if (!f || f == todayButton)
            break;
        stops << f;
        if (auto *day = qobject_cast<DayCell *>(f))
            days << day;
    }
    QCOMPARE(QApplication::focusWidget(), todayButton);
    QVERIFY2(stops.size() < 20, qPrintable(QString::number(stops.size())));
    QCOMPARE(days.size(), 1);
    DayCell *day = days.first();
    QVERIFY(day->isEnabled());
    QVERIFY(shownView()->isAncestorOf(day));
    const bool requester = login == kUser;
    // Today is open in the month view for a manager only; a requester enters on the
    // first day past the notice, as does anyone in the year view when today is closed.
    const QDate expected = (!requester && !year) ? kToday : QDate(2031, 6, year && !requester ? 10 : 12);
    QCOMPARE(day->day(), expected);
    // Back into the grid from the control after it.
    day->setFocus(Qt::TabFocusReason);
    QTest::keyClick(day, Qt::Key_Tab);
    QVERIFY(!qobject_cast<DayCell *>(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedDay(), day);
}

// Enter on a day of the year opens its month, as a click does, and the keyboard lands
// on that day there rather than falling out of the hidden year.
void TestCalendarKeys::enterOnAYearDayKeepsTheKeyboard()
{
    open(kManager, CalendarScreen::ViewMode::year);
    QVERIFY(focusOn(QDate(2031, 9, 3)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(screen->viewMode(), CalendarScreen::ViewMode::month);
    QCOMPARE(screen->selectedDay(), QDate(2031, 9, 3));
    QVERIFY(focusedDay());
    QCOMPARE(focusedDay()->day(), QDate(2031, 9, 3));
    QVERIFY(screen->currentMonthView()->isAncestorOf(focusedDay()));
    // Space opens a day too.
    screen->setViewMode(CalendarScreen::ViewMode::year);
    QVERIFY(focusOn(QDate(2031, 10, 8)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(screen->viewMode(), CalendarScreen::ViewMode::month);
    QCOMPARE(screen->selectedDay(), QDate(2031, 10, 8));
}

void TestCalendarKeys::daysAndGridsSpeakInWords_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("year");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("grid");
    QTest::newRow("English month") << QStringLiteral("en") << false
                                   << QStringLiteral("Wednesday, 11 June 2031, Available") << QStringLiteral("June 2031");
    QTest::newRow("English year") << QStringLiteral("en") << true
                                  << QStringLiteral("Wednesday, 11 June 2031, Available") << QStringLiteral("June 2031");
    QTest::newRow("French month") << QStringLiteral("fr") << false
                                  << QStringLiteral("mercredi, 11 juin 2031, Disponible") << QStringLiteral("juin 2031");
}

// The focused day is read out as a date in words with its status, inside a list that
// names its month; the grid's interface hands a screen reader the focused day.
void TestCalendarKeys::daysAndGridsSpeakInWords()
{
    QFETCH(QString, language);
    QFETCH(bool, year);
    QFETCH(QString, day);
    QFETCH(QString, grid);
    L10n::setLanguage(language);
    L10n::applyDateLocale();
    open(kManager, year ? CalendarScreen::ViewMode::year : CalendarScreen::ViewMode::month);
    DayCell *cell = focusOn(QDate(2031, 6, 11));
    QVERIFY(cell);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cell);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), day);
    QWidget *list = year ? screen->currentYearView()->monthGrid(6) : static_cast<QWidget *>(screen->currentMonthView());
    QAccessibleInterface *listIface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(listIface->role(), QAccessible::List);
    QCOMPARE(listIface->text(QAccessible::Name), grid);
    QAccessibleInterface *focusChild = listIface->focusChild();
    QVERIFY(focusChild);
    QCOMPARE(focusChild->object(), cell);
    // The name follows the focus as it moves.
    QTest::keyClick(cell, Qt::Key_Right);
    QVERIFY(focusedDay() && focusedDay() != cell);
    QVERIFY(listIface->focusChild());
    QCOMPARE(listIface->focusChild()->object(), focusedDay());
    QVERIFY(listIface->focusChild()->text(QAccessible::Name).contains(QStringLiteral("2031")));
    // Every focusable object of the calendar is named in words, with a role.
    QVERIFY2(testsupport::accessibilityProblems(screen.get()).isEmpty(),
             qPrintable(testsupport::accessibilityProblems(screen.get()).join(u'\n')));
}

// A day with bookings says how many events its list holds, in the plural the language
// wants.
void TestCalendarKeys::dayNamesCountTheEvents()
{
    open(kManager, CalendarScreen::ViewMode::month, false);
    QDate day;
    qsizetype count = 0;
    for (const Booking &b : screen->occupancy().bookings()) {
        const QDate d = bookingDay(b);
        count = dayEntries(screen->occupancy(), d, false).size();
        if (count > 0) {
            day = d;
            break;
        }
    }
    QVERIFY(day.isValid());
    screen->findChild<VerticalPager *>(QStringLiteral("monthPager"))
        ->jumpTo(CalendarPages::pageOfMonth(screen->today(), day));
    DayCell *cell = screen->currentMonthView()->cellFor(day);
    QVERIFY(cell);
    const QString events = count == 1 ? QStringLiteral("1 event") : QStringLiteral("%1 events").arg(count);
    QVERIFY2(cell->accessibleName().endsWith(QStringLiteral(", ") + events), qPrintable(cell->accessibleName()));
    QVERIFY(cell->accessibleName().startsWith(day.toString(QStringLiteral("dddd, d MMMM yyyy"))));
}

QTEST_MAIN(TestCalendarKeys)
#include "tst_calendar_keys.moc"
