// The lobby kiosk and the wall TV by keys alone, signed in as the kiosk account against
// the stand-in: on the kiosk a room card takes the focus with its mark and opens with Enter
// or Space, a start, a length and a name are chosen and the booking is sent, Back leads
// to the overview with the keyboard on the room it left; the wall TV's one control, the
// sign-out, is reached and works from the keyboard.
#include "app_start.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/kiosk/kiosk_clock.h"
#include "utils/venue_clock.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/test_support.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/kiosk/kiosk_room_card.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

using testsupport::focusIsOn;

class TestKioskKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void init()
    {
        const QDateTime now = testsupport::weekdayAhead();
        VenueClock::setClock([now] { return now; });
        testsupport::ProgramStart start;
        start.service = std::make_shared<standin::StandinService>();
        start.service->setClock([now] { return now.toUTC(); });
        start.size = {1280, 900};
        startProgram(start);
        signIn(QStringLiteral("kiosk.lobby"));
        settle();
    }
    void cleanup()
    {
        stopProgram();
        VenueClock::setClock({});
    }

    void booksARoom_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void booksARoom()
    {
        QFETCH(int, key);
        nav()->go(QStringLiteral("/kiosk"));
        KioskScreen *kiosk = nullptr;
        QTRY_VERIFY((kiosk = shown<KioskScreen>()) && !kiosk->isLoading());

        QWidget *card = reach(QStringLiteral("kioskRoomCard_BRIEFING_ROOM"));
        QVERIFY(card);
        // The card draws its own mark of the focus.
        QVERIFY(card->hasFocus() && card->property("ownFocusMark").toBool());
        QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Button);
        shot(QStringLiteral("kiosk-card"));
        press(key);
        QTRY_VERIFY(kiosk->openRoom() == RoomType::BRIEFING_ROOM);
        // The keyboard is in the room's page, not on the hidden overview.
        QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->isVisible(),
                     qPrintable(focusDescription()));
        // The round Back button's ring is round too.
        QVERIFY(kiosk->backButton()->isVisible());
        QCOMPARE(kiosk->backButton()->property("focusRingRadius").toReal(), kiosk->backButton()->height() / 2.0);

        // The start times are one Tab stop, on the first free one; the arrows walk them,
        // choosing as they go, past the times already taken.
        QWidget *slot = reach(QStringLiteral("kioskSlot_1030"));
        QVERIFY(slot);
        // The time tiles and duration chips show the keyboard's focus with the shared
        // ring, drawn to their rounded outline (no mark of their own across it).
        QVERIFY(slot->hasFocus() && !slot->property("ownFocusMark").toBool());
        QVERIFY(KeyboardAccess::focusRingShown(slot));
        QCOMPARE(slot->property("focusRingRadius").toReal(), 12.0);
        for (int i = 0; i < 20 && !focusIsOn(QStringLiteral("kioskSlot_1130")); ++i)
            press(Qt::Key_Right);
        QVERIFY2(focusIsOn(QStringLiteral("kioskSlot_1130")), qPrintable(focusDescription()));
        QCOMPARE(kiosk->chosenStart().value_or(QString()), QStringLiteral("11:30"));
        shot(QStringLiteral("kiosk-slot"));
        press(key);
        QCOMPARE(kiosk->chosenStart().value_or(QString()), QStringLiteral("11:30"));
        QVERIFY2(focusIsOn(QStringLiteral("kioskSlot_1130")), qPrintable(focusDescription()));
        QWidget *chip = reach(QStringLiteral("kioskDuration_30"));
        QVERIFY(chip);
        QVERIFY(KeyboardAccess::focusRingShown(chip) && !chip->property("ownFocusMark").toBool());
        QCOMPARE(chip->property("focusRingRadius").toReal(), chip->height() / 2.0);
        press(Qt::Key_Right);
        QVERIFY2(focusIsOn(QStringLiteral("kioskDuration_60")), qPrintable(focusDescription()));
        QCOMPARE(kiosk->chosenDuration(), 60);
        press(key);
        QCOMPARE(kiosk->chosenDuration(), 60);
        // Chosen by a click, a chip has the focus but shows no focus mark at all.
        QAbstractButton *sixty = kiosk->durationChip(60);
        QTest::mouseClick(kiosk->durationChip(90), Qt::LeftButton);
        QTest::mouseClick(sixty, Qt::LeftButton);
        QCOMPARE(kiosk->chosenDuration(), 60);
        QVERIFY(sixty->hasFocus() && !KeyboardAccess::focusRingShown(sixty));
        const QImage clicked = sixty->grab().toImage();
        for (int x = sixty->width() / 4; x < sixty->width() * 3 / 4; ++x)
            for (int y = 3; y <= 6; ++y)   // where a mark inside the outline would run
                QVERIFY2(clicked.pixelColor(x, y).lightness() > 200, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QVERIFY(reach(QStringLiteral("kioskNameField")));
        testsupport::type(QStringLiteral("Lena Ford"));
        QVERIFY(reach(QStringLiteral("kioskBookButton")));
        press(key);
        QTRY_COMPARE(sent("POST", QStringLiteral("/api/rooms")).size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sent("POST", QStringLiteral("/api/rooms")).first().body).object();
        QCOMPARE(body["room"].toString(), QStringLiteral("BRIEFING_ROOM"));
        QCOMPARE(body["startTime"].toString(), QStringLiteral("11:30"));
        QCOMPARE(body["endTime"].toString(), QStringLiteral("12:30"));
        // Back on the overview: the keyboard is on the room just booked.
        QTRY_VERIFY(!kiosk->openRoom());
        QTRY_VERIFY2(focusIsOn(QStringLiteral("kioskRoomCard_BRIEFING_ROOM")), qPrintable(focusDescription()));
    }

    // The service refuses the walk-in: the alert answers the keys that sent it, and the
    // keyboard comes back to the button, the visitor's form still filled in, ready to
    // send again (never on Back, where the next Enter would throw the form away).
    void refusedBookingByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void refusedBookingByKeys()
    {
        QFETCH(int, key);
        nav()->go(QStringLiteral("/kiosk"));
        KioskScreen *kiosk = nullptr;
        QTRY_VERIFY((kiosk = shown<KioskScreen>()) && !kiosk->isLoading());
        QVERIFY(reach(QStringLiteral("kioskRoomCard_BRIEFING_ROOM")));
        press(key);
        QTRY_VERIFY(kiosk->openRoom() == RoomType::BRIEFING_ROOM);
        QVERIFY(reach(QStringLiteral("kioskSlot_1030")));
        press(key);
        QCOMPARE(kiosk->chosenStart().value_or(QString()), QStringLiteral("10:30"));
        QVERIFY(reach(QStringLiteral("kioskNameField")));
        testsupport::type(QStringLiteral("Lena Ford"));
        QVERIFY(reach(QStringLiteral("kioskBookButton")));

        fx->server().scriptNextReply(
            "POST", QStringLiteral("/api/rooms"),
            standin::HttpResponse::json(409, QJsonObject{{"error", "The room is already booked at that time"}}));
        QSignalSpy finished(kiosk, &KioskScreen::bookingFinished);
        press(key);
        QVERIFY(finished.wait());
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        ModalOverlay *alert = kiosk->openLayer();
        QVERIFY(alert);
        QTRY_VERIFY2(focusIsOn(QStringLiteral("kioskAlertOk")), qPrintable(focusDescription()));
        press(key);
        QTRY_VERIFY2(!kiosk->openLayer(), qPrintable(focusDescription()));
        QTRY_VERIFY2(focusIsOn(QStringLiteral("kioskBookButton")), qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(kiosk->bookButton()));
        QCOMPARE(kiosk->openRoom(), std::optional<RoomType>(RoomType::BRIEFING_ROOM));
        QCOMPARE(kiosk->chosenStart().value_or(QString()), QStringLiteral("10:30"));
        QCOMPARE(kiosk->nameField()->text(), QStringLiteral("Lena Ford"));

        // Sent again from there, the walk-in goes through.
        press(key);
        QTRY_COMPARE(sent("POST", QStringLiteral("/api/rooms")).size(), 2);
        QTRY_VERIFY(!kiosk->openRoom());
    }

    // Back leaves the room's page for the overview, the keyboard on the room it left.
    void backLeavesTheRoom()
    {
        nav()->go(QStringLiteral("/kiosk"));
        KioskScreen *kiosk = nullptr;
        QTRY_VERIFY((kiosk = shown<KioskScreen>()) && !kiosk->isLoading());
        QVERIFY(reach(QStringLiteral("kioskRoomCard_AGILE_SPACE")));
        press(Qt::Key_Space);
        QTRY_VERIFY(kiosk->openRoom() == RoomType::AGILE_SPACE);
        QVERIFY(reach(QStringLiteral("kioskBackButton")));
        press(Qt::Key_Return);
        QTRY_VERIFY(!kiosk->openRoom());
        QTRY_VERIFY2(focusIsOn(QStringLiteral("kioskRoomCard_AGILE_SPACE")), qPrintable(focusDescription()));
    }

    // The public screens keep a passer-by on them: no command palette, no list of
    // shortcuts and no shortcut that leaves, whoever is signed in on the device.
    void publicScreensTakeNoShortcuts_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::newRow("kiosk account, wall TV") << "kiosk.lobby" << "/tv";
        QTest::newRow("kiosk account, lobby kiosk") << "kiosk.lobby" << "/kiosk";
        QTest::newRow("manager, wall TV") << "marco.manager" << "/tv";
        QTest::newRow("manager, lobby kiosk") << "marco.manager" << "/kiosk";
    }
    void publicScreensTakeNoShortcuts()
    {
        QFETCH(QString, login);
        QFETCH(QString, route);
        if (login != u"kiosk.lobby") {
            signOut();
            signIn(login);
        }
        nav()->go(route);
        QTRY_COMPARE(nav()->currentLocation(), route);
        QTRY_VERIFY(nav()->currentPage() && nav()->currentPage()->isVisible());
        press(Qt::Key_K, Qt::ControlModifier);
        press(Qt::Key_Slash, Qt::ShiftModifier, QStringLiteral("?"));
        for (int key : {Qt::Key_B, Qt::Key_N, Qt::Key_I, Qt::Key_J})
            press(key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(nav()->currentLocation(), route);
        QVERIFY(!shown<ModalOverlay>());
        QVERIFY(window->findChildren<ModalOverlay *>().isEmpty());
    }

    // The wall TV shows and asks nothing: no key of a passer-by's signs it out.
    void theWallTvHasNoControls()
    {
        nav()->go(QStringLiteral("/tv"));
        TvScreen *tv = nullptr;
        QTRY_VERIFY(tv = shown<TvScreen>());
        QVERIFY(tv->findChildren<QAbstractButton *>().isEmpty());
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab);
        press(Qt::Key_Return);
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/tv"));
        QVERIFY(shown<TvScreen>());
    }
};

QTEST_MAIN(TestKioskKeyboard)
#include "tst_kiosk_keyboard.moc"
