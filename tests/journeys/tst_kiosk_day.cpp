// The kiosk account's day through the assembled program. A lobby device set to the kiosk
// signs in with the kiosk account and lands on the overview of the rooms; a walk-in
// visitor books a room by name (the room's card then counts the taken starts), the next
// visitor walks away half-way and the idle reset clears the form, a third leaves a name
// typed in when the kiosk's session ends at the service. Staff sign the device in again
// as the wall TV (its default page): nothing of the kiosk is left, and the TV cycles
// through its scenes, the rooms of today carrying the walk-in.
#include "journeys/journey_driver.h"
#include "support/standin_app.h"

#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/kiosk/kiosk_rules.h"
#include "services/kiosk/tv_rules.h"
#include "widgets/kiosk/kiosk_room_card.h"

#include <QRegularExpression>
#include <QSignalSpy>

using namespace journeys;

class TestKioskDay : public QObject, public JourneyProgram
{
    Q_OBJECT

    // The fixed moment of each row: a working day three weeks ahead, at ten past ten.
    QDateTime moment;

    static QString cardName(RoomType room) { return QStringLiteral("kioskRoomCard_") + RoomBooking::code(room); }
    static QString slotName(int minutes) { return QStringLiteral("kioskSlot_") + Kiosk::timeText(minutes).remove(u':'); }

    KioskScreen *kiosk() const { return qobject_cast<KioskScreen *>(named(QStringLiteral("kioskScreen"))); }
    TvScreen *tv() const { return qobject_cast<TvScreen *>(named(QStringLiteral("tvScreen"))); }

    // The number of free starts a room's card tells a screen reader.
    int slotsHeard(RoomType room) const
    {
        QWidget *card = named(cardName(room));
        if (!card)
            return -1;
        const auto match = QRegularExpression(QStringLiteral("\\d+")).match(card->accessibleDescription());
        return match.hasMatch() ? match.captured().toInt() : -1;
    }

    // The first start the open room offers that is free for `minutes` from `from` on.
    int freeStart(RoomType room, int from, int minutes) const
    {
        const int now = Kiosk::minuteOfDay(moment);
        for (int start : Kiosk::startTimes())
            if (start >= from && Kiosk::freeSlot(kiosk()->todaysList(), room, start, minutes, now))
                return start;
        return -1;
    }

    // Opens a room from the overview and picks its first free start: a click on the card
    // and the tile, or Tab to the card, Space, and Space on the start the keyboard is
    // taken to.
    void openRoomAndPickFirstStart(RoomType room)
    {
        use(cardName(room));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(kiosk()->openRoom() == room);
        const int first = freeStart(room, 0, 30);
        QVERIFY(first >= 0);
        if (byKeys())
            QTRY_VERIFY2(focusedOn(slotName(first), {}), qPrintable(testsupport::focusDescription()));
        use(slotName(first));
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(kiosk()->chosenStart().value_or(QString()), Kiosk::timeText(first));
    }

    // The room bookings of the venue's day, as the service holds them.
    QList<QJsonObject> roomsBookedToday() const
    {
        const auto reply = reviewtest::call(*service, "GET", "/api/kiosk/agenda", {},
                                            reviewtest::signIn(*service, QStringLiteral("kiosk.lobby")));
        return Kiosk::todaysList(reviewtest::object(reply), Kiosk::dateText(moment.date()));
    }

private Q_SLOTS:
    // Animations, page transitions and drawer delays end at once.
    void initTestCase() { testsupport::switchOffDelays(); }
    void init()
    {
        moment = testsupport::weekdayAhead();
        const QDateTime fixed = moment;
        startProgram([fixed] { return fixed; });
    }
    void cleanup()
    {
        stopProgram();
        qunsetenv("ORVELA_KIOSK_START_PAGE");
    }

