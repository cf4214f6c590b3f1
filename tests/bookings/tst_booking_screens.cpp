// My bookings and approvals against the stand-in: where each item is listed, the
// load discipline of my bookings, the approvals banner, widths and the route's drawer.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "router/fake_session.h"
#include "screens/badges/badges_screen.h"
#include "screens/bookings/approvals_screen.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "services/api_service.h"
#include "services/bookings/booking_review_rules.h"
#include "services/realtime_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/bookings/room_booking_card.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QtTest>

// Lets a test data column hold lists of replies, since columns store their values by metatype.
Q_DECLARE_METATYPE(standin::HttpResponse)

using testsupport::runTask;

namespace {

// Gives the object names in the order of the cards, so comparing with a list checks the order as
// well as the membership. A name is the card's kind and the id, such as bookingCard_b-approved.
QStringList cardNames(BookingSection *section)
{
    QStringList out;
    for (QWidget *w : section->cards())
        out << w->objectName();
    return out;
}

// A server failure whose text the screens show to the user, so tests can compare the error view or
// the banner with it.
standin::HttpResponse failure(const QString &text)
{
    return standin::HttpResponse::json(500, QJsonObject{{"error", text}});
}

// Makes a closed booking: odd numbers are approved, even ones cancelled. The update day is i + 1
// with two digits, so decided(10) was updated on 2025-02-11 and a higher number is always newer.
// Numbers above 27 would leave February.
QJsonObject decided(int i)
{
    return QJsonObject{{"id", QStringLiteral("d%1").arg(i)},
                       {"date", "2025-03-07T00:00:00.000Z"},
                       {"startTime", "09:00"},
                       {"status", i % 2 ? "APPROVED" : "CANCELLED"},
                       {"companyName", QStringLiteral("Firm %1").arg(i)},
                       {"createdAt", "2025-01-01T10:00:00.000Z"},
                       {"updatedAt", QStringLiteral("2025-02-%1T10:00:00.000Z").arg(i + 1, 2, 10, QChar(u'0'))}};
}

} // namespace

// Each test gets its own server, service, session and window from init(). Some tests put a screen
// straight into the window with show(), others go through an address with nav, which is needed
// wherever the route or a drawer matters. Replies scripted on the server stand in front of the
// service's own answers.
class TestBookingScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the server as its handler. Tests also hand it to the reviewtest helpers, to sign
    // in or to add bookings beside the program.
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;
    // Delay in milliseconds and callback of each wait that was asked for. Nothing here runs until
    // a test calls it.
    QList<std::pair<int, std::function<void()>>> timers;

    // Signs in on both sides: the service's token goes to the API as a cookie, and the role goes
    // to the session that the window reads. The login and role must belong together. A test may
    // call it again to change the user under an open screen.
    void signInAs(const QString &login, const QString &role)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        session->signIn(role);
    }

    // Counts the GET requests for exactly this path since the test's server started. Tests take
    // the number before an action and compare the difference.
    int requests(const QString &path) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == "GET" && r.path() == path;
        return n;
    }

    // Puts a screen into the window without going through a route. The window becomes its parent
    // and deletes it in cleanup(), so callers keep only a plain pointer. The width decides whether
    // the sections stand side by side or stacked.
    template<typename Screen>
    Screen *show(Screen *screen, int width = 1280)
    {
        screen->setParent(nav.get());
        screen->setGeometry(0, 0, width, 760);
        nav->resize(width, 800);
        // Needed after setParent(), which hides a widget.
        screen->show();
        return screen;
    }

