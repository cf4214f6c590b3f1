// The figures of the room cards, the day timeline, the booking form's checks, the
// actions of the room booking details and the agenda's ordering and live updates.
#include "services/rooms/agenda_rules.h"
#include "models/decode_error.h"
#include "services/rooms/room_records.h"
#include "services/rooms/room_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Only the times and the status are filled in; the other fields keep their defaults. The status
// defaults to APPROVED because approved slots are the ones that change the free hours and the
// usage.
BookedSlot slot(const QString &start, const QString &end, const QString &status = QStringLiteral("APPROVED"))
{
    BookedSlot s;
    s.startTime = start;
    s.endTime = end;
    s.status = status;
    return s;
}

// "09:00-10:30/A" (approved) or "/P" (pending), separated by blanks.
QList<BookedSlot> daySlots(const QString &spec)
{
    QList<BookedSlot> out;
    // Skipping empty parts makes an empty spec an empty day rather than a day with one blank slot.
    for (const QString &part : spec.split(u' ', Qt::SkipEmptyParts)) {
        const QString times = part.section(u'/', 0, 0);
        // Only "P" gives PENDING. A part with another letter, or with no letter, becomes APPROVED.
        const QString st = part.section(u'/', 1, 1) == u"P" ? QStringLiteral("PENDING") : QStringLiteral("APPROVED");
        out << slot(times.section(u'-', 0, 0), times.section(u'-', 1, 1), st);
    }
    return out;
}

// The least an agenda item needs for the Agenda functions used below: an id, a date with time and
// a start text behind accessors. The accessors return references into the item, so they hold only
// as long as the item does.
struct Item
{
    QString m_id;
    QDateTime m_date;
    QString m_start;
    const QString &id() const { return m_id; }
    const QDateTime &date() const { return m_date; }
    const QString &startTime() const { return m_start; }
};

// The date is set to midnight and the start time travels separately as text, so ordering within
// one day has to come from the start text. The braces fill the members in their declared order, so
// reordering the fields of the struct would mix up the values.
Item item(const QString &id, const QString &date, const QString &start = QStringLiteral("10:00"))
{
    return {id, QDateTime(QDate::fromString(date, Qt::ISODate), QTime(0, 0)), start};
}

// Joins the ids in list order, so that one comparison checks both which items are left and how
// they are ordered.
QString ids(const QList<Item> &items)
{
    QStringList out;
    for (const Item &i : items)
        out << i.id();
    return out.join(u',');
}

// Free cells as "f08:00", blocks as "b09:00x3".
QString describe(const QList<Rooms::TimelineRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << (r.booked ? QStringLiteral("b%1x%2").arg(r.slot.startTime).arg(r.cells)
                         : QStringLiteral("f") + Rooms::fromMinutes(r.minute));
    return out.join(u' ');
}

// The free cells from one minute of the day up to, but not including, another, in half-hour steps.
// freeRun(480, 540) gives "f08:00 f08:30", and freeRun(480, 1200) is the whole empty day, 24 cells
// ending with f19:30.
QString freeRun(int from, int to)
{
    QStringList out;
    for (int m = from; m < to; m += 30)
        out << QStringLiteral("f") + Rooms::fromMinutes(m);
    return out.join(u' ');
}

// Writes the actions in the order they are returned, so the expected texts fix the order of the
// buttons as well as their choice.
QString names(const QList<Rooms::Action> &actions)
{
    // Indexed by the numeric value of Rooms::Action, so the names must stand in the order of the
    // enum and cover all its values. An action added to the enum without a name here would read
    // past the end of the array.
    static const char *kNames[] = {"Edit", "EditInformation", "Reschedule", "PickNewTime", "Cancel",
                                   "AskFix", "AskNewTime", "Approve"};
    QStringList out;
    for (auto a : actions)
        out << QString::fromLatin1(kNames[int(a)]);
    return out.join(u',');
}

// The fixed clock handed to the rules, so that results do not depend on when the tests run. Ten
// past ten lies off the half-hour grid, which shows rounding up to 10:30 and lets a slot end or
// start exactly at now.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 10));

} // namespace

