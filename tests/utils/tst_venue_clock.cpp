// The venue's clock: readings in the venue's zone whatever the machine's zone, the
// zone setting, and when a day and minute count as passed.
#include "services/bookings/calendar_links.h"
#include "utils/venue_clock.h"

#include <QtTest>

class TestVenueClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        VenueClock::setClock({});
        VenueClock::setZone({});
    }

    void zoneSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("empty") << "" << QByteArray(VenueClock::kDefaultZone);
        QTest::newRow("unknown") << "Mars/Olympus_Mons" << QByteArray(VenueClock::kDefaultZone);
        QTest::newRow("another") << " Asia/Kolkata " << QByteArray("Asia/Kolkata");
    }
    void zoneSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QByteArray, zone);
        QCOMPARE(VenueClock::zoneNamed(setting).id(), zone);
    }

    // The venue's day and minute of an instant, and a zone-less reading kept as it is.
    void readings_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("minute");
        const QDateTime justAfterMidnightUtc(QDate(2026, 12, 16), QTime(0, 30), Qt::UTC);
        QTest::newRow("São Paulo, still yesterday")
            << QByteArray("America/Sao_Paulo") << justAfterMidnightUtc << QDate(2026, 12, 15) << 21 * 60 + 30;
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << justAfterMidnightUtc << QDate(2026, 12, 16) << 6 * 60;
        QTest::newRow("across the date line")
            << QByteArray("Pacific/Kiritimati") << QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC)
            << QDate(2026, 12, 16) << 60;
        QTest::newRow("offset from UTC")
            << QByteArray("America/Sao_Paulo") << QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::OffsetFromUTC, 3600)
            << QDate(2026, 12, 16) << 5 * 60;
        QTest::newRow("wall clock without a zone")
            << QByteArray("Asia/Kolkata") << QDateTime(QDate(2026, 12, 16), QTime(10, 15)) << QDate(2026, 12, 16)
            << 10 * 60 + 15;
    }
    void readings()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, instant);
        QFETCH(QDate, day);
        QFETCH(int, minute);
        VenueClock::setZone(QTimeZone(zone));
        VenueClock::setClock([instant] { return instant; });
        QCOMPARE(VenueClock::today(), day);
        QCOMPARE(VenueClock::minuteOfDay(VenueClock::now()), minute);
        QCOMPARE(VenueClock::now().timeZone().id(), zone);
        if (instant.timeSpec() != Qt::LocalTime)
            QCOMPARE(VenueClock::now(), instant); // the same moment, read in the venue's zone
    }

    void passed_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("passed");
        QTest::newRow("yesterday, late") << QDate(2026, 12, 14) << 19 * 60 << true;
        QTest::newRow("a minute ago") << QDate(2026, 12, 15) << 10 * 60 + 14 << true;
        QTest::newRow("the current minute") << QDate(2026, 12, 15) << 10 * 60 + 15 << false;
        QTest::newRow("a minute ahead") << QDate(2026, 12, 15) << 10 * 60 + 16 << false;
        QTest::newRow("tomorrow, early") << QDate(2026, 12, 16) << 0 << false;
    }
    void passed()
    {
        QFETCH(QDate, day);
        QFETCH(int, minute);
        QFETCH(bool, passed);
        // 10:15:59 at the venue: the seconds never make the current minute a past one.
        const QDateTime now(QDate(2026, 12, 15), QTime(10, 15, 59), VenueClock::zoneNamed({}));
        QCOMPARE(VenueClock::hasPassed(day, minute, now), passed);
    }

    // A calendar link turns venue time into UTC by the venue's zone: São Paulo keeps
    // three hours behind UTC, and another venue zone moves the link with it.
    void calendarLinksUseTheVenueZone()
    {
        DadosDoCompromisso d;
        d.date = QDate(2026, 12, 16);
        d.start = QStringLiteral("21:30");
        QCOMPARE(CalendarLinks::compactUtc(d), QStringLiteral("20261217T003000Z"));
        VenueClock::setZone(QTimeZone(QByteArrayLiteral("Asia/Kolkata")));
        QCOMPARE(CalendarLinks::compactUtc(d), QStringLiteral("20261216T160000Z"));
    }
};

QTEST_GUILESS_MAIN(TestVenueClock)
#include "tst_venue_clock.moc"
