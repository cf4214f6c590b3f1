// The wall TV: the scene cycle and its timings under an injected clock, the film
// scene's three states with a driven player, the real film from the stand-in (and its
// fallback when missing), and the QR code that a phone reads off the screen.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "kiosk/fake_film_player.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "screens/kiosk/tv_screen.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "utils/venue_clock.h"
#include "services/token_storage.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/kiosk/tv_film_scene.h"
#include "widgets/kiosk/tv_scene_view.h"

#include <QJsonArray>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runTask;

namespace {

// Offsets count from the Wednesday that the tests use as today: -2 is that week's Monday, 2 its
// Friday, and 5 or more falls in a later week.
QString dayText(int offset)
{
    return testsupport::weekdayAhead(3).date().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

// Stands in for the system setting and reports reduced motion as on. cleanup() removes it again by
// setting a null instance.
class StillMotion : public ReducedMotion
{
public:
    bool enabled() const override { return true; }
};

// Gives an empty string when the program is not on the PATH. The callers check for that and fail
// with a message naming the package to install.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

class TestTvScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the server as its handler. The film tests keep using it to change what the
    // server offers while a test runs.
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    // The fakes made by the factory, in order of creation. Each belongs to the parent it was
    // given, so the QPointer turns null when that parent deletes it, which filmStartsThenPlays()
    // checks.
    QList<QPointer<FakeFilmPlayer>> players;

    // Sets the answer for the next agenda request, so it has to be called before the screen is
    // opened or reloaded. A test that reloads with other data calls it again first.
    void agendaReplies(const QJsonArray &engagements, const QJsonArray &rooms)
    {
        fx->server().scriptNextReply("GET", "/api/kiosk/agenda",
                                     standin::HttpResponse::json(200, QJsonObject{{"engagements", engagements},
                                                                                  {"roomBookings", rooms}}));
    }

    // Returns once the first load has ended, so the callers see the loaded data. The window is the
    // parent and deletes the screen in cleanup().
    TvScreen *openTv()
    {
        auto *tv = new TvScreen(window.get());
        tv->setGeometry(0, 0, 1920, 1080);
        tv->show();
        // On a timeout QTRY_VERIFY returns without a value, which does not compile in a function
        // that returns a pointer. Inside the lambda it records the failure and leaves only the
        // lambda.
        [&] { QTRY_VERIFY(!tv->isLoading()); }();
        return tv;
    }

    // Builds the film scene alone, without a TvScreen around it, so no agenda request or scene
    // timer takes part. The player comes from whichever factory is set at the time of the call, so
    // a test that wants the real one changes the factory first.
    TvFilmScene *filmScene()
    {
        TvFilmScene::TvData d;
        d.agora = testsupport::weekdayAhead(3);
        // Fills the five weekdays with empty lists: i - 2 runs from -2 to 2, which is Monday to
        // Friday around the Wednesday.
        for (int i = 0; i < 5; ++i)
            d.semanaPorDia.insert(testsupport::weekdayAhead(3).date().addDays(i - 2), {});
        auto *scene = new TvFilmScene(d, window.get());
        scene->setGeometry(0, 0, 1824, 880);
        scene->show();
        return scene;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so the run does not touch the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // Holds for the whole run. reducedMotionShowsThePanelAtOnce() raises it to 1 for its own
        // check and sets it back.
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void init()
    {
        // The fake store goes in before the session cookie is set below, so the sign-in works
        // against it and not the system's credential store.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        const QDateTime now = testsupport::weekdayAhead(3);
        // The service and the screen get the same fixed instant, the service's in UTC. Both
        // lambdas copy the value, so time stands still until a test sets another clock.
        service->setClock([now] { return now.toUTC(); });
        VenueClock::setClock([now] { return now; });
        fx->server().setHandler(service);
        // Clears what the previous test left in the shared client before this test's session
        // cookie goes in.
        ApiService::instance().resetForTesting();
        const QString token = reviewtest::signIn(*service, "kiosk.lobby");
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        players.clear();
        // Each film scene made from here on gets a fake that the test can drive through players.
        // Setting an empty factory brings back the real player.
        FilmPlayer::setFactory([this](QObject *parent) -> FilmPlayer * {
            auto *p = new FakeFilmPlayer(parent);
            players << p;
            return p;
        });
        window = std::make_unique<QWidget>();
        window->resize(1920, 1080);
        window->show();
    }

    void cleanup()
    {
        // The window goes first, taking its screens and their timers with it, so nothing starts a
        // new load during the wait below.
        window.reset();
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        // The server goes only after the tasks have ended, since one of them may still be waiting
        // for its answer.
        fx.reset();
        // The clock, the factory and the motion setting are shared by the whole program, so they
        // are reset here or the next test would inherit them.
        VenueClock::setClock({});
        FilmPlayer::setFactory({});
        ReducedMotion::setInstance(nullptr);
    }

    // The scene dots stand from the first load on: under the scene the wall shows what
    // the TV paints there, without waiting for the clock's next tick to repaint it.
    void theSceneDotsShowWithTheFirstLoad()
    {
        // The test compares with what is really on the screen, so the window has to be exposed
        // before it is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        agendaReplies(QJsonArray{QJsonObject{{"date", dayText(0)}, {"startTime", "10:00"}, {"title", "Acme"}}}, {});
        auto *tv = new TvScreen(window.get());
        tv->setGeometry(0, 0, 1920, 1080);
        tv->show();
        // The wall as it stands while the agenda is on its way: the spinner, no dots.
        window->repaint();
        // The reply arrives through the event loop, which has not run since show(), so the repaint
        // above caught the loading state.
        QVERIFY(tv->isLoading());
        QTRY_VERIFY(!tv->isLoading());
        // One engagement today gives semana and hoje, and the film is in the list in any case.
        QCOMPARE(tv->indicatorScenes().size(), 3);
        // The dots lie in the bottom 40 pixels. Comparing this strip alone keeps the rest of the
        // screen out of the result.
        const QRect strip(0, tv->height() - 40, tv->width(), 40);
        // Reads back the window as the screen shows it, while tv->grab() below paints the widget
        // afresh. They differ as long as a needed repaint is missing. Both go to RGB32 so that the
        // comparison is of colours alone.
        const auto shown = [&] {
            return window->screen()->grabWindow(window->winId()).toImage().copy(strip).convertToFormat(QImage::Format_RGB32);
        };
        const QImage painted = tv->grab(strip).toImage().convertToFormat(QImage::Format_RGB32);
        // By default the retry ends after five seconds, which is shorter than the ten seconds
        // between clock ticks.
        QTRY_COMPARE(shown(), painted);
    }

    // Each step: the scene the advance makes current and the time it stays.
    void sceneCycle_data()
    {
        QTest::addColumn<QJsonArray>("engagements");
        QTest::addColumn<QJsonArray>("rooms");
        QTest::addColumn<QStringList>("steps");
        // The number of steps that count as advances, read from counterText() at the end. It stays
        // 0 when the film is the only scene.
        QTest::addColumn<int>("counted");
        // The number of scene dots. A film that stands alone gets none, not one.
        QTest::addColumn<int>("pills");
        const QJsonObject roomToday{{"room", "AGILE_SPACE"}, {"date", dayText(0)}, {"startTime", "09:00"}, {"endTime", "11:00"}};
        QTest::newRow("nothing: the film alone")
            << QJsonArray{} << QJsonArray{} << QStringList{"filme 30", "filme 30", "filme 30"} << 0 << 0;
        // The screen opens on semana, which is not in this list, so the first step goes to its
        // first entry, hoje. Three scenes and four steps bring it back to hoje, and all four
        // count.
        QTest::newRow("rooms today only")
            << QJsonArray{} << QJsonArray{roomToday}
            << QStringList{"hoje 12", "filme 30", "salas 12", "hoje 12"} << 4 << 3;
        // All five scenes have content here, so the first step goes from semana to its neighbour
        // hoje and the sixth reaches hoje again.
        QTest::newRow("everything")
            << QJsonArray{QJsonObject{{"date", dayText(0)}, {"startTime", "09:00"}, {"title", "Acme"}},
                          QJsonObject{{"date", dayText(14)}, {"startTime", "09:00"}, {"title", "Globex"}}}
            << QJsonArray{roomToday}
            << QStringList{"hoje 12", "filme 30", "proximos 12", "salas 12", "semana 12", "hoje 12"} << 6 << 5;
        QTest::newRow("dates that do not parse count nowhere")
            << QJsonArray{QJsonObject{{"date", "soon"}, {"title", "Acme"}}} << QJsonArray{}
            << QStringList{"filme 30", "filme 30"} << 0 << 0;
    }
    // Checks the state after opening, then fires the scene timer once per step and compares the
    // scene and its time on screen. The film stays 30 seconds and the others 12, so the interval
    // has to change with the scene.
    void sceneCycle()
    {
        QFETCH(QJsonArray, engagements);
        QFETCH(QJsonArray, rooms);
        QFETCH(QStringList, steps);
        QFETCH(int, counted);
        QFETCH(int, pills);
        agendaReplies(engagements, rooms);
        TvScreen *tv = openTv();
        // The screen opens on semana whatever the data holds. A scene without content is left at
        // the first advance, not at the load.
        QCOMPARE(tv->currentScene(), Tv::Scene::semana);
        QCOMPARE(tv->sceneTimer()->interval(), 12'000);
        QVERIFY(tv->sceneTimer()->isActive());
        QCOMPARE(tv->reloadTimer()->interval(), 60'000);
        QCOMPARE(tv->clockTimer()->interval(), 10'000);
        QCOMPARE(tv->indicatorScenes().size(), pills);
        for (const QString &step : steps) {
            // The signal timeout() takes a private argument that only QTimer is meant to create.
            // The empty braces build it, which lets the test fire the timer at once.
            Q_EMIT tv->sceneTimer()->timeout({});
            QCOMPARE(Tv::sceneName(tv->currentScene()) + u' ' + QString::number(tv->sceneTimer()->interval() / 1000), step);
            QVERIFY(tv->sceneTimer()->isActive());
            // The film has a widget of its own, while the other scenes share one class and are
            // told apart by the scene name in the object name.
            QCOMPARE(tv->body()->objectName(), tv->currentScene() == Tv::Scene::filme ? QStringLiteral("tvFilmScene")
                                                                              : "tvScene_" + Tv::sceneName(tv->currentScene()));
        }
        QCOMPARE(tv->counterText(), counted);
        // Only one body stands at a time; the old ones are gone.
        QCOMPARE(tv->findChildren<TvSceneView *>().size() + tv->findChildren<TvFilmScene *>().size(), 1);
    }

    // The clock ticks and reloads hand the shown scene new data without remaking it.
    void ticksUpdateTheSceneInPlace()
    {
        agendaReplies({}, {});
        TvScreen *tv = openTv();
        QWidget *body = tv->body();
        const QDateTime later = testsupport::weekdayAhead(3).addSecs(600);
        // Moves the clock on by ten minutes after the screen has opened, so the new time can reach
        // the screen's data only through the tick emitted next.
        VenueClock::setClock([later] { return later; });
        Q_EMIT tv->clockTimer()->timeout({});
        QCOMPARE(tv->body(), body);
        QCOMPARE(tv->flowData().agora, later);
        agendaReplies(QJsonArray{QJsonObject{{"date", dayText(0)}, {"startTime", "09:00"}, {"title", "Acme"}}}, {});
        // Made before the reload is triggered, so the signal cannot be missed.
        QSignalSpy loaded(tv, &TvScreen::loadFinished);
        Q_EMIT tv->reloadTimer()->timeout({});
        QVERIFY(loaded.wait());
        QCOMPARE(tv->body(), body);
        QCOMPARE(tv->currentScene(), Tv::Scene::semana);
        // The count changes from nothing to 1 in the same widget, so the reload reached the scene
        // on show and did not only update the screen's own data. The cast holds because the scene
        // is still semana.
        QCOMPARE(static_cast<TvSceneView *>(body)->contagem(), "1");
    }

    void failedLoadKeepsTheData()
    {
        agendaReplies(QJsonArray{QJsonObject{{"date", dayText(0)}, {"startTime", "09:00"}, {"title", "Acme"}}}, {});
        TvScreen *tv = openTv();
        // The 500 answers the reload, not the first load, which has already brought one
        // engagement. loadFinished comes after a failed load too, so the test can wait for it.
        fx->server().scriptNextReply("GET", "/api/kiosk/agenda", standin::HttpResponse::json(500, QJsonObject{}));
        QSignalSpy loaded(tv, &TvScreen::loadFinished);
        Q_EMIT tv->reloadTimer()->timeout({});
        QVERIFY(loaded.wait());
        QCOMPARE(tv->flowData().engagements.size(), 1);
    }

    // A, B and C lie in this week, on Wednesday, Thursday and Monday, so semana counts 3. Today
    // has one engagement and two bookings, again 3. D, twelve days on, is the one entry for
    // proximos, and salas counts the two bookings of today and not tomorrow's.
    void scenesCount_data()
    {
        QTest::addColumn<int>("currentScene");
        QTest::addColumn<QString>("count");
        QTest::newRow("semana") << int(Tv::Scene::semana) << "3";
        QTest::newRow("hoje") << int(Tv::Scene::hoje) << "3";
        QTest::newRow("proximos") << int(Tv::Scene::proximos) << "1";
        QTest::newRow("salas") << int(Tv::Scene::salas) << "2";
    }
    void scenesCount()
    {
        QFETCH(int, currentScene);
        QFETCH(QString, count);
        Tv::TvData d;
        d.agora = testsupport::weekdayAhead(3);
        d.hoje = dayText(0);
        d.engagements = {QJsonObject{{"date", dayText(0)}, {"title", "A"}}, QJsonObject{{"date", dayText(1)}, {"title", "B"}},
                         QJsonObject{{"date", dayText(-2)}, {"title", "C"}}, QJsonObject{{"date", dayText(12)}, {"title", "D"}}};
        d.roomBookings = {QJsonObject{{"date", dayText(0)}, {"room", "AGILE_SPACE"}},
                          QJsonObject{{"date", dayText(0)}, {"room", "BRIEFING_ROOM"}},
                          QJsonObject{{"date", dayText(1)}, {"room", "BRIEFING_ROOM"}}};
        // The view has no parent and is never shown: the count comes from the data, so no painting
        // is needed.
        TvSceneView view(Tv::Scene(currentScene), d);
        QCOMPARE(view.contagem(), count);
    }

    // A room whose name wraps still shows every one of its first four bookings: the
    // name gives way, never a booking (1280 x 820 once hid an afternoon booking).
    void roomsTodayShowsEveryBooking_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        // The size is that of the scene, not of the window: 1184 is the window's 1280 less 96, as
        // 1824 in the last row is 1920 less 96.
        QTest::newRow("1280 x 820") << "en" << QSize(1184, 560);
        QTest::newRow("narrow two columns") << "en" << QSize(1000, 560);
        QTest::newRow("malayalam names") << "ml" << QSize(1184, 560);
        QTest::newRow("full HD") << "en" << QSize(1824, 800);
    }
    void roomsTodayShowsEveryBooking()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        L10n::setLanguage(language);
        // A failed check returns from the test early. The guard puts English back on that path as
        // well, so later tests do not run in Malayalam.
        const auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        Tv::TvData d;
        d.agora = testsupport::weekdayAhead(3);
        d.hoje = dayText(0);
        // Five bookings for one room, one more than the four a card shows. The 17:00 booking has
        // to be missing from the result and the 14:00 one present.
        const QStringList spans{"08:00-09:00", "10:00-11:00", "12:00-13:00", "14:00-16:00", "17:00-18:00"};
        for (const QString &s : spans)
            d.roomBookings << QJsonObject{{"date", dayText(0)}, {"room", "CONFERENCE_ROOM"},
                                          {"startTime", s.section('-', 0, 0)}, {"endTime", s.section('-', 1, 1)}};
        d.roomBookings << QJsonObject{{"date", dayText(0)}, {"room", "THINKING_SPACE"}, {"startTime", "09:00"}, {"endTime", "09:30"}};
        TvSceneView view(Tv::Scene::salas, d);
        view.resize(size);
        // Renders the hidden view once at the size under test, before the shown spans are read.
        view.grab();
        // The shown text joins start and end with an en dash, not the hyphen used in the list
        // above.
        QCOMPARE(view.shownSpans(RoomType::CONFERENCE_ROOM),
                 (QStringList{QStringLiteral("08:00\u201309:00"), QStringLiteral("10:00\u201311:00"),
                              QStringLiteral("12:00\u201313:00"), QStringLiteral("14:00\u201316:00")}));
        QCOMPARE(view.shownSpans(RoomType::THINKING_SPACE), QStringList{QStringLiteral("09:00\u201309:30")});
    }

    // The scenes at the smallest window, a usual one and a full-HD wall, in a Latin and
    // two Indic scripts, with a week like the demo's: every piece stays inside its own
    // card, no two pieces of a card overlap, and what must be read whole (the day's
    // number and count, a room's state and name, the counters' labels, the header's
    // date) is not cut short.
    void scenesFitTheirCards_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        const std::pair<Tv::Scene, const char *> scenes[] = {
            {Tv::Scene::semana, "week"}, {Tv::Scene::filme, "film"}, {Tv::Scene::salas, "rooms"}};
        const std::pair<QSize, const char *> sizes[] = {
            {QSize(880, 620), "880x620"}, {QSize(900, 700), "900x700"}, {QSize(1600, 1000), "1600x1000"},
            {QSize(1920, 1080), "1920x1080"}};
        // Three scenes, three languages and four sizes make 36 rows, each named after its three
        // parts, so a failure tells at once where the layout breaks.
        for (const auto &[scene, sceneName] : scenes)
            for (const QString language : {QStringLiteral("en"), QStringLiteral("ta"), QStringLiteral("ml")})
                for (const auto &[size, sizeName] : sizes)
                    QTest::addRow("%s %s %s", sceneName, qPrintable(language), sizeName) << int(scene) << language << size;
    }
    void scenesFitTheirCards()
    {
        QFETCH(int, scene);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        L10n::setLanguage(language);
        const auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        // Monday to Friday of the week hold 2, 1, 5, 2 and 2 engagements; today is Wednesday.
        const QList<QStringList> week{{"Lakeside Bank", "Helios Energy"},
                                      {"Innovation Breakfast"},
                                      {"Quanta Systems", "Northwind Retail", "Medica Labs", "Atlas Freight", "AI Demo Day"},
                                      {"Medica Labs", "Atlas Freight"},
                                      {"Harbour Logistics", "AI Demo Day"}};
        QJsonArray engagements;
        // Row d is d - 2 days from Wednesday, so row 0 is Monday. Start times run from 09:30 in
        // steps of one hour, padded to two digits, and the fifth entry is at 13:30. The second
        // entry of each day is an event, the others are visits.
        for (int d = 0; d < week.size(); ++d)
            for (int k = 0; k < week[d].size(); ++k)
                engagements << QJsonObject{{"date", dayText(d - 2)}, {"startTime", QStringLiteral("%1:30").arg(9 + k, 2, 10, QLatin1Char('0'))},
                                           {"title", week[d][k]}, {"kind", k == 1 ? QStringLiteral("EVENT") : QStringLiteral("VISIT")}};
        QJsonArray rooms;
        // The rooms are filled unevenly on purpose: AGILE_SPACE has three bookings, two of them
        // back to back at 13:00, and BRIEFING_ROOM one late in the day.
        const std::tuple<const char *, const char *, const char *> bookings[] = {
            {"CONFERENCE_ROOM", "09:00", "10:30"}, {"CONFERENCE_ROOM", "14:00", "16:00"}, {"BRIEFING_ROOM", "17:00", "18:00"},
            {"THINKING_SPACE", "11:00", "12:00"},  {"AGILE_SPACE", "08:00", "12:00"},     {"AGILE_SPACE", "12:30", "13:00"},
            {"AGILE_SPACE", "13:00", "18:00"}};
        for (const auto &[room, start, end] : bookings)
            rooms << QJsonObject{{"room", room}, {"date", dayText(0)}, {"startTime", start}, {"endTime", end}};
        agendaReplies(engagements, rooms);
        window->resize(size);
        auto *tv = new TvScreen(window.get());
        tv->setGeometry(QRect(QPoint(0, 0), size));
        tv->show();
        QTRY_VERIFY(!tv->isLoading());
        // Steps through the cycle until the wanted scene is on show. The data gives semana, hoje,
        // filme and salas, so filme takes two steps and salas three. The limit of six ends the
        // loop if the scene never comes, and the check after it then fails.
        for (int i = 0; i < 6 && tv->currentScene() != Tv::Scene(scene); ++i)
            Q_EMIT tv->sceneTimer()->timeout({});
        QCOMPARE(tv->currentScene(), Tv::Scene(scene));
        // The film scene's cards rise into place. Their boxes are compared only after the last one
        // has arrived, since a card on its way would be measured in the wrong place.
        if (auto *film = qobject_cast<TvFilmScene *>(tv->body()))
            QTRY_COMPARE(film->rise().constLast(), 1.0);
        // Paints the screen at its final state, so the cards and boxes read below belong to this
        // size and language.
        tv->grab();

        QVERIFY(tv->dateWhole());
        QVERIFY(tv->dateBox().right() <= tv->timeBox().left());
        QList<QRectF> cards;
        QList<KioskPaint::DrawnBox> boxes;
        if (auto *film = qobject_cast<TvFilmScene *>(tv->body())) {
            cards = film->drawnCards();
            boxes = film->drawnBoxes();
        } else {
            auto *view = qobject_cast<TvSceneView *>(tv->body());
            QVERIFY(view);
            cards = view->drawnCards();
            boxes = view->drawnBoxes();
        }
        // Four room cards, six cards on the film scene, and one card for each of the five
        // weekdays. A fixed number also keeps the loops below from passing on an empty list.
        QCOMPARE(cards.size(), scene == int(Tv::Scene::salas) ? 4 : scene == int(Tv::Scene::filme) ? 6 : 5);
        // The cards are in the body's own coordinates, so its rectangle starts at 0, 0 and not at
        // its place in the screen.
        const QRectF body(QPointF(0, 0), QSizeF(tv->body()->size()));
        for (qsizetype i = 0; i < cards.size(); ++i) {
            // Half a pixel of slack on each side allows for rounding in fractional coordinates.
            QVERIFY2(body.adjusted(-0.5, -0.5, 0.5, 0.5).contains(cards[i]), qPrintable(QString::number(i)));
            for (qsizetype j = i + 1; j < cards.size(); ++j)
                QVERIFY(!cards[i].intersects(cards[j]));
        }
        // Every card shows something beyond its date or state.
        for (qsizetype c = 0; c < cards.size(); ++c)
            QVERIFY(std::count_if(boxes.cbegin(), boxes.cend(), [c](const auto &b) { return b.card == c; }) >= 2);
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            const auto &b = boxes[i];
            const QString what = b.what + u' ' + QString::number(b.card);
            QVERIFY2(b.whole, qPrintable(what + QStringLiteral(" is cut")));
            // The index is checked before it is used, so a box that belongs to no card fails here
            // and does not read outside the list.
            QVERIFY2(b.card >= 0 && cards[b.card].adjusted(-0.5, -0.5, 0.5, 0.5).contains(b.box),
                     qPrintable(what + QStringLiteral(" leaves its card")));
            for (qsizetype j = i + 1; j < boxes.size(); ++j) {
                // Boxes of different cards need no comparison: each lies inside its own card, and
                // the cards were shown above not to intersect.
                if (boxes[j].card != b.card)
                    continue;
                // Pieces may touch or share a sliver. It is an overlap only when the common part
                // is at least half a pixel both wide and high.
                const QRectF both = b.box.intersected(boxes[j].box);
                QVERIFY2(both.width() < 0.5 || both.height() < 0.5, qPrintable(what + QStringLiteral(" over ") + boxes[j].what));
            }
        }
    }

    // The header (brand, date, time) stands from the first frame, before the first
    // load has ended.
    void headerShowsWhileLoading()
    {
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{});
        // Three seconds keep the load open well past the grab below, so the picture surely shows
        // the state before any data.
        slow.delayMs = 3'000;
        fx->server().scriptNextReply("GET", "/api/kiosk/agenda", slow);
        auto *tv = new TvScreen(window.get());
        tv->setGeometry(0, 0, 1280, 820);
        tv->show();
        QVERIFY(tv->isLoading());
        const QImage shot = tv->grab().toImage();
        int bright = 0;
        // Looks at every second pixel of the header area, 60 rows of 592 samples. Counting light
        // pixels shows that text is there without tying the test to a font or an exact position.
        for (int y = 28; y < 148; y += 2)
            for (int x = 48; x < 1232; x += 2)
                bright += qGray(shot.pixel(x, y)) > 200;
        QVERIFY2(bright > 200, qPrintable(QString::number(bright)));
    }

