// The rooms screen, its day panel and form, the room booking details and the agenda,
// against the stand-in: what the cards show, the quiet refresh while today is shown,
// booking a room (and the service refusing one), acting on a room booking by role, and
// the agenda following the bookings channel.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "models/booking.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "screens/rooms/agenda_screen.h"
#include "screens/rooms/room_booking_details_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "platform/ui/share.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/rooms/room_rules.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "support/fake_credential_store.h"
#include "support/test_support.h"
#include "utils/venue_clock.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"
#include "widgets/rooms/room_booking_form.h"
#include "widgets/rooms/room_day_panel.h"
#include "widgets/rooms/rooms_ui.h"
#include "widgets/bookings/booking_status_stepper.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>

using testsupport::runTask;

namespace {

// Records where the app was sent.
class RecordingNavigator : public QObject, public Navigator
{
public:
    // One list takes go, push and replace alike, so a test that compares the whole list checks
    // both the target and that exactly one move was made. It cannot tell which of the three calls
    // it was, and a pop leaves no trace.
    QStringList went;
    void go(const QString &location) override { went << location; }
    void push(const QString &location) override { went << location; }
    void pop() override {}
    void replace(const QString &location) override { went << location; }
    // With nothing recorded the index is -1, for which value() returns an empty string instead of
    // reading outside the list.
    QString currentLocation() const override { return went.value(went.size() - 1); }
    void refresh() override {}
};

} // namespace

