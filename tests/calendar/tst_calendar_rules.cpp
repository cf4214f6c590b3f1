/*
 * Checks the calendar's rules for what a day shows and who may open it, using plain data and no
 * widgets. The tests build a CalendarOccupancy from bookings made in memory, ask it about one day,
 * and compare the answer with a table row or a fixed value. Today is passed in as a fixed Monday,
 * so the results do not depend on the clock. The remaining tests cover the page arithmetic of the
 * month and year views, which needs no bookings.
 */
#include "calendar/calendar_fixtures.h"
#include "services/calendar/calendar_occupancy.h"

#include <QtTest>

using calendarfixtures::booking;

namespace {

// Monday 10 March 2025.
const QDate kToday(2025, 3, 10);

// Takes a day of March 2025, the month of kToday, so 1 to 31; any other number gives an invalid
// QDate.
QDate d(int day)
{
    return QDate(2025, 3, day);
}

// A cell without a label carries a null pointer, which becomes an empty string here and so equals
// the "" in the table rows.
QString label(const MonthCellState &c)
{
    return c.label ? QString::fromLatin1(c.label) : QString();
}

// Flattens each block into "period|label|time", so one comparison covers all three fields as well
// as the number and order of the blocks.
QStringList blocks(const CalendarOccupancy &o, const QDate &day)
{
    QStringList out;
    for (const BlockEntry &b : o.blocksForDay(day))
        out << b.period + u'|' + b.label + u'|' + b.time;
    return out;
}

} // namespace

// Lets a list of bookings travel as a column of a test table; it has to stand before the addColumn
// and QFETCH that name the type.
Q_DECLARE_METATYPE(QList<Booking>)

class TestCalendarRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row. The two names must match, or the test runs without its table.
    void monthCell_data();
    void monthCell();
    void innovationExchangeBlocks_data();
    void innovationExchangeBlocks();
    void yearViewCountsStartHoursOnly();
    void dayEntries_data();
    void dayEntries();
    void bookingsSortByDateThenStartText();
    void pages();
    void monthGridStartsOnSunday();
    void yearColumns_data();
    void yearColumns();
};

