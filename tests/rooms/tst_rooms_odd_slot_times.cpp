// The rooms page in the whole signed-in window against the stand-in, on a day whose
// availability holds one booked slot with odd times ("24:30", "09:60", no end, an end
// before its start, one far past the day, seconds). The day is still shown: every room's
// card with its figures, and the room's day panel with that slot and the others, each
// block no taller than the panel allows, and the slot's pop-up.
#include "screens/rooms/rooms_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"
#include "widgets/rooms/room_day_panel.h"

#include <QJsonArray>
#include <QtTest>

class TestRoomsOddSlotTimes : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    void cleanup()
    {
        stopProgram();
        VenueClock::setClock({});
    }

    void dayStillShown_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end"); // a null text: the booking has none, sent as ""
        QTest::addColumn<QString>("badge"); // the Briefing Room's card at 10:10: twelve less the whole hours held
        QTest::addColumn<int>("usedShown");
        QTest::addColumn<QString>("lastFree"); // the day panel's last free cell
        QTest::newRow("end not after start") << "11:00" << "10:00" << "11h free" << 8 << "19:30";
        QTest::newRow("24:30") << "23:00" << "24:30" << "10h free" << 17 << "19:30";
        QTest::newRow("09:60") << "09:60" << "10:30" << "BUSY" << 13 << "19:30";
        QTest::newRow("no end") << "09:00" << QString() << "11h free" << 8 << "19:30";
        QTest::newRow("99999:00") << "18:00" << "99999:00" << "5h free" << 58 << "17:30";
        QTest::newRow("seconds") << "09:00:00" << "10:00:00" << "10h free" << 17 << "19:30";
    }
    void dayStillShown()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, badge);
        QFETCH(int, usedShown);
        QFETCH(QString, lastFree);

        // A Tuesday at 10:10 that the service and the page share; the Briefing Room has
        // the odd slot and a plain one that day, beside the demo's other rooms.
        const QDateTime now = testsupport::weekdayAhead();
        VenueClock::setClock([now] { return now; });
        QJsonObject seed = standin::StandinService::demoSeed();
        // The Briefing Room's day holds only the two slots of the test.
        QJsonArray roomBookings;
        for (const QJsonValue &v : seed.value(QStringLiteral("roomBookings")).toArray())
            if (v[QStringLiteral("room")].toString() != u"BRIEFING_ROOM" || v[QStringLiteral("dayOffset")].toInt() != 0)
                roomBookings.append(v);
        QJsonObject odd{{"id", "rb-odd-times"},        {"room", "BRIEFING_ROOM"}, {"dayOffset", 0},
                        {"startTime", start},          {"purpose", "Odd times"},  {"attendees", 4},
                        {"status", "APPROVED"},        {"bookedById", "u-manager"}};
        if (!end.isNull())
            odd.insert(QStringLiteral("endTime"), end);
        roomBookings.append(odd);
        roomBookings.append(QJsonObject{{"id", "rb-plain-times"}, {"room", "BRIEFING_ROOM"}, {"dayOffset", 0},
                                        {"startTime", "12:00"},   {"endTime", "13:00"},       {"purpose", "Budget review"},
                                        {"attendees", 6},         {"status", "APPROVED"},     {"bookedById", "u-manager"}});
        seed.insert(QStringLiteral("roomBookings"), roomBookings);
        testsupport::ProgramStart programStart;
        programStart.service = std::make_shared<standin::StandinService>(seed, [now] { return now.toUTC(); });
        startProgram(programStart);
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/book/rooms"));
        RoomsScreen *screen = nullptr;
        QTRY_VERIFY((screen = shown<RoomsScreen>()) && !screen->isLoading());
        settle();

        QVERIFY2(!screen->error(), qPrintable(screen->error().value_or(QString())));
        QCOMPARE(screen->selectedDay(), now.date());
        for (RoomType room : {RoomType::CONFERENCE_ROOM, RoomType::BRIEFING_ROOM, RoomType::THINKING_SPACE,
                              RoomType::AGILE_SPACE})
            QVERIFY(screen->card(room) && screen->card(room)->isVisible());
        // The other rooms keep their day: the demo's approved and pending conference.
        QCOMPARE(screen->card(RoomType::CONFERENCE_ROOM)->approvedCount(), 1);
        QCOMPARE(screen->card(RoomType::CONFERENCE_ROOM)->pendingCount(), 1);
        RoomCard *briefing = screen->card(RoomType::BRIEFING_ROOM);
        QCOMPARE(briefing->approvedCount(), 2);
        QCOMPARE(briefing->badgeText(), badge);
        QCOMPARE(briefing->usedShown(), usedShown);

        QTest::mouseClick(briefing, Qt::LeftButton);
        RoomDayPanel *panel = nullptr;
        QTRY_VERIFY((panel = shown<RoomDayPanel>()));
        QStringList blocks;
        QString lastFreeCell;
        for (QWidget *row : panel->rowWidgets()) {
            QVERIFY2(row->height() >= 32 && row->height() <= 600, qPrintable(row->accessibleName()));
            if (row->objectName() == u"bookedBlock")
                blocks << row->accessibleName();
            else
                lastFreeCell = row->accessibleName();
        }
        const QString oddWhen = start + QStringLiteral(" – ") + end;
        QVERIFY2(blocks.contains(oddWhen), qPrintable(blocks.join(u'|')));
        QVERIFY2(blocks.contains(QStringLiteral("12:00 – 13:00")), qPrintable(blocks.join(u'|')));
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(lastFreeCell, lastFree);

        // The odd slot's block opens its pop-up, as any other.
        QWidget *oddBox = nullptr;
        for (QWidget *box : panel->findChildren<QWidget *>(QStringLiteral("bookedBox")))
            if (box->accessibleName().startsWith(oddWhen + u','))
                oddBox = box;
        QVERIFY(oddBox);
        QTest::mouseClick(oddBox, Qt::LeftButton);
        SlotDetail *detail = nullptr;
        QTRY_VERIFY((detail = shown<SlotDetail>()));
        QCOMPARE(detail->statusText(), QStringLiteral("Approved"));
    }
};

QTEST_MAIN(TestRoomsOddSlotTimes)
#include "tst_rooms_odd_slot_times.moc"
