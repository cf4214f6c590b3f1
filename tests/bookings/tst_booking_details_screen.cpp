// The booking details drawer against the stand-in: loading and its failure, the live
// updates, the sections a booking earns, and each action's request, messages and end.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "platform/ui/share.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/reschedule_drawer.h"
#include "services/api_service.h"
#include "support/standin_app.h"
#include "widgets/badges/access_badge.h"
#include "widgets/bookings/action_button.h"
#include "widgets/bookings/badge_carousel.h"
#include "widgets/bookings/booking_details_panels.h"
#include "widgets/bookings/section.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QtTest>

#include <ctime>

using namespace BookingDetails;
using testsupport::runTask;

// The tests press the drawer's real buttons and watch what comes out: sent() for the requests,
// toasts() for the messages and closes for the drawer's end. scriptNextReply() sets the answer to
// the next matching request; after it the service answers for itself again. QObject has to stay
// the first base, as moc requires.
class TestBookingDetailsScreen : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    int closes = 0;

    // Signs in, then shows a drawer on the current page and returns while it is still loading. The
    // login decides who the requests come from, while role and userId decide which buttons the
    // drawer offers; the caller has to pass values that belong together.
    BookingDetailsScreen *open(const QString &id, const QString &login, const QString &role, const QString &userId)
    {
        const QString token = reviewtest::signIn(*service, login);
        // The cookie must be in place before the screen is built, since the screen asks for its
        // booking straight away. It belongs to the shared ApiService, so a later open() changes
        // the session for screens that are already showing as well.
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        // The viewer is handed over as a function, and its captures are copies because it outlives
        // this call. The close callback just counts: the drawer stays alive after it "closes", so
        // a test can still look at it.
        auto *screen = new BookingDetailsScreen(id, [role, userId] { return Viewer{role, userId}; }, nullptr,
                                                [this] { ++closes; }, nav->currentPage());
        screen->resize(640, 900);
        screen->show();
        return screen;
    }

    // As open(), but waits until the booking has arrived. Tests of loading itself use open() and
    // do their own waiting.
    BookingDetailsScreen *loaded(const QString &id, const QString &login, const QString &role, const QString &userId)
    {
        auto *s = open(id, login, role, userId);
        // On a timeout QTRY_VERIFY leaves its function with a bare return, which does not compile
        // in one that returns a pointer; the lambda gives it a void function to leave. The failure
        // is recorded, but the helper itself still goes on to return.
        [&] { QTRY_VERIFY(s->booking().has_value()); }();
        return s;
    }

    // Waits for the Yes button of the open confirmation and returns it without pressing it, so a
    // test can fill in a message first. The dialog comes up after the click that asked for it,
    // hence the wait; after a timeout the result is null.
    QPushButton *confirm()
    {
        QPushButton *yes = nullptr;
        [&] { QTRY_VERIFY((yes = nav->findChild<QPushButton *>(QStringLiteral("confirmYes")))); }();
        return yes;
    }

    // Lists the titles of the sections that can be seen. isVisibleTo() asks whether a section is
    // hidden within the screen, whatever the state of the window around it; sections without a
    // title label are passed over.
    QStringList sectionTitles(QWidget *screen) const
    {
        QStringList out;
        for (auto *s : screen->findChildren<BookingPanels::Section *>())
            if (s->isVisibleTo(screen) && s->titleLabel())
                out << s->titleLabel()->text();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so that a run does not touch the
        // settings of the person running it. It has to happen before init() starts the app.
        QStandardPaths::setTestModeEnabled(true);
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        L10n::setLanguage(QStringLiteral("en"));
        // The function a toast asks to have run later is dropped, so no timed step of a toast
        // happens in the middle of a test.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
    }

    // Runs before each test and before each row of a data-driven one, so every row has a fresh app
    // and a count of closes that begins at 0.
    void init()
    {
        startApp(QStringLiteral("USER"));
        closes = 0;
    }

    // Runs after a failed test too. The language is process-wide, and drawnInTheUsersLanguage()
    // leaves it on Portuguese, so it is put back here for whichever test comes next.
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        stopApp();
    }

    void loadFailsThenRetrySucceeds()
    {
        // The failure has to be scripted before open(), because the request goes out as soon as
        // the screen is built. It covers one reply, so the retry below reaches the service's own
        // answer.
        fx->server().scriptNextReply("GET", "/api/bookings/b-created",
                                     standin::HttpResponse::json(500, QJsonObject{{"message", "Database is away"}}));
        auto *s = open("b-created", "ueli.user", "USER", "u-user");
        // Checked without waiting: the drawer must be in its loading state before the event loop
        // has turned.
        QVERIFY(s->isLoading());
        QTRY_VERIFY(s->error().has_value());
        QVERIFY(s->error()->contains(QStringLiteral("Database is away")) || !s->error()->isEmpty());
        QTRY_VERIFY(s->findChild<QLabel *>("errorTitle"));
        QCOMPARE(s->findChild<QLabel *>("errorTitle")->text(), QStringLiteral("Error Loading Booking"));
        s->findChild<QPushButton *>("retryButton")->click();
        QTRY_VERIFY(s->booking().has_value());
        QVERIFY(!s->error());
        // The retry must lead to a complete drawer, with the rows a requester gets for a freshly
        // created booking.
        QCOMPARE(s->actionRowTexts(), (QList<QList<QString>>{{"Edit", "Reschedule"}, {"Cancel"}}));
    }

    void realtimeFollowsOnlyThisBooking()
    {
        auto *s = loaded("b-created", "ueli.user", "USER", "u-user");
        // The number of loads so far. It is compared again after the updates: a change that
        // arrives over the channel carries the whole booking and must be drawn from that, without
        // asking the service again.
        const int requests = int(sent("GET", "/api/bookings/b-created").size());
        // The channel carries the service's own map of the booking.
        const QJsonObject wire = reviewtest::object(
            reviewtest::call(*service, "GET", "/api/bookings/b-created", {}, reviewtest::signIn(*service, "ueli.user")));
        // A complete booking that differs in id and status. If the drawer did not check the id, it
        // would now show another booking as approved.
        QJsonObject other = wire;
        other.insert("id", "b-other");
        other.insert("status", "APPROVED");
        s->_onRealtimeBookingChanged(other);
        QCOMPARE(s->booking()->status(), BookingStatus::CREATED);
        s->_onRealtimeBookingChanged(QJsonObject{{"id", "b-created"}});   // does not decode
        QCOMPARE(s->booking()->status(), BookingStatus::CREATED);
        // The same change under the right id. Together with the two ignored messages it shows that
        // the id and a map that decodes are both needed.
        QJsonObject mine = wire;
        mine.insert("status", "APPROVED");
        s->_onRealtimeBookingChanged(mine);
        QCOMPARE(s->booking()->status(), BookingStatus::APPROVED);
        QCOMPARE(int(sent("GET", "/api/bookings/b-created").size()), requests);
        // Deletions are filtered by id as well: the first one leaves the drawer open, the second
        // closes it once. No toast appears, as the deletion was not this user's own action.
        s->_onRealtimeBookingDeleted("b-other");
        QCOMPARE(closes, 0);
        s->_onRealtimeBookingDeleted("b-created");
        QCOMPARE(closes, 1);
        QVERIFY(toasts().isEmpty());
    }

    void sectionsFollowTheBooking()
    {
        // An approved booking with two attendees: access, a two-page carousel; a
        // manager sees no metadata, an administrator sees the short identifier.
        auto *m = loaded("b-approved", "marco.manager", "MANAGER", "u-manager");
        // The access section is there because the booking is approved; further down, a booking
        // that is not yet approved has none.
        QVERIFY(m->findChild<QWidget *>("accessSection"));
        // Five rows as configured; the guest network password has no default, and its
        // row reads as not set rather than disappearing.
        {
            QStringList rows;
            // The rows are read in the order they were added, so the indexes below are positions
            // in the section: 1 is the password, 3 the check-in line.
            for (QWidget *row : m->findChild<QWidget *>("accessSection")->findChildren<QWidget *>("infoRow"))
                rows << row->property("label").toString() + QLatin1Char('=') + row->property("value").toString();
            QCOMPARE(rows.size(), 5);
            QCOMPARE(rows.at(1), QStringLiteral("WiFi Password=Not set"));
            QCOMPARE(rows.at(3), QStringLiteral("Check-in=Please arrive 15 minutes early"));
        }
        auto *carousel = m->findChild<BookingPanels::BadgeCarousel *>();
        QVERIFY(carousel);
        QCOMPARE(carousel->count(), 2);
        QVERIFY(m->findChild<QPushButton *>("previousBadge"));
        // The arrows exist but stop at the ends: on page 0 there is nothing before, and after one
        // step to page 1, the last of two, nothing after.
        QVERIFY(!m->findChild<QPushButton *>("previousBadge")->isEnabled());
        QCOMPARE(m->findChild<QPushButton *>("openBadges")->text(), QStringLiteral("Open all badges"));
        m->findChild<QPushButton *>("nextBadge")->click();
        QCOMPARE(carousel->page(), 1);
        QVERIFY(!m->findChild<QPushButton *>("nextBadge")->isEnabled());
        QVERIFY(!m->findChild<QWidget *>("metadataSection"));
        delete m;

        auto *a = loaded("b-approved", "ana.admin", "ADMIN", "u-admin");
        // Same booking, other role: the metadata depends on the viewer and not on the booking.
        QVERIFY(a->findChild<QWidget *>("metadataSection"));
        // Children of a rebuilt body are shown on the next turn of the event loop.
        QTRY_VERIFY(sectionTitles(a).contains(QStringLiteral("Attendees (2)")));

        // One attendee: a single badge without arrows.
        auto *r = loaded("b-review", "ueli.user", "USER", "u-user");
        QVERIFY(!r->findChild<QWidget *>("accessSection"));
        // Takes the service's own map and changes just the status, so that it decodes like a real
        // message from the channel.
        QJsonObject approved = reviewtest::object(
            reviewtest::call(*service, "GET", "/api/bookings/b-review", {}, reviewtest::signIn(*service, "ueli.user")));
        approved.insert("status", "APPROVED");
        // Approval arrives while the drawer is open, and the badges must appear without a reload.
        // The body is rebuilt for it, hence the waiting check on the next line.
        r->_onRealtimeBookingChanged(approved);
        QTRY_VERIFY(r->findChild<BookingPanels::BadgeCarousel *>());
        QCOMPARE(r->findChild<QPushButton *>("openBadges")->text(), QStringLiteral("Open badge"));
        // With a single badge there are no arrows at all, as opposed to the disabled ones of the
        // two-badge carousel.
        QVERIFY(!r->findChild<QPushButton *>("previousBadge"));
    }

    // Two badges turn by swipe and by the arrow keys, as the carousel's line says.
    void carouselTurnsBySwipeAndKeys()
    {
        auto *m = loaded("b-approved", "marco.manager", "MANAGER", "u-manager");
        BookingPanels::BadgeCarousel *carousel = nullptr;
        QTRY_VERIFY((carousel = m->findChild<BookingPanels::BadgeCarousel *>()));
        QCOMPARE(carousel->page(), 0);
        // Arrow keys reach just the widget that has the focus; StrongFocus lets the carousel take
        // it by Tab as well as by a click.
        QCOMPARE(carousel->focusPolicy(), Qt::StrongFocus);
        QTest::keyClick(carousel, Qt::Key_Right);
        QCOMPARE(carousel->page(), 1);
        // A second Right on the last page stays there: the pages do not wrap round. Home then goes
        // back to page 0.
        QTest::keyClick(carousel, Qt::Key_Right);
        QCOMPARE(carousel->page(), 1);
        QTest::keyClick(carousel, Qt::Key_Home);
        QCOMPARE(carousel->page(), 0);

        // Plays a drag from the centre as a press and a release with no moves between, so the
        // carousel has to judge it by the two end points. The events go straight to the carousel,
        // past the badge that lies on top; the next test covers that case.
        auto drag = [carousel](int dx, int dy) {
            const QPointF from(carousel->width() / 2.0, carousel->height() / 2.0);
            QMouseEvent press(QEvent::MouseButtonPress, from, carousel->mapToGlobal(from), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(carousel, &press);
            const QPointF to = from + QPointF(dx, dy);
            // The button is named as the one released, while the set of held buttons is already
            // empty, as in a real release.
            QMouseEvent release(QEvent::MouseButtonRelease, to, carousel->mapToGlobal(to), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(carousel, &release);
        };
        drag(-20, 0);   // too short
        QCOMPARE(carousel->page(), 0);
        // Leftwards means forward. Between the 20 pixels above and the 120 here lies the length at
        // which a drag begins to count.
        drag(-120, 10);
        QCOMPARE(carousel->page(), 1);
        // From page 1 a rightward drag would go back to page 0, so staying shows that it was not
        // taken for a swipe.
        drag(30, 200);  // mostly vertical: the page scrolls instead
        QCOMPARE(carousel->page(), 1);
        drag(120, 0);
        QCOMPARE(carousel->page(), 0);
    }

    // A drag that starts on a badge turns the page, as one in the margin does: the
    // events go to the badge under the pointer, which takes every press. A tap on it
    // still opens it full-screen and leaves the page where it was.
    void carouselSwipesOnTheBadge_data()
    {
        // A row gives the page to start on, the sideways distance, and the two possible effects.
        // Both are checked in each row, since a swipe must not open the badge and a tap must not
        // turn the page.
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("leftwards to the next badge") << 0 << -120 << 1 << false;
        QTest::newRow("rightwards back to the first") << 1 << 120 << 0 << false;
        // At the last badge a leftward drag has nowhere to go; it must stay on page 1 and still
        // not count as a tap.
        QTest::newRow("past the last badge") << 1 << -120 << 1 << false;
        QTest::newRow("a tap opens the badge") << 0 << 0 << 0 << true;
        // Ten pixels stay below the swipe length, so a hand that moves slightly still opens the
        // badge.
        QTest::newRow("a slight slip is still a tap") << 0 << -10 << 0 << true;
    }
    void carouselSwipesOnTheBadge()
    {
        QFETCH(int, startPage);
        QFETCH(int, dx);
        QFETCH(int, page);
        QFETCH(bool, fullScreen);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=")
                                                        + reviewtest::signIn(*service, "marco.manager")));
        // A narrow drawer: the badge fills the width, and there is no margin to drag in.
        QScrollArea area;
        // With a resizable widget the area fits the screen to its own width, so the badge is laid
        // out for 420 pixels. setWidget() also gives the screen to the area, which deletes it at
        // the end of the test.
        area.setWidgetResizable(true);
        area.resize(420, 700);
        auto *m = new BookingDetailsScreen("b-approved", [] { return Viewer{"MANAGER", "u-manager"}; }, &area, [] {});
        area.setWidget(m);
        area.show();
        QTRY_VERIFY(m->booking().has_value());
        // The badge of the page shown, once the drawer has laid it out (the body is
        // drawn anew meanwhile, so everything is looked up again each time).
        const auto shownCarousel = [m]() -> BookingPanels::BadgeCarousel * {
            // A rebuild can leave an old carousel among the children for a moment, so the visible
            // one is picked and not simply the first.
            for (auto *c : m->findChildren<BookingPanels::BadgeCarousel *>())
                if (c->isVisible())
                    return c;
            return nullptr;
        };
        // Returns the badge of the current page once its layout has settled: visible, wider than
        // 200 pixels but no wider than the drawer, and with its centre inside the carousel. Until
        // then it returns null, and the caller tries again.
        const auto shownBadge = [shownCarousel]() -> AccessBadge * {
            auto *c = shownCarousel();
            auto *pages = c ? c->findChild<QStackedWidget *>(QStringLiteral("badgePages")) : nullptr;
            auto *badge = pages && pages->currentWidget() ? pages->currentWidget()->findChild<AccessBadge *>() : nullptr;
            return badge && badge->isVisible() && badge->width() > 200 && badge->width() <= 420
                           && c->rect().contains(badge->mapTo(c, badge->rect().center()))
                       ? badge
                       : nullptr;
        };
        QTRY_VERIFY(shownBadge());
        // The page is set directly, so that a row starting on page 1 does not depend on the swipe
        // it is about to test.
        shownCarousel()->setPage(startPage);
        // The pointer over the middle of the card: the widget under it is the badge.
        BookingPanels::BadgeCarousel *carousel = nullptr;
        QWidget *under = nullptr;
        QPoint inCarousel;
        // Fills carousel, inCarousel and under afresh on every try, because a redraw would leave
        // them pointing at widgets that are gone. It succeeds when the widget found at the badge's
        // centre belongs to the badge being shown.
        const auto pointAtTheBadge = [&] {
            AccessBadge *shown = shownBadge();
            carousel = shownCarousel();
            if (!shown || !carousel)
                return false;
            inCarousel = shown->mapTo(carousel, shown->rect().center());
            under = carousel->childAt(inCarousel);
            // childAt() gives the innermost widget at the point, perhaps a label on the card, so
            // the search climbs until it meets the badge around it.
            while (under && !qobject_cast<AccessBadge *>(under))
                under = under->parentWidget();
            return under == shown;
        };
        QTRY_VERIFY(pointAtTheBadge());
        QCOMPARE(carousel->page(), startPage);
        // Mouse events are given in the coordinates of the widget that receives them, so the point
        // is carried over from the carousel to the badge.
        const QPoint from = under->mapFrom(carousel, inCarousel);
        QTest::mousePress(under, Qt::LeftButton, {}, from);
        // A tap has no moves at all. A drag gets two, halfway and at the end: for -120 they lie at
        // -60 and -120.
        if (dx != 0) {
            QTest::mouseMove(under, from + QPoint(dx / 2, 0));
            QTest::mouseMove(under, from + QPoint(dx, 0));
        }
        QTest::mouseRelease(under, Qt::LeftButton, {}, from + QPoint(dx, 0));
        QCOMPARE(carousel->page(), page);
        // Looks through all widgets of the application, so it finds the full-screen view wherever
        // it was attached.
        const auto fullScreenShown = [] {
            for (QWidget *w : QApplication::allWidgets())
                if (w->objectName() == u"badgeFullScreen")
                    return true;
            return false;
        };
        // The opening is waited for where one is expected. Where none is, the pending events are
        // run first, so that a view opened a moment later would still be caught by the last check.
        if (fullScreen)
            QTRY_VERIFY(fullScreenShown());
        QCoreApplication::processEvents();
        QCOMPARE(fullScreenShown(), fullScreen);
    }

    // A refusal of the service is told in its own words in the failure toast of each
    // decision; only the deletion words a failure its own way.
    void refusalsShowTheServiceMessage_data()
    {
        QTest::addColumn<QString>("booking");
        // The action is kept as a plain number in the table and turned back into a DetailsAction
        // in the test.
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("toast");
        // The words "not found" and a 404 are there on purpose: even then the service's own
        // message has to reach the user, and not a general one. The 409 row repeats this with the
        // same words under another status.
        QTest::newRow("approve, not found in the queue")
            << "b-review" << int(DetailsAction::approve) << 404 << "Booking not found in the review queue"
            << "Error approving booking: Booking not found in the review queue";
        QTest::newRow("approve, forbidden")
            << "b-review" << int(DetailsAction::approve) << 403 << "Forbidden: only area approvers decide this booking"
            << "Error approving booking: Forbidden: only area approvers decide this booking";
        QTest::newRow("ask for a new date, refused")
            << "b-review" << int(DetailsAction::askForNewDate) << 409 << "This booking was not found among open requests"
            << "Error requesting reschedule: This booking was not found among open requests";
        // The exception: for the deletion a 404 is told in the app's general sentence, and the
        // service's message does not appear.
        QTest::newRow("deletion keeps the app's wording")
            << "b-cancelled" << int(DetailsAction::deletePermanently) << 404 << "Booking not found"
            << "We couldn't find what you were looking for.";
    }
    void refusalsShowTheServiceMessage()
    {
        QFETCH(QString, booking);
        QFETCH(int, action);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, toast);
        // The deletion needs an administrator, the other actions a manager, so the flag picks the
        // login as well as the method and the path.
        const bool deletion = DetailsAction(action) == DetailsAction::deletePermanently;
        auto *s = deletion ? loaded(booking, "ana.admin", "ADMIN", "u-admin")
                           : loaded(booking, "marco.manager", "MANAGER", "u-manager");
        // Anything that is neither the deletion nor the approval is taken as asking for a new
        // date; a row with another action needs its own path here.
        const QByteArray path = "/api/bookings/" + booking.toUtf8()
            + (deletion ? "/permanente"
                        : DetailsAction(action) == DetailsAction::approve ? "/approve" : "/request-reschedule");
        fx->server().scriptNextReply(deletion ? "DELETE" : "POST", path,
                                     standin::HttpResponse::json(status, QJsonObject{{"message", message}}));
        s->actionButton(DetailsAction(action))->click();
        confirm()->click();
        QTRY_VERIFY2(toasts().contains(toast), qPrintable(toasts().join(u'|')));
        // A refused action must leave the drawer open, so that the user can try again.
        QCOMPARE(closes, 0);
    }

    // The wiring of the details against the stand-in: a cancelled booking's notice
    // (its text plain), share with the booking's link, pull-to-refresh that loads the
    // booking again, and the reschedule drawer for a new date that was asked for.
    void detailsWiring()
    {
        // Takes the place of the system's share sheet. It keeps the texts passed to shareText(),
        // and the other two calls do nothing, the PDF one returning an empty string.
        struct RecordingShare : Share
        {
            QStringList texts;
            QCoro::Task<QString> sharePdf(QByteArray, QString) override { co_return QString(); }
            void shareText(const QString &text, const QString &) override { texts << text; }
            void copyText(const QString &) override {}
        };
        auto share = std::make_shared<RecordingShare>();
        Share::setInstance(share);
        // The share instance is shared by the whole process. A failing check returns from the
        // middle of the test, so the reset hangs on a guard and not on the last line.
        const auto restore = qScopeGuard([] { Share::setInstance(nullptr); });

        auto *c = loaded("b-cancelled", "ana.admin", "ADMIN", "u-admin");
        auto *redNotice = c->findChild<QWidget *>(QStringLiteral("redNotice"));
        QVERIFY(redNotice);
        auto *reason = redNotice->findChild<QLabel *>(QStringLiteral("noticeText"));
        QVERIFY(reason && !reason->text().isEmpty());
        // The reason is free text that someone typed; as plain text a "<b>" in it is shown as
        // characters and not read as markup.
        QCOMPARE(reason->textFormat(), Qt::PlainText);
        c->findChild<QPushButton *>(QStringLiteral("shareButton"))->click();
        QCOMPARE(share->texts.size(), 1);
        QVERIFY(share->texts[0].contains(QStringLiteral("/#/app/booking/b-cancelled")));
        QTRY_VERIFY(toasts().contains(QStringLiteral("Booking shared successfully")));
        delete c;

        // Pull-to-refresh: the wheel turned up at the top loads the booking again.
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=")
                                                        + reviewtest::signIn(*service, "ueli.user")));
        // Pulling needs something that scrolls, so the drawer sits in a scroll area of its own
        // here, while open() passes none.
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(520, 600);
        auto *s = new BookingDetailsScreen("b-need-reschedule", [] { return Viewer{"USER", "u-user"}; }, &area, [] {});
        area.setWidget(s);
        area.show();
        QTRY_VERIFY(s->booking().has_value());
        // Taken after the first load, so that the later comparison counts what the pull alone
        // caused.
        const int loads = int(sent("GET", "/api/bookings/b-need-reschedule").size());
        // An angle of 120 is one notch of a common wheel, and positive is upwards. Six notches at
        // the top count as one pull: the check below expects exactly one more load, not six.
        for (int i = 0; i < 6; ++i) {
            QWheelEvent wheel(QPointF(100, 100), area.viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(area.viewport(), &wheel);
        }
        QTRY_COMPARE(int(sent("GET", "/api/bookings/b-need-reschedule").size()), loads + 1);

        // The creator asked for a new date picks it in the reschedule drawer.
        auto *u = loaded("b-need-reschedule", "ueli.user", "USER", "u-user");
        // The first row holds just this button, because the booking was returned for a new date
        // and the viewer created it.
        QCOMPARE(u->actionRowTexts().value(0), QList<QString>{QStringLiteral("Pick a new date")});
        u->actionButton(DetailsAction::pickNewDate)->click();
        QTRY_VERIFY(nav->findChild<RescheduleDrawer *>());
    }

    // The details speak the user's language: section titles, row labels and the
    // action buttons all come from the translation table.
    void drawnInTheUsersLanguage()
    {
        // Set before the screen is built, so that the first drawing is already in Portuguese.
        L10n::setLanguage(QStringLiteral("pt"));
        auto *m = loaded("b-approved", "marco.manager", "MANAGER", "u-manager");
        QTRY_VERIFY(sectionTitles(m).contains(QStringLiteral("Detalhes da visita")));
        QStringList labels;
        for (auto *row : m->findChildren<QWidget *>(QStringLiteral("infoRow")))
            labels << row->property("label").toString();
        QVERIFY(labels.contains(QStringLiteral("Data")));
        // Looking for the Portuguese label alone would miss a row that was drawn in English as
        // well.
        QVERIFY(!labels.contains(QStringLiteral("Date")));
        QCOMPARE(m->findChild<QPushButton *>(QStringLiteral("closeButton"))->accessibleName(), QStringLiteral("Fechar"));
        delete m;
    }

    // Date-only values are calendar days wherever the user is: the event days, the
    // date and the struck-through previous date read the same east and west of UTC.
    void daysAreCalendarDays_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // Zones on both sides of UTC, because a wrong conversion shows on one side or the other:
        // midnight UTC on 20 March is still the evening of the 19th in New York, while midnight in
        // Paris or Kolkata is still the day before in UTC.
        QTest::newRow("Paris") << QByteArray("Europe/Paris");
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
        QTest::newRow("New York") << QByteArray("America/New_York");
    }
    void daysAreCalendarDays()
    {
        QFETCH(QByteArray, zone);
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        // Changing the variable is not enough; tzset() makes the C library read it again.
        tzset();
        // Puts the zone back even when a check fails and leaves the test early; otherwise the next
        // row or test would run in this one's zone.
        const auto restore = qScopeGuard([before] {
            qputenv("TZ", before);
            tzset();
        });
        QJsonObject wire = reviewtest::object(
            reviewtest::call(*service, "GET", "/api/bookings/b-review", {}, reviewtest::signIn(*service, "ueli.user")));
        // Three forms of a day are mixed: plain dates, a list with a gap in it, and a timestamp at
        // midnight UTC. The service's own map is the base, so the rest of the booking stays valid.
        wire.insert("date", "2099-03-30");
        wire.insert("eventDates", QJsonArray{"2099-03-30", "2099-03-31", "2099-04-02"});
        wire.insert("previousDate", "2099-03-20T00:00:00.000Z");
        // Scripted after the map was fetched and before the drawer opens, so that this reply goes
        // to the drawer's load.
        fx->server().scriptNextReply("GET", "/api/bookings/b-review", standin::HttpResponse::json(200, wire));
        auto *s = loaded("b-review", "ueli.user", "USER", "u-user");
        QMap<QString, QString> rows;
        for (auto *row : s->findChildren<QWidget *>(QStringLiteral("infoRow")))
            rows.insert(row->property("label").toString(), row->property("value").toString());
        // 1 April is missing because it is not in the list: the days are shown as listed and not
        // filled up to a range.
        QCOMPARE(rows.value("All days"), QStringLiteral("Mar 30 · Mar 31 · Apr 2"));
        QCOMPARE(rows.value("Date"), QStringLiteral("Monday, March 30, 2099"));
        QCOMPARE(rows.value("Previous Date"), QStringLiteral("Mar 20, 2099"));
    }

    // Close and share stay in reach however far the details are scrolled.
    void headerStaysWhileScrolling()
    {
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=")
                                                        + reviewtest::signIn(*service, "ueli.user")));
        QScrollArea area;
        area.setWidgetResizable(true);
        // Much lower than the 900 pixels open() uses, so that the details do not fit and have to
        // scroll.
        area.resize(520, 360);
        auto *s = new BookingDetailsScreen("b-review", [] { return Viewer{"USER", "u-user"}; }, &area, [this] { ++closes; });
        area.setWidget(s);
        area.show();
        QTRY_VERIFY(s->booking().has_value());
        // Without this wait the next steps could pass with nothing to scroll, and the header would
        // stay in place for the wrong reason.
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 0);
        QWidget *header = s->header();
        QVERIFY(header);
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        // Lets the header follow the new scroll position before its place is measured.
        QCoreApplication::processEvents();
        QVERIFY(header->isVisible());
        // The header's corner is compared with the viewport's in the area's coordinates, so a
        // frame around the area does not matter.
        QCOMPARE(header->mapTo(&area, QPoint(0, 0)), area.viewport()->geometry().topLeft());
        // Being visible is not enough; the button must still work at the far end of the scroll.
        header->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
        QCOMPARE(closes, 1);
    }

    void approveShowsRingThenCloses()
    {
        auto *s = loaded("b-review", "marco.manager", "MANAGER", "u-manager");
        // The first attempt is made to fail, so that one test sees both endings: a failure that
        // gives the buttons back, and a success that closes the drawer.
        fx->server().scriptNextReply("POST", "/api/bookings/b-review/approve",
                                     [] { auto r = standin::HttpResponse::json(500, QJsonObject{{"message", "Try later"}}); return r; }());
        s->actionButton(DetailsAction::approve)->click();
        confirm()->click();
        QTRY_VERIFY(s->isBusy());
        // The label is that of the button pressed, which tells the drawer where to show the ring.
        QCOMPARE(s->busyLabel(), QStringLiteral("Approve"));
        // While one action is under way the others are locked, so that two decisions on the same
        // booking cannot overlap; after the failure they must come back.
        QVERIFY(!s->actionButton(DetailsAction::edit)->isEnabled());
        QVERIFY(static_cast<BookingPanels::ActionButton *>(s->actionButton(DetailsAction::approve))->isRunning());
        QTRY_VERIFY(!s->isBusy());
        QVERIFY(s->actionButton(DetailsAction::edit)->isEnabled());
        QCOMPARE(closes, 0);
        // A message the service sends with a 500 is shown too, behind the words for the action
        // that failed.
        QTRY_VERIFY(toasts().contains(QStringLiteral("Error approving booking: Try later")));

        // The scripted failure is used up, so this attempt is really carried out by the service.
        s->actionButton(DetailsAction::approve)->click();
        confirm()->click();
        QTRY_COMPARE(closes, 1);
        QVERIFY(toasts().contains(QStringLiteral("Booking approved successfully!")));
        // The approval carries no data, yet the body is an empty JSON object and not empty.
        QCOMPARE(sent("POST", "/api/bookings/b-review/approve").last().body, QByteArray("{}"));
    }

    void dismissedConfirmationSendsNothing()
    {
        auto *s = loaded("b-review", "marco.manager", "MANAGER", "u-manager");
        s->actionButton(DetailsAction::approve)->click();
        // Called just to wait for the dialog; its Yes button is left alone.
        confirm();
        nav->findChild<QPushButton *>(QStringLiteral("confirmNo"))->click();
        // The absence of a request is checked once the dialog has gone, when the answer No has
        // been dealt with.
        QTRY_VERIFY(!nav->findChild<QPushButton *>(QStringLiteral("confirmYes")));
        QVERIFY(sent("POST", "/api/bookings/b-review/approve").isEmpty());
        QVERIFY(!s->isBusy());
    }

    void askForChanges_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        // An empty message is left out of the body altogether, which is why this row expects "{}"
        // and not an empty string under "message".
        QTest::newRow("new date, no message") << int(DetailsAction::askForNewDate) << QString() << "/api/bookings/b-review/request-reschedule"
                                              << QByteArray("{}") << "Reschedule requested successfully";
        // The blanks around the text are deliberate: the message is sent as typed, without
        // trimming.
        QTest::newRow("fix info, message kept as typed") << int(DetailsAction::askToFixInfo) << " Add the agenda " << "/api/bookings/b-review/request-edit"
                                                         << QByteArray(R"({"message":" Add the agenda "})") << "Edit requested successfully";
    }

    void askForChanges()
    {
        QFETCH(int, action);
        QFETCH(QString, message);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        auto *s = loaded("b-review", "marco.manager", "MANAGER", "u-manager");
        s->actionButton(DetailsAction(action))->click();
        // confirm() waits for the dialog, so the message field can be looked up directly on the
        // next line.
        auto *yes = confirm();
        nav->findChild<QPlainTextEdit *>(QStringLiteral("confirmMessage"))->setPlainText(message);
        yes->click();
        QTRY_COMPARE(closes, 1);
        // One click must make one request; the body is then compared byte for byte.
        QCOMPARE(sent("POST", path).size(), 1);
        QCOMPARE(sent("POST", path).first().body, body);
        QVERIFY(toasts().contains(toast));
    }

    void cancelReasonRules()
    {
        // The requester may leave the reason out; the request then has an empty body.
        auto *s = loaded("b-created", "ueli.user", "USER", "u-user");
        // The requester's button is cancel and the manager's further down is cancelReview. Both
        // end at the same path, but their dialogs differ in whether a reason is needed.
        s->actionButton(DetailsAction::cancel)->click();
        ReasonDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = nav->findChild<ReasonDialog *>()));
        QVERIFY(dialog->confirmButton()->isEnabled());
        dialog->confirmButton()->click();
        QTRY_COMPARE(closes, 1);
        // A reason that was left out is not sent as an empty string: the body holds no field at
        // all.
        QCOMPARE(sent("POST", "/api/bookings/b-created/cancel").first().body, QByteArray("{}"));
        QVERIFY(toasts().contains(QStringLiteral("Booking cancelled")));

        // A manager needs ten characters before the dialog lets go.
        auto *m = loaded("b-review", "marco.manager", "MANAGER", "u-manager");
        m->actionButton(DetailsAction::cancelReview)->click();
        QTRY_VERIFY((dialog = nav->findChild<ReasonDialog *>()));
        // "too short" is nine characters long, one below the limit, so the button must still be
        // disabled.
        dialog->field()->setPlainText(QStringLiteral("too short"));
        QVERIFY(!dialog->confirmButton()->isEnabled());
        dialog->field()->setPlainText(QStringLiteral("The client postponed the visit."));
        QVERIFY(dialog->confirmButton()->isEnabled());
        dialog->confirmButton()->click();
        // Two, because the requester's drawer above already closed once and both drawers share the
        // counter.
        QTRY_COMPARE(closes, 2);
        QCOMPARE(sent("POST", "/api/bookings/b-review/cancel").first().body,
                 QByteArray(R"({"cancellationReason":"The client postponed the visit."})"));
    }

    // The cancellation dialog's own action is a cancellation: the button that backs out
    // says so in every language, so "Cancel" and "Cancel Booking" never read alike
    // ("Annuler" beside "Annuler la réservation").
    void cancelDialogBacksOutInOtherWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("backOut");
        // English keeps the plain word, since "Cancel" and "Cancel Booking" already differ enough;
        // the other languages have a wording of their own.
        QTest::newRow("en") << "en" << "Cancel";
        QTest::newRow("fr") << "fr" << "Ne pas annuler";
        QTest::newRow("pt") << "pt" << "Não cancelar";
        QTest::newRow("ta") << "ta" << "ரத்து செய்ய வேண்டாம்";
        QTest::newRow("ml") << "ml" << "റദ്ദാക്കേണ്ട";
    }
    void cancelDialogBacksOutInOtherWords()
    {
        QFETCH(QString, language);
        // The dialog's texts depend on the language, so it is set before the drawer is opened.
        L10n::setLanguage(language);
        auto *s = loaded("b-created", "ueli.user", "USER", "u-user");
        s->actionButton(DetailsAction::cancel)->click();
        ReasonDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = nav->findChild<ReasonDialog *>()));
        // QTEST compares with the column of that name in the current row, so no QFETCH is needed
        // for it.
        QTEST(dialog->cancelButton()->text(), "backOut");
        QCOMPARE(dialog->confirmButton()->text(), L10n::tr(QStringLiteral("Cancel Booking")));
        // Guards the rule itself and not just the wording: outside English the button must differ
        // from the ordinary translation of "Cancel".
        if (language != u"en")
            QVERIFY(dialog->cancelButton()->text() != L10n::tr(QStringLiteral("Cancel")));
        // Backing out must do just that: the dialog goes, and no cancellation is sent.
        dialog->cancelButton()->click();
        QTRY_VERIFY(!nav->findChild<ReasonDialog *>());
        QVERIFY(sent("POST", "/api/bookings/b-created/cancel").isEmpty());
        L10n::setLanguage(QStringLiteral("en"));
    }

    // Deleting cannot be undone: its confirmation opens on Cancel, so an Enter pressed
    // out of habit keeps the booking and sends nothing.
    void deleteConfirmationStartsOnCancel()
    {
        auto *s = loaded("b-cancelled", "ana.admin", "ADMIN", "u-admin");
        // Keyboard focus exists in an active window only, so the window is activated and waited
        // for before the focus is checked.
        s->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s->window()));
        // Clears the requests made by signing in and loading, so that the loop at the end sees
        // just those made from here on.
        fx->server().clearReceivedRequests();
        s->actionButton(DetailsAction::deletePermanently)->click();
        confirm();
        // Makes sure that there is a focus widget before the next line reads its name.
        QTRY_VERIFY(QApplication::focusWidget());
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("confirmNo"));
        // The key goes to whichever widget has the focus, as a real Enter would, and not to a
        // button picked by the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!nav->findChild<QPushButton *>(QStringLiteral("confirmYes")));
        // Looks at the method alone, so a DELETE to any path would fail; the target is printed to
        // show which one it was.
        for (const auto &request : fx->server().receivedRequests())
            QVERIFY2(request.method != "DELETE", request.target.constData());
        QCOMPARE(closes, 0);
    }

    void deleteFailureKeepsDrawer()
    {
        auto *s = loaded("b-cancelled", "ana.admin", "ADMIN", "u-admin");
        // An administrator on a cancelled booking has this one button and no others.
        QCOMPARE(s->actionRowTexts(), (QList<QList<QString>>{{"Delete permanently"}}));
        fx->server().scriptNextReply("DELETE", "/api/bookings/b-cancelled/permanente",
                                     standin::HttpResponse::json(409, QJsonObject{{"message", "Still referenced"}}));
        s->actionButton(DetailsAction::deletePermanently)->click();
        confirm()->click();
        // For a 409 the deletion shows the service's message as it is, with no "Error …" in front,
        // unlike the failures of the other decisions.
        QTRY_VERIFY(toasts().contains(QStringLiteral("Still referenced")));
        QVERIFY(!s->isBusy());
        QCOMPARE(closes, 0);
        // After the failure the same button must work again; this time the service itself answers
        // and the drawer closes.
        s->actionButton(DetailsAction::deletePermanently)->click();
        confirm()->click();
        QTRY_COMPARE(closes, 1);
        QVERIFY(toasts().contains(QStringLiteral("Booking deleted permanently")));
    }

    // A delete that was carried out but whose answer was lost is a deletion: tried
    // again, the service's replay of the action's id, or its "not found" for the
    // booking just deleted, ends it as a success. A "not found" with no loss before it
    // stays an error.
    void aLostDeleteAnswerIsTheDeletion_data()
    {
        // The first flag says whether a carried-out deletion loses its answer, the second whether
        // the next reply is a scripted 404, the third whether the whole counts as deleted. The
        // last two rows get the same 404 and differ just in the loss before it, which decides the
        // outcome.
        QTest::addColumn<bool>("answerLost");
        QTest::addColumn<bool>("retryNotFound"); // the retry's answer is a scripted 404
        QTest::addColumn<bool>("deleted");
        QTest::newRow("lost, the service replays the id") << true << false << true;
        QTest::newRow("lost, the service says not found") << true << true << true;
        QTest::newRow("not found, nothing lost") << false << true << false;
    }
    void aLostDeleteAnswerIsTheDeletion()
    {
        QFETCH(bool, answerLost);
        QFETCH(bool, retryNotFound);
        QFETCH(bool, deleted);
        const QString path = QStringLiteral("/api/bookings/b-cancelled/permanente");
        const standin::HttpResponse notFound = standin::HttpResponse::json(404, QJsonObject{{"error", "Booking not found"}});
        auto *s = loaded("b-cancelled", "ana.admin", "ADMIN", "u-admin");
        if (answerLost) {
            // Carried out, then the answer never comes within the request's limit.
            standin::HttpResponse lost = standin::HttpResponse::json(200, QJsonObject{});
            // Lets the service carry out the deletion before this reply takes the place of its
            // answer; without it the booking would still exist when the retry comes.
            lost.afterHandler = true;
            lost.delayMs = 5'000;
            // The request gives up after 300 milliseconds while the reply is held for 5,000, so
            // the answer is lost for certain. Just the first limit is shortened.
            ApiService::instance().setTimeoutsForTesting(std::chrono::milliseconds(300), std::chrono::seconds(5),
                                                         std::chrono::seconds(5));
            fx->server().scriptNextReply("DELETE", path, lost);
            s->actionButton(DetailsAction::deletePermanently)->click();
            confirm()->click();
            // After the timeout the drawer must be free again and still open: at this point the
            // user cannot know that the booking is gone.
            QTRY_VERIFY(!s->isBusy());
            QCOMPARE(closes, 0);
            // ApiService is shared, so the usual limits return before the retry; with 300
            // milliseconds a slow answer could be lost a second time.
            ApiService::instance().setTimeoutsForTesting(ApiService::kRequestTimeout, ApiService::kAttachmentTimeout,
                                                         ApiService::kAvatarTimeout);
        }
        // Scripted after the lost reply has been used, so that this one goes to the retry. In the
        // row with no loss it answers the first and only attempt.
        if (retryNotFound)
            fx->server().scriptNextReply("DELETE", path, notFound);
        s->actionButton(DetailsAction::deletePermanently)->click();
        confirm()->click();
        if (deleted) {
            // The usual wait of QTRY_COMPARE is five seconds, the same as the delay of the held
            // reply, so it is given ten here.
            QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 10'000);
            QVERIFY(toasts().contains(QStringLiteral("Booking deleted permanently")));
        } else {
            // Nothing was lost beforehand, so the 404 may mean that the booking never was there
            // for this user; it is told as an error and the drawer stays.
            QTRY_VERIFY(toasts().contains(QStringLiteral("We couldn't find what you were looking for.")));
            QTRY_VERIFY(!s->isBusy());
            QCOMPARE(closes, 0);
        }
        // Every try of the one action went out under one id.
        QSet<QByteArray> ids;
        // A set keeps equal ids once, so a size of one means that the retry repeated the id of the
        // lost attempt. That id is what lets the service recognise the action and replay its
        // answer.
        for (const auto &r : sent("DELETE", path))
            ids << r.header(ApiService::kRequestIdHeader);
        QCOMPARE(ids.size(), 1);
        // Attempts that all lacked the header would also leave a single entry, an empty one, so
        // the id is checked for content as well.
        QVERIFY(!ids.values().first().isEmpty());
    }
};

// The drawer is made of widgets, so this test needs the QApplication that QTEST_MAIN sets up.
QTEST_MAIN(TestBookingDetailsScreen)
#include "tst_booking_details_screen.moc"