class TestRoomsScreens : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::StandinFixture> fx;
    // The server answers the screens from this object, and the tests call the same object
    // directly. A booking made by book() is therefore in the reply to a screen's next load.
    std::shared_ptr<standin::StandinService> service;
    // The window is built with a bare pointer to this session, so the session has to outlive it;
    // cleanup() resets the two in that order.
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;
    // Made just by the tests that show a booking's details, since that screen takes its user from
    // here and not from the session. In the other tests it stays null.
    std::unique_ptr<AuthProvider> auth;
    // The date of the shared test moment as ISO text, set in init(). It is the date book() sends
    // and the last part of the availability path that tests script replies for.
    QString day;

    // Signs in on both sides: the cookie makes the service accept the requests sent through
    // ApiService, while the fake session gives the window and the agenda their role. Neither is
    // derived from the other, so the caller must pass a login and a role that belong together.
    void signInAs(const QString &login, const QString &role)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        session->signIn(role);
    }

    // Books directly on the service under a token of its own, so the cookie of whoever is signed
    // in on the screens stays as it was. The returned record is the one from before the approval:
    // with approve set, its status is out of date and a test that needs the new one asks the
    // service again.
    QJsonObject book(const QString &login, const QString &room, const QString &start, const QString &end,
                     bool approve = false)
    {
        const QString token = reviewtest::signIn(*service, login);
        const QJsonObject rb = reviewtest::object(reviewtest::call(
            *service, "POST", "/api/rooms",
            {{"room", room}, {"date", day}, {"startTime", start}, {"endTime", end}, {"purpose", "Sync"}, {"attendees", 3}},
            token));
        // QVERIFY2 leaves its function with a bare return, which a function returning a value does
        // not allow, so it stands in a lambda. A refused booking marks the test as failed here,
        // but book() itself still runs on and returns the record.
        [&] { QVERIFY2(!rb["id"].toString().isEmpty(), qPrintable(QJsonDocument(rb).toJson())); }();
        if (approve)
            reviewtest::call(*service, "POST", "/api/rooms/" + rb["id"].toString().toUtf8() + "/approve", {},
                             reviewtest::signIn(*service, "marco.manager"));
        return rb;
    }

    // Counts the requests of all days together, since the start of the test or the last
    // clearReceivedRequests(). The number says something when compared with one taken earlier,
    // which is how the tests use it.
    int availabilityRequests() const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.path().startsWith(QStringLiteral("/api/rooms/availability/"));
        return n;
    }

    // A drag down from the top of `w`, past the pull threshold, and let go.
    static void pullDown(QWidget *w)
    {
        // The events are sent by hand, in the order press, moves, release, with the position
        // mapped anew for each one.
        const QPoint start(w->width() / 2, 120);
        auto send = [w](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // childAt() gives null where no child lies, and then the widget itself takes the
            // event. The target is looked up for every position, so it may change during the drag;
            // the local position is mapped to that target while the global one keeps following the
            // path over `w`.
            QWidget *target = w->childAt(at) ? w->childAt(at) : w;
            QMouseEvent mapped(type, target->mapFrom(w, at), w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &mapped);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The pull grows in steps of 10 pixels, so the widget sees a drag and not one jump. It
        // ends at twice the threshold plus 40, which leaves room for a pull that follows the
        // pointer at a slower pace.
        for (int dy = 10; dy <= 2 * PullToRefresh::kThreshold + 40; dy += 10)
            send(QEvent::MouseMove, start + QPoint(0, dy), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(0, 2 * PullToRefresh::kThreshold + 40), Qt::NoButton);
    }

    // Gives the last T found in the window's object tree, or null when there is none, so callers
    // wait with QTRY_VERIFY before using it. Visibility is not checked: a test that needs the
    // widget on screen asks isVisible() as well.
    template<typename T>
    T *shown()
    {
        const auto all = nav->findChildren<T *>();
        return all.isEmpty() ? nullptr : all.constLast();
    }

    // Makes the screen a child of the window, so that shown() and the toast search find what opens
    // inside it and resetting the window deletes it. setParent() hides a widget, hence show()
    // comes last. The screen is handed back so that a test can create and keep it in one
    // statement.
    template<typename Screen>
    Screen *show(Screen *screen)
    {
        screen->setParent(nav.get());
        screen->setGeometry(0, 0, 1100, 760);
        screen->show();
        return screen;
    }

private Q_SLOTS:
    // These settings belong to the process and are made once, before the first window exists. The
    // toast scheduler drops the callback it is given, so whatever a toast plans for later does not
    // happen, and a test can still find the toast by its message.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Scale 0 is the resting state that the other tests count on. init() does not set it
        // again, so the tests that switch motion on return it to 0 themselves.
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](std::chrono::milliseconds, QObject *, std::function<void()>) {});
    }

    // Everything a screen may ask for, the credential store, the server and both clocks, is in
    // place before the window is made. The fixture is new for each test, so scripted replies and
    // recorded requests do not carry over.
    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        // One moment, a Tuesday at 10:10, serves both clocks: the service gets it in UTC, the
        // screens in the venue's time. The lambdas hold a copy, so time stands still during a test
        // unless the test sets another clock.
        const QDateTime now = testsupport::weekdayAhead();
        day = now.date().toString(Qt::ISODate);
        service->setClock([now] { return now.toUTC(); });
        VenueClock::setClock([now] { return now; });
        fx->server().setHandler(service);
        // ApiService is a single object shared by all tests, so it is reset before this test's
        // screens use it.
        ApiService::instance().resetForTesting();
        session = std::make_unique<FakeSession>();
        nav = std::make_unique<RootNavigator>(session.get(), appRouterConfig());
        nav->resize(1200, 800);
        nav->show();
    }

    // The window goes before the session it points to, and both go before the server. An empty
    // clock at the end takes away the fixed moment, so that it does not reach beyond this test.
    void cleanup()
    {
        auth.reset();
        nav.reset();
        session.reset();
        // The closed screens end their panels and loads while the stand-in still answers;
        // a request cut off with its server would run on until its time-out.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
        VenueClock::setClock({});
    }

    // Picking another day moves the strip's looks over 200 ms: the old cell empties as
    // the new one fills. Under reduced motion the change is at once.
    void weekCellsAnimateTheirLook()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        // Cells count from Sunday as 0, so 2 is Tuesday, the day of the test clock and the one
        // selected at first, and 3 is Wednesday.
        auto *today = screen->dayCell(2); // a Tuesday
        auto *next = screen->dayCell(3);
        // The selected day is filled with the theme's ink (black, or white when dark).
        const QColor black = today->shownLook().fill;
        QVERIFY(black == QColor(Qt::black) || black == QColor(Qt::white));
        QCOMPARE(next->shownLook().fill.alpha(), 0);

        // Motion has to be on before the click, because the click is what starts the two
        // animations.
        Motion::setScale(1);
        next->click();
        // The animations are fetched and paused before the event loop runs again. From here the
        // test sets their time by hand, so the checks do not depend on how fast the machine is.
        QVariantAnimation *leaving = today->animation();
        QVariantAnimation *coming = next->animation();
        QVERIFY(leaving && coming);
        QCOMPARE(coming->duration(), RoomsUi::WeekDayCell::kAnimationMs);
        leaving->pause();
        coming->pause();
        // Sets both cells to the same point in time, so that the emptying and the filling one can
        // be compared as a user would see them together.
        const auto at = [&](int ms) {
            leaving->setCurrentTime(ms);
            coming->setCurrentTime(ms);
        };
        at(0);
        QCOMPARE(today->shownLook().fill, black);
        QCOMPARE(next->shownLook().fill.alpha(), 0);
        at(100); // half way: both fills half drawn, in the ink, never grey
        // Half of the full alpha 255 is 127.5; taking 128 give or take 2 leaves room for rounding.
        QVERIFY(qAbs(today->shownLook().fill.alpha() - 128) <= 2);
        QVERIFY(qAbs(next->shownLook().fill.alpha() - 128) <= 2);
        // rgb() leaves the alpha out, so this compares the ink alone: the new cell fades in
        // through its opacity while its colour is already the final one.
        QCOMPARE(next->shownLook().fill.rgb(), black.rgb());
        // The outline of today fades in while the fill goes. Half way it must lie strictly between
        // nothing and 77, the alpha it is checked to have at the end.
        QVERIFY(today->shownLook().outline.alpha() > 0 && today->shownLook().outline.alpha() < 77);
        at(200);
        QCOMPARE(today->shownLook(), today->targetLook());
        QCOMPARE(next->shownLook(), next->targetLook());
        QCOMPARE(next->shownLook().fill, black);
        QCOMPARE(today->shownLook().fill.alpha(), 0);
        QCOMPARE(today->shownLook().outline.alpha(), 77); // today keeps its thin outline

        // The motion scale is still 1 here, so it is the reduced-motion setting alone that makes
        // the next click change both cells without an animation. The replacement applies to the
        // process and is taken away again below.
        auto reduced = std::make_shared<fakes::FakeReducedMotion>();
        reduced->value = true;
        ReducedMotion::setInstance(reduced);
        today->click();
        QCOMPARE(today->shownLook().fill, black);
        QCOMPARE(next->shownLook().fill.alpha(), 0);
        ReducedMotion::setInstance({});
        Motion::setScale(0);
    }

    void cardsShowTheDay()
    {
        // Booked early in the morning; shown at 10:10, inside the approved hour.
        const QDateTime early(testsupport::weekdayAhead().date(), QTime(7, 0), VenueClock::zone());
        // The 10:00 slot has to be booked while it still lies ahead, so the service's clock goes
        // back to 07:00 for the bookings and returns to 10:10 before the screen loads. The
        // screens' own clock stays at 10:10 throughout.
        service->setClock([early] { return early.toUTC(); });
        book("ueli.user", "CONFERENCE_ROOM", "10:00", "11:00", true);
        book("ueli.user", "CONFERENCE_ROOM", "11:00", "12:00");
        book("ueli.user", "AGILE_SPACE", "13:00", "20:00", true);
        const QDateTime now = testsupport::weekdayAhead();
        service->setClock([now] { return now.toUTC(); });
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->error());
        auto *conference = screen->card(RoomType::CONFERENCE_ROOM);
        // 10:10 falls into the approved hour from 10:00 to 11:00, which is what makes the room
        // busy.
        QVERIFY(conference->busy());
        QCOMPARE(conference->badgeText(), QStringLiteral("BUSY"));
        QCOMPARE(conference->approvedCount(), 1);
        QCOMPARE(conference->pendingCount(), 1);
        // One approved hour out of twelve is 8.33 percent, shown as 8. The pending hour does not
        // count; with it the figure would be 17.
        QCOMPARE(conference->usedShown(), 8);
        // Twelve hours less those 13:00-20:00 holds, whatever the time now; a room with
        // nothing approved is available all day, also at 10:10.
        QCOMPARE(screen->card(RoomType::AGILE_SPACE)->badgeText(), QStringLiteral("5h free"));
        QCOMPARE(screen->card(RoomType::THINKING_SPACE)->badgeText(), QStringLiteral("Available"));
        // Days before today and weekend days cannot be picked; the week starts on Sunday.
        const auto week = screen->weekDates();
        QCOMPARE(week.constFirst().dayOfWeek(), 7);
        QVERIFY(screen->dayDisabled(week[1]));          // Monday, yesterday
        QVERIFY(!screen->dayDisabled(week[3]));         // Wednesday
        QVERIFY(screen->dayDisabled(week[6]));          // Saturday
    }

    // A card's free hours are twelve less the whole hours its approved slots hold, on
    // any day and at any hour: what has gone by today does not count.
    void cardFreeHoursAtAnyHour_data()
    {
        QTest::addColumn<QString>("start"); // one approved slot; none when empty
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("dayOffset"); // from today
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QString>("badge");
        // The slot's length is cut down to whole hours. 09:30 to 10:30 is one hour and leaves 11,
        // although it touches two clock hours; 10:00 to 10:30 holds no whole hour, so the room
        // still reads as available; 14:00 to 15:30 counts as one.
        QTest::newRow("09:30-10:30 today at noon") << "09:30" << "10:30" << 0 << QTime(12, 0) << "11h free";
        QTest::newRow("10:00-10:30 today at noon") << "10:00" << "10:30" << 0 << QTime(12, 0) << "Available";
        QTest::newRow("nothing booked, today at 19:30") << "" << "" << 0 << QTime(19, 30) << "Available";
        QTest::newRow("nothing booked, today at 10:10") << "" << "" << 0 << QTime(10, 10) << "Available";
        QTest::newRow("14:00-15:30 today at 10:10") << "14:00" << "15:30" << 0 << QTime(10, 10) << "11h free";
        QTest::newRow("08:00-10:00 today at 10:10") << "08:00" << "10:00" << 0 << QTime(10, 10) << "10h free";
        QTest::newRow("09:30-10:30 tomorrow") << "09:30" << "10:30" << 1 << QTime(10, 10) << "11h free";
        QTest::newRow("nothing booked, yesterday") << "" << "" << -1 << QTime(10, 10) << "Available";
    }
    void cardFreeHoursAtAnyHour()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, dayOffset);
        QFETCH(QTime, now);
        QFETCH(QString, badge);
        QList<BookedSlot> held;
        // An empty start stands for a day without bookings, so the card gets an empty list and not
        // a slot with empty times.
        if (!start.isEmpty()) {
            BookedSlot s;
            s.startTime = start;
            s.endTime = end;
            s.status = QStringLiteral("APPROVED");
            held << s;
        }
        // The card is tested by itself, without screen or service: it is handed its slots, the day
        // shown and the present moment. The fixed date is a Tuesday, so the offsets from -1 to 1
        // stay clear of the weekend.
        const QDate today(2026, 3, 10);
        RoomCard card(RoomType::AGILE_SPACE);
        card.setDay(held, today.addDays(dayOffset), QDateTime(today, now), true);
        // No row has a slot that holds the present moment. For tomorrow's row this also checks
        // that the day is looked at: 10:10 lies between 09:30 and 10:30, but on another day.
        QVERIFY(!card.busy());
        QCOMPARE(card.badgeText(), badge);
    }

    // Days picked one after another: the reply for the first, come back last, is
    // dropped instead of being shown under the second.
    void anOlderDaysReplyIsDropped()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        const auto week = screen->weekDates();
        // The held reply is a failure so that it would leave a mark: if the screen took it in,
        // error() would be set although the second day loaded well.
        auto slow = standin::HttpResponse::json(500, QJsonObject{{"message", "Late failure"}});
        slow.delayMs = 300;
        // The script is bound to Wednesday's path, so the request for Thursday passes it by and is
        // answered by the service at once.
        fx->server().scriptNextReply("GET", QStringLiteral("/api/rooms/availability/") + week[3].toString(Qt::ISODate),
                                     slow);
        // The spy stands before the clicks so that it counts every load that ends from here on.
        QSignalSpy finished(screen, &RoomsScreen::loadFinished);
        screen->dayCell(3)->click();
        screen->dayCell(4)->click();
        QVERIFY(finished.wait());
        QCOMPARE(screen->selectedDay(), week[4]);
        QVERIFY(!screen->error());
        // Long enough for the held reply to have come and gone.
        QTest::qWait(600);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!screen->error());
        QVERIFY(!screen->isLoading());
    }

    // The week strip turns by a sideways swipe, as by its arrows: leftwards to the next
    // week, rightwards to the one before, each on its Monday; a swipe that comes to
    // rest before letting go keeps the week and picks its Monday. A press that stays
    // put is a tap on its day. Past and weekend days take the swipe too.
    void weekStripTurnsBySwipe_data()
    {
        // A negative dx moves to the left. The offset counts weeks from the current one, and as
        // the week starts on Sunday, index 1 is the Monday a swipe lands on.
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("restMs");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("selected"); // index in the week then shown
        QTest::newRow("leftwards") << 3 << -140 << 0 << 1 << 1;
        QTest::newRow("rightwards") << 3 << 140 << 0 << -1 << 1;
        // The same path as the first row, but 300 ms pass before the release: the week stays, yet
        // the selection moves from Tuesday to Monday, so this is not treated as a tap on the
        // pressed Wednesday.
        QTest::newRow("leftwards, then at rest") << 3 << -140 << 300 << 0 << 1;
        QTest::newRow("from a weekend day") << 6 << -140 << 0 << 1 << 1;
        QTest::newRow("from a past day") << 1 << 140 << 0 << -1 << 1;
        QTest::newRow("a tap") << 4 << 0 << 0 << 0 << 4;
        QTest::newRow("a slight slip is a tap") << 4 << -6 << 0 << 0 << 4;
    }
    void weekStripTurnsBySwipe()
    {
        QFETCH(int, cell);
        QFETCH(int, dx);
        QFETCH(int, restMs);
        QFETCH(int, offset);
        QFETCH(int, selected);
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->weekOffset(), 0);
        RoomsUi::WeekDayCell *pressed = screen->dayCell(cell);
        const QPoint from = pressed->rect().center();
        // All events go to the cell that was pressed, as with a real mouse, where the pressed
        // widget keeps receiving them. The positions are counted from that cell even where the
        // swipe has left it.
        QTest::mousePress(pressed, Qt::LeftButton, {}, from);
        // A pure tap sends no move at all. Otherwise there are two, half way and at the end: for
        // -140 they lie at -70 and -140, for the slight slip at -3 and -6.
        if (dx != 0) {
            QTest::mouseMove(pressed, from + QPoint(dx / 2, 0));
            QTest::mouseMove(pressed, from + QPoint(dx, 0));
        }
        // The last argument makes QTest wait that many milliseconds before it sends the release,
        // so restMs is how long the pointer rests after its last move.
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, from + QPoint(dx, 0), restMs);
        QCOMPARE(screen->weekOffset(), offset);
        // The dates are read again after the release, because the index refers to the week now
        // shown and not to the one in which the press began.
        QCOMPARE(screen->selectedDay(), screen->weekDates().value(selected));
        // A swipe must not leave the cell looking pressed once the button is up.
        QVERIFY(!pressed->isDown());
        QTRY_VERIFY(!screen->isLoading());
    }

    // While a load is out, each room screen shows the app's spinner, and so does the
    // form's button while the booking is sent (in place of its text).
    void loadingShowsTheSpinner_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("rooms") << "rooms";
        QTest::newRow("agenda") << "agenda";
        QTest::newRow("room drawer") << "drawer";
    }
    void loadingShowsTheSpinner()
    {
        QFETCH(QString, where);
        signInAs("marco.manager", "MANAGER");
        QJsonObject rb;
        if (where == u"drawer")
            rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00");
        // Delays a good reply by 400 ms. That is the span in which the spinner has to be seen; the
        // body then lets the load end normally, so that the spinner can be seen to go.
        const auto held = [](QJsonObject body) {
            auto r = standin::HttpResponse::json(200, body);
            r.delayMs = 400;
            return r;
        };
        QWidget *screen = nullptr;
        QString name;
        if (where == u"rooms") {
            // The reply is scripted before the screen is made, because the screen loads by itself
            // once it is there and its first request has to meet the held reply.
            fx->server().scriptNextReply("GET", QStringLiteral("/api/rooms/availability/") + day,
                                         held(QJsonObject{{"availability", QJsonArray{}}}));
            screen = show(new RoomsScreen(false));
            name = QStringLiteral("roomsSpinner");
        } else if (where == u"agenda") {
            fx->server().scriptNextReply("GET", "/api/bookings", held(QJsonObject{{"bookings", QJsonArray{}}}));
            screen = show(new AgendaScreen(session.get()));
            name = QStringLiteral("agendaSpinner");
        } else {
            auth = std::make_unique<AuthProvider>();
            // The provider may still be busy right after it is made, so the login waits for that
            // to end. The other tests that show the details do the same.
            QTRY_VERIFY(!auth->isLoading());
            runTask(auth->login(QStringLiteral("ueli.user"), reviewtest::passwordOf(*service, QStringLiteral("ueli.user"))));
            fx->server().scriptNextReply("GET", QStringLiteral("/api/rooms/") + rb["id"].toString(), held(rb));
            screen = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [] {}));
            name = QStringLiteral("detailsLoading");
        }
        QWidget *spinner = nullptr;
        // The search is repeated on each try, since the spinner may not exist yet at the first
        // one. isVisibleTo() asks whether it is shown within the screen, whatever the state of the
        // window around it.
        QTRY_VERIFY((spinner = screen->findChild<Spinner *>(name)) && spinner->isVisibleTo(screen));
        QCOMPARE(spinner->accessibleName(), QStringLiteral("Loading"));
        // The screen may hide its spinner or delete it, and both count as gone. It is looked up by
        // name again because the pointer from above may no longer be valid.
        QTRY_VERIFY(!screen->findChild<Spinner *>(name) || !screen->findChild<Spinner *>(name)->isVisibleTo(screen));
    }

    void formButtonSpinsWhileSending()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        screen->showBookingForm(RoomType::BRIEFING_ROOM);
        QTRY_VERIFY(shown<RoomBookingForm>());
        auto *form = shown<RoomBookingForm>();
        form->purposeField()->setPlainText(QStringLiteral("Partner sync"));
        // A refusal keeps the form open, so the button's return to its resting state can be read
        // from the same form afterwards.
        auto refused = standin::HttpResponse::json(409, QJsonObject{{"message", "The room was taken meanwhile"}});
        refused.delayMs = 400;
        fx->server().scriptNextReply("POST", "/api/rooms", refused);
        // The checks that follow run before the event loop does, so submit() has to set the whole
        // sending state before it returns. That is what keeps a second click from sending the
        // booking twice.
        form->submit();
        QVERIFY(form->submitting());
        QVERIFY(!form->submitButton()->isEnabled());
        // The text gives way to the spinner, but the accessible name stays, so a screen reader can
        // still say which button this is.
        QCOMPARE(form->submitButton()->text(), QString());
        QCOMPARE(form->submitButton()->accessibleName(), QStringLiteral("Submit Booking"));
        QVERIFY(qobject_cast<Spinner *>(form->submitSpinner()));
        QVERIFY(form->submitSpinner()->isVisibleTo(form));
        QTRY_VERIFY(!form->submitting());
        QVERIFY(!form->submitSpinner()->isVisibleTo(form));
        QCOMPARE(form->submitButton()->text(), QStringLiteral("Submit Booking"));
        QVERIFY(form->submitButton()->isEnabled());
    }

    // Months asked for one after another: the reply for the first, come back last, is
    // dropped instead of filling the list under the second month's header.
    void agendaKeepsTheLastMonthAskedFor()
    {
        signInAs("marco.manager", "MANAGER");
        auto *agenda = show(new AgendaScreen(session.get()));
        QTRY_VERIFY(!agenda->isLoading());
        const QDate month = agenda->shownMonth();
        const QDate next = month.addMonths(1);
        // shownMonth() is the first of the month, so four days after the next month's first is its
        // fifth. The booking fits the month it is asked for and would be out of place in the
        // current one.
        const QJsonObject late{{"id", "late-1"}, {"date", next.addDays(4).toString(Qt::ISODate) + "T00:00:00.000Z"},
                               {"startTime", "09:00"}, {"status", "APPROVED"}, {"companyName", "Late Co"},
                               {"duration", "TWO_HOURS"}, {"createdAt", "2025-01-01T10:00:00.000Z"},
                               {"updatedAt", "2025-01-01T10:00:00.000Z"}};
        auto slow = standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{late}}});
        slow.delayMs = 400;
        // The script answers one request. The step forward takes it and waits 400 ms, while the
        // step back is answered by the service and overtakes it.
        fx->server().scriptNextReply("GET", "/api/bookings", slow);
        agenda->goToNextMonth();
        agenda->goToPreviousMonth();
        QCOMPARE(agenda->shownMonth(), month);
        QTRY_VERIFY(!agenda->isLoading());
        // Both loads have ended, the held one too.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        QCOMPARE(agenda->shownMonth(), month);
        QVERIFY(!agenda->isLoading());
        // The list is checked in two ways: by the id of the late booking, and by the month of
        // whatever else is there.
        for (const Booking &b : agenda->bookings()) {
            QVERIFY2(b.id() != u"late-1", "the earlier month's reply filled the list");
            QCOMPARE(b.date().date().month(), month.month());
        }
    }

    // Share copies the booking's text and says so.
    void detailsShareSaysItCopied()
    {
        // Keeps the shared texts in place of handing them to the platform. The PDF and the plain
        // copy do nothing, as this test uses neither.
        struct RecordingShare : Share
        {
            QStringList texts;
            QCoro::Task<QString> sharePdf(QByteArray, QString) override { co_return QString(); }
            void shareText(const QString &text, const QString &) override { texts << text; }
            void copyText(const QString &) override {}
        };
        auto share = std::make_shared<RecordingShare>();
        Share::setInstance(share);
        // The replacement holds for the whole process. The guard takes it away even when a failed
        // check leaves the test early.
        const auto restore = qScopeGuard([] { Share::setInstance(nullptr); });
        const QJsonObject rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00");
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("ueli.user"), reviewtest::passwordOf(*service, QStringLiteral("ueli.user"))));
        auto *details = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [] {}));
        QTRY_VERIFY(!details->isLoading());
        details->findChild<QPushButton *>(QStringLiteral("detailsShare"))->click();
        QCOMPARE(share->texts.size(), 1);
        QVERIFY(share->texts.first().startsWith(QStringLiteral("Room Booking: THINKING SPACE\n")));
        QStringList toasts;
        // The lambda runs anew on each try, so it empties the list first; otherwise toasts from
        // earlier tries would pile up in it.
        QTRY_VERIFY([&] {
            toasts.clear();
            for (auto *t : nav->findChildren<ToastCard *>())
                toasts << t->message();
            return toasts.contains(QStringLiteral("Room booking copied to clipboard"));
        }());
    }

    // A record without a status reads as pending, but its halo stays still; a pending
    // one pulses.
    void detailsHaloMovesOnlyWithAStatus_data()
    {
        QTest::addColumn<bool>("withStatus");
        QTest::newRow("pending") << true;
        QTest::newRow("no status") << false;
    }
    void detailsHaloMovesOnlyWithAStatus()
    {
        QFETCH(bool, withStatus);
        // The pulse is an animation, so motion has to be on for the first row to see it run. The
        // guard turns it off again however the test ends.
        Motion::setScale(1);
        const auto restore = qScopeGuard([] { Motion::setScale(0); });
        QJsonObject rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00");
        const QString token = reviewtest::signIn(*service, "ueli.user");
        // The record comes from the service in the form the screen would receive. Both rows are
        // then scripted from it, so the one difference between them is whether the status field is
        // there.
        QJsonObject record = reviewtest::object(reviewtest::call(*service, "GET", "/api/rooms/" + rb["id"].toString().toUtf8(), {}, token));
        QCOMPARE(record["status"].toString(), QStringLiteral("PENDING"));
        if (!withStatus)
            record.remove("status");
        fx->server().scriptNextReply("GET", QStringLiteral("/api/rooms/") + rb["id"].toString(),
                                     standin::HttpResponse::json(200, record));
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("ueli.user"), reviewtest::passwordOf(*service, QStringLiteral("ueli.user"))));
        auto *details = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [] {}));
        QTRY_VERIFY(!details->isLoading());
        StepRow *steps = nullptr;
        // Two things are awaited in one condition: the step row has to exist, and it has to be
        // visible. The assignment keeps the pointer for the checks below.
        QTRY_VERIFY((steps = details->findChild<StepRow *>(QStringLiteral("detailsSteps"))) && steps->isVisible());
        // Read as pending either way: step 2 in orange, with its halo drawn.
        QCOMPARE(steps->currentStep(), 2);
        QCOMPARE(details->actions(), (QList<Rooms::Action>{Rooms::Action::Edit, Rooms::Action::Reschedule,
                                                           Rooms::Action::Cancel}));
        // Three separate facts: isPulsing() holds for both rows, the screen's pulsing() follows
        // the status field, and isPulseRunning() tells whether the halo really moves.
        QVERIFY(steps->isPulsing());
        QCOMPARE(details->pulsing(), withStatus);
        if (withStatus) {
            QTRY_VERIFY(steps->isPulseRunning());
        } else {
            // A pulse that was about to start gets its chance here, so its absence is not just a
            // matter of checking too early.
            QCoreApplication::processEvents();
            QVERIFY(!steps->isPulseRunning());
        }
    }

    void refreshesQuietlyWhileTodayIsShown()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->refreshTimer()->isActive());
        // The interval is in milliseconds, so this is half a minute.
        QCOMPARE(screen->refreshTimer()->interval(), 30'000);
        QCOMPARE(screen->card(RoomType::BRIEFING_ROOM)->pendingCount(), 0);

        // Booked behind the screen's back: the card can show it only after another load.
        book("ueli.user", "BRIEFING_ROOM", "15:00", "16:00");
        QSignalSpy loaded(screen, &RoomsScreen::loadFinished);
        // The tick is set off by hand, sparing the test the 30 seconds. The empty braces fill the
        // private argument that Qt gives this signal.
        Q_EMIT screen->refreshTimer()->timeout({});
        QVERIFY(!screen->isLoading()); // no spinner for a quiet refresh
        QVERIFY(loaded.wait());
        QCOMPARE(screen->card(RoomType::BRIEFING_ROOM)->pendingCount(), 1);

        screen->selectDay(QDate::fromString(day, Qt::ISODate).addDays(1));
        QTRY_VERIFY(!screen->isLoading());
        const int before = availabilityRequests();
        // On another day a tick sends no request, but the timer keeps running, so the quiet
        // refresh goes on once today is shown again.
        screen->refreshTick();
        QCOMPARE(availabilityRequests(), before);
        QVERIFY(screen->refreshTimer()->isActive());

        // The week arrows land on the Monday of the new week.
        screen->moveWeek(1);
        QCOMPARE(screen->selectedDay().dayOfWeek(), 1);
        QCOMPARE(screen->weekOffset(), 1);
        screen->goToToday();
        QCOMPARE(screen->selectedDay(), testsupport::weekdayAhead().date());
    }

    void booksARoomThroughTheForm()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        screen->showRoomDetail(RoomType::BRIEFING_ROOM);
        QTRY_VERIFY(shown<RoomDayPanel>());
        auto *panel = shown<RoomDayPanel>();
        // The bookable day from 08:00 to 20:00 has twelve hours, and an empty one has a row for
        // each half hour: 24.
        QCOMPARE(panel->rows().size(), 24);
        panel->bookButton()->click();
        QTRY_VERIFY(shown<RoomBookingForm>());
        auto *form = shown<RoomBookingForm>();
        // Today at 10:10: the next half hour.
        QCOMPARE(form->startMinute(), 630);
        QCOMPARE(form->endMinute(), 660);

        // Sent with the purpose still empty, which the form answers beside the field itself.
        form->submit();
        QCOMPARE(form->purposeError()->text(), QStringLiteral("Required"));
        // The blanks around the text are deliberate: the field keeps them after a refusal, while
        // the stored booking has them removed, as the last check shows.
        form->purposeField()->setPlainText(QStringLiteral("  Partner sync "));
        // One more than the room holds. The message has no "Failed to book room" in front, unlike
        // the service's refusal further down; 15, the capacity itself, is let through.
        form->attendeesField()->setText(QStringLiteral("16"));
        form->submit();
        QTRY_VERIFY(SnackBar::current(form));
        QCOMPARE(SnackBar::current(form)->message(), QStringLiteral("Attendees exceeds room capacity of 15"));

        // The service's refusal reaches the user and leaves the form as it was.
        form->attendeesField()->setText(QStringLiteral("15"));
        form->setPicked(true, 19 * 60 + 30);
        // 20:30 lies past closing. The form accepts the time and sends it, so that the service is
        // the one to refuse.
        form->setPicked(false, 20 * 60 + 30);
        form->submit();
        // The message about the capacity may still be on screen, so the wait is for the beginning
        // of the new text and not just for a snack bar.
        QTRY_VERIFY(SnackBar::current(form)
                    && SnackBar::current(form)->message().startsWith(QStringLiteral("Failed to book room: ")));
        QVERIFY(SnackBar::current(form)->message().contains(QStringLiteral("08:00 and 20:00")));
        QTRY_VERIFY(form->submitButton()->isEnabled());
        QCOMPARE(form->purposeField()->toPlainText(), QStringLiteral("  Partner sync "));

        // The start stays at 19:30 and just the end moves, to 20:00. An end exactly at closing
        // time is allowed, so this booking goes through.
        form->setPicked(false, 20 * 60);
        QSignalSpy reloaded(screen, &RoomsScreen::loadFinished);
        form->submit();
        QVERIFY(reloaded.wait());
        QCOMPARE(screen->card(RoomType::BRIEFING_ROOM)->pendingCount(), 1);
        const auto slot = screen->slotsForRoom(RoomType::BRIEFING_ROOM).constFirst();
        QCOMPARE(slot.startTime, QStringLiteral("19:30"));
        QCOMPARE(slot.purpose, QStringLiteral("Partner sync"));
    }

    // The hour and minute boxes of the time picker are drawn whole in the app's look:
    // the right end of a focused box mirrors its left end (rounded corners, frame), in
    // both themes and in scripts whose fonts differ.
    void timePickerBoxesAreDrawnWhole_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark, English") << true << "en";
        QTest::newRow("light, English") << false << "en";
        QTest::newRow("dark, Tamil") << true << "ta";
        QTest::newRow("light, Malayalam") << false << "ml";
    }
    void timePickerBoxesAreDrawnWhole()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        // The theme and the language change the look of the whole application, so sheet, palette
        // and font are kept to be put back for the tests that follow.
        const QString sheet = qApp->styleSheet();
        const QPalette palette = qApp->palette();
        const QFont font = qApp->font();
        const bool wasDark = ThemeProvider::instance().isDark();
        auto restore = qScopeGuard([&] {
            L10n::setLanguage(QStringLiteral("en"));
            // The theme is switched back before the saved sheet, palette and font are set, so that
            // those have the last word over whatever the switch changes.
            if (ThemeProvider::instance().isDark() != wasDark)
                ThemeProvider::instance().toggleTheme();
            qApp->setStyleSheet(sheet);
            qApp->setPalette(palette);
            qApp->setFont(font);
        });
        // Theme and language are in place before the screen is built, so the picker gets its look
        // and fonts from them at the start.
        testsupport::setDarkTheme(dark);
        L10n::setLanguage(language);
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        screen->showBookingForm(RoomType::AGILE_SPACE);
        QTRY_VERIFY(shown<RoomBookingForm>());
        QVERIFY(shown<RoomBookingForm>()->pickTime(true));
        QTRY_VERIFY(shown<RoomTimePicker>());
        auto *picker = shown<RoomTimePicker>();
        QTRY_VERIFY(picker->isVisible());
        nav->activateWindow();
        // A widget gains the keyboard focus only in an active window, and the focused frame is
        // what this test looks at.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        const QColor frame = AppTheme::forMode(dark ? ThemeMode::dark : ThemeMode::light).inputFocusedBorder;
        // Two colours differ when one of their channels, alpha included, is more than 64 of 255
        // apart. Red 40 against 100 passes as alike, 40 against 110 does not, so soft edges do not
        // count but a missing frame does.
        auto differ = [](QColor a, QColor b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                             std::abs(a.alpha() - b.alpha())})
                   > 64;
        };
        for (QComboBox *box : {picker->hours(), picker->minutes()}) {
            box->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(box->font().pixelSize(), 22);
            // A box narrower than its size hint would have to cut its number or its arrow.
            QVERIFY(box->width() >= box->sizeHint().width());
            const QImage image = box->grab().toImage();
            const int right = image.width() - 1;
            const int middle = image.height() / 2;
            // At half height the rounded corners are out of the way, so the outermost pixel on
            // either side must be the frame itself.
            QVERIFY(!differ(image.pixelColor(0, middle), frame));
            QVERIFY(!differ(image.pixelColor(right, middle), frame));
            // Only the edges' smoothing may tell the two ends apart.
            int unlike = 0;
            // Compares the eight outer columns of both ends as mirror images: column 0 with the
            // last one, column 7 with the eighth from the right. In an image 40 pixels high these
            // are 320 pairs, of which at most 8 may differ.
            for (int x = 0; x < 8; ++x)
                for (int y = 0; y < image.height(); ++y)
                    unlike += differ(image.pixelColor(x, y), image.pixelColor(right - x, y));
            QVERIFY2(unlike <= 8, qPrintable(QStringLiteral("%1: %2 pixels of its right end unlike its left end")
                                                 .arg(box->objectName())
                                                 .arg(unlike)));
        }
    }

    // The slot pop-up's labels stand in a narrow column: in every language each one is
    // shown whole, on a second line when it needs one, never cut off at the column's edge.
    void slotDetailLabelsShowWhole_data()
    {
        QTest::addColumn<QString>("language");
        // One row for each language the application offers, so a language added there is tested
        // without a change here.
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void slotDetailLabelsShowWhole()
    {
        QFETCH(QString, language);
        auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        L10n::setLanguage(language);
        const BookedSlot slot{QStringLiteral("09:00"), QStringLiteral("10:30"), QStringLiteral("APPROVED"),
                              QStringLiteral("Morning stand-up"), QStringLiteral("Ueli User")};
        // The panel is made directly from one slot, without the rooms screen or a load. The
        // language is set before, so its labels are built in that language.
        auto *panel = show(new RoomDayPanel(RoomType::CONFERENCE_ROOM, {slot}, QDate::fromString(day, Qt::ISODate),
                                            false, [] {}));
        panel->showSlotDetail(slot);
        SlotDetail *detail = nullptr;
        QTRY_VERIFY((detail = shown<SlotDetail>()) && detail->isVisible());
        const auto labels = detail->findChildren<QLabel *>(QStringLiteral("slotLabel"));
        QCOMPARE(labels.size(), 4);
        for (QLabel *label : labels) {
            QTRY_VERIFY(label->isVisible());
            const QRect room = label->contentsRect();
            // Measures the text in a column as wide as the label and, at 10'000 pixels, as good as
            // endless. It comes out too wide when a single word does not fit the column, and too
            // high when it wraps into more lines than the label has room for.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10'000),
                                                                   Qt::TextWordWrap, label->text());
            QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(),
                     qPrintable(QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
                                    .arg(label->text())
                                    .arg(needed.width())
                                    .arg(needed.height())
                                    .arg(room.width())
                                    .arg(room.height())));
        }
    }

    void quickFillOnlyForTheDeveloper()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new RoomsScreen(false));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->quickFill()); // no developer account is configured
        screen->showBookingForm(RoomType::AGILE_SPACE);
        QTRY_VERIFY(shown<RoomBookingForm>());
        auto *form = shown<RoomBookingForm>();
        QVERIFY(!form->quickFillButton()->isVisibleTo(form));
        // Called directly, past the hidden button: while quick fill is off, the function itself
        // has to leave the fields alone.
        form->fillMockData();
        QVERIFY(form->purposeField()->toPlainText().isEmpty());
        // Kept to show that quick fill writes the purpose, the attendees and the vertical but
        // leaves the chosen time as it was.
        const int start = form->startMinute();
        form->setQuickFill(true);
        QVERIFY(form->quickFillButton()->isVisibleTo(form));
        form->quickFillButton()->click();
        QCOMPARE(form->purposeField()->toPlainText(), QStringLiteral("Team sync to plan the next visit"));
        QCOMPARE(form->attendeesField()->text(), QStringLiteral("4"));
        QCOMPARE(form->verticalField()->currentData().toString(), Rooms::verticalCodes().value(0));
        QCOMPARE(form->startMinute(), start);
    }

    void detailsActionsByRole_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("role");
        // The number of actions offered for a pending booking. For the person who booked they are
        // edit, reschedule and cancel; the manager has four, approve among them. Zero marks a
        // viewer to whom the service does not show the booking at all.
        QTest::addColumn<int>("buttons");
        QTest::newRow("owner") << "ueli.user" << "USER" << 3;
        QTest::newRow("manager") << "marco.manager" << "MANAGER" << 4;
        QTest::newRow("stranger") << "sofia.support" << "SUPPORT" << 0;
    }
    void detailsActionsByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, login);
        const QJsonObject rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00");
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        // The provider signs in with the login while the fake session is told the role, so both
        // have to come from the same data row.
        runTask(auth->login(login, reviewtest::passwordOf(*service, login)));
        session->signIn(role);
        bool closed = false;
        auto *details = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [&] { closed = true; }));
        QTRY_VERIFY(!details->isLoading());
        QFETCH(int, buttons);
        if (buttons == 0) {
            // Without review rights the service does not show another's booking.
            QVERIFY(details->error());
            QVERIFY(details->actions().isEmpty());
            return;
        }
        QCOMPARE(int(details->actions().size()), buttons);
        QVERIFY(details->pulsing());
        if (login == u"marco.manager") {
            details->actionButton(Rooms::Action::Approve)->click();
            // The screen calls its close callback once the action has gone through, so the flag
            // doubles as the sign that the service has answered.
            QTRY_VERIFY(closed);
            QVERIFY(!details->isBusy());
            // The status is read from the service and not from the screen, which shows that the
            // approval was stored and not merely displayed.
            const auto now = reviewtest::object(reviewtest::call(*service, "GET", "/api/rooms/" + rb["id"].toString().toUtf8(), {},
                                                                 reviewtest::signIn(*service, "marco.manager")));
            QCOMPARE(now["status"].toString(), QStringLiteral("APPROVED"));
        } else {
            // The person who booked cancels without a reason.
            details->actionButton(Rooms::Action::Cancel)->click();
            QTRY_VERIFY(shown<ReasonDialog>());
            shown<ReasonDialog>()->confirmButton()->click();
            QTRY_VERIFY(closed);
            const auto now = reviewtest::object(reviewtest::call(*service, "GET", "/api/rooms/" + rb["id"].toString().toUtf8(), {},
                                                                 reviewtest::signIn(*service, "ueli.user")));
            QCOMPARE(now["status"].toString(), QStringLiteral("CANCELLED"));
        }
    }

    void detailsShowTheServiceRefusal()
    {
        const QJsonObject rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00");
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("ueli.user"), reviewtest::passwordOf(*service, QStringLiteral("ueli.user"))));
        auto *details = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [] {}));
        QTRY_VERIFY(!details->isLoading());
        QSignalSpy done(details, &RoomBookingDetailsScreen::actionFinished);
        // 20:00-21:00 lies outside the bookable day.
        AppStart::runDetached(details->send(QStringLiteral("/api/rooms/") + rb["id"].toString() + QStringLiteral("/reschedule"),
                                            {{"date", day}, {"startTime", "20:00"}, {"endTime", "21:00"}}, false,
                                            QStringLiteral("ok"), Rooms::kGreen, true));
        // The task has already run up to its first wait when runDetached() returns, so the screen
        // must be busy from that moment.
        QVERIFY(details->isBusy());
        QVERIFY(done.wait());
        // The signal's first argument tells whether the action succeeded. It comes after a refusal
        // too, so a listener is not left waiting.
        QCOMPARE(done.constFirst().constFirst().toBool(), false);
        QVERIFY(!details->isBusy());
        QVERIFY(SnackBar::current(details)->message().startsWith(QStringLiteral("Error: ")));
    }

    void detailsRenderAgainLeavesNothingBehind()
    {
        const QJsonObject rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00");
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("marco.manager"), reviewtest::passwordOf(*service, QStringLiteral("marco.manager"))));
        session->signIn(QStringLiteral("MANAGER"));
        auto *details = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [] {}));
        QTRY_VERIFY(!details->isLoading());
        const QString approve = QStringLiteral("action_%1").arg(int(Rooms::Action::Approve));
        // Counts by object name in the whole tree, hidden widgets included, so a leftover that is
        // merely covered or hidden is still found.
        const auto count = [details](const QString &name) { return int(details->findChildren<QWidget *>(name).size()); };
        QCOMPARE(count(approve), 1);
        const int sections = count(QStringLiteral("detailSection"));
        QVERIFY(sections >= 3);

        // A language change renders again: one set of sections and one step row.
        QEvent change(QEvent::LanguageChange);
        // sendEvent() returns when the event has been handled, and the counts follow at once. Old
        // widgets that were still children awaiting a later deletion would be counted twice, so
        // rendering has to remove them right away.
        QCoreApplication::sendEvent(details, &change);
        QCOMPARE(count(QStringLiteral("detailSection")), sections);
        QCOMPARE(count(QStringLiteral("detailsSteps")), 1);
        QCOMPARE(count(approve), 1);

        // The person who booked it takes the seat: the manager's buttons are gone, not
        // merely covered, so nothing can send an approval any more.
        runTask(auth->login(QStringLiteral("ueli.user"), reviewtest::passwordOf(*service, QStringLiteral("ueli.user"))));
        QTRY_COMPARE(count(approve), 0);
        QCOMPARE(count(QStringLiteral("detailSection")), sections);
        // Matches the buttons of all actions by the beginning of their name, so the screen shows
        // exactly as many as the new user is offered.
        QCOMPARE(int(details->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^action_"))).size()),
                 int(details->actions().size()));
    }

    void managerCancelNeedsAReason()
    {
        // Approved from the start, so this is a manager taking back a booking that was already
        // granted.
        const QJsonObject rb = book("ueli.user", "THINKING_SPACE", "13:00", "14:00", true);
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("marco.manager"), reviewtest::passwordOf(*service, QStringLiteral("marco.manager"))));
        session->signIn(QStringLiteral("MANAGER"));
        bool closed = false;
        auto *details = show(new RoomBookingDetailsScreen(rb["id"].toString(), auth.get(), nullptr, [&] { closed = true; }));
        QTRY_VERIFY(!details->isLoading());
        QVERIFY(details->actionButton(Rooms::Action::Cancel));
        details->actionButton(Rooms::Action::Cancel)->click();
        QTRY_VERIFY(shown<ReasonDialog>());
        auto *dialog = shown<ReasonDialog>();
        // Without a reason nothing is sent.
        QVERIFY(!dialog->confirmButton()->isEnabled() || (dialog->confirmButton()->click(), shown<ReasonDialog>() == dialog));
        QVERIFY(!closed);
        dialog->field()->setPlainText(QStringLiteral("The room is needed for an audit"));
        QTRY_VERIFY(dialog->confirmButton()->isEnabled());
        dialog->confirmButton()->click();
        QTRY_VERIFY(closed);
        const auto now = reviewtest::object(reviewtest::call(*service, "GET", "/api/rooms/" + rb["id"].toString().toUtf8(), {},
                                                             reviewtest::signIn(*service, "marco.manager")));
        QCOMPARE(now["status"].toString(), QStringLiteral("CANCELLED"));
        // The reason has to arrive at the service word for word, not just let the dialog through.
        QCOMPARE(now["cancellationReason"].toString(), QStringLiteral("The room is needed for an audit"));
    }

    // The error views of the rooms and the agenda say "pull down to refresh": a pull
    // does, and F5 does too.
    void errorViewsReloadByPullAndF5()
    {
        signInAs("marco.manager", "MANAGER");
        // Just the first load is scripted to fail. The next request for the same day reaches the
        // service, so the pull can clear the error.
        fx->server().scriptNextReply("GET", "/api/rooms/availability/" + day,
                                     standin::HttpResponse::json(500, QJsonObject{{"message", "down"}}));
        auto *rooms = show(new RoomsScreen(false));
        QTRY_VERIFY(!rooms->isLoading());
        QVERIFY(rooms->error());
        QVERIFY(rooms->findChild<QLabel *>("roomsErrorText")->isVisible());
        QVERIFY(rooms->pullToRefresh());
        pullDown(rooms);
        QTRY_VERIFY(!rooms->isLoading() && !rooms->error());
        // Taken after the pull has finished, so F5 has to account for exactly one further request.
        const int before = availabilityRequests();
        rooms->setFocus();
        QTest::keyClick(rooms, Qt::Key_F5);
        QTRY_COMPARE(availabilityRequests(), before + 1);
        QTRY_VERIFY(!rooms->isLoading());
        // The rooms screen goes before the agenda is tested, so that a request of its own cannot
        // be mistaken for one of the agenda's.
        delete rooms;

        auto *agenda = show(new AgendaScreen(session.get()));
        QTRY_VERIFY(!agenda->isLoading());
        // With the record emptied after the first load, any request found later was set off by the
        // key, and after the second clearing by the pull.
        fx->server().clearReceivedRequests();
        agenda->setFocus();
        QTest::keyClick(agenda, Qt::Key_F5);
        QTRY_VERIFY(!fx->server().receivedRequests().isEmpty());
        QTRY_VERIFY(!agenda->isLoading());
        fx->server().clearReceivedRequests();
        pullDown(agenda);
        QTRY_VERIFY(!fx->server().receivedRequests().isEmpty());
    }

    // A tap on an agenda card opens the booking where the viewer works on it: a
    // requester in their bookings, a reviewer in the approvals queue.
    void agendaTapRoutes_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("route");
        // The id "b/1" contains a slash, which has to appear as %2F in the query; the odd id is
        // there to show that it is encoded.
        QTest::newRow("requester") << "USER" << "/app/my-bookings?bookingId=b%2F1";
        QTest::newRow("manager") << "MANAGER" << "/app/pending?bookingId=b%2F1";
        QTest::newRow("admin") << "ADMIN" << "/app/pending?bookingId=b%2F1";
    }
    void agendaTapRoutes()
    {
        QFETCH(QString, role);
        QFETCH(QString, route);
        RecordingNavigator recorder;
        // The recorder takes the place of the window's navigator, so the tap is written down and
        // no page opens.
        NavigationService::instance().attach(&recorder, &recorder);
        session->signIn(role);
        auto *agenda = show(new AgendaScreen(session.get()));
        const Booking b = Booking::fromJson(QJsonObject{
            {"id", "b/1"}, {"date", "2026-03-10T00:00:00.000Z"}, {"startTime", "09:00"}, {"status", "APPROVED"},
            {"companyName", "Live Co"}, {"duration", "TWO_HOURS"}, {"createdAt", "2025-01-01T10:00:00.000Z"},
            {"updatedAt", "2025-01-01T10:00:00.000Z"}});
        // The booking does not come from the agenda's list: the route depends on the viewer's role
        // and the id alone.
        agenda->onBookingTap(b);
        QCOMPARE(recorder.went, QStringList{route});
        // Deleted here, while the recorder, a local of this test, still exists.
        delete agenda;
    }

    void agendaFollowsTheChannel()
    {
        signInAs("marco.manager", "MANAGER");
        auto *agenda = show(new AgendaScreen(session.get()));
        QTRY_VERIFY(!agenda->isLoading());
        QVERIFY(!agenda->error());
        const QDate month = agenda->shownMonth();
        QCOMPARE(month.day(), 1);
        const int before = int(agenda->bookings().size());
        // The month is held as its first day, so two days later is the third, which lies inside
        // every month.
        const QJsonObject b{{"id", "live-1"}, {"date", month.addDays(2).toString(Qt::ISODate) + "T00:00:00.000Z"},
                            {"startTime", "09:00"}, {"status", "APPROVED"}, {"companyName", "Live Co"},
                            {"duration", "TWO_HOURS"}, {"createdAt", "2025-01-01T10:00:00.000Z"},
                            {"updatedAt", "2025-01-01T10:00:00.000Z"}};
        // The update is handed over as the channel would deliver it, so no live connection is
        // needed. An unknown id within the shown month is added to the list.
        agenda->handleRealtimeBookingUpdate(b);
        QCOMPARE(int(agenda->bookings().size()), before + 1);
        QJsonObject moved = b;
        // The same id now lies on the fourth of the next month. The update must take the booking
        // out of the list, not leave it there with a date outside the shown month.
        moved["date"] = month.addMonths(1).addDays(3).toString(Qt::ISODate) + "T00:00:00.000Z";
        agenda->handleRealtimeBookingUpdate(moved);
        QCOMPARE(int(agenda->bookings().size()), before);
        // A message whose id is a number, with no other field, is not a booking. It has to be
        // passed over without touching the list.
        agenda->handleRealtimeBookingUpdate(QJsonObject{{"id", 5}});
        QCOMPARE(int(agenda->bookings().size()), before);

        agenda->goToNextMonth();
        QCOMPARE(agenda->shownMonth(), month.addMonths(1));
        QTRY_VERIFY(!agenda->isLoading());
        QVERIFY(!agenda->shownDays().contains(QDate::currentDate()));
    }
};

QTEST_MAIN(TestRoomsScreens)
#include "tst_rooms_screens.moc"
