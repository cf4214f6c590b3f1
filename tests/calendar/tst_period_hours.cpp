// The half-day periods and a booking's length have one source: the flow's hour presets
// name the hours, and the stand-in's availability, the calendar's blocks, the
// details, the badges and the share text all read the same figures.
#include "models/booking.h"
#include "models/day_availability.h"
#include "services/api_service.h"
#include "services/badges/badge_rules.h"
#include "services/booking/time_window.h"
#include "services/bookings/booking_details_rules.h"
#include "services/token_storage.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "bookings/review_standin.h"

#include <QtTest>

using testsupport::runTask;

namespace {

// Parses a booking from JSON instead of filling in fields, so the tests also cover how the hours
// are read. A null `end` leaves the `endTime` key out altogether, which is the case where the
// length has to come from `duration`.
Booking booking(const QString &start, const QJsonValue &end, const QString &duration)
{
    QJsonObject o{{"id", "b-1"},          {"date", "2026-03-02"},      {"startTime", start},
                  {"duration", duration}, {"status", "APPROVED"},      {"kind", "ENGAGEMENT"},
                  {"companyName", "Lakeside Bank"}, {"createdAt", "2026-01-02T09:00:00.000Z"},
                  {"updatedAt", "2026-01-02T09:00:00.000Z"}};
    if (!end.isNull())
        o.insert("endTime", end);
    return Booking::fromJson(o);
}

} // namespace

class TestPeriodHours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stand-in offers the periods at the hours the booking form calls them.
    void standinPeriodsAreThePresets()
    {
        // The fake store goes in before the session cookie is set further down.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        auto service = std::make_shared<standin::StandinService>();
        fx.server().setHandler(service);
        ApiService::instance().resetForTesting();
        const QString token = reviewtest::signIn(*service, QStringLiteral("ueli.user"));
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        // 21 days are three whole weeks, so the search starts on today's weekday. Run on a
        // Saturday it moves two days on, on a Sunday one, and the day asked for is from Monday to
        // Friday.
        QDate day = QDate::currentDate().addDays(21);
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        const QJsonObject reply = runTask(ApiService::instance().checkAvailability(day, QStringLiteral("ORVELA_VISIT")));
        // A reply without periods becomes an empty list and fails the size check below. That check
        // returns on failure, which keeps the indexes 0 and 1 of the loop valid.
        const auto periods = DayAvailability::fromJson(reply).allPeriods().value_or(QList<AvailablePeriod>());
        QCOMPARE(periods.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const JanelaDeHorario &preset = readySlots().at(i).window;
            // Periods and presets are matched by position, so their order is tested too. The start
            // must be equal; the end is looked for inside the label.
            QCOMPARE(periods[i].startTime(), preset.inicioTexto());
            QVERIFY2(periods[i].label().contains(preset.fimTexto()), qPrintable(periods[i].label()));
        }
        runTask(ApiService::instance().setSessionCookie(std::nullopt));
    }

    // A booking's length comes from its own hours; the duration name is only the
    // fallback of a booking without an end.
    void lengthFromTheBookingsHours_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("badgeEnd");
        // Name and hours disagree on purpose: 14:00 to 18:00 is 240 minutes, while the name would
        // give 120.
        QTest::newRow("afternoon named two hours") << "14:00" << "18:00" << "TWO_HOURS" << 240 << "4h" << "18:00";
        // With no end, 09:00 plus the three hours of the name gives 180 minutes and a badge that
        // ends at 12:00.
        QTest::newRow("no end: the name") << "09:00" << "" << "THREE_HOURS" << 180 << "3h" << "12:00";
        QTest::newRow("half hours") << "09:30" << "11:00" << "ONE_HOUR" << 90 << "1h30" << "11:00";
    }
    void lengthFromTheBookingsHours()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, duration);
        QFETCH(int, minutes);
        QFETCH(QString, shown);
        QFETCH(QString, badgeEnd);
        // A default QJsonValue is null, so an empty column reaches `booking()` as "no end".
        const Booking b = booking(start, end.isEmpty() ? QJsonValue() : QJsonValue(end), duration);
        QCOMPARE(BookingDetails::bookingMinutes(b), minutes);
        QCOMPARE(BookingDetails::durationInText(minutes), shown);
        const BadgeInfo badge = BadgeRules::forAttendee(Attendee::fromJson({{"id", "a"}, {"name", "Lena"}, {"email", "l@x.io"}}), b);
        QCOMPARE(BadgeRules::endTime(badge), badgeEnd);
        QCOMPARE(BadgeRules::durationValue(badge), shown);
        const QString share = BookingDetails::sharingText(b, QStringLiteral("https://web.example")).text;
        // Whole hours are written without a decimal, others with one: 240 minutes give "4", 90
        // give "1.5". The text stops at "hour", so a plural passes as well.
        QVERIFY2(share.contains(QStringLiteral("Duration: %1 hour").arg(minutes % 60 ? QString::number(minutes / 60.0, 'f', 1)
                                                                                      : QString::number(minutes / 60))),
                 qPrintable(share));
    }
};

QTEST_MAIN(TestPeriodHours)
#include "tst_period_hours.moc"