// Qt Test runs the private slots one by one. A slot with a twin ending in _data runs once for each
// row the twin adds; the others run once. The values of a row must follow the addColumn calls in
// order and type, while QFETCH finds them by name, so the order of the fetches does not matter.
class TestRoomRules : public QObject
{
    Q_OBJECT

private slots:
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minutes");
        QTest::newRow("plain") << "09:30" << 9 << 30;
        QTest::newRow("one digit") << "9:05" << 9 << 5;
        QTest::newRow("no minutes") << "14" << 14 << 0;
        QTest::newRow("letters") << "ab:cd" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
        // Hour and minute are read and held separately: hours to 0 to 24, minutes to 0 to 59. Hour
        // 24 is allowed so that a slot can end at midnight.
        QTest::newRow("hours past the day held at 24") << "99999:00" << 24 << 0;
        QTest::newRow("minutes held at 59") << "10:75" << 10 << 59;
        QTest::newRow("negative held at 0") << "-5:-3" << 0 << 0;
    }
    void times()
    {
        QFETCH(int, hour);
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(Rooms::parseHour(text), hour);
        QCOMPARE(Rooms::parseMinutes(text), minutes);
    }

    // The free hours and the usage measure differently. Free hours count whole clock hours, while
    // usage counts approved minutes against the twelve hours from 08:00 to 20:00, 720 minutes. So
    // 10:00-10:30 blocks no hour but uses 30 of 720 minutes, shown as 4.
    void cardFigures_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("free");
        QTest::addColumn<int>("usedShown");
        QTest::addColumn<int>("approved");
        QTest::addColumn<int>("pending");
        // The badge text is the template before the number is put in, so "%sh free" is expected
        // literally.
        QTest::addColumn<QString>("badge");
        QTest::addColumn<quint32>("badgeColour");
        QTest::newRow("no daySlots") << "" << 12 << 0 << 0 << 0 << "Available" << Rooms::kGreen;
        QTest::newRow("a half hour from the hour blocks no hour")
            << "10:00-10:30/A 11:00-12:00/P" << 12 << 4 << 1 << 1 << "Available" << Rooms::kGreen;
        QTest::newRow("minutes ignored for hours") << "09:30-10:30/A" << 11 << 8 << 1 << 0 << "%sh free" << Rooms::kGreen;
        // Slots are not cut to the opening hours: 07:00-09:00 takes the hours 7 and 8, leaving 10,
        // and its 120 of 720 minutes show as 17.
        QTest::newRow("hours before the day count too") << "07:00-09:00/A" << 10 << 17 << 1 << 0 << "%sh free" << Rooms::kGreen;
        // Shared minutes are merged too: the union is 09:00-12:00, 180 of 720 minutes, which shows
        // 25 and not 33. The number of approved bookings still counts both slots.
        QTest::newRow("overlaps count once") << "09:00-12:00/A 10:00-11:00/A" << 9 << 25 << 2 << 0 << "%sh free" << Rooms::kGreen;
        QTest::newRow("six free is orange") << "08:00-14:00/A" << 6 << 50 << 1 << 0 << "%sh free" << Rooms::kOrange;
        QTest::newRow("whole day") << "08:00-20:00/A" << 0 << 100 << 1 << 0 << "%sh free" << Rooms::kRed;
        QTest::newRow("pending blocks nothing") << "08:00-20:00/P" << 12 << 0 << 0 << 1 << "Available" << Rooms::kGreen;
        // Fifteen hours held, so fewer than none are free: still red.
        QTest::newRow("beyond the day: below none free") << "06:00-21:00/A" << -3 << 125 << 1 << 0 << "%sh free"
                                                         << Rooms::kRed;
        // An end far past the day is held at 24:00: figures at once, no endless loop.
        QTest::newRow("end of 99999:00") << "08:00-99999:00/A" << -4 << 133 << 1 << 0 << "%sh free" << Rooms::kRed;
    }
    void cardFigures()
    {
        QFETCH(int, free);
        QFETCH(int, usedShown);
        QFETCH(int, approved);
        QFETCH(int, pending);
        QFETCH(QString, badge);
        QFETCH(quint32, badgeColour);
        QFETCH(QString, spec);
        const auto s = daySlots(spec);
        const int freeHours = Rooms::availableHoursApproved(s);
        QCOMPARE(freeHours, free);
        QCOMPARE(Rooms::usageShown(Rooms::usagePercent(s)), usedShown);
        QCOMPARE(Rooms::countStatus(s, QStringLiteral("APPROVED")), approved);
        QCOMPARE(Rooms::countStatus(s, QStringLiteral("PENDING")), pending);
        QCOMPARE(Rooms::freeBadge(freeHours).text, badge);
        QCOMPARE(Rooms::freeBadge(freeHours).colour, badgeColour);
    }

    // The free hours are twelve less the whole hours the approved slots reach into, from
    // the start hour up to the end hour, minutes ignored; the time of day plays no part
    // (the card shows the same on any day at any hour, see the rooms screen's tests).
    void freeHoursCountWholeHours_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<int>("free");
        QTest::newRow("09:30-10:30 leaves 11") << "09:30-10:30/A" << 11;
        QTest::newRow("10:00-10:30 leaves all twelve") << "10:00-10:30/A" << 12;
        QTest::newRow("1.5 h from the hour") << "09:00-10:30/A" << 11;
        QTest::newRow("1.5 h from the half hour") << "09:30-11:00/A" << 10;
        QTest::newRow("nothing booked") << "" << 12;
        QTest::newRow("booked before ten past ten") << "08:00-10:00/A" << 10;
        QTest::newRow("booked after ten past ten") << "14:00-15:30/A" << 11;
        QTest::newRow("booked across ten past ten") << "10:00-11:10/A" << 11;
        QTest::newRow("two slots in one hour count it once") << "09:00-10:00/A 09:15-10:00/A" << 11;
        // The first slot takes hour 9 alone, as its end hour 10 is excluded. The second takes 10
        // and 11. Three hours are gone, which leaves 9.
        QTest::newRow("two slots over one hour count it once") << "09:00-10:30/A 10:30-12:00/A" << 9;
        QTest::newRow("pending holds nothing") << "09:00-12:00/P" << 12;
    }
    void freeHoursCountWholeHours()
    {
        QFETCH(QString, spec);
        // QTEST compares with the column "free" of the current row, so that column needs no
        // QFETCH.
        QTEST(Rooms::availableHoursApproved(daySlots(spec)), "free");
    }

    // Slots whose times are odd come through with the rest of the day, their texts as
    // sent, and are read held within the day: the figures come at once and the timeline
    // stays the height of the day. Each comes with a well-formed approved 12:00-13:00.
    void slotsFromTheService_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end"); // a null text: the key is left out
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("free");
        QTest::addColumn<int>("usedShown");
        QTest::addColumn<bool>("busy"); // at 10:10 that day
        QTest::addColumn<QString>("rows");
        QTest::addColumn<int>("tallest");
        const QString noon = QStringLiteral(" b12:00x2 ");
        QTest::newRow("plain") << "09:00" << "10:30" << "09:00-10:30" << 10 << 21 << true
                               << "f08:00 f08:30 b09:00x3 " + freeRun(630, 720) + noon + freeRun(780, 1200) << 99;
        // The timeline orders slots by their start text, and "9:00" sorts after "12:00". The cells
        // at 09:00 and 09:30 therefore appear free, and the block follows the noon one. The hour
        // figures read the time as a number and are not affected.
        QTest::newRow("one-digit hour") << "9:00" << "10:00" << "09:00-10:00" << 10 << 17 << false
                                        << freeRun(480, 720) + " b12:00x2 b9:00x2 " + freeRun(780, 1200) << 66;
        QTest::newRow("ends at midnight") << "23:00" << "24:00" << "23:00-24:00" << 10 << 17 << false
                                          << freeRun(480, 720) + noon + freeRun(780, 1200) + " b23:00x2" << 66;
        // 08:00 to 24:00 is 960 minutes, 32 cells. The block already runs past 20:00, so no free
        // cell follows, and the noon slot inside it comes as a block of its own. At 33 a cell it
        // would be 1056 high; the height is held at 600.
        QTest::newRow("end past the day") << "08:00" << "99999:00" << "08:00-24:00" << -4 << 133 << true
                                          << "b08:00x32 b12:00x2" << 600;
        // The hour alone would pass as 24, but the sum of hour and minutes is held to the day as
        // well, so 24:30 reads as 24:00.
        QTest::newRow("24:30") << "23:00" << "24:30" << "23:00-24:00" << 10 << 17 << false
                               << freeRun(480, 720) + noon + freeRun(780, 1200) + " b23:00x2" << 66;
        // Minute 60 is held at 59, which leaves a slot of one minute. It still takes hour 9 and
        // one cell, because part of a cell is rounded up. With noon that makes 61 of 720 minutes,
        // shown as 8. The cell at 09:30 begins before 09:59 and stays free.
        QTest::newRow("minute 60") << "09:60" << "10:00" << "09:59-10:00" << 10 << 8 << false
                                   << freeRun(480, 600) + " b09:60x1 " + freeRun(600, 720) + noon + freeRun(780, 1200)
                                   << 66;
        // A slot that ends before it starts takes no hour and no minutes, so only noon counts. Its
        // block has -60 / 30 = -2 cells, and the free cells go on from 11:00 as if it took no
        // room.
        QTest::newRow("end before start") << "11:00" << "10:00" << "11:00-10:00" << 11 << 8 << false
                                          << freeRun(480, 660) + " b11:00x-2 " + freeRun(660, 720) + noon + freeRun(780, 1200)
                                          << 66;
        // The absent end reads as 00:00, which is before the start: -540 / 30 gives -18 cells. The
        // slot still appears in the timeline and still counts as approved.
        QTest::newRow("missing end") << "09:00" << QString() << "09:00-00:00" << 11 << 8 << false
                                     << freeRun(480, 540) + " b09:00x-18 " + freeRun(540, 720) + noon + freeRun(780, 1200)
                                     << 66;
        QTest::newRow("seconds") << "09:00:00" << "10:00" << "09:00-10:00" << 10 << 17 << false
                                 << freeRun(480, 540) + " b09:00:00x2 " + freeRun(600, 720) + noon + freeRun(780, 1200)
                                 << 66;
    }
    void slotsFromTheService()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, read);
        QFETCH(int, free);
        QFETCH(int, usedShown);
        QFETCH(bool, busy);
        QFETCH(QString, rows);
        QFETCH(int, tallest);
        QJsonObject odd{{"startTime", start}, {"status", "APPROVED"}, {"purpose", "Odd times"}};
        // A null text, not just an empty one, stands for the missing key. This is why the row
        // passes QString() rather than "".
        if (!end.isNull())
            odd.insert("endTime", end);
        const QJsonObject plain{{"startTime", "12:00"}, {"endTime", "13:00"}, {"status", "APPROVED"}};
        const QJsonObject reply{
            {"availability", QJsonArray{QJsonObject{{"room", "AGILE_SPACE"}, {"bookedSlots", QJsonArray{odd, plain}}}}}};

        QList<BookedSlot> day;
        // A DecodeError is turned into a failure that names the key, instead of an exception
        // leaving the test. The list is declared outside the block because the checks after it use
        // it.
        try {
            day = Rooms::bookedSlotsOf(reply).value(QStringLiteral("AGILE_SPACE"));
        } catch (const DecodeError &e) {
            QFAIL(qPrintable(QStringLiteral("the day failed at ") + e.key()));
        }
        QCOMPARE(day.size(), 2);
        QCOMPARE(day[0].startTime, start);
        QCOMPARE(day[0].endTime, end.isNull() ? QString() : end);
        QCOMPARE(day[0].purpose, QStringLiteral("Odd times"));
        QCOMPARE(day[1].startTime + u'-' + day[1].endTime, QStringLiteral("12:00-13:00"));
        // Going to minutes and back shows the time the rules work with, in the form hh:mm, while
        // the slot itself keeps the text as sent.
        QCOMPARE(Rooms::fromMinutes(Rooms::minuteOfDay(day[0].startTime)) + u'-'
                     + Rooms::fromMinutes(Rooms::minuteOfDay(day[0].endTime)),
                 read);

        QCOMPARE(Rooms::availableHoursApproved(day), free);
        QCOMPARE(Rooms::usageShown(Rooms::usagePercent(day)), usedShown);
        QCOMPARE(Rooms::isRoomBusyNow(day, kNow.date(), kNow), busy);
        // Odd times do not affect the count of bookings: both slots are approved, so the answer is
        // 2 in every row.
        QCOMPARE(Rooms::countStatus(day, QStringLiteral("APPROVED")), 2);
        const auto timeline = Rooms::buildTimeline(day);
        QCOMPARE(describe(timeline), rows);
        int highest = 0;
        for (const auto &r : timeline)
            if (r.booked)
                highest = std::max(highest, r.height());
        QCOMPARE(highest, tallest);
    }

    // A count is accepted only as a whole JSON number from 0 up to kMaxCount. Texts are not
    // converted, even "7", and fractions are not rounded.
    void countsFromTheService_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("shown"); // -1: no count
        QTest::newRow("whole") << QJsonValue(12) << 12;
        QTest::newRow("zero") << QJsonValue(0) << 0;
        QTest::newRow("1e300") << QJsonValue(1e300) << -1;
        QTest::newRow("negative") << QJsonValue(-3) << -1;
        QTest::newRow("fraction") << QJsonValue(2.5) << -1;
        QTest::newRow("text") << QJsonValue(QStringLiteral("7")) << -1;
        // Undefined is what a QJsonObject returns for a key it does not have.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << -1;
        QTest::newRow("above the limit") << QJsonValue(Rooms::kMaxCount + 1) << -1;
    }
    void countsFromTheService()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, shown);
        // -1 is free to stand for "no count" because negative numbers are refused.
        QCOMPARE(Rooms::count(value).value_or(-1), shown);
    }

    // The upper edge of each band belongs to it: exactly a half is still green and exactly three
    // quarters still orange.
    void usageColourBands()
    {
        QCOMPARE(Rooms::usageColour(0.5), Rooms::kGreen);
        QCOMPARE(Rooms::usageColour(0.51), Rooms::kOrange);
        QCOMPARE(Rooms::usageColour(0.75), Rooms::kOrange);
        QCOMPARE(Rooms::usageColour(0.76), Rooms::kRed);
    }

    // A slot holds the room from its start up to, but not including, its end. With the clock at
    // 10:10, 09:00-10:10 is over and 10:10-10:40 has begun, so back-to-back bookings do not
    // overlap.
    void busyNow_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("busy");
        QTest::newRow("inside approved") << "10:00-11:00/A" << kNow.date() << true;
        QTest::newRow("end is exclusive") << "09:00-10:10/A" << kNow.date() << false;
        QTest::newRow("start is inclusive") << "10:10-10:40/A" << kNow.date() << true;
        QTest::newRow("pending never busy") << "10:00-11:00/P" << kNow.date() << false;
        // The slot would cover 10:10, so only the difference between the day shown and the day of
        // the clock makes the answer false.
        QTest::newRow("another day") << "08:00-20:00/A" << kNow.date().addDays(1) << false;
    }
    void busyNow()
    {
        QFETCH(QDate, day);
        QFETCH(bool, busy);
        QFETCH(QString, spec);
        QCOMPARE(Rooms::isRoomBusyNow(daySlots(spec), day, kNow), busy);
    }

    void timeline_data()
    {
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QString>("rows");
        QTest::newRow("empty day") << "" << freeRun(480, 1200);
        QTest::newRow("one and a half hours")
            << "09:00-10:30/A" << "f08:00 f08:30 b09:00x3 " + freeRun(630, 1200);
        // The block takes 40 minutes, rounded up to two cells. The cell at 09:00 starts before the
        // slot and stays free; the free cells resume at 10:00, the first half hour after the end.
        QTest::newRow("off the grid") << "09:10-09:50/A" << "f08:00 f08:30 f09:00 b09:10x2 " + freeRun(600, 1200);
        // The spec names the later slot first to show that the rows are sorted. The overlapping
        // 10:00 block follows the longer one, and the free cells resume at 11:00, the later of the
        // two ends.
        QTest::newRow("overlap follows") << "10:00-10:30/P 09:00-11:00/A"
                                         << freeRun(480, 540) + " b09:00x4 b10:00x1 " + freeRun(660, 1200);
        // Blocks are not cut at 20:00: 90 minutes stay three cells.
        QTest::newRow("past the end") << "19:30-21:00/A" << freeRun(480, 1170) + " b19:30x3";
        // A slot before 08:00 opens the timeline with its full length: 105 minutes round up to
        // four cells, and the free cells start at 09:00.
        QTest::newRow("before the day") << "07:00-08:45/A" << "b07:00x4 " + freeRun(540, 1200);
        QTest::newRow("text order") << "9:00-9:30/A 10:00-10:30/A"
                                    << freeRun(480, 600) + " b10:00x1 b9:00x1 " + freeRun(630, 1200);
    }
    void timeline()
    {
        QFETCH(QString, rows);
        QFETCH(QString, spec);
        QCOMPARE(describe(Rooms::buildTimeline(daySlots(spec))), rows);
    }

    void blockHeights()
    {
        // One ordinary block, one of no length and one that ends before it starts.
        const auto rows = Rooms::buildTimeline(daySlots(QStringLiteral("09:00-10:30/A 11:00-11:00/P 12:00-08:00/P")));
        QList<int> heights;
        for (const auto &r : rows)
            if (r.booked)
                heights << r.height();
        // Three cells give 99; the blocks with no cells or a negative count are held at a least
        // height of 34, so they stay visible. The outer parentheses keep the commas in the braces
        // from splitting the macro's arguments.
        QCOMPARE(heights, (QList<int>{99, 34, 34}));
        QCOMPARE(rows.constFirst().height(), 32);
        // Rows 0 and 1 are the free cells 08:00 and 08:30, so row 2 is the approved block at
        // 09:00.
        QVERIFY(rows[2].approved);
    }

    // Today the form starts at the next half hour, held between 08:00 and 19:30, and lasts half an
    // hour. Any later day opens at 09:00-10:00, whatever the clock says.
    void formStart_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("startPickerEmpty");
        QTest::newRow("today 10:10") << kNow << kNow.date() << "10:30" << "11:00" << false;
        // The next half hour would be 20:00, which leaves no room before the latest end, so the
        // start is held at 19:30. That is already past at 19:45, and the start picker has nothing
        // to offer.
        QTest::newRow("today 19:45") << QDateTime(kNow.date(), QTime(19, 45)) << kNow.date() << "19:30" << "20:00" << true;
        QTest::newRow("today early") << QDateTime(kNow.date(), QTime(6, 0)) << kNow.date() << "08:00" << "08:30" << false;
        QTest::newRow("later day") << kNow << kNow.date().addDays(2) << "09:00" << "10:00" << false;
    }
    void formStart()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, startPickerEmpty);
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        const auto t = Rooms::initialTimes(day, now);
        QCOMPARE(Rooms::fromMinutes(t.start), start);
        QCOMPARE(Rooms::fromMinutes(t.end), end);
        QCOMPARE(Rooms::pickerRange(true, day, now, t.start).empty(), startPickerEmpty);
    }

    // The first argument picks the start picker when true and the end picker when false. At 10:10
    // the start picker begins at 630, 10:30. The end picker begins half an hour after the chosen
    // start, 630 + 30 = 660.
    void pickerAndEnd()
    {
        QCOMPARE(Rooms::pickerRange(true, kNow.date(), kNow, 630).lowest, 630);
        QCOMPARE(Rooms::pickerRange(false, kNow.date(), kNow, 630).lowest, 660);
        QCOMPARE(Rooms::pickerRange(false, kNow.date(), kNow, 630).highest, Rooms::kLatestEnd);
        // The arguments are the start, then the end. An end that the start has overtaken moves to
        // half an hour after it, 660 + 30 = 690; an end that is already later is kept.
        QCOMPARE(Rooms::endAfterStart(660, 630), 690);
        QCOMPARE(Rooms::endAfterStart(600, 660), 660);
    }

    // Each refused row breaks a single rule, so the order in which the rules are checked does not
    // decide the message. The empty refusal stands for an accepted booking.
    void submitChecks_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("attendees");
        QTest::addColumn<QString>("refusal");
        const QDate later = kNow.date().addDays(1);
        // 20 attendees is exactly the capacity of the conference room and is accepted; 21 is the
        // first number refused.
        QTest::newRow("fine") << later << "09:00" << "10:00" << "20" << "";
        QTest::newRow("end equals start") << later << "10:00" << "10:00" << "1" << "End time must be after start time";
        QTest::newRow("past day") << kNow.date().addDays(-1) << "09:00" << "10:00" << "1" << "Cannot book a date in the past";
        QTest::newRow("past time today") << kNow.date() << "10:00" << "10:30" << "1" << "Cannot book a time in the past";
        // A start equal to now counts as past, so a booking for today must start later than the
        // current minute.
        QTest::newRow("start at now") << kNow.date() << "10:10" << "10:30" << "1" << "Cannot book a time in the past";
        QTest::newRow("over capacity") << later << "09:00" << "10:00" << "21" << "Attendees exceeds room capacity of %s";
    }
    void submitChecks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, attendees);
        QFETCH(QDate, day);
        const auto r = Rooms::checkSubmit(RoomType::CONFERENCE_ROOM, day, Rooms::minuteOfDay(start),
                                          Rooms::minuteOfDay(end), attendees, kNow);
        QFETCH(QString, refusal);
        // With no refusal the left side is a null text, which QString compares as equal to the
        // empty one in the row.
        QCOMPARE(r ? r->message : QString(), refusal);
        // The capacity is handed over apart from the message, which keeps its placeholder.
        if (r && refusal.contains(u"capacity"))
            QCOMPARE(r->argument, QStringLiteral("20"));
    }

    // Blanks alone do not make a purpose. For attendees an empty text is "Required", while a text
    // that is not a number gets the same message as 0.
    void fieldChecks()
    {
        QCOMPARE(Rooms::purposeError(QStringLiteral("   ")), QStringLiteral("Required"));
        QCOMPARE(Rooms::purposeError(QStringLiteral("Sync")), QString());
        QCOMPARE(Rooms::attendeesError(QString()), QStringLiteral("Required"));
        QCOMPARE(Rooms::attendeesError(QStringLiteral("0")), QStringLiteral("Must be at least 1"));
        QCOMPARE(Rooms::attendeesError(QStringLiteral("ab")), QStringLiteral("Must be at least 1"));
        QCOMPARE(Rooms::attendeesError(QStringLiteral("3")), QString());
    }

    void bookingMapKeys()
    {
        // 540 and 570 are minutes of the day and become "09:00" and "09:30". The purpose is
        // trimmed, and the attendees' text goes out as a number.
        const auto m = Rooms::bookingMap(RoomType::BRIEFING_ROOM, QDate(2026, 3, 11), 540, 570, QStringLiteral("  Sync "),
                                         QStringLiteral("4"), {});
        QCOMPARE(m.value(QStringLiteral("room")).toString(), QStringLiteral("BRIEFING_ROOM"));
        QCOMPARE(m.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-11"));
        QCOMPARE(m.value(QStringLiteral("startTime")).toString(), QStringLiteral("09:00"));
        QCOMPARE(m.value(QStringLiteral("endTime")).toString(), QStringLiteral("09:30"));
        QCOMPARE(m.value(QStringLiteral("purpose")).toString(), QStringLiteral("Sync"));
        QCOMPARE(m.value(QStringLiteral("attendees")).toInt(), 4);
        // Checked with contains, because an absent key and an empty value would both read as an
        // empty text.
        QVERIFY(!m.contains(QStringLiteral("vertical")));
        QCOMPARE(Rooms::bookingMap(RoomType::BRIEFING_ROOM, QDate(2026, 3, 11), 540, 570, QStringLiteral("x"),
                                   QStringLiteral("4"), QStringLiteral("BFSI"))
                     .value(QStringLiteral("vertical")).toString(),
                 QStringLiteral("BFSI"));
    }

    // An empty status acts as PENDING. For someone who is both owner and manager, the manager's
    // actions apply while the booking is pending or approved, and the owner's once a change has
    // been asked for. Closed or unknown statuses offer nothing, whoever looks.
    void actions_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("manager");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("actions");
        const QString ownerOpen = QStringLiteral("Edit,Reschedule,Cancel");
        const QString managerPending = QStringLiteral("AskFix,AskNewTime,Cancel,Approve");
        const QString managerApproved = QStringLiteral("AskFix,AskNewTime,Cancel");
        QTest::newRow("owner pending") << true << false << "PENDING" << ownerOpen;
        QTest::newRow("owner no status") << true << false << "" << ownerOpen;
        QTest::newRow("owner approved") << true << false << "APPROVED" << ownerOpen;
        QTest::newRow("owner need edit") << true << false << "NEED_EDIT" << "EditInformation,Cancel";
        QTest::newRow("owner need reschedule") << true << false << "NEED_RESCHEDULE" << "PickNewTime,Cancel";
        QTest::newRow("manager pending") << false << true << "PENDING" << managerPending;
        QTest::newRow("manager approved") << false << true << "APPROVED" << managerApproved;
        QTest::newRow("manager need edit") << false << true << "NEED_EDIT" << "Cancel";
        QTest::newRow("manager need reschedule") << false << true << "NEED_RESCHEDULE" << "Cancel";
        // A manager never approves her own booking: the service refuses it.
        const QString ownPending = QStringLiteral("AskFix,AskNewTime,Cancel");
        QTest::newRow("both pending") << true << true << "PENDING" << ownPending;
        QTest::newRow("both no status") << true << true << "" << ownPending;
        QTest::newRow("manager no status") << false << true << "" << managerPending;
        QTest::newRow("both approved") << true << true << "APPROVED" << managerApproved;
        // The change was asked of the owner, so her own action has to stay available although she
        // is a manager too; a manager alone could only cancel here.
        QTest::newRow("both need edit") << true << true << "NEED_EDIT" << "EditInformation,Cancel";
        QTest::newRow("both need reschedule") << true << true << "NEED_RESCHEDULE" << "PickNewTime,Cancel";
        QTest::newRow("stranger") << false << false << "PENDING" << "";
        QTest::newRow("rejected") << true << true << "REJECTED" << "";
        QTest::newRow("cancelled") << true << false << "CANCELLED" << "";
        QTest::newRow("unknown") << false << true << "ARCHIVED" << "";
    }
    void actions()
    {
        QFETCH(bool, owner);
        QFETCH(bool, manager);
        QFETCH(QString, status);
        QFETCH(QString, actions);
        QCOMPARE(names(Rooms::availableActions(owner, manager, status)),
                 actions);
    }

    void ownership()
    {
        // The two ids differ on purpose, to show which one each check uses. Ownership takes the id
        // inside bookedBy first and falls back to bookedById only without it, so u2 is not the
        // owner here.
        const QJsonObject byObject{{QStringLiteral("bookedBy"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}},
                                   {QStringLiteral("bookedById"), QStringLiteral("u2")}};
        const auto record = [](const QJsonObject &json) { return RoomBookingRecord::fromJson(json); };
        QVERIFY(Rooms::isOwner(record(byObject), QStringLiteral("u1")));
        QVERIFY(!Rooms::isOwner(record(byObject), QStringLiteral("u2")));
        QVERIFY(Rooms::isOwner(record({{QStringLiteral("bookedById"), QStringLiteral("u2")}}), QStringLiteral("u2")));
        // Without the special case a record with no owner would match a user with no id, as both
        // are empty.
        QVERIFY(!Rooms::isOwner(record({}), QString()));
        // The reason may be left out only by a USER named in bookedById.
        const QJsonObject onlyObject{{QStringLiteral("bookedBy"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u1")}}}};
        QVERIFY(Rooms::isOwner(record(onlyObject), QStringLiteral("u1")));
        QVERIFY(!Rooms::isBookingUser(record(onlyObject), QStringLiteral("u1"), QStringLiteral("USER")));
        // This check looks at bookedById and the role alone, so u2 passes it although the same
        // record names u1 as its owner.
        QVERIFY(Rooms::isBookingUser(record(byObject), QStringLiteral("u2"), QStringLiteral("USER")));
        QVERIFY(!Rooms::isBookingUser(record(byObject), QStringLiteral("u2"), QStringLiteral("MANAGER")));
    }

    void detailTexts()
    {
        QCOMPARE(Rooms::statusLabel(QString()), QStringLiteral("Pending"));
        QCOMPARE(Rooms::statusLabel(QStringLiteral("NEED_RESCHEDULE")), QStringLiteral("Reschedule Requested"));
        // An unknown status is shown as it came rather than hidden or replaced.
        QCOMPARE(Rooms::statusLabel(QStringLiteral("ODD")), QStringLiteral("ODD"));
        const RoomBookingRecord rb = RoomBookingRecord::fromJson({{QStringLiteral("room"), QStringLiteral("THINKING_SPACE")},
                                                                  {QStringLiteral("date"), QStringLiteral("2026-03-11")},
                                                                  {QStringLiteral("startTime"), QStringLiteral("09:00")}});
        QCOMPARE(Rooms::roomText(rb), QStringLiteral("THINKING SPACE"));
        // The missing end time leaves nothing after the dash, and the layout of the line stays the
        // same.
        QCOMPARE(Rooms::shareText(rb),
                 QStringLiteral("Room Booking: THINKING SPACE\nDate: 2026-03-11\nTime: 09:00 - \n"));
    }

    // The availability reply: what makes the figures wrong fails it, naming where.
    void availabilityReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("rooms"); // "ROOM[start-end status purpose by ...]" by room; "fails <key>"
        QTest::newRow("absent") << QByteArray("{}") << "";
        QTest::newRow("null") << QByteArray(R"({"availability":null})") << "";
        QTest::newRow("not a list") << QByteArray(R"({"availability":{}})") << "fails availability";
        QTest::newRow("room not a text") << QByteArray(R"({"availability":[{"room":5}]})") << "fails availability[0].room";
        QTest::newRow("slot not a map")
            << QByteArray(R"({"availability":[{"room":"AGILE_SPACE","bookedSlots":[7]}]})")
            << "fails availability[0].bookedSlots[0]";
        // The time is kept as text even though it lies past the day. The three blanks before the
        // bracket separate the empty status, purpose and name.
        QTest::newRow("slot past the day")
            << QByteArray(R"({"availability":[{"room":"AGILE_SPACE","bookedSlots":[{"startTime":"09:00","endTime":"25:00"}]}]})")
            << "AGILE_SPACE[09:00-25:00   ]";
        // The numeric status of the second slot reads as empty, and a room without bookedSlots
        // still appears, with no slots. The line breaks inside the raw string are plain white
        // space to the JSON parser.
        QTest::newRow("fields, missing ones empty")
            << QByteArray(R"({"availability":[{"room":"AGILE_SPACE","bookedSlots":[
                   {"startTime":"9:00","endTime":"10:30","status":"APPROVED","purpose":"Sync","bookedByName":"Ana"},
                   {"startTime":"11:00","endTime":"12:00","status":7}]},
                 {"room":"BRIEFING_ROOM"}]})")
            << "AGILE_SPACE[9:00-10:30 APPROVED Sync Ana|11:00-12:00   ] BRIEFING_ROOM[]";
    }
    void availabilityReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, rooms);
        // Text that does not parse gives an empty object here, so a typing error in a row's JSON
        // would look like the reply "{}".
        const QJsonObject json = QJsonDocument::fromJson(reply).object();
        QString got;
        try {
            const RoomDaySlots byRoom = Rooms::bookedSlotsOf(json);
            QStringList codes = byRoom.keys();
            // Sorted so that the text does not depend on the order in which the rooms are stored.
            codes.sort();
            QStringList out;
            for (const QString &code : std::as_const(codes)) {
                QStringList windows;
                for (const BookedSlot &b : byRoom.value(code))
                    windows << b.startTime + u'-' + b.endTime + u' ' + b.status + u' ' + b.purpose + u' ' + b.bookedByName;
                out << code + u'[' + windows.join(u'|') + u']';
            }
            got = out.join(u' ');
        } catch (const DecodeError &e) {
            // Success and failure end up in the same text, so one comparison covers both.
            got = QStringLiteral("fails ") + e.key();
        }
        QCOMPARE(got, rooms);
    }

    // One room booking for its details: odd values read as absent, never as a wrong count.
    void roomBookingRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fields");
        // What an empty record reads as: the status falls back to PENDING and the rest is absent.
        // Rows with odd values expect the same text, which shows that the value was dropped.
        const QString none = QStringLiteral("PENDING cap - att - review - prev - owner - created -");
        QTest::newRow("empty") << QByteArray("{}") << none;
        QTest::newRow("status not a text") << QByteArray(R"({"status":3})") << none;
        QTest::newRow("counts out of range or fractions")
            << QByteArray(R"({"capacity":1e300,"attendees":2.5})") << none;
        QTest::newRow("counts as texts") << QByteArray(R"({"capacity":"12","attendees":-3})") << none;
        // Zero is a real count here and shows as "0", not as absent.
        QTest::newRow("whole counts") << QByteArray(R"({"status":"APPROVED","capacity":12,"attendees":0})")
                                      << "APPROVED cap 12 att 0 review - prev - owner - created -";
        QTest::newRow("review reason only as a text") << QByteArray(R"({"reviewReason":5})") << none;
        // A null key is present but empty, so the date shows as \"\"; the missing end time shows
        // as a dash.
        QTest::newRow("previous keys count when present, null too")
            << QByteArray(R"({"reviewReason":"RESCHEDULED","previousDate":null,"previousStartTime":"09:00"})")
            << "PENDING cap - att - review RESCHEDULED prev [\"\" 09:00 -] owner - created -";
        QTest::newRow("owner: bookedBy's id before bookedById")
            << QByteArray(R"({"bookedBy":{"id":"u1","name":"Ana"},"bookedById":"u2"})")
            << "PENDING cap - att - review - prev - owner u1 created -";
        // bookedBy is a text and not an object, so it gives no id and bookedById is used.
        QTest::newRow("owner: bookedById without bookedBy") << QByteArray(R"({"bookedBy":"u1","bookedById":"u2"})")
                                                            << "PENDING cap - att - review - prev - owner u2 created -";
        // The offset is kept instead of converting to local or UTC time, so the result does not
        // depend on the machine's time zone.
        QTest::newRow("created as written, zone kept")
            << QByteArray(R"({"createdAt":"2026-03-01T10:00:00.000+02:00"})")
            << "PENDING cap - att - review - prev - owner - created 2026-03-01T10:00:00.000+02:00";
        QTest::newRow("created not a time") << QByteArray(R"({"createdAt":"yesterday"})") << none;
    }
    void roomBookingRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, fields);
        // As with the replies, unreadable JSON would become an empty record and match the rows
        // that expect it, so the rows must be well formed.
        const RoomBookingRecord r = RoomBookingRecord::fromJson(QJsonDocument::fromJson(json).object());
        const auto shown = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
        const auto count = [](std::optional<int> n) { return n ? QString::number(*n) : QStringLiteral("-"); };
        QString previous = QStringLiteral("-");
        // One present key is enough to show the bracket. The date is put in quotes so that present
        // but empty differs from absent.
        if (r.previousDate || r.previousStartTime || r.previousEndTime)
            previous = u'[' + (r.previousDate ? u'"' + *r.previousDate + u'"' : QStringLiteral("-")) + u' '
                + shown(r.previousStartTime) + u' '
                + shown(r.previousEndTime) + u']';
        // The record keeps both ids; the precedence of bookedBy's id over bookedById is applied
        // here for display.
        const QString owner = r.bookedByUserId.isEmpty() ? r.bookedById : r.bookedByUserId;
        const QString got = r.status + QStringLiteral(" cap ") + count(r.capacity) + QStringLiteral(" att ")
            + count(r.attendees) + QStringLiteral(" review ") + shown(r.reviewReason) + QStringLiteral(" prev ")
            + previous + QStringLiteral(" owner ") + (owner.isEmpty() ? QStringLiteral("-") : owner)
            + QStringLiteral(" created ")
            + (r.createdAt ? r.createdAt->toString(Qt::ISODateWithMs) : QStringLiteral("-"));
        QCOMPARE(got, fields);
    }

    // Only usable fields go into the body: an empty purpose and attendees that are not a number
    // above zero are left out. The purpose keeps its outer blanks, unlike in the booking map.
    // QJsonObject writes its keys sorted, so attendees comes first in the compact text.
    void editBodies_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("attendees");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("both") << " Plan " << "5" << QByteArray(R"({"attendees":5,"purpose":" Plan "})");
        QTest::newRow("zero") << "" << "0" << QByteArray("{}");
        QTest::newRow("negative") << "" << "-2" << QByteArray("{}");
        QTest::newRow("letters") << "x" << "ab" << QByteArray(R"({"purpose":"x"})");
    }
    void editBodies()
    {
        QFETCH(QString, purpose);
        QFETCH(QString, attendees);
        QFETCH(QByteArray, json);
        QCOMPARE(QJsonDocument(Rooms::editBody(purpose, attendees))
                     .toJson(QJsonDocument::Compact),
                 json);
    }

    void agendaLoadOrder()
    {
        // Two items share 20 March and are given in the wrong order, so the result also depends on
        // the start text: c at 09:00 comes before a at 14:00.
        QList<Item> items{item("a", "2026-03-20", "14:00"), item("b", "2026-03-03"), item("c", "2026-03-20", "09:00")};
        Agenda::sortForLoad(items);
        QCOMPARE(ids(items), QStringLiteral("b,c,a"));
        const QDate today(2026, 3, 10);
        // Today leads the list although no item falls on it, because it lies in the month shown.
        // The other days follow in ascending order, and 20 March appears once for its two items.
        QCOMPARE(Agenda::dayOrder(items, QDate(2026, 3, 1), today),
                 (QList<QDate>{today, QDate(2026, 3, 3), QDate(2026, 3, 20)}));
        // On 2 April today lies outside March and is left out, so only days with items remain.
        QCOMPARE(Agenda::dayOrder(items, QDate(2026, 3, 1), QDate(2026, 4, 2)),
                 (QList<QDate>{QDate(2026, 3, 3), QDate(2026, 3, 20)}));
    }

    // An item stays in the list only while it is approved and dated in the month shown; otherwise
    // an update removes it, or does not add it. A new item finds its place by day.
    void agendaUpdates_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("after");
        QTest::newRow("new approved appended by day") << "n" << "2026-03-05" << true << "b,n,c,a";
        // An item already in the list is replaced where it stands, so b stays first although its
        // new day is the latest.
        QTest::newRow("approved moved within month") << "b" << "2026-03-25" << true << "b,c,a";
        QTest::newRow("no longer approved") << "c" << "2026-03-20" << false << "b,a";
        QTest::newRow("new in another month") << "n" << "2026-04-05" << true << "b,c,a";
        QTest::newRow("moved out of the month") << "b" << "2026-04-05" << true << "c,a";
    }
    void agendaUpdates()
    {
        QFETCH(QString, date);
        QFETCH(bool, approved);
        QFETCH(QString, after);
        QList<Item> items{item("b", "2026-03-03"), item("c", "2026-03-20", "09:00"), item("a", "2026-03-20", "14:00")};
        QFETCH(QString, id);
        // The last argument is the first day of the month on screen, March 2026, which decides
        // whether an item belongs to the list.
        Agenda::applyUpdate(items, item(id, date), approved, QDate(2026, 3, 1));
        QCOMPARE(ids(items), after);
    }

    void agendaMovedInPlace()
    {
        QList<Item> items{item("b", "2026-03-03"), item("c", "2026-03-20")};
        Agenda::applyUpdate(items, item("b", "2026-03-25"), true, QDate(2026, 3, 1));
        // The ids alone could not tell a replaced item from an untouched one, so the new date is
        // checked on the item itself.
        QCOMPARE(items.constFirst().date().date(), QDate(2026, 3, 25));
        // Deleting an id that is not in the list changes nothing.
        Agenda::applyDelete(items, QStringLiteral("zz"));
        QCOMPARE(items.size(), 2);
        Agenda::applyDelete(items, QStringLiteral("c"));
        QCOMPARE(ids(items), QStringLiteral("b"));
    }
};

// The guiless main creates a QCoreApplication, enough for rules that draw nothing. The moc file
// has to be included after the class because a class with Q_OBJECT declared in a source file gets
// its meta-object code there.
QTEST_GUILESS_MAIN(TestRoomRules)
#include "tst_room_rules.moc"
