// The watch app against the stand-in: its five loads, the tick and the ten-minute
// reload, failures that keep the last good data, the pager and its dots, the menu's
// pickers, marking alerts read, and the "/watch" page of both builds.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "router/fake_session.h"
#include "screens/watch/watch_app.h"
#include "screens/watch/watch_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/watch/hora.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/watch/aro_do_dia.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/titulo_de_face.h"
#include "widgets/watch/watch_kit.h"
#include "widgets/watch/watch_overlays.h"
#include "widgets/watch/watch_pager.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QtTest>

using testsupport::runTask;

namespace {

// 10:10 on a working day ahead. The watch reads it as the machine's local time and the
// stand-in, whose demo days are laid out around it, as the venue's wall clock: both
// stand at the same hour of the same day, whatever zone the tests run in.
QDateTime testNow()
{
    // Static, so the date is worked out once and stays the same for the whole run, even if
    // midnight passes between two tests. The time of 10:10 is relied on elsewhere: the "10:10 AM"
    // text and the count of two rooms in use both come from it.
    static const QDateTime now(testsupport::weekdayAhead().date(), QTime(10, 10));
    return now;
}

} // namespace

class TestWatchApp : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the fixture's server, which uses it as its request handler, while signInAs works
    // on it directly without going over HTTP.
    std::shared_ptr<standin::StandinService> service;
    // The same object that init installs as the global instance, kept here so that a test can read
    // the calls it recorded.
    std::shared_ptr<fakes::FakeHaptics> haptics;
    // Init sets its value to true. A test that wants motion changes it before startApp.
    std::shared_ptr<fakes::FakeReducedMotion> motion;

    void signInAs(const QString &login)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    // The default tick of ten minutes is longer than any wait in these tests, so ticks happen only
    // where a test calls tick() itself. timerTicks passes a short interval to exercise the real
    // timer.
    std::unique_ptr<WatchApp> startApp(int tickMs = 600000)
    {
        WatchApp::Ambient ambient;
        ambient.agora = [] { return testNow(); };
        ambient.tickMs = tickMs;
        ambient.intro = false;
        auto app = std::make_unique<WatchApp>(ambient);
        app->resize(328, 328);
        app->show();
        return app;
    }

    // Waits until each of the five sources answered once more.
    static bool waitLoads(WatchApp &app, QSignalSpy &spy, int from = 0)
    {
        // Counts signals, not sources: from is how many the spy held before this round. After a
        // first load and one reload the spy holds ten, so the next round passes 10 and waits for
        // fifteen. A round that does not complete gives false after ten seconds.
        return QTest::qWaitFor([&] { return spy.size() >= from + 5; }, 10000);
    }

    // Counts over everything the server has received since init, whatever the HTTP method, and the
    // path must match exactly. Tests that reload therefore compare with a count taken earlier.
    int requestsTo(const QString &path)
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.path() == path ? 1 : 0;
        return n;
    }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations, so that files written there do not mix with
        // the user's own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        // The tests compare visible texts and accessible names in English. The language is set
        // once for the run, so a test that changes it has to set it back.
        L10n::setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        // Seeded anew for each test, so alerts marked read in one test are unread again in the
        // next. The clock is the same function the app gets, which keeps both sides on one day and
        // hour.
        service = std::make_shared<standin::StandinService>(standin::StandinService::demoSeed(), [] { return testNow(); });
        fx->server().setHandler(service);
        // ApiService is a single instance that outlives each test, so it is reset here, before
        // signInAs gives it the cookie of the new session.
        ApiService::instance().resetForTesting();
        haptics = std::make_shared<fakes::FakeHaptics>();
        motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = true;
        Haptics::setInstance(haptics);
        ReducedMotion::setInstance(motion);
        // Pins the 24-hour form, so that expected texts such as "12:00" and "14:00" do not depend
        // on the machine's regional settings.
        Hora::setFormat24H(true);
    }

    void cleanup()
    {
        Haptics::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        Hora::setFormat24H(std::nullopt);
        // Detached tasks may still be talking to the server, so they must run out before the
        // fixture goes. If the wait fails, the macro returns and skips the reset below; the next
        // init then replaces the fixture by assignment.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
    }

    void loadsAgainstTheStandin()
    {
        signInAs(QStringLiteral("mira.multi"));
        auto app = startApp();
        // The spy is attached after the window is shown. This relies on none of the five signals
        // being emitted before startApp returns; an earlier one would be missed and waitLoads
        // would time out at four.
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        QVERIFY(app->pulso().has_value());
        QVERIFY(!app->agendaFailed());
        bool own = false;
        // The agenda may hold other own items beside the seeded one, so the loop looks for its id
        // instead of checking a position or a count.
        for (const ItemPtr &i : app->pulso()->meus)
            own = own || i->id == QStringLiteral("rb-watch-multi");
        QVERIFY(own);
        QCOMPARE(app->salas()->size(), 4);
        // The stand-in's seed: the conference room and the agile space are taken at 10:10.
        QCOMPARE(app->roomsInUse(), 2);
        QVERIFY(app->unread() >= 1);
        QCOMPARE(app->summary()->freeRooms, 2);
        QCOMPARE(app->activeRole().value_or(QString()), QStringLiteral("MANAGER"));
        // The order of the roles is compared too, not just which ones are there.
        QCOMPARE(app->roles(), (QStringList{"MANAGER", "SUPPORT", "USER"}));
        QVERIFY(app->isManager());
        // The day in the path comes from the injected clock, and a first load asks for it exactly
        // once.
        QCOMPARE(requestsTo("/api/rooms/availability/" + testNow().date().toString(Qt::ISODate)), 1);

        // The Now face shows the next own item; the rooms face its chips.
        QWidget *rooms = app->face(2);
        QCOMPARE(rooms->findChildren<ChipDoPulso *>().size(), 4);
        QWidget *now = app->face(0);
        QVERIFY(now->findChild<QWidget *>(QStringLiteral("watchNext")));
        QCOMPARE(now->findChild<QWidget *>(QStringLiteral("watchFooter"))->accessibleName(), QStringLiteral("2 Rooms in use"));
        // Unread alerts colour the Alerts dot.
        auto *dots = app->findChild<PagePoints *>();
        // Dots are numbered like the faces, so 3 is Alerts. Dot 1 shows the plain colour for
        // comparison, the one dot 3 returns to once everything is read.
        QCOMPARE(dots->pointColour(3), OrvelaWatch::orange());
        QCOMPARE(dots->pointColour(1), OrvelaWatch::branco(0.25));
    }

    void failedAgendaKeepsTheLastGoodOne()
    {
        signInAs(QStringLiteral("ueli.user"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        const int items = int(app->pulso()->meus.size());
        QVERIFY(items > 0);
        fx->server().scriptNextReply("GET", QStringLiteral("/api/watch/agenda"),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "down"}}));
        // The status is 200 but the list is a string, so this covers a reply that arrives well and
        // fails only when it is read.
        fx->server().scriptNextReply("GET", QStringLiteral("/api/watch/avisos"),
                                     standin::HttpResponse::json(200, QJsonObject{{"avisos", "not a list"}}));
        app->reload();
        // A failed source reports finishedLoading as well, so the round still adds five signals
        // although two of its replies were bad.
        QVERIFY(waitLoads(*app, loads, 5));
        QVERIFY(app->agendaFailed());
        QCOMPARE(app->pulso()->meus.size(), items);
        QVERIFY(app->alerts().has_value()); // kept, not replaced by the malformed reply
        QVERIFY(!app->alerts()->isEmpty());
        app->reload();
        QVERIFY(waitLoads(*app, loads, 10));
        QVERIFY(!app->agendaFailed());
    }

    void firstFailureShowsItsOwnState()
    {
        signInAs(QStringLiteral("ueli.user"));
        // Scripted before startApp, so that the very first requests fail and there is no earlier
        // data to fall back on.
        fx->server().scriptNextReply("GET", QStringLiteral("/api/watch/agenda"), standin::HttpResponse::json(503, QJsonObject{}));
        fx->server().scriptNextReply("GET", QStringLiteral("/api/watch/resumo"), standin::HttpResponse::json(503, QJsonObject{}));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        QVERIFY(app->agendaFailed());
        // pulso() has a value even though the agenda failed; it is just empty. The face can thus
        // show its error text in place of the "nothing planned" case.
        QVERIFY(app->pulso()->meus.isEmpty());
        QCOMPARE(app->face(0)->findChild<QWidget *>(QStringLiteral("watchEmpty"))->accessibleName(),
                 QStringLiteral("Could not load this section."));
        // The Your day face keeps waiting for a summary that never came.
        QVERIFY(!app->summary());
        QVERIFY(app->face(4)->findChild<QWidget *>(QStringLiteral("watchLoading")));
    }

    void tenthTickReloads()
    {
        signInAs(QStringLiteral("ueli.user"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        const int agendaBefore = requestsTo("/api/watch/agenda");
        // Nine ticks take the counter from 0 to 9, one short of a reload.
        for (int i = 0; i < 9; ++i)
            app->tick();
        // Requests travel through the event loop, so a reload started too early would show up only
        // after some waiting. Without the pause the next check would pass for the wrong reason.
        QTest::qWait(100);
        QCOMPARE(requestsTo("/api/watch/agenda"), agendaBefore);
        // A manual reload does not shift the rhythm.
        app->reload();
        QVERIFY(waitLoads(*app, loads, 5));
        QCOMPARE(app->ticks(), 9);
        // The tenth tick takes the counter back to 0 and starts the reload. The manual reload
        // before it left the counter at 9.
        app->tick();
        QCOMPARE(app->ticks(), 0);
        QVERIFY(waitLoads(*app, loads, 10));
        // Two more than at the start: one request from the manual reload and one from the tenth
        // tick.
        QCOMPARE(requestsTo("/api/watch/agenda"), agendaBefore + 2);
    }

    // A minute's tick rebuilds only what changed: the Rooms face keeps its very chips,
    // the keyboard focus on one of them and a finger held on it.
    void ticksKeepFacesInPlace()
    {
        signInAs(QStringLiteral("ueli.user"));
        // The app's clock function reads this variable by reference, so assigning to it moves the
        // app's time. It is declared before the app and so outlives it.
        QDateTime clock = testNow();
        WatchApp::Ambient ambient;
        ambient.agora = [&clock] { return clock; };
        ambient.tickMs = 600000;
        ambient.intro = false;
        WatchApp app(ambient);
        app.resize(328, 328);
        app.show();
        QSignalSpy loads(&app, &WatchApp::finishedLoading);
        QVERIFY(waitLoads(app, loads));
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // A widget on a hidden page would not take the keyboard focus, so the Rooms face has to be
        // the current one first.
        app.goToPage(2, false);
        const auto chips = app.face(2)->findChildren<ChipDoPulso *>();
        QVERIFY(!chips.isEmpty());
        // A QPointer turns null when its widget is destroyed. Checking it after a tick proves that
        // this very chip survived, where a new search would also accept a rebuilt one.
        QPointer<ChipDoPulso> chip = chips.first();
        // QApplication::focusWidget() is null while no window of the application is active.
        app.activateWindow();
        chip->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), chip.data());
        const QString nowBefore = app.face(0)->findChild<QWidget *>(QStringLiteral("watchFooter"))->accessibleName();

        clock = testNow().addSecs(60);
        app.tick();
        QCoreApplication::processEvents();
        QVERIFY(chip);
        QCOMPARE(QApplication::focusWidget(), chip.data());
        // The button stays down across the next tick, so a rebuilt or reset chip would lose its
        // pressed state.
        QTest::mousePress(chip, Qt::LeftButton, {}, chip->rect().center());
        QVERIFY(chip->isPressed());
        clock = testNow().addSecs(120);
        app.tick();
        QCoreApplication::processEvents();
        QVERIFY(chip);
        QVERIFY(chip->isPressed());
        chip->cancelTouch(); // no booking from this test
        QTest::mouseRelease(chip, Qt::LeftButton, {}, chip->rect().center());
        QVERIFY(!nowBefore.isEmpty());
    }

    // A reload that leaves a face's texts as they were keeps its chips, and their taps act
    // on the new load: the room offers no start the new windows no longer hold, the own
    // booking no extension its new end leaves no room for.
    void keptFacesTapOnTheLastLoad()
    {
        signInAs(QStringLiteral("ueli.user"));
        const QString day = testNow().date().toString(Qt::ISODate);
        const auto window = [](const char *from, const char *to) {
            return QJsonObject{{"startTime", from}, {"endTime", to}};
        };
        // Answers with a single room, so the first chip on the Rooms face is bound to be this one.
        const auto rooms = [&](QJsonArray open, QJsonArray booked) {
            return standin::HttpResponse::json(
                200, QJsonObject{{"availability", QJsonArray{QJsonObject{{"room", "AGILE_SPACE"}, {"openSlots", open},
                                                                         {"bookedSlots", booked}}}}});
        };
        // One own item and no office items, so the first chip on the Today face is this booking.
        // It starts at 09:30 and is therefore running at 10:10 with either end time.
        const auto agenda = [&](const char *end) {
            return standin::HttpResponse::json(
                200, QJsonObject{{"mine", QJsonArray{QJsonObject{{"id", "rb-kept"}, {"title", "Stand-up"}, {"date", day},
                                                                 {"start", "09:30"}, {"end", end}, {"kind", "room"},
                                                                 {"room", "Agile Space"}}}},
                                 {"office", QJsonArray{}}});
        };
        const QString roomsPath = QStringLiteral("/api/rooms/availability/") + day;
        // First load: free until 12:00, open again from 13:00; the booking ends at 10:30,
        // where an open window starts.
        fx->server().scriptNextReply("GET", roomsPath,
                                     rooms({window("10:30", "12:00"), window("13:00", "17:00")}, {window("12:00", "13:00")}));
        fx->server().scriptNextReply("GET", QStringLiteral("/api/watch/agenda"), agenda("10:30"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        QPointer<ChipDoPulso> roomChip = app->face(2)->findChildren<ChipDoPulso *>().value(0);
        QPointer<ChipDoPulso> itemChip = app->face(1)->findChildren<ChipDoPulso *>().value(0);
        QVERIFY(roomChip && itemChip);
        // The detail is the time the free stretch ends, 12:00. The second load keeps that limit
        // and changes only what comes after 13:00, so the chip's text stays as it is.
        QCOMPARE(roomChip->fieldValues().detalhe, std::optional<QString>(QStringLiteral("12:00")));
        QVERIFY(itemChip->fieldValues().aoTocar);

        // "Update now": 13:00 to 14:00 is taken, still free until 12:00; the booking was
        // cut to end at 10:15.
        fx->server().scriptNextReply("GET", roomsPath,
                                     rooms({window("10:30", "12:00"), window("14:00", "17:00")},
                                           {window("12:00", "13:00"), window("13:00", "14:00")}));
        fx->server().scriptNextReply("GET", QStringLiteral("/api/watch/agenda"), agenda("10:15"));
        app->reload();
        QVERIFY(waitLoads(*app, loads, 5));
        // The checks below mean something only if the old chips are still there; rebuilt chips
        // would have new tap handlers anyway.
        QVERIFY2(roomChip && itemChip, "the faces' texts did not change: their chips stay");

        // A picker that was answered may still be a child of the app for a while. Each one
        // returned is marked with a "seen" property, so the next call waits for a new one. Gives
        // null if none appears within five seconds.
        const auto nextPicker = [&]() -> SelectionScreen * {
            SelectionScreen *found = nullptr;
            (void)QTest::qWaitFor([&] {
                for (auto *p : app->findChildren<SelectionScreen *>())
                    if (p->isVisible() && !p->property("seen").toBool())
                        found = p;
                return found != nullptr;
            }, 5000);
            if (found)
                found->setProperty("seen", true);
            return found;
        };
        const auto labels = [](SelectionScreen *p) {
            QStringList out;
            for (auto *c : p->findChildren<ChipDoPulso *>())
                out << c->fieldValues().rotulo;
            return out;
        };

        // Calls the chip's tap handler directly, so the Rooms face need not be the current page.
        roomChip->fieldValues().aoTocar();
        SelectionScreen *days = nextPicker();
        QVERIFY(days);
        days->pick(day);
        SelectionScreen *starts = nextPicker();
        QVERIFY(starts);
        const QStringList offered = labels(starts);
        // With the first load's windows 13:00 would be offered, as 13:00 to 17:00 was open. In the
        // new load that window starts at 14:00, so 14:00 is in the list and 13:00 is not.
        QVERIFY2(offered.contains(QStringLiteral("14:00")) && !offered.contains(QStringLiteral("13:00")),
                 qPrintable(offered.join(u' ')));
        // An empty value in place of a start time, so the test goes no further towards a booking.
        starts->pick(QVariant());

        itemChip->fieldValues().aoTocar();
        SelectionScreen *actions = nextPicker();
        QVERIFY(actions);
        // Ending at 10:30, the booking touched the open window from 10:30 to 12:00 and could grow
        // into it. Ending at 10:15 it no longer meets any open window, so "Extend" must be gone.
        QVERIFY2(!labels(actions).contains(QStringLiteral("Extend")), qPrintable(labels(actions).join(u' ')));
        // Shows that the right menu was read; an empty list would also have passed the check
        // above.
        QVERIFY(labels(actions).contains(QStringLiteral("Free the room")));
        actions->pick(QVariant());
    }

    void timerTicks()
    {
        signInAs(QStringLiteral("ueli.user"));
        auto app = startApp(30);
        // The counter goes back to 0 at every tenth tick, so this asks for at least two, not for
        // an exact number.
        QTRY_VERIFY(app->ticks() >= 2);
    }

    void draggingPagesAndTapsStillReachChips()
    {
        signInAs(QStringLiteral("ueli.user"));
        // Set before startApp, so the app runs with motion from its start and the pager has to
        // settle on its page.
        motion->value = false;
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        WatchPages *pager = app->pages();
        // A drag to the left pages to the next face, with a click of the haptics.
        QWidget *target = pager;
        // The drag runs from 280 to 60, about two thirds of the 328 pixel width, in six moves. It
        // drifts only two pixels vertically, so it counts as horizontal.
        QTest::mousePress(target, Qt::LeftButton, {}, QPoint(280, 200));
        for (int x = 260; x >= 60; x -= 40)
            QTest::mouseMove(target, QPoint(x, 202), 5);
        QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(60, 202), 5);
        QTRY_COMPARE(app->pageIndex(), 1);
        // pageIndex() names the chosen page, while position() is where the pager stands. Waiting
        // for 1.0 lets the movement end before the test goes on.
        QTRY_COMPARE(pager->position(), 1.0);
        QVERIFY(haptics->calls.contains(QStringLiteral("selectionClick")));
        QCOMPARE(app->rim()->rim().visibilidade, 0.0);

        // The menu chip of the last face opens the menu on a tap.
        app->goToPage(4, false);
        auto *menu = app->face(4)->findChild<ChipDoPulso *>(QStringLiteral("watchMenuChip"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        // openMenu() finishes only after a choice is made, so it runs detached. Waiting for it
        // here would keep the click below from being reached.
        AppStart::runDetached(app->openMenu());
        QTRY_VERIFY(app->findChild<SelectionScreen *>());
        auto *picker = app->findChild<SelectionScreen *>();
        QStringList labels;
        for (auto *c : picker->findChildren<ChipDoPulso *>())
            labels << c->fieldValues().rotulo;
        // The order matters as well: the click below picks "Rooms" by its index, 1.
        QCOMPARE(labels, (QStringList{"Room now", "Rooms", "My bookings", "Update now", "Language", "Hour format"}));
        // "Rooms" only moves to the Rooms face.
        auto *rooms = picker->findChildren<ChipDoPulso *>().at(1);
        QTest::mouseClick(rooms, Qt::LeftButton, {}, rooms->rect().center());
        QTRY_COMPARE(app->pageIndex(), 2);
    }

    void hourFormatChoiceChangesEveryTime()
    {
        signInAs(QStringLiteral("ueli.user"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        // Undoes the 24-hour form set by init, so that automatic is the current setting when the
        // picker opens.
        Hora::setFormat24H(std::nullopt);
        const int before = int(fx->server().receivedRequests().size());
        bool done = false;
        // The closure holds the captures the coroutine reads after it resumes, so it
        // must outlive the task, not end with the statement that starts it.
        auto run = [&]() -> QCoro::Task<void> {
            co_await app->pickTimeFormat();
            done = true;
        };
        // A QCoro task starts running at once and goes on to its first suspension. The picker is
        // therefore already there on the next line, without a wait. Keep the task in a variable
        // until it is done.
        auto t = run();
        auto *picker = app->findChild<SelectionScreen *>();
        QVERIFY(picker);
        const auto options = picker->findChildren<ChipDoPulso *>();
        QCOMPARE(options.size(), 3);
        QVERIFY(options[0]->fieldValues().marcado); // automatic is the current setting
        picker->pick(QStringLiteral("12"));
        QTRY_VERIFY(done);
        // The choice "12" is stored as false, "24-hour: no", which differs from the empty value
        // that stands for automatic.
        QCOMPARE(Hora::formato24h(), std::optional<bool>(false));
        QVERIFY(app->face(0)->findChild<PulsoLabel *>(QStringLiteral("watchClockLine"))->text().endsWith(
            QStringLiteral("10:10 AM")));
        QCOMPARE(int(fx->server().receivedRequests().size()), before); // no request
    }

    void languageChoiceChangesTheApp()
    {
        signInAs(QStringLiteral("ueli.user"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        bool done = false;
        // The closure holds the captures the coroutine reads after it resumes, so it
        // must outlive the task, not end with the statement that starts it.
        auto run = [&]() -> QCoro::Task<void> {
            co_await app->pickLanguage();
            done = true;
        };
        auto t = run();
        auto *picker = app->findChild<SelectionScreen *>();
        const auto options = picker->findChildren<ChipDoPulso *>();
        QCOMPARE(options.size(), 5);
        QVERIFY(options[0]->fieldValues().marcado);
        QCOMPARE(options[3]->fieldValues().rotulo, QStringLiteral("தமிழ்"));
        picker->pick(QStringLiteral("pt"));
        QTRY_VERIFY(done);
        QCOMPARE(L10n::language(), QStringLiteral("pt"));
        // L10n::tr() runs after the change, so the title is compared with the new language's text.
        // This proves that the face was renewed along with the setting.
        QCOMPARE(app->face(1)->findChild<TituloDeFace *>()->text(), L10n::tr("Today"));
        QCOMPARE(WatchApp::languageName(QStringLiteral("pt")), QStringLiteral("Português"));
        // An unknown code gets the English name instead of an empty one.
        QCOMPARE(WatchApp::languageName(QStringLiteral("xx")), QStringLiteral("English"));
        // The language is global and init does not set it, so without this line the later tests
        // would run in Portuguese.
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }

    void markAllReadReloadsAlerts()
    {
        signInAs(QStringLiteral("mira.multi"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        QVERIFY(app->unread() >= 1);
        // The count is checked straight after the task, with no further wait, so markRead() must
        // not finish before the alerts are loaded again.
        runTask(app->markRead());
        QCOMPARE(app->unread(), 0);
        QCOMPARE(app->findChild<PagePoints *>()->pointColour(3), OrvelaWatch::branco(0.25));
        // A failing mark still reloads.
        fx->server().scriptNextReply("POST", QStringLiteral("/api/notifications/mark-all-read"),
                                     standin::HttpResponse::json(500, QJsonObject{}));
        const int before = requestsTo("/api/watch/avisos");
        runTask(app->markRead());
        // Exactly one new alerts request, although the POST before it was answered with 500.
        QCOMPARE(requestsTo("/api/watch/avisos"), before + 1);
    }

    void roomOfAnItem_data()
    {
        QTest::addColumn<QString>("roomName");
        QTest::addColumn<bool>("found");
        QTest::newRow("label, lower case") << "agile space" << true;
        // Items carry the room's display name, and roomOf() matches on that without regard to
        // case. The code is what the room found holds in sala, as the last check of the test
        // shows.
        QTest::newRow("code is no label") << "AGILE_SPACE" << false;
        QTest::newRow("no room") << "" << false;
    }
    void roomOfAnItem()
    {
        QFETCH(QString, roomName);
        QFETCH(bool, found);
        signInAs(QStringLiteral("ueli.user"));
        auto app = startApp();
        QSignalSpy loads(app.get(), &WatchApp::finishedLoading);
        QVERIFY(waitLoads(*app, loads));
        ItemDoPulso item;
        // For the empty row sala is left unset instead of being set to an empty string, so the row
        // covers an item without a room.
        if (!roomName.isEmpty())
            item.sala = roomName;
        const auto room = app->roomOf(item);
        QCOMPARE(room.has_value(), found);
        if (room)
            QCOMPARE(room->sala, QStringLiteral("AGILE_SPACE"));
    }

    void bothBuildsOfTheRoute()
    {
        signInAs(QStringLiteral("ueli.user"));
        // The navigator keeps working with this session through a pointer, so the session is
        // declared first and destroyed last.
        FakeSession session;
        RootNavigator nav(&session, appRouterConfig());
        // The flag chooses the build: true gives the bare watch screen, false the preview with the
        // app at a fixed square size and a way back. The caller owns the page it gets.
        std::unique_ptr<QWidget> watch(createWatchPage(true, nav));
        QVERIFY(qobject_cast<WatchScreen *>(watch.get()));
        std::unique_ptr<QWidget> preview(createWatchPage(false, nav));
        auto *p = qobject_cast<WatchPreviewScreen *>(preview.get());
        QVERIFY(p);
        QCOMPARE(p->app()->size(), QSize(WatchPreviewScreen::kScreen, WatchPreviewScreen::kScreen));
        QVERIFY(p->findChild<QPushButton *>(QStringLiteral("wayBackButton")));
        // Both pages were made with the navigator, so they are destroyed while it still exists.
        watch.reset();
        preview.reset();
    }
};

// Supplies a main() with a QApplication, which the widgets need. The class with Q_OBJECT is
// defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(TestWatchApp)
#include "tst_watch_app.moc"