// The values of a row are streamed in the order of the columns: bookings, reviewer, day, label,
// enabled.
void TestCalendarRules::monthCell_data()
{
    QTest::addColumn<QList<Booking>>("bookings");
    QTest::addColumn<bool>("reviewer");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("enabled");
    const QList<Booking> none;
    const QString ie = QStringLiteral("INNOVATION_EXCHANGE");
    QTest::newRow("requester: earlier day is past") << none << false << d(7) << "Past" << false;
    QTest::newRow("requester: today too soon") << none << false << d(10) << "Too soon" << false;
    QTest::newRow("requester: Tuesday too soon") << none << false << d(11) << "Too soon" << false;
    // With today on Monday 10, a requester finds the 10th and 11th too soon, so Wednesday 12 is
    // the first open day.
    QTest::newRow("requester: Wednesday available") << none << false << d(12) << "Available" << true;
    QTest::newRow("requester: Saturday no label, closed") << none << false << d(15) << "" << false;
    QTest::newRow("only under review: pending")
        << QList<Booking>{booking("a", d(12), "09:00", "UNDER_REVIEW")} << false << d(12) << "Pending" << true;
    QTest::newRow("need reschedule counts as pending")
        << QList<Booking>{booking("a", d(12), "09:00", "NEED_RESCHEDULE")} << false << d(12) << "Pending" << true;
    // The approved booking decides the label: 09:00 takes the morning, while the one under review
    // at 14:00 takes nothing. If it counted too, both halves would be gone and the label would be
    // "Full".
    QTest::newRow("pending and approved: by occupancy")
        << QList<Booking>{booking("a", d(12), "14:00", "UNDER_REVIEW"), booking("b", d(12), "09:00", "APPROVED")}
        << false << d(12) << "Partial" << true;
    QTest::newRow("approved visit 09-11 partial, tappable")
        << QList<Booking>{booking("a", d(13), "09:00", "APPROVED")} << false << d(13) << "Partial" << true;
    QTest::newRow("approved IE full, requester cannot tap")
        << QList<Booking>{booking("a", d(13), "09:00", "APPROVED", ie)} << false << d(13) << "Full" << false;
    // The exchange on Thursday 13 starts in the morning, so its preparation holds the afternoon of
    // the 12th and leaves that morning free.
    QTest::newRow("day before a morning IE partial")
        << QList<Booking>{booking("a", d(13), "09:00", "APPROVED", ie)} << false << d(12) << "Partial" << true;
    // "Full" wins over "Past" when both apply, as on Friday 7.
    QTest::newRow("past full day shows full")
        << QList<Booking>{booking("a", d(7), "09:00", "APPROVED", ie)} << false << d(7) << "Full" << false;
    QTest::newRow("pending IE blocks nothing around it")
        << QList<Booking>{booking("a", d(13), "09:00", "UNDER_REVIEW", ie)} << false << d(12) << "Available" << true;
    QTest::newRow("cancelled IE blocks nothing")
        << QList<Booking>{booking("a", d(13), "09:00", "CANCELLED", ie)} << false << d(13) << "Available" << true;
    QTest::newRow("approved Hackathon: own day full")
        << QList<Booking>{booking("a", d(13), "09:00", "APPROVED", "HACKATHON")} << false << d(13) << "Full" << false;
    // Unlike an innovation exchange, a Hackathon fills its own day but holds no preparation time
    // on the day before.
    QTest::newRow("approved Hackathon: no neighbouring block")
        << QList<Booking>{booking("a", d(13), "09:00", "APPROVED", "HACKATHON")} << false << d(12) << "Available" << true;
    // One hour from 18:00 would not fill a day by its length; the extra field "kind" with the
    // value "EVENT" does.
    QTest::newRow("event kind takes the whole day")
        << QList<Booking>{booking("a", d(13), "18:00", "APPROVED", "ORVELA_VISIT", "ONE_HOUR",
                                  {{QStringLiteral("kind"), QStringLiteral("EVENT")}})}
        << false << d(13) << "Full" << false;
    // For a reviewer the label still tells the state of the day but does not close it: weekend,
    // past and full days all stay enabled.
    QTest::newRow("manager taps a weekend") << none << true << d(15) << "" << true;
    QTest::newRow("manager taps a past day") << none << true << d(7) << "Past" << true;
    QTest::newRow("manager: today is available") << none << true << d(10) << "Available" << true;
    QTest::newRow("manager taps a full day")
        << QList<Booking>{booking("a", d(13), "09:00", "APPROVED", ie)} << true << d(13) << "Full" << true;
}

void TestCalendarRules::monthCell()
{
    QFETCH(QList<Booking>, bookings);
    QFETCH(bool, reviewer);
    QFETCH(QDate, day);
    QFETCH(QString, label);
    QFETCH(bool, enabled);
    const CalendarOccupancy o(bookings);
    const MonthCellState c = o.monthCell(day, kToday, reviewer);
    // The leading :: is needed because the fetched variable "label" hides the helper function of
    // that name.
    QCOMPARE(::label(c), label);
    QCOMPARE(c.enabled, enabled);
    // A day that cannot be booked or is full has a grey number.
    QCOMPARE(c.numberGrey, !CalendarOccupancy::isDateBookable(day, kToday, reviewer) || c.full);
}

void TestCalendarRules::innovationExchangeBlocks_data()
{
    QTest::addColumn<QDate>("ieDay");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("afternoon IE Friday: its morning")
        << d(14) << "14:00" << d(14) << QStringList{"Morning|Prep for IE (same day afternoon)|09:00 - 13:00"};
    // The teardown after Friday 14 passes over the 15th and 16th and lands on Monday 17.
    QTest::newRow("afternoon IE Friday: next Monday morning")
        << d(14) << "14:00" << d(17) << QStringList{"Morning|Teardown from IE (previous day)|09:00 - 13:00"};
    QTest::newRow("afternoon IE Friday: the weekend is skipped") << d(14) << "14:00" << d(15) << QStringList{};
    // The same skip works backwards: the preparation for Monday 17 falls on Friday 14, not on
    // Sunday.
    QTest::newRow("morning IE Monday: previous Friday afternoon")
        << d(17) << "09:00" << d(14) << QStringList{"Afternoon|Prep for IE (next day)|13:00 - 17:00"};
    QTest::newRow("morning IE Monday: its afternoon")
        << d(17) << "09:00" << d(17) << QStringList{"Afternoon|Teardown from IE (same day morning)|13:00 - 17:00"};
    // 12:59 is judged by its hour, 12, so this is a morning exchange and its preparation goes to
    // the previous afternoon. As an afternoon one it would hold its own morning and leave the 11th
    // empty.
    QTest::newRow("hour 12 counts as morning")
        << d(12) << "12:59" << d(11) << QStringList{"Afternoon|Prep for IE (next day)|13:00 - 17:00"};
}

