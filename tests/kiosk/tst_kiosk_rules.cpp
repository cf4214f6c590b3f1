// The kiosk's rules: time texts, today's list, free starts, in use now, the day's
// occupancy, the free-start count and the walk-in booking's body.
#include "config/kiosk_config.h"
#include "l10n/l10n.h"
#include "services/router/redirect.h"
#include "services/kiosk/kiosk_rules.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// A null start or end leaves its key out of the object altogether, while an empty but non-null
// text would still be stored. That difference is what lets entries() build a booking with no end
// time. The date is left out when it is empty, so the rows that don't care about dates need not
// give one.
QJsonObject entry(const QString &room, const QString &start, const QString &end, const QString &date = {})
{
    QJsonObject e{{QStringLiteral("room"), room}};
    if (!start.isNull())
        e.insert(QStringLiteral("startTime"), start);
    if (!end.isNull())
        e.insert(QStringLiteral("endTime"), end);
    if (!date.isEmpty())
        e.insert(QStringLiteral("date"), date);
    return e;
}

// "CONFERENCE_ROOM 10:00-11:00" -> one entry; "-" as a missing end.
QList<QJsonObject> entries(const QStringList &lines)
{
    QList<QJsonObject> out;
    for (const QString &s : lines) {
        // Each line needs one space between room and times, since parts[1] is read without a
        // check. "CONFERENCE_ROOM 10:00-?" splits into the room and "10:00-?"; the "?" becomes a
        // null QString, and entry() then writes no endTime.
        const QStringList parts = s.split(u' ');
        const QStringList times = parts[1].split(u'-');
        out << entry(parts[0], times[0], times.value(1) == u"?" ? QString() : times.value(1));
    }
    return out;
}

// Minutes since midnight, the unit the rules take for starts and for the current time: hm(10, 15)
// is 615.
int hm(int h, int m)
{
    return h * 60 + m;
}

} // namespace