private Q_SLOTS:
    // These settings are global and hold for all the tests. Test mode keeps standard paths away
    // from the user's own files, and English is the language that the compared texts are in.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
        // Waits are collected instead of run. The retries of My Bookings arrive here too, so
        // myBookingsFailures can read their delays and fire them without waiting for real time.
        ToastNotification::setScheduler([this](std::chrono::milliseconds delay, QObject *, std::function<void()> fire) {
            timers.append({int(delay.count()), std::move(fire)});
        });
    }

    void init()
    {
        // A new store for each test, so no token is carried over from the test before.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        session = std::make_unique<FakeSession>();
        // The window holds a plain pointer to the session, so the session is made first and must
        // outlive it.
        nav = std::make_unique<RootNavigator>(session.get(), appRouterConfig());
        nav->resize(1280, 800);
        nav->show();
        // The drawer service is shared by the whole process and outlives the window, so a drawer
        // left open by one test would otherwise show up in the next. The same goes for waits left
        // in the timer list.
        DrawerService::instance().reset();
        timers.clear();
    }

    void cleanup()
    {
        // The window goes before the session it points to.
        nav.reset();
        session.reset();
        // Drawers closed with the window end their waits; requests still out finish
        // against the stand-in before it goes.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
    }

    // An approved room booking stays with the open requests; an approved booking is history.
    void myBookingsPlacesEachItem()
    {
        signInAs("mira.multi", "MANAGER");
        auto *screen = show(new MyBookingsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        // Rooms first, in the service's order: the watch demo's approved room booking
        // stays with the open requests, while the approved engagement is history.
        QCOMPARE(cardNames(screen->newRequestsSection()),
                 (QStringList{"roomBookingCard_rb-need-edit", "roomBookingCard_rb-watch-multi", "bookingCard_b-need-edit"}));
        QCOMPARE(cardNames(screen->historySection()),
                 (QStringList{"roomBookingCard_rb-cancelled", "bookingCard_b-approved", "bookingCard_b-cancelled"}));
        // The badge counts room bookings and bookings together: two rooms and one booking make 3.
        QCOMPARE(screen->newRequestsSection()->badge()->text(), QStringLiteral("3"));
        QCOMPARE(screen->historySection()->badge()->text(), QStringLiteral("3"));

        // The same screen now loads for another user, which shows that a load replaces the
        // previous user's cards.
        signInAs("ueli.user", "USER");
        screen->loadBookings();
        // Waits for the load to end, because until then the lists could still be those of the
        // first user.
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(cardNames(screen->newRequestsSection()).contains("roomBookingCard_rb-approved"));
        QVERIFY(!cardNames(screen->historySection()).contains("roomBookingCard_rb-approved"));
        QVERIFY(cardNames(screen->historySection()).contains("roomBookingCard_rb-rejected"));
        QCOMPARE(screen->newRequestsSection()->count(), int(screen->newRequestsSection()->cards().size()));
        // Only booking cards are held to this rule. Room cards are passed over, since an approved
        // room booking may stand among the open requests.
        for (QWidget *card : screen->newRequestsSection()->cards())
            if (auto *b = qobject_cast<BookingCard *>(card))
                QVERIFY(BookingReview::awaitsReview(b->booking().status()));
    }

    void onlyARejectedRoomBooking()
    {
        signInAs("ueli.user", "USER");
        // A scripted reply answers one request, and later ones get the service's own answer. Both
        // are queued before the screen is made, because it loads without being told to.
        fx->server().scriptNextReply("GET", "/api/bookings", standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{}}}));
        fx->server().scriptNextReply("GET", "/api/rooms",
                                     standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{QJsonObject{
                                         {"id", "r9"}, {"room", "AGILE_SPACE"}, {"status", "REJECTED"}}}}}));
        auto *screen = show(new MyBookingsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        // With one section empty and the other filled, the screen still shows the lists and puts a
        // note in the empty section.
        QVERIFY(screen->newRequestsSection()->showsEmptyNote());
        QCOMPARE(cardNames(screen->historySection()), QStringList{"roomBookingCard_r9"});
        QCOMPARE(screen->historySection()->badge()->text(), QStringLiteral("1"));
    }

    // An empty section keeps its header one line high at the top, its framed note at
    // the note's own height right under it and the note's icon centred over its words,
    // whichever section is empty, side by side and stacked.
    void emptySectionKeepsItsHeaderOnTop_data()
    {
        // The widths lie on either side of the 1024 limit. The status decides where the only room
        // booking goes: PENDING leaves the history empty, REJECTED leaves the new requests empty.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("status");
        QTest::newRow("side by side, no history") << 1280 << "PENDING";
        QTest::newRow("side by side, nothing open") << 1280 << "REJECTED";
        QTest::newRow("stacked, no history") << 900 << "PENDING";
        QTest::newRow("stacked, nothing open") << 900 << "REJECTED";
    }
    void emptySectionKeepsItsHeaderOnTop()
    {
        QFETCH(int, width);
        QFETCH(QString, status);
        signInAs("ueli.user", "USER");
        fx->server().scriptNextReply("GET", "/api/bookings", standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{}}}));
        fx->server().scriptNextReply("GET", "/api/rooms",
                                     standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{QJsonObject{
                                         {"id", "r9"}, {"room", "AGILE_SPACE"}, {"status", status}}}}}));
        auto *screen = show(new MyBookingsScreen(std::nullopt, std::nullopt), width);
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        QCOMPARE(screen->sideBySide(), width >= 1024);
        // Lets waiting layout work finish before positions and heights are read.
        QCoreApplication::processEvents();
        BookingSection *empty = status == u"PENDING" ? screen->historySection() : screen->newRequestsSection();
        QVERIFY(empty->showsEmptyNote());
        for (BookingSection *section : {screen->newRequestsSection(), screen->historySection()}) {
            auto *title = section->findChild<QLabel *>(QStringLiteral("sectionTitle"));
            QLabel *badge = section->badge();
            // One line is the height of the taller of title and badge. Both must end within it: a
            // title 20 high at the top has its bottom at 19, which is below a line of 20, while
            // one centred in a stretched header ends far lower.
            const int line = std::max(title->sizeHint().height(), badge->sizeHint().height());
            const QString where = QStringLiteral("%1: title %2 high at %3, badge %4 high at %5, line %6")
                                      .arg(section->objectName())
                                      .arg(title->height())
                                      .arg(title->y())
                                      .arg(badge->height())
                                      .arg(badge->y())
                                      .arg(line);
            QVERIFY2(title->geometry().bottom() < line && badge->geometry().bottom() < line, qPrintable(where));
        }
        // Stacked, the history follows the new requests with no gap between them.
        if (!screen->sideBySide())
            QCOMPARE(screen->newRequestsSection()->height(), screen->newRequestsSection()->sizeHint().height());
        auto *note = empty->findChild<QWidget *>(QStringLiteral("sectionEmpty"));
        QVERIFY(note->isVisibleTo(screen));
        // The note must not stretch to fill the space that the missing cards leave.
        QCOMPARE(note->height(), note->sizeHint().height());
        // bottom() is the badge's last pixel row, so the added 1 moves to the row after it. From
        // there the note may start at most one layout spacing lower.
        QVERIFY(note->y() <= empty->badge()->geometry().bottom() + empty->layout()->spacing() + 1);
        // The icon tells which note is shown, as each section has its own.
        auto *icon = note->findChild<QLabel *>(status == u"PENDING" ? QStringLiteral("icon_history")
                                                                    : QStringLiteral("icon_check_circle_outline"));
        QVERIFY(icon);
        // One pixel is allowed because centres are whole numbers, and an odd and an even width
        // cannot meet exactly.
        QVERIFY2(std::abs(icon->geometry().center().x() - note->rect().center().x()) <= 1,
                 qPrintable(QStringLiteral("icon at %1 in a note %2 wide").arg(icon->x()).arg(note->width())));
    }

    // Retried by the failure's type: the app's own time-outs and dropped connections are
    // tried again, a service's refusal is shown at once whatever words it carries.
    void myBookingsFailures_data()
    {
        // Replies are used up one for each GET, waits are the retry delays expected in order, and
        // view is where the screen ends. An empty text means that the wording is not checked.
        QTest::addColumn<QList<standin::HttpResponse>>("replies");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("text");
        // Only the row about time-outs answers late; the others get a time-out no slow
        // machine reaches, so their replies are never taken for one.
        QTest::addColumn<int>("timeoutMs");
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{}}});
        // Ten times the 300 ms time-out of the row that uses it, so each of these replies comes
        // too late.
        slow.delayMs = 3000;
        standin::HttpResponse dropped;
        dropped.dropConnection = true;
        // The first load and its three retries take the four slow replies. The wait grows by 500
        // ms each time, and after the third retry the failure is shown.
        QTest::newRow("timed out three times, then shown")
            << QList<standin::HttpResponse>{slow, slow, slow, slow} << QList<int>{500, 1000, 1500} << "error"
            << "The server took too long to answer. Try again." << 300;
        // Qt sends a GET again once by itself when the connection closes without a reply,
        // so one failed exchange takes two drops.
        QTest::newRow("dropped once, then fine")
            << QList<standin::HttpResponse>{dropped, dropped} << QList<int>{500} << "lists" << "" << 30000;
        // The words look like a dropped connection, but this is an answer from the service with
        // status 500, so no wait is expected.
        QTest::newRow("refusal naming a socket is not retried")
            << QList<standin::HttpResponse>{failure("SocketException: connection reset by peer")} << QList<int>{}
            << "error" << "SocketException: connection reset by peer" << 30000;
        // A good status is not enough: without a bookings list the load counts as failed, and it
        // is not retried. Approvals treats such a reply as having no bookings, as
        // approvalsEmptyView shows.
        QTest::newRow("reply without bookings")
            << QList<standin::HttpResponse>{standin::HttpResponse::json(200, QJsonObject{{"items", QJsonArray{}}})}
            << QList<int>{} << "error" << "" << 30000;
    }
    void myBookingsFailures()
    {
        QFETCH(QList<standin::HttpResponse>, replies);
        QFETCH(QList<int>, waits);
        QFETCH(QString, view);
        QFETCH(QString, text);
        QFETCH(int, timeoutMs);
        const std::chrono::milliseconds timeout(timeoutMs);
        ApiService::instance().setTimeoutsForTesting(timeout, timeout, timeout);
        signInAs("ueli.user", "USER");
        // Queued before the screen is made, so its first load already takes the first reply.
        for (const auto &r : replies)
            fx->server().scriptNextReply("GET", "/api/bookings", r);
        auto *screen = show(new MyBookingsScreen(std::nullopt, std::nullopt));
        QList<int> seen;
        for (int i = 0; i < waits.size(); ++i) {
            // Exactly one wait may be pending at a time. It appears only after the load before it
            // has failed.
            QTRY_COMPARE(timers.size(), 1);
            // The failure stays hidden while a retry is pending.
            QCOMPARE(screen->shownView(), QStringLiteral("loading"));
            // The entry is taken out before it is fired, because the next failure adds a new one
            // and the loop expects to find just that one.
            auto [delay, fire] = timers.takeFirst();
            seen << delay;
            fire();
        }
        QTRY_COMPARE(screen->shownView(), view);
        QCOMPARE(seen, waits);
        // The count is back at zero after a success as well as after giving up, so a later load
        // starts with its full number of retries.
        QCOMPARE(screen->retryCount(), 0);
        // Once the result is shown, no further retry may be waiting.
        QVERIFY(timers.isEmpty());
        if (view == u"error") {
            auto *label = screen->findChild<QLabel *>("errorText");
            if (!text.isEmpty())
                QCOMPARE(label->text(), text);
            // The text can come from the service, so it must be shown as it is and not read as
            // markup.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            auto *retry = screen->findChild<QPushButton *>("retryButton");
            // The scripted replies are used up by now, so this load gets the service's own answer
            // and reaches the lists.
            retry->click();
            QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        }
    }

    // Events during a load collapse into one quiet reload after it.
    void eventsDuringALoadGiveOneReload()
    {
        signInAs("ueli.user", "USER");
        auto *screen = show(new MyBookingsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        const int before = requests("/api/bookings");
        // A quiet load: the lists stay in view while it runs, which is checked again after the
        // events.
        screen->loadBookings(true);
        // The load must already be running here, or the events would start loads of their own
        // instead of being collected.
        QVERIFY(screen->loadRunning());
        const QString event = QStringLiteral(R"({"type":"booking_updated","data":{"booking":{"id":"x"}}})");
        for (int i = 0; i < 3; ++i)
            RealtimeService::instance()._handleMessage(event);
        // Three events leave a single pending mark, not three queued loads.
        QVERIFY(screen->reloadPending());
        QCOMPARE(screen->shownView(), QStringLiteral("lists"));
        // Both must be clear, since between the end of the first load and the start of the next
        // only one of them may be.
        QTRY_VERIFY(!screen->loadRunning() && !screen->reloadPending());
        // One request for the load started above and one for all three events together. A reload
        // for each event would give four.
        QCOMPARE(requests("/api/bookings"), before + 2);
    }

    // The two widths next to the limit, so a shift by one pixel in either direction fails a row.
    void sectionsSideBySideFrom1024_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("1023 stacks") << 1023 << false;
        QTest::newRow("1024 side by side") << 1024 << true;
    }
    void sectionsSideBySideFrom1024()
    {
        QFETCH(int, width);
        signInAs("mira.multi", "MANAGER");
        auto *mine = show(new MyBookingsScreen(std::nullopt, std::nullopt), width);
        // Both screens share the window at the same size and load independently, so each is waited
        // for on its own.
        auto *queue = show(new ApprovalsScreen(std::nullopt, std::nullopt), width);
        QTRY_COMPARE(mine->shownView(), QStringLiteral("lists"));
        QTRY_COMPARE(queue->shownView(), QStringLiteral("lists"));
        QTEST(mine->sideBySide(), "side");
        QTEST(queue->sideBySide(), "side");
    }

    // Stacked below 1024 px, a long list of new requests is never cut: the page scrolls
    // under the wheel, and Tab brings each card it reaches into view.
    void narrowMyBookingsReachesEveryCard()
    {
        signInAs("ueli.user", "USER");
        // A token for the helper's calls to the service, separate from the one signInAs() gave the
        // program.
        const QString session = reviewtest::signIn(*service, QStringLiteral("ueli.user"));
        // The first argument runs 60, 67, 74 up to 151, so no two requests share it. The service
        // must accept each one, or the list would be too short to scroll.
        for (int i = 0; i < 14; ++i) {
            const auto made = reviewtest::call(*service, "POST", "/api/bookings",
                                               reviewtest::visitRequest(60 + 7 * i, QStringLiteral("Firm %1").arg(i)), session);
            QVERIFY2(made.status == 201, made.body.constData());
        }
        auto *screen = show(new MyBookingsScreen(std::nullopt, std::nullopt), 900);
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        QVERIFY(!screen->sideBySide());
        const QList<QWidget *> cards = screen->newRequestsSection()->cards();
        QVERIFY(cards.size() >= 16);
        auto *page = screen->findChild<QScrollArea *>(QStringLiteral("bookingListsScroll"));
        QVERIFY(page);
        // The scroll range is known only after the layout has run, so the test waits for it before
        // using the bar.
        QTRY_VERIFY(page->verticalScrollBar()->maximum() > 0);
        // Every card has its full height in the list: none is squeezed out of sight.
        for (QWidget *card : cards)
            QVERIFY2(card->height() >= card->minimumSizeHint().height() && card->isVisibleTo(screen),
                     qPrintable(card->objectName()));
        // The wheel over the list moves the page.
        const int before = page->verticalScrollBar()->value();
        // A wheel notch is 120 units, so -240 is two notches down. The event goes straight to the
        // viewport and is handled before the value is read.
        QWheelEvent wheel(QPointF(100, 100), page->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page->viewport(), &wheel);
        QVERIFY(page->verticalScrollBar()->value() > before);
        // The list is one Tab stop; each card the arrows reach is brought into view.
        page->verticalScrollBar()->setValue(0);
        // Keyboard focus is given only in an active window.
        nav->activateWindow();
        cards.first()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cards.first()->hasFocus());
        // Each Down key must move to the very next card in the list's order. The visible region is
        // empty when a card is scrolled out of view, so this fails if the page does not follow the
        // focus.
        for (int i = 1; i < cards.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QWidget *focused = QApplication::focusWidget();
            QCOMPARE(focused, cards[i]);
            QVERIFY2(!focused->visibleRegion().isEmpty(), qPrintable(focused->objectName()));
        }
        // The value was set to 0 before the keys, so it was the focus that moved the page.
        QVERIFY(page->verticalScrollBar()->value() > 0);
    }

    // Rooms awaiting a decision come first; the history shows ten of all it counts.
    void approvalsQueue()
    {
        signInAs("ana.admin", "ADMIN");
        QJsonArray bookings;
        for (int i = 0; i < 11; ++i)
            bookings.append(decided(i));
        // With the update day 21 it is newer than all the others, so it would head the history if
        // its status were not respected.
        QJsonObject open = decided(20);
        open.insert("status", "UNDER_REVIEW");
        open.insert("id", "open1");
        bookings.append(open);
        fx->server().scriptNextReply("GET", "/api/bookings", standin::HttpResponse::json(200, QJsonObject{{"bookings", bookings}}));
        // The room booking without a status counts as awaiting a decision. The approved one goes
        // to the history here, unlike on My Bookings, where it stays with the open requests.
        fx->server().scriptNextReply(
            "GET", "/api/rooms",
            standin::HttpResponse::json(200, QJsonObject{{"bookings", QJsonArray{
                QJsonObject{{"id", "r-nostatus"}, {"room", "AGILE_SPACE"}},
                QJsonObject{{"id", "r-old"}, {"room", "AGILE_SPACE"}, {"status", "APPROVED"}}}}}));
        auto *screen = show(new ApprovalsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        QCOMPARE(cardNames(screen->newRequestsSection()), (QStringList{"roomBookingCard_r-nostatus", "bookingCard_open1"}));
        QCOMPARE(screen->newRequestsSection()->badge()->text(), QStringLiteral("2"));
        QCOMPARE(screen->historySection()->cards().size(), 10);
        // Eleven decided bookings and one approved room booking make 12, although only ten cards
        // are shown.
        QCOMPARE(screen->historySection()->badge()->text(), QStringLiteral("12"));
        // Newest first, and the room booking without dates is the oldest of all.
        QCOMPARE(screen->historySection()->cards().first()->objectName(), QStringLiteral("bookingCard_d10"));
        // Read from the screen's own lists, because this entry is twelfth and has no card among
        // the ten. Without dates its moment falls back to 1970-01-01, which sorts it last.
        QCOMPARE(screen->lists().history.last().moment.date(), QDate(1970, 1, 1));
    }

    void approvalsBannerKeepsTheCards()
    {
        signInAs("marco.manager", "MANAGER");
        auto *screen = show(new ApprovalsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        const int shown = int(screen->newRequestsSection()->cards().size());
        QVERIFY(shown > 0);
        // The spy is made after the first load, so its first signal belongs to the load that
        // fails. The signal comes after a failure as well as after a success.
        QSignalSpy done(screen, &ApprovalsScreen::loadFinished);
        fx->server().scriptNextReply("GET", "/api/bookings", failure("The review service is resting"));
        screen->loadAllBookings();
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(screen->errorBanner()->isVisibleTo(screen));
        QCOMPARE(screen->findChild<QLabel *>("errorBannerText")->text(), QStringLiteral("The review service is resting"));
        // A failed reload leaves the old cards in place under the banner.
        QCOMPARE(int(screen->newRequestsSection()->cards().size()), shown);
        // The scripted failure is used up, so this load succeeds and must take the banner away
        // again.
        screen->findChild<QAbstractButton *>("bannerRetryButton")->click();
        QTRY_COMPARE(done.size(), 2);
        QVERIFY(!screen->errorBanner()->isVisibleTo(screen));
    }

    void approvalsEmptyView()
    {
        signInAs("marco.manager", "MANAGER");
        fx->server().scriptNextReply("GET", "/api/bookings", standin::HttpResponse::json(200, QJsonObject{}));
        // A failure of the rooms alone does not bring up the error view: with no bookings either,
        // the queue counts as empty.
        fx->server().scriptNextReply("GET", "/api/rooms", failure("rooms are away"));
        auto *screen = show(new ApprovalsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("empty"));
        QVERIFY(screen->findChild<QPushButton *>("refreshButton"));
    }

    // A first load that fails has no lists to keep: the error view with the failure's
    // text and a retry, never an empty "All caught up!" under a banner.
    void approvalsFirstLoadFails()
    {
        signInAs("marco.manager", "MANAGER");
        fx->server().scriptNextReply("GET", "/api/bookings", failure("The review service is resting"));
        auto *screen = show(new ApprovalsScreen(std::nullopt, std::nullopt));
        QTRY_COMPARE(screen->shownView(), QStringLiteral("error"));
        QCOMPARE(screen->findChild<QLabel *>("errorText")->text(), QStringLiteral("The review service is resting"));
        // The text is shown once, in the error view, and not a second time in the banner.
        QVERIFY(!screen->errorBanner()->isVisibleTo(screen));
        screen->findChild<QPushButton *>("retryButton")->click();
        QTRY_COMPARE(screen->shownView(), QStringLiteral("lists"));
        QVERIFY(!screen->newRequestsSection()->cards().isEmpty());
    }

    // A card's drawer writes its address over the list, and the same list page takes
    // it: nothing is rebuilt or loaded again, the tapped card survives to reload the
    // queue when the drawer closes, and nothing brings the closed drawer back.
    void drawerKeepsTheListUnderIt_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        // The number of loads expected when the drawer closes: the approvals queue loads again
        // once, My Bookings not at all.
        QTest::addColumn<int>("reloads");
        QTest::newRow("my bookings") << "ueli.user" << "USER" << "/app/my-bookings" << 0;
        QTest::newRow("approvals") << "marco.manager" << "MANAGER" << "/app/pending" << 1;
    }
    void drawerKeepsTheListUnderIt()
    {
        QFETCH(QString, login);
        QFETCH(QString, role);
        QFETCH(QString, path);
        QFETCH(int, reloads);
        signInAs(login, role);
        nav->go(path);
        // Goes null if the route builds a new page, so the later comparisons cannot match a
        // deleted one.
        QPointer<BookingListScreen> page = qobject_cast<BookingListScreen *>(nav->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->shownView(), QStringLiteral("lists"));
        // Takes the first booking card, looking at the new requests before the history. Room cards
        // are passed over because they open another drawer.
        BookingCard *card = nullptr;
        for (BookingSection *section : {page->newRequestsSection(), page->historySection()})
            for (QWidget *w : section->cards())
                if (!card)
                    card = qobject_cast<BookingCard *>(w);
        QVERIFY(card);
        QPointer<BookingCard> tapped(card);
        const QString id = card->booking().id();
        const int loads = requests("/api/bookings");

        card->click();
        QTRY_COMPARE(nav->findChildren<AdaptivePanel *>().size(), 1);
        // The drawer is part of the address, so the id is added to the list's own path.
        QCOMPARE(nav->currentLocation(), path + QStringLiteral("?bookingId=") + id);
        QCOMPARE(nav->currentPage(), page.data());
        QVERIFY(tapped);
        QCOMPARE(page->bookingId(), std::optional(id));
        QCOMPARE(page->shownView(), QStringLiteral("lists"));
        // A reload that should not happen cannot be waited for, so it is given a short time to
        // show itself before the requests are counted.
        QTest::qWait(50);
        QCOMPARE(requests("/api/bookings"), loads);
        QCOMPARE(nav->findChildren<AdaptivePanel *>().size(), 1);

        nav->pop();
        QTRY_COMPARE(nav->currentLocation(), path);
        QCOMPARE(nav->currentPage(), page.data());
        // Closing must clear the id on the page too, as a page that kept it could open the drawer
        // again.
        QVERIFY(!page->bookingId());
        QTRY_COMPARE(requests("/api/bookings"), loads + reloads);

        // A language change keeps the list page (its lists are loaded); a theme change
        // builds it again from its address. Neither opens the closed drawer.
        L10n::setLanguage(QStringLiteral("pt"));
        nav->refresh();
        L10n::setLanguage(QStringLiteral("en"));
        nav->refresh();
        QCOMPARE(nav->currentPage(), page.data());
        // The page is built anew here, so the old page pointer is not used below this line.
        nav->rebuildForTheme();
        // Gives the new page time to open a drawer by mistake before the test checks that there is
        // none.
        QTest::qWait(100);
        QCOMPARE(nav->findChildren<AdaptivePanel *>().size(), 0);
        QVERIFY(!DrawerService::instance().openType());
        QCOMPARE(nav->currentLocation(), path);
    }

    // A new language reaches the heads of both sections on the list page that stays
    // (its lists are loaded), and the names a screen reader gives their lists.
    void languageChangeRenamesTheSections_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("path");
        QTest::newRow("my bookings") << "ueli.user" << "USER" << "/app/my-bookings";
        QTest::newRow("approvals") << "marco.manager" << "MANAGER" << "/app/pending";
    }

    void languageChangeRenamesTheSections()
    {
        QFETCH(QString, login);
        QFETCH(QString, role);
        QFETCH(QString, path);
        signInAs(login, role);
        nav->go(path);
        QPointer<BookingListScreen> page = qobject_cast<BookingListScreen *>(nav->currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->shownView(), QStringLiteral("lists"));
        // Puts English back even when a check fails and leaves the test early. The language is
        // global, and other tests compare English texts.
        auto english = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });

        L10n::setLanguage(QStringLiteral("ta"));
        // The page takes the new language on a refresh of the window, and it must do so without
        // being replaced.
        nav->refresh();
        QCOMPARE(nav->currentPage(), page.data());
        const QList<std::pair<BookingSection *, QString>> heads = {
            {page->newRequestsSection(), QString::fromUtf8("புதிய கோரிக்கைகள்")},
            {page->historySection(), QString::fromUtf8("சமீபத்திய வரலாறு")}};
        for (const auto &[section, title] : heads) {
            QCOMPARE(section->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text(), title);
            // The accessible name is set apart from the visible title, so it could keep the old
            // language unnoticed.
            QCOMPARE(section->findChild<QWidget *>(QStringLiteral("sectionList"))->accessibleName(), title);
        }

        // Changing back shows that the titles follow each change, not just the first one.
        L10n::setLanguage(QStringLiteral("en"));
        nav->refresh();
        QCOMPARE(page->newRequestsSection()->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text(),
                 QStringLiteral("New Requests"));
        QCOMPARE(page->historySection()->findChild<QLabel *>(QStringLiteral("sectionTitle"))->text(),
                 QStringLiteral("Recent History"));
    }

    // "Open all badges" pushes the badges page over the drawer, which stays open with
    // its booking under it; Back (the arrow or Escape) returns to the drawer with the
    // keyboard on the button that opened the page. Nothing else opens or closes, and
    // the page stays where it was.
    void badgesPageOpensOverTheDrawer_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("back arrow") << false;
        QTest::newRow("escape") << true;
    }
    void badgesPageOpensOverTheDrawer()
    {
        QFETCH(bool, byEscape);
        signInAs("marco.manager", "MANAGER");
        RouterConfig config = appRouterConfig();
        // Builds the booking drawer's content with a fixed viewer, a manager, so what the drawer
        // offers does not depend on the signed-in user's details.
        config.shell.drawerContents[DrawerType::bookingDetails] = [](const QString &id, QScrollArea *scroll,
                                                                      std::function<void()> close) -> QWidget * {
            return new BookingDetailsScreen(id, [] { return BookingDetails::Viewer{"MANAGER", "u-manager"}; }, scroll,
                                            std::move(close));
        };
        // Replaces the window from init(), because the drawer contents are handed over when a
        // window is made. Size and showing have to be repeated for the new one.
        nav = std::make_unique<RootNavigator>(session.get(), std::move(config));
        nav->resize(1280, 800);
        nav->show();
        nav->activateWindow();
        // The test follows the keyboard focus, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        // The address opens the list and the drawer together, without a click on a card.
        nav->go("/app/pending?bookingId=b-approved");
        QPushButton *open = nullptr;
        QTRY_VERIFY((open = nav->findChild<QPushButton *>("openBadges")));
        QTRY_VERIFY(open->isVisible());
        // These pointers go null if the drawer or the list is deleted, which tells a page that
        // stayed from one that was built again.
        QPointer<BookingDetailsScreen> drawer = nav->findChild<BookingDetailsScreen *>();
        QPointer<QWidget> list = nav->currentPage();
        const QString location = nav->currentLocation();
        // Matches the start of the address, so requests for anything below this booking count as
        // well.
        const auto bookingLoads = [this] {
            int n = 0;
            for (const auto &r : fx->server().receivedRequests())
                n += r.target.startsWith("/api/bookings/b-approved");
            return n;
        };
        const int loads = bookingLoads();
        // click() from code does not move the focus, so the button gets it first. That is the
        // place to which Back has to return it.
        open->setFocus(Qt::OtherFocusReason);
        open->click();

        BadgesScreen *badges = nullptr;
        QTRY_VERIFY((badges = nav->findChild<BadgesScreen *>()));
        QTRY_VERIFY(badges->isVisible());
        QCOMPARE(int(badges->badges().size()), 2);
        // The page covers the window, over the drawer that is still open under it.
        QTRY_COMPARE(badges->window()->mapFromGlobal(badges->mapToGlobal(QPoint(0, 0))), QPoint(0, 0));
        QCOMPARE(badges->size(), nav->size());
        QCOMPARE(nav->findChildren<AdaptivePanel *>().size(), 1);
        QVERIFY(drawer);
        QCOMPARE(nav->currentPage(), list.data());
        QCOMPARE(nav->currentLocation(), location);
        // The keyboard is on the page (the drawer under it holds none of it).
        QWidget *page = badges->parentWidget();
        QTRY_VERIFY(QApplication::focusWidget()
                    && (QApplication::focusWidget() == page || page->isAncestorOf(QApplication::focusWidget())));

        // Sent to whatever has the focus, as a real key press would be, so it also shows that the
        // page and not the drawer takes the key.
        if (byEscape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            badges->findChild<QToolButton *>(QStringLiteral("badgesBack"))->click();
        // The page must be deleted, not just hidden, since findChild() finds hidden widgets too.
        QTRY_VERIFY(!nav->findChild<BadgesScreen *>());
        QVERIFY(drawer);
        QCOMPARE(nav->findChildren<AdaptivePanel *>().size(), 1);
        // Waits until something has the focus, because the next line reads its name without a null
        // test.
        QTRY_VERIFY(QApplication::focusWidget());
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("openBadges"));
        QCOMPARE(nav->currentPage(), list.data());
        QCOMPARE(nav->currentLocation(), location);
        // The booking was not asked for again on the way.
        QCOMPARE(bookingLoads(), loads);
    }

    // The room booking named by the address wins over the booking.
    void routeOpensOneDrawer_data()
    {
        // The first address names a booking and a room booking at once, and the type and target
        // say which of them must open.
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("target");
        QTest::newRow("both ids") << "/app/pending?bookingId=b-review&roomBookingId=rb-pending"
                                  << int(DrawerType::roomBookingDetails) << "rb-pending";
        QTest::newRow("booking only") << "/app/my-bookings?bookingId=b-review" << int(DrawerType::bookingDetails)
                                      << "b-review";
    }
    void routeOpensOneDrawer()
    {
        QFETCH(QString, address);
        QFETCH(int, type);
        QFETCH(QString, target);
        signInAs("marco.manager", "MANAGER");
        nav->go(address);
        // The drawer opens some time after the address is taken, and the type may be read only
        // once it is set.
        QTRY_VERIFY(DrawerService::instance().openType().has_value());
        QCOMPARE(int(*DrawerService::instance().openType()), type);
        // The id is looked up by the drawer's type, so this also checks that the parameters fit
        // the type that opened.
        QCOMPARE(DrawerService::targetOf(DrawerType(type), DrawerService::instance().openParams()), std::optional(target));
        // Two ids in the address must still give one drawer, not one on top of the other.
        QCOMPARE(nav->findChildren<AdaptivePanel *>().size(), 1);
    }
};

QTEST_MAIN(TestBookingScreens)
#include "tst_booking_screens.moc"