void TestCalendarRules::innovationExchangeBlocks()
{
    QFETCH(QDate, ieDay);
    QFETCH(QString, start);
    QFETCH(QDate, day);
    QFETCH(QStringList, expected);
    const CalendarOccupancy o({booking("ie", ieDay, start, "APPROVED", "INNOVATION_EXCHANGE", "SEVEN_HOURS")});
    QCOMPARE(blocks(o, day), expected);
    // Both halves of the IE's own day are taken, and a blocked half is taken too.
    QCOMPARE(o.halvesTaken(ieDay), (CalendarOccupancy::Halves{true, true}));
    // A neighbouring day with a block loses one half, hence partial. The exchange's own day is
    // left out because both its halves are taken, and the weekend row because it has no block.
    if (!expected.isEmpty() && day != ieDay)
        QCOMPARE(o.monthCell(day, kToday, true).partial, true);
}

void TestCalendarRules::yearViewCountsStartHoursOnly()
{
    // 11:00 for four hours: the month view counts both halves, the year view only the
    // morning, by its start hour.
    const CalendarOccupancy o({booking("v", d(12), "11:00", "APPROVED", "ORVELA_VISIT", "FOUR_HOURS")});
    // Four hours from 11:00 end at 15:00, past 13:00 where the afternoon half begins, so both
    // halves are touched.
    QCOMPARE(label(o.monthCell(d(12), kToday, false)), QStringLiteral("Full"));
    // Keyed by the day as ISO text, such as "2025-03-12"; the first lookup runs with nothing in
    // it.
    QHash<QString, DayAvailability> cache;
    QVERIFY(!o.yearCell(d(12), kToday, false, cache).enabled); // no free half left
    // The service's day availability, when known, decides the free halves.
    cache.insert(QStringLiteral("2025-03-12"),
                 DayAvailability::fromJson(QJsonDocument::fromJson(R"({"date":"2025-03-12","isFull":false,
                     "availableTimeSlots":[{"time":"13:00","maxDuration":4}],"existingBookings":[]})")
                                               .object()));
    // The bookings are unchanged, but the single slot at 13:00 now leaves the afternoon free and
    // the morning taken, so the cell is both enabled and partial.
    const YearCellState c = o.yearCell(d(12), kToday, false, cache);
    QVERIFY(c.enabled);
    QVERIFY(c.partial);
    // Past days and requesters' too-soon days are never enabled in the year view.
    QVERIFY(!o.yearCell(d(7), kToday, true, cache).enabled);
    // Tuesday 11 is too soon for a requester but open to a reviewer; only the flag differs between
    // these two calls.
    QVERIFY(!o.yearCell(d(11), kToday, false, cache).enabled);
    QVERIFY(o.yearCell(d(11), kToday, true, cache).enabled);
}

// The ids are listed in the order the day list must have, since the comparison goes element by
// element. "noHour" comes after the timed morning entries and before 14:00.
void TestCalendarRules::dayEntries_data()
{
    QTest::addColumn<bool>("requester");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("requester sees every status but cancelled")
        << true << QStringList{"approved09", "created10", "edit11", "noHour", "review14"};
    QTest::newRow("manager sees under review and approved only") << false << QStringList{"approved09", "review14"};
}

void TestCalendarRules::dayEntries()
{
    QFETCH(bool, requester);
    QFETCH(QStringList, ids);
    // The bookings are given out of order on purpose of the check: the expected order can then
    // come only from sorting.
    const CalendarOccupancy o({booking("review14", d(12), "14:00", "UNDER_REVIEW"),
                               booking("approved09", d(12), "09:00", "APPROVED"),
                               booking("created10", d(12), "10:00", "CREATED"),
                               booking("edit11", d(12), "11:00", "NEED_EDIT"),
                               booking("cancelled", d(12), "09:30", "CANCELLED"),
                               // No readable hour: listed among the morning entries.
                               booking("noHour", d(12), "x", "NEED_RESCHEDULE")});
    QStringList got;
    // The :: reaches the free function, which the test slot of the same name would otherwise hide.
    for (const DayEntry &e : ::dayEntries(o, d(12), requester))
        got << e.booking->id();
    QCOMPARE(got, ids);
}