    void lobbyWalkInIdleThenWallTv_data() { inputAndLanguageRows(QStringLiteral("ta")); }
    void lobbyWalkInIdleThenWallTv()
    {
        QFETCH(Input, mode);
        QFETCH(QString, language);
        input = mode;
        chooseLanguage(language);
        JOURNEY_STOP_ON_FAILURE();

        // ---- the device is set up as the lobby kiosk: the kiosk account lands on the overview.
        qputenv("ORVELA_KIOSK_START_PAGE", "/kiosk");
        signIn(QStringLiteral("kiosk.lobby"), {}, QStringLiteral("/kiosk"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(kiosk() && !kiosk()->isLoading());
        QVERIFY(named(QStringLiteral("kioskOverview")));
        for (RoomType room : RoomBooking::displayOrder()) {
            QWidget *card = named(cardName(room), RoomBooking::roomLabel(room));
            QVERIFY2(card, qPrintable(cardName(room)));
            QVERIFY2(card->accessibleDescription().contains(JourneyProgram::tr("Free now"))
                         || card->accessibleDescription().contains(JourneyProgram::tr("In use")),
                     qPrintable(card->accessibleDescription()));
        }
        QVERIFY(!kiosk()->idleTimer()->isActive()); // the overview waits for nobody

        // ---- a walk-in: the briefing room for an hour, booked by name.
        const RoomType walkInRoom = RoomType::BRIEFING_ROOM;
        const int slotsBefore = slotsHeard(walkInRoom);
        QVERIFY(slotsBefore > 2);
        use(cardName(walkInRoom));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(kiosk()->openRoom() == walkInRoom);
        QVERIFY(named(QStringLiteral("kioskBackButton")));
        // A start an hour or more ahead that is free for the hour (the arrows choose as
        // they move, so the keyboard walks there from the first free one).
        const int start = freeStart(walkInRoom, 11 * 60 + 30, 60);
        QVERIFY(start >= 0);
        choose(slotName(start), slotName(freeStart(walkInRoom, 0, 30)));
        JOURNEY_STOP_ON_FAILURE();
        choose(QStringLiteral("kioskDuration_60"), QStringLiteral("kioskDuration_30"));
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(kiosk()->chosenStart().value_or(QString()), Kiosk::timeText(start));
        fill(QStringLiteral("kioskNameField"), QStringLiteral("Lena Ford"), JourneyProgram::tr("Your name"));
        JOURNEY_STOP_ON_FAILURE();
        QSignalSpy finished(kiosk(), &KioskScreen::bookingFinished);
        use(QStringLiteral("kioskBookButton"), L10n::trArgs(QStringLiteral("Book %s"), {Kiosk::timeText(start)}));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY2(finished.constFirst().constFirst().toBool(), qPrintable(spoken()));
        // Booked at the service for the venue's day, in the visitor's name.
        const auto booked = [&](const QList<QJsonObject> &list) {
            for (const QJsonObject &e : list)
                if (e.value(QStringLiteral("room")) == RoomBooking::code(walkInRoom)
                    && e.value(QStringLiteral("startTime")) == Kiosk::timeText(start)
                    && e.value(QStringLiteral("endTime")) == Kiosk::timeText(start + 60))
                    return e;
            return QJsonObject();
        };
        QVERIFY(!booked(roomsBookedToday()).isEmpty());
        QStringList sentNames;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "POST" && r.path() == u"/api/rooms")
                sentNames << QJsonDocument::fromJson(r.body).object().value(QStringLiteral("purpose")).toString();
        QCOMPARE(sentNames, QStringList{QStringLiteral("Walk-in \u00B7 Lena Ford")});
        // The kiosk is back on its overview for the next visitor, the room's card telling
        // of the two half-hour starts the hour took.
        QTRY_VERIFY(!kiosk()->openRoom() && named(QStringLiteral("kioskOverview")));
        QTRY_COMPARE(slotsHeard(walkInRoom), slotsBefore - 2);
        QVERIFY(!named(QStringLiteral("kioskNameField")));
        QVERIFY(kiosk()->nameField()->text().isEmpty());
        if (byKeys())
            QTRY_VERIFY2(focusedOn(cardName(walkInRoom), {}), qPrintable(testsupport::focusDescription()));

        // ---- the next visitor picks a start, types a name and walks away: the idle reset.
        openRoomAndPickFirstStart(RoomType::CONFERENCE_ROOM);
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("kioskNameField"), QStringLiteral("Omar Haddad"), JourneyProgram::tr("Your name"));
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(kiosk()->idleTimer()->isActive());
        Q_EMIT kiosk()->idleTimer()->timeout({});
        QTRY_VERIFY(!kiosk()->openRoom() && named(QStringLiteral("kioskOverview")));
        QVERIFY(!kiosk()->chosenStart());
        QVERIFY(kiosk()->nameField()->text().isEmpty());
        QVERIFY(!heard(QStringLiteral("Omar Haddad")));
        QVERIFY(!kiosk()->idleTimer()->isActive());
        // The keyboard is back on the room the visitor left, not on the hidden form.
        if (byKeys())
            QTRY_VERIFY2(focusedOn(cardName(RoomType::CONFERENCE_ROOM), {}), qPrintable(testsupport::focusDescription()));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/kiosk"));
        QVERIFY(view()->auth()->currentUser());

        // ---- a third visitor is half-way when the kiosk's session ends at the service
        // (it ran out, or an administrator ended it): the next refresh is refused and the
        // device shows the sign-in page.
        openRoomAndPickFirstStart(RoomType::THINKING_SPACE);
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("kioskNameField"), QStringLiteral("Priya Raman"), JourneyProgram::tr("Your name"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(heard(QStringLiteral("Priya Raman")));
        const QString token = ApiService::instance().sessionCookie().value_or(QString()).section(u'=', 1).section(u';', 0, 0);
        QVERIFY(!token.isEmpty());
        QCOMPARE(reviewtest::call(*service, "POST", "/api/auth/logout", {}, token).status, 200);
        Q_EMIT kiosk()->refreshTimer()->timeout({});
        QTRY_VERIFY(!view()->auth()->currentUser());
        toSignInPage();
        JOURNEY_STOP_ON_FAILURE();

        // ---- staff turn the device into the wall TV (its default) and sign in again.
        qunsetenv("ORVELA_KIOSK_START_PAGE");
        signIn(QStringLiteral("kiosk.lobby"), {}, QStringLiteral("/tv"));
        JOURNEY_STOP_ON_FAILURE();
        TvScreen *screen = nullptr;
        QTRY_VERIFY((screen = tv()) && !screen->isLoading());
        QTRY_VERIFY(window->findChildren<KioskScreen *>().isEmpty());
        for (QLineEdit *edit : window->findChildren<QLineEdit *>())
            QVERIFY2(!edit->text().contains(u"Priya"), qPrintable(testsupport::widgetPath(edit)));
        QVERIFY(!heard(QStringLiteral("Priya Raman")));
        QCOMPARE(openPanels(), 0);
        // Nothing on the wall for a passer-by to press.
        QVERIFY(screen->findChildren<QAbstractButton *>().isEmpty());

        // ---- the wall TV's cycle: every scene with something to show, one per turn, and
        // round to the first again; today's rooms carry the walk-in.
        const QList<Tv::Scene> cycle = screen->indicatorScenes();
        for (Tv::Scene scene : {Tv::Scene::hoje, Tv::Scene::filme, Tv::Scene::salas})
            QVERIFY2(cycle.contains(scene), qPrintable(Tv::sceneName(scene)));
        QVERIFY(!booked(screen->flowData().salasHoje()).isEmpty());
        const auto title = [](Tv::Scene scene) {
            switch (scene) {
            case Tv::Scene::semana: return JourneyProgram::tr("This week");
            case Tv::Scene::hoje: return JourneyProgram::tr("Today");
            case Tv::Scene::proximos: return JourneyProgram::tr("Coming up");
            case Tv::Scene::salas: return JourneyProgram::tr("Rooms today");
            case Tv::Scene::filme: break;
            }
            return QString();
        };
        QSignalSpy turned(screen, &TvScreen::sceneChanged);
        const Tv::Scene first = screen->currentScene();
        const int counted = screen->counterText();
        QList<Tv::Scene> seen;
        for (int turn = 0; turn < cycle.size(); ++turn) {
            // The next turn is due; it comes as the single-shot timer firing, which
            // leaves the timer stopped until the TV sets the following turn.
            QVERIFY2(screen->sceneTimer()->isActive(), qPrintable(Tv::sceneName(screen->currentScene())));
            screen->sceneTimer()->stop();
            Q_EMIT screen->sceneTimer()->timeout({});
            QCOMPARE(turned.size(), turn + 1);
            const Tv::Scene now = screen->currentScene();
            QVERIFY2(!seen.contains(now), qPrintable(Tv::sceneName(now)));
            seen << now;
            QTRY_VERIFY(screen->body());
            if (now == Tv::Scene::filme) {
                QCOMPARE(screen->body()->objectName(), QStringLiteral("tvFilmScene"));
            } else {
                QCOMPARE(screen->body()->objectName(), QStringLiteral("tvScene_") + Tv::sceneName(now));
                QTRY_VERIFY2(heard(title(now)), qPrintable(title(now)));
            }
        }
        QVERIFY(screen->sceneTimer()->isActive());
        QCOMPARE(screen->currentScene(), cycle.contains(first) ? first : cycle.last());
        QCOMPARE(screen->counterText(), counted + int(cycle.size()));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/tv"));
        QVERIFY(view()->auth()->currentUser());
    }
};

QTEST_MAIN(TestKioskDay)
#include "tst_kiosk_day.moc"
