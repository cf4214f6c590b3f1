// Booking dates are calendar dates: a date the service writes as midnight UTC is that
// same day in every local zone, and stepping over a daylight-saving change neither
// skips nor repeats a day. The whole program runs once per zone, west and east of UTC.
#include "calendar/calendar_fixtures.h"
#include "models/booking.h"
#include "services/booking/booking_rules.h"
#include "services/booking/occupancy.h"
#include "services/calendar/calendar_occupancy.h"

#include <QtTest>

#include <ctime>

class TestCalendarDates : public QObject
{
    Q_OBJECT

public:
    explicit TestCalendarDates(QByteArray zone)
        : m_zone(std::move(zone))
    {
    }

private slots:
    void zoneIsInForce();
    void midnightUtcStaysOnItsDay_data();
    void midnightUtcStaysOnItsDay();
    void monthAcrossDaylightSavingHasEveryDayOnce_data();
    void monthAcrossDaylightSavingHasEveryDayOnce();
    void noticeAcrossDaylightSaving();

private:
    QByteArray m_zone;
};

void TestCalendarDates::zoneIsInForce()
{
    // Guards the rest: the local offset really is the zone's, not the machine's.
    const QDateTime winter(QDate(2025, 1, 15), QTime(12, 0), Qt::LocalTime);
    const int expected = m_zone == "America/Los_Angeles" ? -8 * 3600
        : m_zone == "Pacific/Kiritimati"                 ? 14 * 3600
        : m_zone == "Europe/Lisbon"                      ? 0
                                                         : -3 * 3600; // America/Sao_Paulo
    QCOMPARE(winter.offsetFromUtc(), expected);
}

void TestCalendarDates::midnightUtcStaysOnItsDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    QTest::newRow("midnight UTC") << "2025-03-10T00:00:00.000Z" << QDate(2025, 3, 10);
    QTest::newRow("new year") << "2026-01-01T00:00:00.000Z" << QDate(2026, 1, 1);
    QTest::newRow("a date alone") << "2025-11-02" << QDate(2025, 11, 2);
    QTest::newRow("with an offset") << "2025-03-30T00:00:00.000+01:00" << QDate(2025, 3, 30);
}

void TestCalendarDates::midnightUtcStaysOnItsDay()
{
    QFETCH(QString, text);
    QFETCH(QDate, day);
    const Booking b = Booking::fromJson(QJsonObject{{"id", "b"},
                                                    {"date", text},
                                                    {"startTime", "09:00"},
                                                    {"status", "APPROVED"},
                                                    {"createdAt", "2025-01-01T00:00:00Z"},
                                                    {"updatedAt", "2025-01-01T00:00:00Z"}});
    QCOMPARE(bookingDay(b), day);
    const CalendarOccupancy o({b});
    QCOMPARE(o.bookingsForDay(day).size(), 1);
    QCOMPARE(o.bookingsForDay(day.addDays(-1)).size(), 0);
    QCOMPARE(o.bookingsForDay(day.addDays(1)).size(), 0);
    QVERIFY(o.monthCell(day, QDate(2025, 1, 1), false).partial);
}

void TestCalendarDates::monthAcrossDaylightSavingHasEveryDayOnce_data()
{
    QTest::addColumn<QDate>("month");
    QTest::newRow("March (northern spring change)") << QDate(2025, 3, 1);
    QTest::newRow("October (Lisbon autumn change)") << QDate(2025, 10, 1);
    QTest::newRow("November (Los Angeles autumn change)") << QDate(2025, 11, 1);
    QTest::newRow("October 2018 (Sao Paulo, midnight change)") << QDate(2018, 11, 1);
}

void TestCalendarDates::monthAcrossDaylightSavingHasEveryDayOnce()
{
    QFETCH(QDate, month);
    QList<QDate> days;
    for (const QDate &d : CalendarPages::monthGrid(month))
        if (d.isValid())
            days << d;
    QCOMPARE(days.size(), month.daysInMonth());
    for (int i = 1; i < days.size(); ++i)
        QCOMPARE(days[i - 1].daysTo(days[i]), 1);
    // Local midnights of consecutive days, also on a day whose midnight does not
    // exist, still land on those days.
    for (const QDate &d : days)
        QCOMPARE(BookingRules::addBusinessDays(d.startOfDay()).date(), BookingRules::addBusinessDays(d));
}

void TestCalendarDates::noticeAcrossDaylightSaving()
{
    // Friday before the spring change in Europe and before the autumn change in the US.
    QCOMPARE(BookingRules::firstBookableDate(QDate(2025, 3, 28)), QDate(2025, 4, 1));
    QCOMPARE(BookingRules::firstBookableDate(QDate(2025, 10, 31)), QDate(2025, 11, 4));
    // An IE on the Monday after the change still blocks the Friday before it.
    const CalendarOccupancy o({calendarfixtures::booking("ie", QDate(2025, 3, 31), "09:00", "APPROVED",
                                                         "INNOVATION_EXCHANGE")});
    QCOMPARE(o.blocksForDay(QDate(2025, 3, 28)).size(), 1);
    QCOMPARE(o.blocksForDay(QDate(2025, 3, 29)).size(), 0);
}

int main(int argc, char **argv)
{
    int status = 0;
    for (const QByteArray zone : {"America/Los_Angeles", "Pacific/Kiritimati", "Europe/Lisbon", "America/Sao_Paulo"}) {
        qputenv("TZ", zone);
        tzset();
        QCoreApplication app(argc, argv);
        TestCalendarDates test(zone);
        qInfo("Time zone %s", zone.constData());
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_calendar_dates.moc"
