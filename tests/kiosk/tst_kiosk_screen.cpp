// The lobby kiosk against the stand-in: the overview's figures, a walk-in booking with
// its celebration, reload and reset, the service refusing a start that someone else
// took meanwhile, the idle reset, and the form's rules.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "router/fake_session.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "support/fake_credential_store.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/kiosk/kiosk_dialogs.h"
#include "widgets/kiosk/kiosk_room_card.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using testsupport::runTask;

// Every test gets its own server, service, session and window from init(), and both the kiosk's
// clock and the service's stand still at the same moment, 10:10 on a weekday. Tests move time by
// setting a clock, and fire the screen's timers by emitting their timeout instead of waiting.
class TestKioskScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the server as its handler. Tests also call it directly, which lets them change
    // its data without going through the kiosk's own session.
    std::shared_ptr<standin::StandinService> service;
    // Parent of each KioskScreen that open() makes, so resetting it deletes those screens as well.
    std::unique_ptr<QWidget> window;
    // The frozen day as ISO text, used both for bookings made at the service and for the body the
    // kiosk is expected to send.
    QString day;

    // Books straight at the service, as someone else, early in the morning.
    void bookElsewhere(const QString &room, const QString &start, const QString &end)
    {
        // The service's clock goes back to 07:00 for the moment of booking, so that starts such as
        // 08:00 or 10:00 still lie ahead. The kiosk reads VenueClock, which is left alone.
        const QDateTime early(testsupport::weekdayAhead().date(), QTime(7, 0), VenueClock::zone());
        service->setClock([early] { return early.toUTC(); });
        // The token is handed to this call alone; the kiosk's session in ApiService stays signed
        // in as it was.
        const QString token = reviewtest::signIn(*service, "ueli.user");
        const auto reply = reviewtest::call(*service, "POST", "/api/rooms",
                                            {{"room", room}, {"date", day}, {"startTime", start}, {"endTime", end},
                                             {"purpose", "Sync"}, {"attendees", 2}},
                                            token);
        QCOMPARE(reply.status, 201);
        // The service must be back on the test's own time before the kiosk talks to it again, or
        // the two would disagree on what is past.
        const QDateTime now = testsupport::weekdayAhead();
        service->setClock([now] { return now.toUTC(); });
    }

    // Without a room this opens the overview. It returns only after the first load has ended, so
    // bookings and scripted replies meant for that load must be set up before the call.
    KioskScreen *open(std::optional<RoomType> fixed = std::nullopt, QSize size = {1280, 900})
    {
        auto *screen = new KioskScreen(fixed, window.get());
        screen->setGeometry(QRect(QPoint(0, 0), size));
        screen->show();
        // On failure QTRY_VERIFY expands to a plain return, which doesn't compile in a function
        // that returns a pointer. Inside the lambda it does; after a failure the screen is still
        // returned, with the failure recorded.
        [&] { QTRY_VERIFY(!screen->isLoading()); }();
        return screen;
    }

    // The walk-in requests the server received, in order of arrival, with the kiosk's agenda loads
    // and other traffic left out.
    QList<standin::HttpRequest> posts() const
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == u"/api/rooms")
                out << r;
        return out;
    }