// Qt Test runs each X_data() slot first and then calls X() once for every row it added. The rules
// take the current time as an argument, so no clock has to be set here; only the language and one
// environment variable are shared between tests.
class TestKioskRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends the standard paths to separate test locations, away from the user's own
        // files. The language is fixed because labels such as "30 min" and "Walk-in" are compared
        // as English text.
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void minutesOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes");
        QTest::newRow("09:30") << "09:30" << 570;
        QTest::newRow("hour only") << "9" << 540;
        // Hour and minute are read apart, and a part that is no number counts as 0: "09:xx" gives
        // 9 * 60 + 0 = 540, while "ab:15" keeps only its 15 minutes.
        QTest::newRow("bad minutes") << "09:xx" << 540;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("bad hour") << "ab:15" << 15;
        QTest::newRow("end of day") << "20:00" << 1200;
    }
    void minutesOfText()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(Kiosk::minutesOf(text), minutes);
    }

    void timeTextOfMinutes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("first start") << 480 << "08:00";
        QTest::newRow("last start") << 1170 << "19:30";
        QTest::newRow("end of day") << 1200 << "20:00";
        // 545 is 9 * 60 + 5; both parts are padded to two digits. The padding matters because
        // start times are handled and sorted as text elsewhere.
        QTest::newRow("single digits") << 545 << "09:05";
    }
    void timeTextOfMinutes()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        QCOMPARE(Kiosk::timeText(minutes), text);
    }

    void startGrid()
    {
        const QList<int> starts = Kiosk::startTimes();
        // A start every half hour from 08:00 up to and including 19:30: (1170 - 480) / 30 + 1 =
        // 24. 20:00 is the end of the day and no start.
        QCOMPARE(starts.size(), 24);
        QCOMPARE(starts.constFirst(), 480);
        QCOMPARE(starts.constLast(), 1170);
    }

    // Only entries whose date text is exactly today's count, in the reply's order.
    void todaysListKeepsExactDates()
    {
        // The second entry names the same day but carries a time as well, so its text differs from
        // "2026-03-10" and it is dropped. The last one shows that the order of the reply is kept:
        // 07:00 stays behind 09:00.
        const QJsonArray list{
            entry("AGILE_SPACE", "09:00", "10:00", "2026-03-10"),
            entry("AGILE_SPACE", "11:00", "12:00", "2026-03-10T00:00:00.000Z"),
            entry("BRIEFING_ROOM", "08:00", "09:00", "2026-03-11"),
            entry("THINKING_SPACE", "07:00", "08:00", "2026-03-10"),
        };
        const auto today = Kiosk::todaysList(QJsonObject{{"roomBookings", list}}, "2026-03-10");
        QCOMPARE(today.size(), 2);
        QCOMPARE(today[0]["room"].toString(), "AGILE_SPACE");
        QCOMPARE(today[1]["room"].toString(), "THINKING_SPACE");
        // A reply without the "roomBookings" key gives an empty list and no failure.
        QVERIFY(Kiosk::todaysList(QJsonObject{}, "2026-03-10").isEmpty());
    }

    void freeSlot_data()
    {
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("free");
        const QStringList none;
        const QStringList tenToEleven{"CONFERENCE_ROOM 10:00-11:00"};
        QTest::newRow("past start at 10:15") << none << hm(10, 0) << 30 << hm(10, 15) << false;
        QTest::newRow("next start at 10:15") << none << hm(10, 30) << 30 << hm(10, 15) << true;
        // A start is past only once now is later than it: 10:30 can still be booked at 10:30, but
        // 10:00 can't be at 10:15.
        QTest::newRow("start equal to now") << none << hm(10, 30) << 30 << hm(10, 30) << true;
        QTest::newRow("19:30 for 30") << none << hm(19, 30) << 30 << hm(8, 0) << true;
        // The booking must end by 20:00, minute 1200. From 19:30 (1170), 30 minutes end exactly
        // there and are allowed, while 60 minutes end at 1230 and are not.
        QTest::newRow("19:30 for 60") << none << hm(19, 30) << 60 << hm(8, 0) << false;
        QTest::newRow("18:00 for 120 ends at 20:00") << none << hm(18, 0) << 120 << hm(8, 0) << true;
        // Bookings that only touch don't collide, on either side: 09:30 to 10:00 fits before
        // 10:00-11:00, and 11:00 fits after it. With 60 minutes the same 09:30 start runs to 10:30
        // and overlaps.
        QTest::newRow("touching before") << tenToEleven << hm(9, 30) << 30 << hm(8, 0) << true;
        QTest::newRow("overlapping after") << tenToEleven << hm(9, 30) << 60 << hm(8, 0) << false;
        QTest::newRow("touching after") << tenToEleven << hm(11, 0) << 30 << hm(8, 0) << true;
        QTest::newRow("inside") << tenToEleven << hm(10, 30) << 30 << hm(8, 0) << false;
        QTest::newRow("other room") << QStringList{"BRIEFING_ROOM 10:00-11:00"} << hm(10, 0) << 30 << hm(8, 0) << true;
        // Without an end time there is no span to compare with, so the entry leaves even its own
        // start free.
        QTest::newRow("no end blocks nothing") << QStringList{"CONFERENCE_ROOM 10:00-?"} << hm(10, 0) << 30 << hm(8, 0)
                                               << true;
        QTest::newRow("after 19:30 nothing is free") << none << hm(19, 30) << 30 << hm(19, 31) << false;
    }
    void freeSlot()
    {
        QFETCH(QStringList, bookings);
        QFETCH(int, start);
        QFETCH(int, duration);
        QFETCH(int, now);
        QFETCH(bool, free);
        QCOMPARE(Kiosk::freeSlot(entries(bookings), RoomType::CONFERENCE_ROOM, start, duration, now), free);
    }

    void busyNow_data()
    {
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("inUse");
        // The start minute belongs to the booking and the end minute doesn't: 09:00 and 09:59 are
        // in use, 10:00 is not. Two bookings back to back therefore never both count as current.
        QTest::newRow("at the start") << QStringList{"CONFERENCE_ROOM 09:00-10:00"} << hm(9, 0) << true;
        QTest::newRow("last minute") << QStringList{"CONFERENCE_ROOM 09:00-10:00"} << hm(9, 59) << true;
        QTest::newRow("at the end") << QStringList{"CONFERENCE_ROOM 09:00-10:00"} << hm(10, 0) << false;
        QTest::newRow("other room") << QStringList{"AGILE_SPACE 09:00-10:00"} << hm(9, 30) << false;
        QTest::newRow("no end time") << QStringList{"CONFERENCE_ROOM 09:00-?"} << hm(9, 30) << false;
        QTest::newRow("nothing") << QStringList{} << hm(9, 30) << false;
    }
    void busyNow()
    {
        QFETCH(QStringList, bookings);
        QFETCH(int, now);
        QFETCH(bool, inUse);
        QCOMPARE(Kiosk::busyNow(entries(bookings), RoomType::CONFERENCE_ROOM, now), inUse);
    }

    void dayOccupancy_data()
    {
        QTest::addColumn<QStringList>("bookings");
        // The rows give the covered minutes, not the ratio, so that each can be checked by hand
        // against the day of 08:00 to 20:00, which is 720 minutes.
        QTest::addColumn<int>("coveredMinutes");
        QTest::newRow("nothing") << QStringList{} << 0;
        // Only the part inside the day counts: 07:00-09:00 is cut to 08:00-09:00, which leaves 60
        // minutes.
        QTest::newRow("starts before the day") << QStringList{"CONFERENCE_ROOM 07:00-09:00"} << 60;
        QTest::newRow("after the day") << QStringList{"CONFERENCE_ROOM 20:00-21:00"} << 0;
        // Shared time counts once. 09:00-10:00 and 09:30-11:00 join into 09:00-11:00, so 120
        // minutes and not 60 + 90 = 150.
        QTest::newRow("overlapping merged") << QStringList{"CONFERENCE_ROOM 09:00-10:00", "CONFERENCE_ROOM 09:30-11:00"}
                                            << 120;
        QTest::newRow("unsorted, touching") << QStringList{"CONFERENCE_ROOM 11:00-12:00", "CONFERENCE_ROOM 10:00-11:00"}
                                            << 120;
        // The shorter booking lies within the longer one, and its earlier end must not pull the
        // merged end back from 12:00 to 11:00.
        QTest::newRow("contained") << QStringList{"CONFERENCE_ROOM 09:00-12:00", "CONFERENCE_ROOM 10:00-11:00"} << 180;
        QTest::newRow("whole day") << QStringList{"CONFERENCE_ROOM 08:00-20:00"} << 720;
        QTest::newRow("beyond the whole day") << QStringList{"CONFERENCE_ROOM 06:00-23:00", "CONFERENCE_ROOM 09:00-10:00"}
                                              << 720;
        QTest::newRow("no end adds nothing") << QStringList{"CONFERENCE_ROOM 10:00-?"} << 0;
        QTest::newRow("other room") << QStringList{"AGILE_SPACE 09:00-10:00"} << 0;
        QTest::newRow("gap between runs") << QStringList{"CONFERENCE_ROOM 08:00-09:00", "CONFERENCE_ROOM 10:00-10:30"}
                                          << 90;
    }
    void dayOccupancy()
    {
        QFETCH(QStringList, bookings);
        QFETCH(int, coveredMinutes);
        QCOMPARE(Kiosk::dayOccupancy(entries(bookings), RoomType::CONFERENCE_ROOM), coveredMinutes / 720.0);
    }

    void freeStartCount_data()
    {
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("count");
        QTest::newRow("empty morning") << QStringList{} << hm(7, 0) << 24;
        // 10:00, 10:30, 11:00 and 11:30 fall inside the booking, so 24 - 4 = 20 remain. 12:00 is
        // free again because the booking ends there.
        QTest::newRow("two hours booked") << QStringList{"CONFERENCE_ROOM 10:00-12:00"} << hm(7, 0) << 20;
        // The first start not yet past is 10:30, and from there to 19:30 are (1170 - 630) / 30 + 1
        // = 19 starts.
        QTest::newRow("at 10:15") << QStringList{} << hm(10, 15) << 19;
        QTest::newRow("at 19:30") << QStringList{} << hm(19, 30) << 1;
        QTest::newRow("from 19:31") << QStringList{} << hm(19, 31) << 0;
    }
    void freeStartCount()
    {
        QFETCH(QStringList, bookings);
        QFETCH(int, now);
        QFETCH(int, count);
        QCOMPARE(Kiosk::freeStartCount(entries(bookings), RoomType::CONFERENCE_ROOM, now), count);
    }

    void dayListSortsByStartText()
    {
        // The entries come in the wrong order and with a foreign room among them, so the check
        // covers both the filter by room and the sorting by start.
        const auto list = Kiosk::dayList(entries({"CONFERENCE_ROOM 14:00-15:00", "AGILE_SPACE 08:00-09:00",
                                                  "CONFERENCE_ROOM 09:00-10:30"}),
                                         RoomType::CONFERENCE_ROOM);
        QCOMPARE(list.size(), 2);
        QCOMPARE(Kiosk::spanText(list[0]), QStringLiteral("09:00\u201310:30"));
        QCOMPARE(Kiosk::spanText(list[1]), QStringLiteral("14:00\u201315:00"));
    }

    void durationLabels_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        // Below an hour the label is in minutes, from 60 on in hours with a fraction only where
        // one is needed: 90 / 60 gives "1.5h", 120 / 60 gives "2h".
        QTest::newRow("30") << 30 << "en" << "30 min";
        QTest::newRow("60") << 60 << "en" << "1h";
        QTest::newRow("90") << 90 << "en" << "1.5h";
        QTest::newRow("120") << 120 << "en" << "2h";
    }
    void durationLabels()
    {
        QFETCH(int, minutes);
        QFETCH(QString, language);
        QFETCH(QString, label);
        L10n::setLanguage(language);
        QCOMPARE(Kiosk::durationLabel(minutes), label);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void occupancyColours_data()
    {
        QTest::addColumn<double>("occupancy");
        QTest::addColumn<quint32>("colour");
        // Both limits belong to the lower band: 0.4 is still green and 0.75 still orange.
        QTest::newRow("low") << 0.4 << Kiosk::kGreen;
        QTest::newRow("middle") << 0.41 << Kiosk::kOrange;
        QTest::newRow("at 0.75") << 0.75 << Kiosk::kOrange;
        QTest::newRow("high") << 0.76 << Kiosk::kRed;
    }
    void occupancyColours()
    {
        QFETCH(double, occupancy);
        QFETCH(quint32, colour);
        QCOMPARE(Kiosk::occupancyColour(occupancy), colour);
    }

    void walkInBody_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sentPurpose");
        // The end is worked out from start and duration: 09:30 is 570, plus 90 is 660, or "11:00".
        // Purpose and name are trimmed before they are joined with a middle dot; a purpose of
        // blanks alone is replaced by "Walk-in".
        QTest::newRow("purpose and name") << "09:30" << 90 << "  Workshop " << " Ana " << "11:00"
                                          << QStringLiteral("Workshop \u00B7 Ana");
        QTest::newRow("blank purpose") << "19:30" << 30 << "   " << "Ben" << "20:00" << QStringLiteral("Walk-in \u00B7 Ben");
    }
    void walkInBody()
    {
        QFETCH(QString, start);
        QFETCH(int, duration);
        QFETCH(QString, purpose);
        QFETCH(QString, name);
        QFETCH(QString, end);
        QFETCH(QString, sentPurpose);
        const QJsonObject body
            = Kiosk::walkInBooking(RoomType::BRIEFING_ROOM, QDate(2026, 3, 10), start, duration, purpose, name);
        // The count pins the body to the six fields checked below, so a field added to the request
        // makes this fail.
        QCOMPARE(body.size(), 6);
        QCOMPARE(body["room"].toString(), "BRIEFING_ROOM");
        QCOMPARE(body["date"].toString(), "2026-03-10");
        QCOMPARE(body["startTime"].toString(), start);
        QCOMPARE(body["endTime"].toString(), end);
        QCOMPARE(body["purpose"].toString(), sentPurpose);
        QCOMPARE(body["attendees"].toInt(), 1);
    }

    // A lobby device may land the kiosk account on the kiosk; nothing else is accepted.
    void startPage_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("page");
        QTest::newRow("default") << QByteArray() << "/tv";
        QTest::newRow("kiosk") << QByteArray("/kiosk") << "/kiosk";
        // The setting is trimmed and lower-cased before it is matched, and the page comes back in
        // lower case too.
        QTest::newRow("fixed room, any case") << QByteArray(" /Kiosk/BRIEFING_ROOM ") << "/kiosk/briefing_room";
        QTest::newRow("unknown room") << QByteArray("/kiosk/lobby") << "/tv";
        QTest::newRow("another page") << QByteArray("/app/users") << "/tv";
    }
    void startPage()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QString, page);
        // A null setting means the variable is absent, which is a different case from one set to
        // an empty text. The page follows the variable from row to row within one process, so it
        // can't be read once and kept.
        if (setting.isNull())
            qunsetenv("ORVELA_KIOSK_START_PAGE");
        else
            qputenv("ORVELA_KIOSK_START_PAGE", setting);
        QCOMPARE(KioskConfig::startPage(), page);
        RedirectInput in;
        in.user = SessionUser{QStringLiteral("KIOSK"), QStringLiteral("APPROVED"), false};
        // A signed-in kiosk account that asks for another page is taken to the configured start
        // page.
        QCOMPARE(resolveLocation(in, Location::parse(QStringLiteral("/app/book"))).location.path, page);
        // "/tv" needs no redirect whatever the setting is, so a device that starts on the kiosk
        // can still show the wall TV.
        QCOMPARE(redirectFor(in, QStringLiteral("/tv")), std::nullopt);
        qunsetenv("ORVELA_KIOSK_START_PAGE");
    }
};

// The guiless main creates only a QCoreApplication, so these tests need no display. The moc
// include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKioskRules)
#include "tst_kiosk_rules.moc"