    // The wide layout takes at most eight entries and splits them four to a column, the left one
    // first: seven give 4 and 3, and three all stay on the left. The narrow layout has a single
    // column, so all seven are in it.
    void comingUpColumns_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        QTest::newRow("seven, wide") << 7 << 1824 << 4;
        QTest::newRow("ten, wide: eight taken") << 10 << 1824 << 4;
        QTest::newRow("three, wide") << 3 << 1824 << 3;
        QTest::newRow("seven, narrow") << 7 << 1000 << 7;
    }
    void comingUpColumns()
    {
        QFETCH(int, entries);
        QFETCH(int, width);
        QFETCH(int, left);
        Tv::TvData d;
        d.agora = testsupport::weekdayAhead(3);
        d.hoje = dayText(0);
        // Ten days after Wednesday is the Saturday of the next week, so all the entries lie
        // outside the current week and belong to proximos.
        for (int i = 0; i < entries; ++i)
            d.engagements << QJsonObject{{"date", dayText(10 + i)}, {"title", QString::number(i)}};
        TvSceneView view(Tv::Scene::proximos, d);
        view.resize(width, 800);
        QCOMPARE(view.leftColumnCount(), left);
    }

    void filmStartsThenPlays()
    {
        TvFilmScene *scene = filmScene();
        QCOMPARE(players.size(), 1);
        FakeFilmPlayer *player = players.constFirst();
        // The scene opens the film as soon as it is made, from the service's own address.
        QCOMPARE(player->opened, QUrl(fx->baseUrl() + "/uploads/orvela-launch.mp4"));
        QCOMPARE(scene->filme(), TvFilmScene::Film::Waiting);
        QVERIFY(!scene->findChild<QWidget *>("tvFilmProgress"));
        player->initialise();
        QCOMPARE(player->starts, 1);
        // Starting the player is not enough. The scene keeps waiting until the player reports that
        // it plays, and only then adds the progress bar.
        QCOMPARE(scene->filme(), TvFilmScene::Film::Waiting);
        player->play();
        QCOMPARE(scene->filme(), TvFilmScene::Film::Playing);
        QVERIFY(scene->findChild<QWidget *>("tvFilmProgress"));
        // A late failure of a playing film leaves it playing.
        player->fail();
        QCOMPARE(scene->filme(), TvFilmScene::Film::Playing);
        // The player goes with the scene.
        delete scene;
        // The QPointer was set when the factory made the player, so null here means that deleting
        // the scene deleted the player too.
        QVERIFY(players.constFirst().isNull());
    }

    // A film that reports playing but stands on one picture is started again; one that
    // moves on is left alone.
    void stalledFilmStartsAgain()
    {
        TvFilmScene *scene = filmScene();
        FakeFilmPlayer *player = players.constFirst();
        player->initialise();
        player->play();
        player->moveTo(1000, 6000);
        QVERIFY(scene->stallTimer()->isActive());
        // The first check has only one position to note. The second finds that the film has moved
        // from 1000 to 1400 and leaves it alone, and the third finds 1400 again and starts it once
        // more. The state stays Playing, so the panel does not change during the restart.
        Q_EMIT scene->stallTimer()->timeout({});
        player->moveTo(1400, 6000);
        Q_EMIT scene->stallTimer()->timeout({});
        QCOMPARE(player->restarts, 0);
        Q_EMIT scene->stallTimer()->timeout({});
        QCOMPARE(player->restarts, 1);
        QCOMPARE(scene->filme(), TvFilmScene::Film::Playing);
    }

    // A failure before the film has played ends the matter for this scene. A player that becomes
    // ready later is not even started, so the fallback cannot flip back to the film.
    void filmFailureIsFinal()
    {
        TvFilmScene *scene = filmScene();
        FakeFilmPlayer *player = players.constFirst();
        player->fail();
        QCOMPARE(scene->filme(), TvFilmScene::Film::Failed);
        player->initialise();
        player->play();
        QCOMPARE(player->starts, 0);
        QCOMPARE(scene->filme(), TvFilmScene::Film::Failed);
    }

    // The share of the film played, in thousandths. An unknown length gives 0 and no division by
    // zero, and a position past the end stops at 1000.
    void progress_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<int>("thousandths");
        QTest::newRow("length unknown") << qint64(500) << qint64(0) << 0;
        QTest::newRow("start") << qint64(0) << qint64(8000) << 0;
        // 1 of 1999 is 0.5003 thousandths. Rounding gives 1 where cutting off would give 0.
        QTest::newRow("rounded") << qint64(1) << qint64(1999) << 1;
        QTest::newRow("half") << qint64(4000) << qint64(8000) << 500;
        QTest::newRow("past the end") << qint64(9000) << qint64(8000) << 1000;
    }
    void progress()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, duration);
        QFETCH(int, thousandths);
        QCOMPARE(TvFilmScene::progressThousandths(position, duration), thousandths);
    }

    void reducedMotionShowsThePanelAtOnce()
    {
        ReducedMotion::setInstance(std::make_shared<StillMotion>());
        // Turns normal animation back on. At scale 0 the panel would be in place at once anyway,
        // and the test could not tell whether the reduced motion setting did it.
        Motion::setScale(1);
        TvFilmScene *scene = filmScene();
        QTRY_VERIFY(!scene->rise().isEmpty() && scene->rise().constLast() == 1.0);
        // Each part has to be fully in place, not only the last one that the wait above looked at.
        for (qreal v : scene->rise())
            QCOMPARE(v, 1.0);
        Motion::setScale(0);
    }

    // The QR code on the panel reads, with a real reader, as the public booking site.
    void qrCodeReadsAsThePublicAddress()
    {
        const QString zbar = tool("zbarimg");
        QVERIFY2(!zbar.isEmpty(), "zbarimg is missing: install zbar-tools (scripts/install-deps)");
        // Set before the scene is made and removed only after the grab, so the code is drawn with
        // this address. The query part shows that the address is encoded whole.
        qputenv("ORVELA_PUBLIC_WEB_URL", "https://book.orvela.example/visit?from=lobby");
        TvFilmScene *scene = filmScene();
        // The footer with the code rises in after the first frame.
        QTRY_VERIFY(!scene->rise().isEmpty() && scene->rise().constLast() == 1.0);
        const QImage shot = scene->grab().toImage();
        qunsetenv("ORVELA_PUBLIC_WEB_URL");
        const QRect code = scene->qrRect();
        QVERIFY(!code.isEmpty());
        QCOMPARE(code.width(), 74);
        // The screen's own tile gives a 7-pixel quiet zone; a camera frames more, so
        // the test pads the crop with white as the wall around it would be.
        QImage framed(code.width() * 4 + 80, code.height() * 4 + 80, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter p(&framed);
        p.drawImage(QRect(40, 40, code.width() * 4, code.height() * 4), shot.copy(code));
        // The painter has to let go of the image before it is saved.
        p.end();
        QTemporaryDir dir;
        const QString png = dir.filePath("qr.png");
        QVERIFY(framed.save(png));
        QProcess z;
        // With --raw the reader prints the bare content without a type in front, and trimming
        // removes the line end, so the output can be compared with the address directly.
        z.start(zbar, {"--raw", "-q", png});
        QVERIFY(z.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(z.readAllStandardOutput()).trimmed(),
                 QStringLiteral("https://book.orvela.example/visit?from=lobby"));
    }

    // The real player: the stand-in serves a clip made now with ffmpeg.
    void realFilmPlaysFromTheService()
    {
        const QString ffmpeg = tool("ffmpeg");
        QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg is missing: install it (scripts/install-deps)");
        QTemporaryDir dir;
        const QString clip = dir.filePath("film.mp4");
        QProcess make;
        make.start(testsupport::sourceDir() + "/scripts/make-film", {clip, "2"});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        QFile f(clip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", f.readAll());
        // Drops the fake set in init(). This has to come before filmScene(), which makes the
        // player.
        FilmPlayer::setFactory({});
        TvFilmScene *scene = filmScene();
        // Waits for either outcome and not for Playing alone, so a film that fails is reported at
        // once by the next line instead of after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(scene->filme() != TvFilmScene::Film::Waiting, 20000);
        QCOMPARE(scene->filme(), TvFilmScene::Film::Playing);
        // Playing is only a state. A frame that is not null shows that the clip was really
        // decoded.
        QTRY_VERIFY_WITH_TIMEOUT(!scene->player()->frame().isNull(), 20000);
    }

    // The copy of the film is checked against the service's at each appearance: the
    // same film is not downloaded again, a changed one is.
    void filmCopyFollowsTheService()
    {
        const QString ffmpeg = tool("ffmpeg");
        QVERIFY2(!ffmpeg.isEmpty(), "ffmpeg is missing: install it (scripts/install-deps)");
        QTemporaryDir dir;
        // Gives an empty array when the clip cannot be made or read. The check after both calls
        // turns that into a failure.
        const auto clip = [&](const QString &name, const QString &seconds) {
            QProcess make;
            make.start(testsupport::sourceDir() + "/scripts/make-film", {dir.filePath(name), seconds});
            make.waitForFinished(60000);
            QFile f(dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray first = clip("a.mp4", "1");
        const QByteArray second = clip("b.mp4", "2");
        // The two clips have to differ, or the last step would not offer the service's copy as
        // changed.
        QVERIFY(!first.isEmpty() && !second.isEmpty() && first != second);
        FilmPlayer::setFactory({});
        // One full appearance: make the scene, wait until the film plays or fails, delete it. The
        // wait sits in its own lambda so that the scene is deleted even after a timeout.
        const auto appear = [&] {
            TvFilmScene *scene = filmScene();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(scene->filme() != TvFilmScene::Film::Waiting, 20000); }();
            delete scene;
        };
        const auto count = [&](const QByteArray &method, bool conditional) {
            int n = 0;
            // The comparison binds tighter than &&, so the last term asks whether the presence of
            // If-None-Match equals conditional. True counts requests that carry the header, false
            // those without it.
            for (const auto &r : fx->server().receivedRequests())
                n += r.method == method && r.path() == u"/uploads/orvela-launch.mp4"
                     && !r.header("If-None-Match").isEmpty() == conditional;
            return n;
        };
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", first);
        appear();
        // The first appearance sets the base, and the later checks look at the increase. An
        // unchanged film costs one conditional HEAD and no GET. The changed one costs one more
        // HEAD and exactly one GET.
        const int checks = count("HEAD", true);
        const int downloads = count("GET", false);
        QVERIFY(downloads >= 1);
        appear();
        QCOMPARE(count("HEAD", true), checks + 1);
        QCOMPARE(count("GET", false), downloads);
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", second);
        appear();
        QCOMPARE(count("HEAD", true), checks + 2);
        QCOMPARE(count("GET", false), downloads + 1);
    }

    void missingFilmShowsTheFallback()
    {
        // With the real player and a service that was given no film, the request itself has to
        // fail. The scene must then leave Waiting by itself and end as Failed.
        FilmPlayer::setFactory({});
        TvFilmScene *scene = filmScene();
        QTRY_VERIFY_WITH_TIMEOUT(scene->filme() != TvFilmScene::Film::Waiting, 20000);
        QCOMPARE(scene->filme(), TvFilmScene::Film::Failed);
    }
};

// The tests create widgets, so they need the QApplication that this macro sets up when Qt Widgets
// is linked.
QTEST_MAIN(TestTvScreen)
#include "tst_tv_screen.moc"