private Q_SLOTS:
    // These settings hold for the whole process and are made once; a test that changes the
    // language has to put it back.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        // The credential store is swapped before the session cookie is set further down.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        // Captured by value in both clocks, so time doesn't move during a test. The service is
        // given the moment in UTC and the kiosk in the venue's zone, but it is the same moment.
        const QDateTime now = testsupport::weekdayAhead();
        day = now.date().toString(Qt::ISODate);
        service->setClock([now] { return now.toUTC(); });
        VenueClock::setClock([now] { return now; });
        fx->server().setHandler(service);
        // ApiService is a single instance that outlives each test, so it is reset before it gets
        // this test's session.
        ApiService::instance().resetForTesting();
        // The service is new for each test, so an earlier token is of no use: the kiosk account
        // signs in again and its token becomes the session cookie.
        const QString token = reviewtest::signIn(*service, "kiosk.lobby");
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        window = std::make_unique<QWidget>();
        window->resize(1280, 900);
        // A child widget counts as visible only while its ancestors are shown, and the tests ask
        // isVisible() of the back button.
        window->show();
    }

    void cleanup()
    {
        // The window goes first because it owns the screens, which may still use the server that
        // fx holds. The empty function then replaces the frozen venue clock.
        window.reset();
        fx.reset();
        VenueClock::setClock({});
    }

    void overviewShowsTheDay()
    {
        bookElsewhere("CONFERENCE_ROOM", "10:00", "11:00");
        bookElsewhere("CONFERENCE_ROOM", "14:00", "16:00");
        bookElsewhere("AGILE_SPACE", "08:00", "17:00");
        auto *screen = open();
        QVERIFY(!screen->openRoom());
        QVERIFY(!screen->backButton()->isVisible());
        QCOMPARE(screen->title(), "Book a room");
        // The list holds the bookings of every room; each card picks out its own.
        QCOMPARE(screen->todaysList().size(), 3);

        auto *conference = screen->card(RoomType::CONFERENCE_ROOM);
        QVERIFY(conference->inUse());
        QCOMPARE(conference->percent(), 25); // 3 of 12 hours
        QCOMPARE(conference->bookingsLine(), QStringLiteral("10:00\u201311:00   14:00\u201316:00"));
        // From 10:10: 19 starts from 10:30 on, less 10:30, 14:00, 14:30, 15:00 and 15:30.
        QCOMPARE(conference->slotsLine(), "14 slots available today");
        auto *agile = screen->card(RoomType::AGILE_SPACE);
        // 08:00 to 17:00 is 9 of the day's 12 hours.
        QCOMPARE(agile->percent(), 75);
        auto *thinking = screen->card(RoomType::THINKING_SPACE);
        QVERIFY(!thinking->inUse());
        QCOMPARE(thinking->bookingsLine(), "Free all day");
        QCOMPARE(thinking->percent(), 0);
        // The cards follow the display order in a grid of two columns.
        QVERIFY(conference->geometry().top() == screen->card(RoomType::BRIEFING_ROOM)->geometry().top());
        QVERIFY(conference->geometry().left() < screen->card(RoomType::BRIEFING_ROOM)->geometry().left());
        // Lower than the first row, which the first two cards share.
        QVERIFY(thinking->geometry().top() > conference->geometry().top());
    }

    // A failed first load leaves the spinner for an overview of free rooms.
    void firstLoadFailureShowsFreeRooms()
    {
        // Scripted before open(), since the screen's first load is the request that has to fail.
        // open() waits for loading to end, so this also shows that a failure ends it.
        fx->server().scriptNextReply("GET", "/api/kiosk/agenda", standin::HttpResponse::json(500, QJsonObject{}));
        auto *screen = open();
        QVERIFY(screen->todaysList().isEmpty());
        for (RoomType room : RoomBooking::displayOrder()) {
            QCOMPARE(screen->card(room)->percent(), 0);
            QCOMPARE(screen->card(room)->bookingsLine(), "Free all day");
        }
    }

    // A refresh that fails keeps the list it had, but the kiosk still tells the time it
    // is now: a booking that has ended no longer shows its room in use.
    void aFailedRefreshStillFollowsTheClock()
    {
        bookElsewhere("CONFERENCE_ROOM", "10:00", "11:00");
        auto *screen = open();
        QVERIFY(screen->card(RoomType::CONFERENCE_ROOM)->inUse());
        // 11:20 is past the booking's end at 11:00. Only the kiosk's clock moves, and the refresh
        // brings no new list, so any change on the card comes from the time alone.
        const QDateTime later(testsupport::weekdayAhead().date(), QTime(11, 20), VenueClock::zone());
        VenueClock::setClock([later] { return later; });
        fx->server().scriptNextReply("GET", "/api/kiosk/agenda", standin::HttpResponse::json(500, QJsonObject{}));
        QSignalSpy loaded(screen, &KioskScreen::loadFinished);
        // The braces build the private argument of QTimer::timeout, which lets a test emit the
        // signal itself and not wait for the interval. The spy is made before it so that the end
        // of the load can't be missed.
        Q_EMIT screen->refreshTimer()->timeout({});
        QVERIFY(loaded.wait());
        // The old entry is still there, so the card is free because the booking is over and not
        // because the list was emptied.
        QCOMPARE(screen->todaysList().size(), 1);
        QVERIFY(!screen->card(RoomType::CONFERENCE_ROOM)->inUse());
    }

    void walkInBookingCelebratesReloadsAndResets()
    {
        auto *screen = open();
        QVERIFY(!screen->idleTimer()->isActive()); // the overview never times out
        QTest::mouseClick(screen->card(RoomType::BRIEFING_ROOM), Qt::LeftButton);
        QVERIFY(screen->openRoom() == RoomType::BRIEFING_ROOM);
        QVERIFY(screen->idleTimer()->isActive());
        QVERIFY(screen->backButton()->isVisible());
        QCOMPARE(screen->subtitle(), "Capacity: 15");
        QVERIFY(!screen->bookButton()->isEnabled());
        QCOMPARE(screen->bookButton()->text(), "Pick a time");

        // 10:00 lies in the past at 10:10: its tile ignores a tap.
        QVERIFY(!screen->slotTile("10:00")->isEnabled());
        // 09:30 is past as well. A disabled tile gets no click, so no start is chosen.
        QTest::mouseClick(screen->slotTile("09:30"), Qt::LeftButton);
        QVERIFY(!screen->chosenStart());
        QTest::mouseClick(screen->slotTile("11:30"), Qt::LeftButton);
        QCOMPARE(screen->chosenStart().value_or(QString()), "11:30");
        QTest::mouseClick(screen->durationChip(90), Qt::LeftButton);
        QCOMPARE(screen->chosenDuration(), 90);
        QCOMPARE(screen->bookButton()->text(), "Book 11:30");
        QVERIFY(!screen->bookButton()->isEnabled()); // no name yet
        // A name made of blanks doesn't count as one; the button stays off until there is
        // something left after trimming.
        QTest::keyClicks(screen->nameField(), "   ");
        QVERIFY(!screen->bookButton()->isEnabled());
        screen->nameField()->setText(QStringLiteral("  Lena Ford "));
        QVERIFY(screen->bookButton()->isEnabled());

        // Both spies exist before the press. wait() runs the event loop, and the reload may end
        // before bookingFinished arrives.
        QSignalSpy finished(screen, &KioskScreen::bookingFinished);
        QSignalSpy loaded(screen, &KioskScreen::loadFinished);
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QCOMPARE(posts().size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(posts().constFirst().body).object();
        // The whole object is compared, so a missing or extra field fails too. 11:30 plus 90
        // minutes gives 13:00, the name has lost its outer blanks, and the untouched purpose field
        // became "Walk-in".
        QCOMPARE(sent, (QJsonObject{{"room", "BRIEFING_ROOM"}, {"date", day}, {"startTime", "11:30"},
                                    {"endTime", "13:00"}, {"purpose", QStringLiteral("Walk-in \u00B7 Lena Ford")},
                                    {"attendees", 1}}));
        // The list was reloaded before the reset, and the kiosk is back on its overview.
        QVERIFY(loaded.size() >= 1);
        QCOMPARE(screen->todaysList().size(), 1);
        QVERIFY(!screen->openRoom());
        QVERIFY(!screen->chosenStart());
        // 30 minutes is the default duration, so the 90 chosen above must not carry over to the
        // next visitor.
        QCOMPARE(screen->chosenDuration(), 30);
        QVERIFY(screen->nameField()->text().isEmpty());
        QVERIFY(!screen->isSending());
        QVERIFY(!screen->idleTimer()->isActive());
        QCOMPARE(screen->card(RoomType::BRIEFING_ROOM)->bookingsLine(), QStringLiteral("11:30\u201313:00"));
        // Polled, because the celebration may still be on screen when the booking is reported as
        // finished.
        QTRY_VERIFY(window->findChildren<KioskCelebrationDialog *>().isEmpty());
    }

    // Someone else took the start after the kiosk's last refresh: the service refuses,
    // the kiosk says why and keeps the form for another try.
    void conflictShowsCouldNotBook()
    {
        auto *screen = open(RoomType::THINKING_SPACE);
        // A kiosk fixed to a room starts in that room, and has no back button since there is no
        // overview to return to.
        QVERIFY(screen->openRoom() == RoomType::THINKING_SPACE);
        QVERIFY(!screen->backButton()->isVisible());
        QTest::mouseClick(screen->slotTile("15:00"), Qt::LeftButton);
        screen->nameField()->setText(QStringLiteral("Omar"));
        screen->purposeField()->setText(QStringLiteral("Quick call"));
        // Booked only after the kiosk has loaded and the form is filled in. The tile and the
        // button still look free, so the clash is found by the service.
        bookElsewhere("THINKING_SPACE", "15:00", "16:00");

        QSignalSpy finished(screen, &KioskScreen::bookingFinished);
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.constFirst().constFirst().toBool(), false);
        auto *alert = window->findChild<KioskAlertDialog *>();
        QVERIFY(alert);
        QCOMPARE(alert->findChild<QLabel *>("kioskAlertTitle")->text(), "Could not book");
        QCOMPARE(alert->findChild<QLabel *>("kioskAlertMessage")->text(), "The room is already booked at that time");
        QCOMPARE(screen->chosenStart().value_or(QString()), "15:00");
        QCOMPARE(screen->nameField()->text(), "Omar");
        QCOMPARE(screen->purposeField()->text(), "Quick call");
        QVERIFY(!screen->isSending());
        QVERIFY(screen->bookButton()->isEnabled());
        QTest::mouseClick(alert->findChild<QPushButton *>("kioskAlertOk"), Qt::LeftButton);
        QTRY_VERIFY(window->findChildren<KioskAlertDialog *>().isEmpty());

        // After a refresh the taken start shows unavailable but stays chosen until the
        // duration changes.
        QSignalSpy loaded(screen, &KioskScreen::loadFinished);
        Q_EMIT screen->refreshTimer()->timeout({});
        QVERIFY(loaded.wait());
        QVERIFY(!screen->slotTile("15:00")->isEnabled());
        QCOMPARE(screen->chosenStart().value_or(QString()), "15:00");
        // The new duration makes the kiosk check the chosen start again: 15:00 to 16:00 is now
        // taken, so the start is dropped.
        QTest::mouseClick(screen->durationChip(60), Qt::LeftButton);
        QVERIFY(!screen->chosenStart());
    }

    // The service saved the walk-in but its answer never came (dropped, or too late):
    // the kiosk looks at the room's day and tells the visitor it is booked.
    void lostAnswerIsOneBooking_data()
    {
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("time-out") << true;
        QTest::newRow("dropped connection") << false;
    }
    void lostAnswerIsOneBooking()
    {
        QFETCH(bool, timedOut);
        auto *screen = open(RoomType::AGILE_SPACE);
        QTest::mouseClick(screen->slotTile("12:00"), Qt::LeftButton);
        screen->nameField()->setText(QStringLiteral("Ana"));
        // The request is handled, so the booking exists, and only then is the connection dropped.
        standin::HttpResponse lost = standin::HttpResponse::droppedAfterHandling();
        if (timedOut) {
            // For the time-out row the connection stays open but the answer takes 5,000 ms, while
            // the first of the timeouts is cut to 300 ms, so the client gives up long before it
            // arrives.
            lost.dropConnection = false;
            lost.delayMs = 5'000;
            ApiService::instance().setTimeoutsForTesting(std::chrono::milliseconds(300), std::chrono::seconds(5),
                                                         std::chrono::seconds(5));
        }
        fx->server().scriptNextReply("POST", "/api/rooms", lost);
        QSignalSpy finished(screen, &KioskScreen::bookingFinished);
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        // Longer than the spy's default of five seconds, as the failed request is followed by a
        // look at the room's day.
        QVERIFY(finished.wait(10'000));
        QCOMPARE(finished.constFirst().constFirst().toBool(), true);
        QVERIFY(window->findChildren<KioskAlertDialog *>().isEmpty());
        // Exactly one is expected: 0 would mean the visitor was told of a booking that doesn't
        // exist, 2 that the request had been sent and saved again.
        int saved = 0;
        for (const QJsonObject &e : screen->todaysList())
            saved += e["room"] == "AGILE_SPACE" && e["startTime"] == "12:00";
        QCOMPARE(saved, 1);
        QVERIFY(!screen->openRoom() || !screen->chosenStart()); // reset for the next visitor
    }

    // A press after a refusal sends the same walk-in under the same request id; a
    // changed walk-in is a new one.
    void retryReusesTheRequestId()
    {
        auto *screen = open(RoomType::AGILE_SPACE);
        QTest::mouseClick(screen->slotTile("12:00"), Qt::LeftButton);
        screen->nameField()->setText(QStringLiteral("Ana"));
        // A scripted reply serves one request, so the second refusal has to be scripted again
        // below. The third press has none and gets the service's own answer.
        fx->server().scriptNextReply("POST", "/api/rooms", standin::HttpResponse::json(503, QJsonObject{{"error", "Busy"}}));
        QSignalSpy finished(screen, &KioskScreen::bookingFinished);
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QCOMPARE(finished.takeFirst().constFirst().toBool(), false);
        QTest::mouseClick(screen->findChild<QPushButton *>("kioskAlertOk"), Qt::LeftButton);
        fx->server().scriptNextReply("POST", "/api/rooms", standin::HttpResponse::json(503, QJsonObject{{"error", "Busy"}}));
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        // The first alert may still be on its way out when the second appears. findChild() returns
        // just one match, so the test waits until at most one is left before it presses "OK".
        QTRY_VERIFY(screen->findChildren<KioskAlertDialog *>().size() <= 1);
        QTest::mouseClick(screen->findChild<QPushButton *>("kioskAlertOk"), Qt::LeftButton);
        // The purpose is part of the walk-in, so the third request must carry a new id.
        screen->purposeField()->setText(QStringLiteral("Call"));
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        const auto sent = posts();
        QCOMPARE(sent.size(), 3);
        const QByteArray first = sent[0].header(ApiService::kRequestIdHeader);
        // Without this check two requests that both lacked the header would pass as having the
        // same id.
        QVERIFY(!first.isEmpty());
        QCOMPARE(sent[1].header(ApiService::kRequestIdHeader), first);
        QVERIFY(sent[2].header(ApiService::kRequestIdHeader) != first);
    }

    // The alert stands on the kiosk itself: "OK" is a touch like any other, and the
    // idle reset takes an unanswered alert away with the form.
    void alertBelongsToTheKiosk()
    {
        auto *screen = open(RoomType::THINKING_SPACE);
        QTest::mouseClick(screen->slotTile("15:00"), Qt::LeftButton);
        screen->nameField()->setText(QStringLiteral("Omar"));
        bookElsewhere("THINKING_SPACE", "15:00", "16:00");
        QSignalSpy finished(screen, &KioskScreen::bookingFinished);
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        // Looked up below the screen and not the window: the alert has to be inside the kiosk for
        // its touches to count and for the idle reset to reach it.
        auto *alert = screen->findChild<KioskAlertDialog *>();
        QVERIFY(alert);
        QVERIFY(screen->isAncestorOf(alert));
        // Stopped by hand, so that only the press on "OK" can have started it again. Press and
        // release are separate calls, which lets the timer be checked before the click closes the
        // alert.
        screen->idleTimer()->stop();
        QTest::mousePress(alert->findChild<QPushButton *>("kioskAlertOk"), Qt::LeftButton);
        QVERIFY(screen->idleTimer()->isActive());
        QTest::mouseRelease(alert->findChild<QPushButton *>("kioskAlertOk"), Qt::LeftButton);
        QTRY_VERIFY(screen->findChildren<KioskAlertDialog *>().isEmpty());

        // The form was kept and 15:00 is still taken, so the same press brings up a second alert,
        // this time left unanswered.
        QTest::mouseClick(screen->bookButton(), Qt::LeftButton);
        QVERIFY(finished.wait());
        QVERIFY(screen->findChild<KioskAlertDialog *>());
        Q_EMIT screen->idleTimer()->timeout({});
        QTRY_VERIFY(screen->findChildren<KioskAlertDialog *>().isEmpty());
        QVERIFY(screen->nameField()->text().isEmpty());
    }

    void durationChangeChecksTheStart_data()
    {
        QTest::addColumn<QString>("booked"); // "" for nothing
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("duration");
        QTest::addColumn<bool>("kept");
        // 19:00 plus 120 minutes is 21:00, past the day's end at 20:00. With 60 minutes it ends
        // exactly at 20:00 and is kept.
        QTest::newRow("2h from 19:00 ends too late") << "" << "19:00" << 120 << false;
        QTest::newRow("1h from 19:00") << "" << "19:00" << 60 << true;
        // 11:30 to 12:30 runs into 12:00-13:00. With 30 minutes it ends at 12:00, where the
        // booking starts, and touching is allowed.
        QTest::newRow("1h from 11:30 meets a booking") << "12:00-13:00" << "11:30" << 60 << false;
        QTest::newRow("30 min up to a booking") << "12:00-13:00" << "11:30" << 30 << true;
    }
    void durationChangeChecksTheStart()
    {
        QFETCH(QString, booked);
        QFETCH(QString, start);
        QFETCH(int, duration);
        QFETCH(bool, kept);
        // Booked before the screen opens so that its first load includes it.
        if (!booked.isEmpty())
            bookElsewhere("AGILE_SPACE", booked.section('-', 0, 0), booked.section('-', 1, 1));
        auto *screen = open(RoomType::AGILE_SPACE);
        QTest::mouseClick(screen->slotTile(start), Qt::LeftButton);
        // Chosen at the default 30 minutes, for which the start is free in every row; the chip
        // alone decides whether it stays.
        QCOMPARE(screen->chosenStart().value_or(QString()), start);
        QTest::mouseClick(screen->durationChip(duration), Qt::LeftButton);
        QCOMPARE(screen->chosenStart().has_value(), kept);
        // The new duration is taken over even where it costs the visitor the start.
        QCOMPARE(screen->chosenDuration(), duration);
    }

    void idleReset_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("overview kiosk") << false;
        QTest::newRow("kiosk fixed to a room") << true;
    }
    void idleReset()
    {
        QFETCH(bool, fixed);
        auto *screen = open(fixed ? std::optional<RoomType>(RoomType::BRIEFING_ROOM) : std::nullopt);
        // The overview kiosk has to be in a room before it has a form to reset.
        if (!fixed)
            QTest::mouseClick(screen->card(RoomType::BRIEFING_ROOM), Qt::LeftButton);
        QTest::mouseClick(screen->slotTile("16:00"), Qt::LeftButton);
        QTest::mouseClick(screen->durationChip(120), Qt::LeftButton);
        screen->nameField()->setText(QStringLiteral("Ana"));
        screen->purposeField()->setText(QStringLiteral("Call"));
        QVERIFY(screen->idleTimer()->isActive());
        QCOMPARE(screen->idleTimer()->interval(), 90'000);
        Q_EMIT screen->idleTimer()->timeout({});
        // The reset leaves a room that was opened from the overview, but a fixed kiosk stays in
        // its own.
        QCOMPARE(screen->openRoom().has_value(), fixed);
        QVERIFY(!screen->chosenStart());
        QCOMPARE(screen->chosenDuration(), 30);
        QVERIFY(screen->nameField()->text().isEmpty());
        QVERIFY(screen->purposeField()->text().isEmpty());
        // Emitting timeout by hand doesn't stop a running timer, so this shows that the reset
        // itself stops it.
        QVERIFY(!screen->idleTimer()->isActive());
    }

    // Any touch on the kiosk, even on a plain label, re-arms the idle timer.
    void touchAnywhereCountsAsActivity()
    {
        auto *screen = open(RoomType::BRIEFING_ROOM);
        // An untouched kiosk doesn't run the timer, so the press below is what starts it.
        QVERIFY(!screen->idleTimer()->isActive());
        auto *label = screen->findChild<QWidget *>("kioskDetailContent");
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(screen->idleTimer()->isActive());
    }

    void backButtonReturnsToTheOverview()
    {
        auto *screen = open();
        QTest::mouseClick(screen->card(RoomType::CONFERENCE_ROOM), Qt::LeftButton);
        QTest::mouseClick(screen->slotTile("12:00"), Qt::LeftButton);
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QVERIFY(!screen->openRoom());
        QVERIFY(!screen->chosenStart());
        // The overview has nothing to reset, so going back stops the timer as well as clearing the
        // chosen start.
        QVERIFY(!screen->idleTimer()->isActive());
    }

    // The back button is a circle at every size: its corner shows what lies behind it,
    // where a square button would draw its border.
    void backButtonIsRound_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wall screen") << QSize(1920, 1080);
        QTest::newRow("smallest window") << QSize(880, 620);
    }
    void backButtonIsRound()
    {
        QFETCH(QSize, size);
        window->resize(size);
        auto *screen = open(std::nullopt, size);
        QTest::mouseClick(screen->card(RoomType::CONFERENCE_ROOM), Qt::LeftButton);
        QPushButton *back = screen->backButton();
        QVERIFY(back->isVisible());
        const QImage shot = screen->grab().toImage();
        // The geometry serves as pixel positions in the grab, which fits a direct child of the
        // screen at a device pixel ratio of 1. The top left corner lies outside the circle, the
        // middle of the top edge on it; on a square button both would be border and have the same
        // colour.
        const QRect r = back->geometry();
        const QColor corner = shot.pixelColor(r.topLeft());
        const QColor edge = shot.pixelColor(r.center().x(), r.top());
        QVERIFY2(corner != edge, qPrintable(corner.name() + QLatin1Char(' ') + edge.name()));
    }

    // The router builds the kiosk from its path: a room's name in any case fixes it to
    // that room, anything else is the overview.
    void routes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("room"); // "" for the overview, "tv" for the wall TV
        QTest::newRow("overview") << "/kiosk" << "";
        QTest::newRow("fixed room") << "/kiosk/briefing_room" << "BRIEFING_ROOM";
        QTest::newRow("upper case") << "/kiosk/AGILE_SPACE" << "AGILE_SPACE";
        // An unknown room still opens the kiosk, as an overview, and the location keeps the path
        // it was given.
        QTest::newRow("unknown room") << "/kiosk/lobby" << "";
        QTest::newRow("wall TV") << "/tv" << "tv";
    }
    void routes()
    {
        QFETCH(QString, path);
        QFETCH(QString, room);
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1280, 900);
        nav.show();
        // Signed in before going anywhere, since the router decides by the user's role where a
        // path may lead.
        session.signIn(QStringLiteral("KIOSK"));
        nav.go(path);
        QCOMPARE(nav.currentLocation(), path);
        if (room == u"tv") {
            QVERIFY(qobject_cast<TvScreen *>(nav.currentPage()));
            return;
        }
        auto *screen = qobject_cast<KioskScreen *>(nav.currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->fixedRoom().has_value(), !room.isEmpty());
        // The enum's value is the index into the table of wire names, so that table must keep the
        // order of the enum.
        if (!room.isEmpty())
            QCOMPARE(json::WireNames<RoomType>::names[std::size_t(*screen->fixedRoom())].toString(), room);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->backButton()->isVisible(), false);
    }

    // Whatever the size, nothing on a room card is drawn over another piece of it: a
    // low card of the one-column overview (540 x 600) once put the state over the name.
    void roomCardPiecesStandApart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("one column") << QSize(540, 600);
        QTest::newRow("one column, tall") << QSize(540, 900);
        QTest::newRow("smallest window") << QSize(880, 620);
        QTest::newRow("wall screen") << QSize(1920, 1080);
    }
    void roomCardPiecesStandApart()
    {
        QFETCH(QSize, size);
        // These give one card an in-use state and a line with two times, while the others show
        // their free texts, so both kinds of card are measured.
        bookElsewhere("CONFERENCE_ROOM", "10:00", "11:00");
        bookElsewhere("CONFERENCE_ROOM", "14:00", "16:00");
        window->resize(size);
        auto *screen = open(std::nullopt, size);
        for (RoomType room : RoomBooking::displayOrder()) {
            KioskRoomCard *card = screen->card(room);
            // The boxes are those of the last painting, so the card is painted at its current size
            // before they are read.
            card->grab();
            const QList<KioskPaint::DrawnBox> boxes = card->drawnBoxes();
            QCOMPARE(boxes.size(), 6);
            // Each pair is compared once: 6 boxes make 6 * 5 / 2 = 15 pairs.
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                QVERIFY2(QRectF(card->rect()).contains(boxes[i].box), qPrintable(boxes[i].what));
                for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                    const QRectF both = boxes[i].box.intersected(boxes[j].box);
                    // Less than half a pixel in either direction passes as touching, which leaves
                    // room for rounding; boxes that are apart give an empty intersection and pass
                    // as well.
                    QVERIFY2(both.width() < 0.5 || both.height() < 0.5,
                             qPrintable(boxes[i].what + QStringLiteral(" over ") + boxes[j].what));
                }
            }
        }
    }

    // A language change sets the kiosk's texts again in place: the open room, the chosen
    // start and what the visitor typed stay. The wall TV stays on its scene likewise.
    void languageChangeKeepsTheKiosk()
    {
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1280, 900);
        nav.show();
        session.signIn(QStringLiteral("KIOSK"));
        nav.go(QStringLiteral("/kiosk"));
        // A QPointer turns null when its widget is deleted, so it shows whether the refresh kept
        // the page or built a new one.
        QPointer<KioskScreen> screen = qobject_cast<KioskScreen *>(nav.currentPage());
        QVERIFY(screen);
        QTRY_VERIFY(!screen->isLoading());
        screen->openRoomScreen(RoomType::BRIEFING_ROOM);
        screen->pickStart(QStringLiteral("11:30"));
        screen->pickDuration(60);
        screen->nameField()->setText(QStringLiteral("Lena Ford"));
        screen->purposeField()->setText(QStringLiteral("Quick call"));

        L10n::setLanguage(QStringLiteral("ta"));
        // A failed check returns from the test at once; the guard still puts English back for the
        // tests that follow.
        const auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        nav.refresh();
        // A page given up with deleteLater() would otherwise still be alive at the next check.
        // Handling the deferred deletions first makes the null test of the QPointer mean
        // something.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(screen);
        QCOMPARE(nav.currentPage(), screen.data());
        QVERIFY(screen->openRoom() == RoomType::BRIEFING_ROOM);
        QCOMPARE(screen->chosenStart().value_or(QString()), QStringLiteral("11:30"));
        QCOMPARE(screen->chosenDuration(), 60);
        QCOMPARE(screen->nameField()->text(), QStringLiteral("Lena Ford"));
        QCOMPARE(screen->purposeField()->text(), QStringLiteral("Quick call"));
        QCOMPARE(screen->nameField()->placeholderText(), L10n::translation(QStringLiteral("ta"), QStringLiteral("Who is booking?")));
        // trArgs() uses the current language, so this expects the new language's pattern around
        // the start that was kept.
        QCOMPARE(screen->bookButton()->text(), L10n::trArgs(QStringLiteral("Book %s"), {QStringLiteral("11:30")}));

        nav.go(QStringLiteral("/tv"));
        QPointer<TvScreen> tv = qobject_cast<TvScreen *>(nav.currentPage());
        QVERIFY(tv);
        QTRY_VERIFY(!tv->isLoading());
        // Moves the TV on by a scene first, so that one that started over would be likely to show
        // up in the comparison below.
        Q_EMIT tv->sceneTimer()->timeout({});
        const Tv::Scene shown = tv->currentScene();
        // A language other than the one set above, so that this refresh too has new texts to set.
        L10n::setLanguage(QStringLiteral("ml"));
        nav.refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tv);
        QCOMPARE(nav.currentPage(), tv.data());
        QCOMPARE(tv->currentScene(), shown);
        QCOMPARE(tv->accessibleName(), L10n::translation(QStringLiteral("ml"), QStringLiteral("Wall TV")));
    }

    void compactMode_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("compact");
        QTest::newRow("wall screen") << QSize(1920, 1080) << false;
        // One short side is enough: 1280 x 719 is wide and still compact, 619 x 1000 is tall and
        // still compact.
        QTest::newRow("short") << QSize(1280, 719) << true;
        QTest::newRow("narrow") << QSize(619, 1000) << true;
    }
    void compactMode()
    {
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        window->resize(size);
        auto *screen = open(std::nullopt, size);
        QCOMPARE(screen->isCompact(), compact);
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestKioskScreen)
#include "tst_kiosk_screen.moc"