void TestCalendarRules::bookingsSortByDateThenStartText()
{
    // Plain text order: "9:00" without its leading zero sorts after "14:00".
    const CalendarOccupancy o({booking("c", d(13), "09:00", "APPROVED"), booking("b", d(12), "9:00", "APPROVED"),
                               booking("a", d(12), "14:00", "APPROVED"), booking("z", d(12), "09:00", "APPROVED")});
    QStringList ids;
    for (const Booking &b : o.bookings())
        ids << b.id();
    // On the 12th the texts sort as "09:00", "14:00", "9:00", giving z, a, b. The date comes
    // first, so c follows them in spite of its early start.
    QCOMPARE(ids, (QStringList{"z", "a", "b", "c"}));

    // The day before a morning IE lists its afternoon block.
    const CalendarOccupancy ie({booking("ie", d(13), "09:00", "APPROVED", "INNOVATION_EXCHANGE")});
    // The exchange itself is on the 13th, so the only entry on the 12th is the block derived from
    // it.
    const QList<DayEntry> entries = ::dayEntries(ie, d(12), true);
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries[0].isBlock);
    QCOMPARE(entries[0].block.label, QStringLiteral("Prep for IE (next day)"));
    QCOMPARE(entries[0].sortOrder, QStringLiteral("1"));
}

void TestCalendarRules::pages()
{
    using namespace CalendarPages;
    // Page 12 is the month of today and page 0 lies twelve months earlier. Page 22 is ten months
    // on, January 2026; page 300 is 288 months, or 24 years, on.
    QCOMPARE(monthOfPage(kToday, 12), QDate(2025, 3, 1));
    QCOMPARE(monthOfPage(kToday, 0), QDate(2024, 3, 1));
    QCOMPARE(monthOfPage(kToday, 22), QDate(2026, 1, 1));
    QCOMPARE(monthOfPage(kToday, 300), QDate(2049, 3, 1)); // no last page
    // The day within the month does not matter: 20 January 2026 gives page 22, and 31 March 2024
    // still gives page 0.
    QCOMPARE(pageOfMonth(kToday, QDate(2026, 1, 20)), 22);
    QCOMPARE(pageOfMonth(kToday, QDate(2024, 3, 31)), 0);
    // Year pages count from ten years back, so page 10 is 2025 and 2027 is page 12.
    QCOMPARE(yearOfPage(kToday, 10), 2025);
    QCOMPARE(yearOfPage(kToday, 0), 2015);
    QCOMPARE(pageOfYear(kToday, 2027), 12);
}

void TestCalendarRules::monthGridStartsOnSunday()
{
    // March 2025 begins on a Saturday: six empty cells, then 31 days.
    const QList<QDate> cells = CalendarPages::monthGrid(QDate(2025, 3, 18));
    // Six empty cells and 31 days make 37; empty cells fill the grid up to 42, six whole weeks.
    // The 1st is therefore at index 6 and the 31st at 6 + 30 = 36.
    QCOMPARE(cells.size(), 42);
    for (int i = 0; i < 6; ++i)
        QVERIFY(!cells[i].isValid());
    QCOMPARE(cells[6], QDate(2025, 3, 1));
    QCOMPARE(cells[36], QDate(2025, 3, 31));
    QVERIFY(!cells[37].isValid());
    // June 2025 begins on a Sunday: the first cell.
    QCOMPARE(CalendarPages::monthGrid(QDate(2025, 6, 1))[0], QDate(2025, 6, 1));
}

// The rows 499 and 500 pin the edge where two columns become three; 1400 shows that more width
// adds no fourth.
void TestCalendarRules::yearColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("narrow") << 320 << 2;
    QTest::newRow("just under") << 499 << 2;
    QTest::newRow("at the edge") << 500 << 3;
    QTest::newRow("wide") << 1400 << 3;
}

void TestCalendarRules::yearColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    QCOMPARE(CalendarPages::yearColumns(width), columns);
}

// Runs under a QCoreApplication without a GUI, so a test that creates a widget cannot be added
// here without changing this macro.
QTEST_GUILESS_MAIN(TestCalendarRules)
#include "tst_calendar_rules.moc"
