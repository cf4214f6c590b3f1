// The notifications drawer and the bell, and a notification's whole road: pushed by the
// service, toasted, counted, listed, and opened in the role it addresses.
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/navigation_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/notifications/ui/tray_service.h"
#include "services/notifications/unified_notification_service.h"
#include "services/realtime_service.h"
#include "standin_service.h"
#include "standin_websockets.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_desktop_toasts.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/fake_tray.h"
#include "support/standin_fixture.h"
#include "widgets/notifications/notification_bell.h"
#include "widgets/notifications/notifications_drawer.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runTask;

class TestNotificationsDrawer : public QObject
{
    Q_OBJECT

private:
    // Holds the HTTP server the app talks to. It is released last in cleanup(), after the window
    // and the hub have let go of it.
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::shared_ptr<fakes::FakeDesktopToasts> toasts;
    std::shared_ptr<fakes::FakeTray> tray;
    std::unique_ptr<QTemporaryDir> dir;
    // Owned by the window, like nav, so neither may be used once the window is gone.
    AuthProvider *auth = nullptr;
    std::unique_ptr<QWidget> window;
    RootNavigator *nav = nullptr;
    // Filled when the hub hands its callbacks to the fake channel from init(). A test that sets
    // another channel cannot deliver through it.
    std::function<void(const QJsonObject &)> push; // the realtime channel's notification slot
    // The id the service gave the user mira.multi, not the login name; notifications are addressed
    // by it.
    QString mira;

    UnifiedNotificationService &hub() { return UnifiedNotificationService::instance(); }

    // A signed-in window (mira: MANAGER, also SUPPORT and USER) with the hub wired up.
    void startApp()
    {
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        // The spy has to exist before the login, or a count signal sent during the sign-in could
        // be missed and the wait below would time out.
        QSignalSpy badge(&hub(), &UnifiedNotificationService::badgeChanged);
        auth = new AuthProvider(window.get());
        // The provider begins in a loading state; the login waits until that is over so that the
        // two do not overlap.
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("mira.multi"), QStringLiteral("Multi#2025x")));
        // The sign-in's count refresh (mira has unread notifications in the seed).
        QTRY_VERIFY(!badge.isEmpty());
        nav = new RootNavigator(auth, appRouterConfig(), window.get());
        // The window has no layout, so the navigator does not follow its size. A test that resizes
        // the window has to set this geometry again.
        nav->setGeometry(0, 0, 1280, 820);
        window->show();
        QTRY_VERIFY(NavigationService::instance().context() == nav);
        // What the start-up hands over: a clicked toast opens its notification.
        DesktopNotificationService::instance().setOpener([](const QString &path, const std::optional<QString> &forRole) {
            // The task is started and not awaited: a click on a toast returns before the page is
            // open, which is why the tests poll for the role and the location afterwards.
            AppStart::runDetached(abrirCaminhoDoAviso(path, forRole));
        });
        runTask(hub().initialize());
        QObject::connect(&hub(), &UnifiedNotificationService::badgeChanged, &TrayService::instance(),
                         &TrayService::atualizarNaoLidos);
        runTask(TrayService::instance().iniciar(window.get()));
    }

    // Stores a notification on the service and returns its id. With the fake channel the app hears
    // nothing of it until it loads a page or a count; only with the websockets attached does it
    // arrive by itself. Empty arguments leave their keys out.
    QString pushFromService(const QString &title, const QString &forRole = {}, const QString &actionUrl = {},
                            const QString &createdAt = {})
    {
        QJsonObject n{{"userId", mira}, {"type", "BOOKING_APPROVED"}, {"title", title}, {"message", title + " text"}};
        if (!forRole.isEmpty())
            n.insert("forRole", forRole);
        if (!actionUrl.isEmpty())
            n.insert("actionUrl", actionUrl);
        if (!createdAt.isEmpty())
            n.insert("createdAt", createdAt);
        const QString id = service->pushNotification(n);
        n.insert("id", id);
        return id;
    }

    NotificationsDrawer *openDrawer()
    {
        QWidget *panel = openNotificationsDrawer(*nav);
        NotificationsDrawer *drawer = panel->findChild<NotificationsDrawer *>();
        // QTRY_VERIFY expands to a bare return, which a function with a return value does not
        // allow, hence the lambda. On a timeout only the lambda ends, and the drawer is returned
        // all the same.
        [&] { QTRY_VERIFY(!drawer->isLoading()); }();
        return drawer;
    }

    // Counts by the beginning of the path. A prefix ending in a slash, such as
    // "/api/notifications/", takes in requests for single notifications and leaves out the list
    // itself.
    int requests(const QByteArray &method, const QString &prefix) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == method && r.path().startsWith(prefix);
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        AppTheme::installFonts();
    }

    void init()
    {
        // A fake session store: tests running side by side must not race on one keyring.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        // Comes after setStore() above, so the deletion works on the fake store and not on the
        // user's keyring.
        runTask(TokenStorage::instance().deleteSessionCookie());
        // Looked up anew for each test, since each one has its own service object.
        mira = service->userByLogin(QStringLiteral("mira.multi")).value("id").toString();
        toasts = std::make_shared<fakes::FakeDesktopToasts>();
        DesktopToasts::setInstance(toasts);
        tray = std::make_shared<fakes::FakeTray>();
        Tray::setInstance(tray);
        dir = std::make_unique<QTemporaryDir>();
        StandardFolders::setInstance(std::make_shared<fakes::FakeStandardFolders>(dir->path()));
        // The hub outlives the tests, so whatever the last one left in it is dropped before the
        // new channel goes in.
        hub().resetForTesting();
        NoticesChannel noticeChannel;
        // Of the three callbacks only the first, for notifications, is kept. Calling push() then
        // runs the hub's handler directly, so tests can check toasts and counts on the next line
        // without waiting.
        noticeChannel.setCallbacks = [this](auto n, auto, auto) { push = std::move(n); };
        noticeChannel.connect = []() -> QCoro::Task<void> { co_return; };
        noticeChannel.disconnect = []() -> QCoro::Task<void> { co_return; };
        // The fake channel reports itself connected from the start, and its connect and disconnect
        // finish at once.
        noticeChannel.isConnected = [] { return true; };
        hub().setChannel(noticeChannel);
        TrayService::instance().resetForTesting();
        // An empty quitter, so that quitting through the tray service cannot end the test process.
        TrayService::instance().setQuitter([] {});
    }
    void cleanup()
    {
        // A deletion still waiting in the snack bar is undone, not left to send its request while
        // the test is being taken down.
        if (auto *bar = DeletionSnackBar::current())
            bar->undo();
        // The navigator cannot be destroyed with an overlay still open.
        while (nav && nav->overlayCount() > 0)
            nav->popOverlay();
        // Widgets given to deleteLater() by the closed overlays are deleted now, while their
        // window still exists, and do not wait for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The window deletes the navigator below. Clearing the pointer also lets the loop above
        // skip tests that never called startApp().
        nav = nullptr;
        window.reset();
        // This handler is static, so it would otherwise stay in place for the next test.
        ApiService::sessionExpiredHandler = nullptr;
        hub().resetForTesting();
        TrayService::instance().resetForTesting();
        DesktopToasts::setInstance(nullptr);
        Tray::setInstance(nullptr);
        StandardFolders::setInstance(nullptr);
        fx.reset();
    }

    // The count's badge sits on the bell's top right corner once a count shows it, and
    // grows leftwards for "99+".
    void badgeSitsOnTheBellOnceACountShows()
    {
        // No app is started: the bell listens to the hub, so emitting the hub's signal by hand is
        // enough to drive it.
        NotificationBell bell;
        bell.show();
        auto *badge = bell.findChild<QLabel *>(QStringLiteral("notificationBadge"));
        QVERIFY(badge);
        emit hub().badgeChanged(0);
        QVERIFY(badge->isHidden());
        emit hub().badgeChanged(3);
        QVERIFY(!badge->isHidden());
        QCOMPARE(badge->height(), 16);
        QVERIFY(badge->width() >= 16);
        // QRect::right() is left + width - 1. For a bell 40 wide the last column is 39 and the
        // expected 41 lies two pixels beyond it.
        QCOMPARE(badge->geometry().right(), bell.width() + 1);
        const int narrow = badge->width();
        emit hub().badgeChanged(120);
        QCOMPARE(bell.shownBadge(), QStringLiteral("99+"));
        QVERIFY(badge->width() > narrow);
        // The text is wider now but the right edge has not moved, so the extra width went to the
        // left.
        QCOMPARE(badge->geometry().right(), bell.width() + 1);
        emit hub().badgeChanged(0);
        QVERIFY(badge->isHidden());
    }

    void theRoadOfANotification()
    {
        startApp();
        NotificationBell bell;
        // The seed already has unread notifications, so counts are checked against this start
        // value and not as fixed numbers.
        const int base = hub().unreadCount();
        // The bell was made after the start-up's count signals, so it has to read the present
        // count itself.
        QCOMPARE(bell.shownBadge(), NotificationBell::badgeText(base));
        NotificationsDrawer *drawer = openDrawer();
        const int before = int(drawer->notifications().size());

        // The service pushes it on the realtime channel.
        const QString id = pushFromService(QStringLiteral("Booking approved"), QStringLiteral(" USER "),
                                           QStringLiteral("bookings/42"));
        // The fake channel carries nothing by itself, so the pushed notification is written out
        // again with the same id; marking it read then reaches a real entry on the service. The
        // padded role and the relative address are deliberate test input: they have to end up as
        // USER and /app/bookings/42.
        const QJsonObject wire{{"id", id}, {"userId", mira}, {"type", "BOOKING_APPROVED"}, {"title", "Booking approved"},
                           {"message", "Booking approved text"}, {"forRole", " USER "}, {"actionUrl", "bookings/42"},
                           {"isRead", false}, {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
        push(wire);

        QCOMPARE(toasts->shown.size(), 1);
        QCOMPARE(toasts->shown[0].toast.title, QStringLiteral("Booking approved"));
        QCOMPARE(hub().unreadCount(), base + 1);
        QCOMPARE(tray->toolTip, TrayService::dicaDaBandeja(base + 1));
        QVERIFY(tray->toolTip.startsWith(QStringLiteral("Orvela Scheduler — ")));
        QCOMPARE(bell.shownBadge(), QString::number(base + 1));
        QCOMPARE(drawer->notifications().size(), before + 1);
        // It is unread and the newest, so it belongs at the top of the shown list.
        QCOMPARE(drawer->shownNotifications().first().id(), id);

        // A tap marks it read, switches mira to USER and opens its page.
        runTask(drawer->_handleNotificationTap(drawer->shownNotifications().first()));
        QCOMPARE(auth->currentUser()->role(), UserRole::USER);
        // The location is polled because the page may open after the tap's task has ended.
        QTRY_VERIFY(nav->currentLocation().startsWith(QLatin1String("/app/bookings/42")));
        QCOMPARE(nav->overlayCount(), 0); // the sheet closed
        QTRY_COMPARE(hub().unreadCount(), base); // read on the service too
        // "Viewing as" is the shared toast, at the top of the overlay.
        const auto toasts = nav->overlayHost()->findChildren<ToastCard *>();
        // These are the cards inside the window; the local name hides the member that holds the
        // desktop toasts. Another card may be present, so one match is enough.
        QVERIFY(std::any_of(toasts.begin(), toasts.end(), [](ToastCard *t) {
            return t->message() == QStringLiteral("Viewing as User") && t->cardRect().top() < 100;
        }));
    }

    // The same road with the app's own realtime channel and the service's websocket.
    void theRoadOverTheRealtimeChannel()
    {
        standin::StandinWebSockets sockets(service);
        // Attached before startApp(), because the hub connects its channel while it is being
        // initialised.
        sockets.attach(fx->server());
        hub().setChannel({}); // the app's channel
        startApp();
        QTRY_COMPARE(sockets.openCount(standin::StandinWebSockets::Channel::Realtime), 1);
        // An open socket on the service's side is not enough: the hub must also count itself
        // connected before something is pushed.
        QTRY_VERIFY(hub().tempoRealConectado());
        NotificationsDrawer *drawer = openDrawer();
        const int base = hub().unreadCount();

        const QString id = pushFromService(QStringLiteral("Live one"), QStringLiteral("USER"),
                                           QStringLiteral("/app/my-bookings"));
        // This time the notification crosses a socket, so its arrival is polled. Once the toast is
        // there, count, tooltip and list are checked without further waiting.
        QTRY_COMPARE(toasts->shown.size(), 1);
        QCOMPARE(toasts->shown[0].toast.title, QStringLiteral("Live one"));
        QCOMPARE(hub().unreadCount(), base + 1);
        QCOMPARE(tray->toolTip, TrayService::dicaDaBandeja(base + 1));
        QCOMPARE(drawer->shownNotifications().first().id(), id);

        runTask(drawer->_handleNotificationTap(drawer->shownNotifications().first()));
        QCOMPARE(auth->currentUser()->role(), UserRole::USER);
        QTRY_VERIFY(nav->currentLocation().startsWith(QLatin1String("/app/my-bookings")));
        runTask(RealtimeService::instance().disconnect());
    }

    void aClickedToastOpensItsPath()
    {
        startApp();
        window->hide(); // in the tray
        // There is no id, type or date here: a toast can be shown and opened from its title, path
        // and role alone.
        push(QJsonObject{{"title", "Go"}, {"actionUrl", "/app/schedule?booking=9"}, {"forRole", "MANAGER"}});
        QVERIFY(toasts->click(0));
        // Checked without waiting: the click brings the hidden window back at once, and only the
        // page follows later.
        QVERIFY(window->isVisible());
        QTRY_VERIFY(nav->currentLocation().startsWith(QLatin1String("/app/pending")));

        // The same path for the host role: the role changes and the page opens; what the
        // role may not do there is the service's to refuse.
        window->hide();
        push(QJsonObject{{"title", "Go too"}, {"actionUrl", "/app/schedule?booking=9"}, {"forRole", "USER"}});
        QVERIFY(toasts->click(1));
        QVERIFY(window->isVisible());
        QTRY_COMPARE(auth->currentUser()->role(), UserRole::USER);
        // The schedule address has been rewritten on the way to the pending page, with its booking
        // carried over as bookingId.
        QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/pending?bookingId=9"));
    }

    void pagesOfTwenty()
    {
        // The notifications lie one minute apart, so their order is fixed. Together with those of
        // the seed they fill more than one page of 20 and no more than two.
        for (int i = 0; i < 25; ++i)
            pushFromService(QStringLiteral("n%1").arg(i), {}, {},
                            QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODateWithMs));
        startApp();
        NotificationsDrawer *drawer = openDrawer();
        QCOMPARE(drawer->notifications().size(), 20);
        QVERIFY(drawer->hasMore());
        QVERIFY(drawer->findChild<QPushButton *>(QStringLiteral("loadMoreButton")));
        runTask(drawer->_loadMoreNotifications());
        // The seed adds notifications of its own, so 25 is a lower bound.
        QVERIFY(drawer->notifications().size() >= 25);
        QVERIFY(!drawer->hasMore());
        // The offset moves by whole pages, not by the number received: 20 + 20 = 40, although the
        // second page may come back shorter.
        QCOMPARE(drawer->nextOffset(), 40);
        QTRY_VERIFY(drawer->findChild<QWidget *>(QStringLiteral("noMoreNotifications")));
    }

    void aReplyWithoutNotificationsShowsTheError()
    {
        startApp();
        // Scripted after startApp(), so that requests made while starting cannot use up the one
        // reply. It succeeds with 200 but has no list in it, and that counts as an error.
        fx->server().scriptNextReply("GET", QStringLiteral("/api/notifications"),
                                     standin::HttpResponse::json(200, QJsonObject{{"total", 0}}));
        NotificationsDrawer *drawer = openDrawer();
        QCOMPARE(drawer->errorText().value_or(QString()), QStringLiteral("No notifications data received"));
        // The scripted reply is spent, so this load gets the service's normal answer and has to
        // clear the error.
        runTask(drawer->_loadNotifications());
        QVERIFY(!drawer->errorText());
    }

    void deleteWithUndoAndRefusal()
    {
        pushFromService(QStringLiteral("a"));
        const QString b = pushFromService(QStringLiteral("b"));
        startApp();
        NotificationsDrawer *drawer = openDrawer();
        const int count = int(drawer->notifications().size());
        // A copy, not a reference: the deletion below takes the element out of the list, and the
        // copy is used again afterwards.
        const auto target = *std::find_if(drawer->notifications().begin(), drawer->notifications().end(),
                                          [&](const AppNotification &n) { return n.id() == b; });
        const int at = int(drawer->notifications().indexOf(target));

        // Undo: the card comes back in its place and nothing is sent.
        drawer->_handleSwipeDelete(target);
        QCOMPARE(drawer->notifications().size(), count - 1);
        DeletionSnackBar::current()->undo();
        QCOMPARE(drawer->notifications().size(), count);
        QCOMPARE(drawer->notifications().at(at).id(), b);
        // The request is held back while undo is still offered, so an undone deletion leaves no
        // trace on the service.
        QCOMPARE(requests("DELETE", QStringLiteral("/api/notifications/")), 0);

        // A second deletion sends the first at once; a refusal brings the card back.
        fx->server().scriptNextReply("DELETE", QStringLiteral("/api/notifications/") + b,
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "no"}}));
        drawer->_handleSwipeDelete(target);
        // The target has already left the list, so first() is a different notification. Starting
        // its deletion ends the wait of the first one.
        drawer->_handleSwipeDelete(drawer->notifications().first());
        QTRY_COMPARE(requests("DELETE", QStringLiteral("/api/notifications/")), 1);
        // Both cards are gone for a moment, count - 2; the refused one comes back, which makes
        // count - 1.
        QTRY_COMPARE(drawer->notifications().size(), count - 1);
        QVERIFY(std::any_of(drawer->notifications().begin(), drawer->notifications().end(),
                            [&](const AppNotification &n) { return n.id() == b; }));
        // Dismissing the bar, unlike undo(), confirms the pending deletion, so the second request
        // goes out.
        DeletionSnackBar::current()->dismiss();
        QTRY_COMPARE(requests("DELETE", QStringLiteral("/api/notifications/")), 2);
    }

    void markReadRollsBackOnRefusal()
    {
        const QString a = pushFromService(QStringLiteral("a"));
        pushFromService(QStringLiteral("b"));
        startApp();
        NotificationsDrawer *drawer = openDrawer();
        auto unread = [&] {
            return std::count_if(drawer->notifications().begin(), drawer->notifications().end(),
                                 [](const AppNotification &n) { return !n.isRead(); });
        };
        const auto before = unread();
        // The two pushed here are unread at the least. The seed may add more, so the exact number
        // is taken from the list.
        QVERIFY(before >= 2);
        QVERIFY(drawer->findChild<QWidget *>(QStringLiteral("markAllReadButton")));

        const auto first = *std::find_if(drawer->notifications().begin(), drawer->notifications().end(),
                                         [&](const AppNotification &n) { return n.id() == a; });
        // The reply is tied to this one notification's path, so no other request can receive the
        // refusal.
        fx->server().scriptNextReply("PATCH", QStringLiteral("/api/notifications/%1/read").arg(a),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "no"}}));
        runTask(drawer->_markAsRead(first));
        // Whatever the drawer changed on its own has been taken back once the service refuses, and
        // the number is the same as before.
        QCOMPARE(unread(), before);

        fx->server().scriptNextReply("POST", QStringLiteral("/api/notifications/mark-all-read"),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "no"}}));
        runTask(drawer->_markAllAsRead());
        QCOMPARE(unread(), before);

        // Nothing is scripted any more, so the same call now reaches the service and succeeds.
        runTask(drawer->_markAllAsRead());
        QCOMPARE(unread(), 0);
        // The button is offered only while something is unread. It is polled because a replaced
        // widget can stay until its deferred deletion.
        QTRY_VERIFY(!drawer->findChild<QWidget *>(QStringLiteral("markAllReadButton")));
    }

    // The drawer sits in the shared panel: its close button closes it, on a wide window
    // it is a full-height side sheet, on a narrow one a sheet at 75 % of the height.
    void thePanelAroundTheDrawer_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("expected");
        // The side sheet is 400 wide and touches the right edge: 1280 - 400 = 880.
        QTest::newRow("wide") << QSize(1280, 820) << QRect(880, 0, 400, 820);
        // The bottom sheet takes 75 % of 800, which is 600, and so begins at y = 200.
        QTest::newRow("narrow") << QSize(480, 800) << QRect(0, 200, 480, 600);
    }
    void thePanelAroundTheDrawer()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, expected);
        startApp();
        // The fetched size hides the member of the same name, hence this->. Both window and
        // navigator get their size before the drawer opens, since the width decides the kind of
        // sheet.
        this->window->resize(window);
        nav->setGeometry(QRect(QPoint(), window));
        NotificationsDrawer *drawer = openDrawer();
        auto *panel = AdaptivePanel::of(drawer);
        QVERIFY(panel);
        QCOMPARE(nav->overlayCount(), 1);
        // Polled, so a sheet that is still moving has time to reach its final place.
        QTRY_COMPARE(panel->surface()->geometry(), expected);
        auto *close = drawer->findChild<QToolButton *>(QStringLiteral("drawerCloseButton"));
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
        close->click();
        QTRY_COMPARE(nav->overlayCount(), 0);
    }

    // A card shows its whole message, wrapped; nothing is cut to two lines.
    void aLongMessageShowsWhole()
    {
        const QString longText = QStringLiteral("The venue team moved your visit to the east wing because the main "
                                                "hall is closed for repairs; please bring your badge and tell the "
                                                "front desk the names of every guest who joins you on the day.");
        QJsonObject n{{"userId", mira}, {"type", "BOOKING_APPROVED"}, {"title", "Moved"}, {"message", longText}};
        // Sent without pushFromService(), which would make up the message from the title.
        service->pushNotification(n);
        startApp();
        NotificationsDrawer *drawer = openDrawer();
        QLabel *shown = nullptr;
        // Each card has a label of this name, so the right one is found by its text. A label that
        // held a shortened text would not match.
        for (auto *l : drawer->findChildren<QLabel *>(QStringLiteral("notificationMessage")))
            if (l->text() == longText)
                shown = l;
        QVERIFY(shown);
        QVERIFY(shown->wordWrap());
        // Three lines of height prove that the text is not held to two. The height is polled
        // because it is known only after layout.
        QTRY_VERIFY(shown->height() >= 3 * shown->fontMetrics().lineSpacing());
    }

    // Pulling the list down from its top reloads the first page.
    void aPulledListReloads()
    {
        pushFromService(QStringLiteral("a"));
        startApp();
        NotificationsDrawer *drawer = openDrawer();
        // Compares the whole path, unlike requests(), so calls to paths below the list's do not
        // count as page loads.
        auto pages = [this] {
            int n = 0;
            for (const auto &r : fx->server().receivedRequests())
                n += r.method == "GET" && r.path() == QStringLiteral("/api/notifications");
            return n;
        };
        const int before = pages();
        // The list shown now (a rebuild leaves the old one hidden until it is deleted).
        auto pull = [drawer] {
            for (auto *scroll : drawer->findChildren<QScrollArea *>(QStringLiteral("notificationsScroll"))) {
                if (!scroll->isVisible())
                    continue;
                QWidget *viewport = scroll->viewport();
                // The drag starts 8 pixels under the top edge, in the middle of the list.
                const QPoint from(viewport->width() / 2, 8);
                QTest::mousePress(viewport, Qt::LeftButton, {}, from);
                // The pointer goes down in 14 steps of 10 pixels, so the list sees a gradual drag
                // and not one jump of 140.
                for (int d = 10; d <= 140; d += 10)
                    QTest::mouseMove(viewport, from + QPoint(0, d));
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, 140));
                return true;
            }
            return false;
        };
        // pull() answers false while no list is visible, so the attempt is repeated until there is
        // one.
        QTRY_VERIFY(pull());
        QTRY_COMPARE(pages(), before + 1);
        QTRY_VERIFY(!drawer->isLoading());
        // The offset stands at one page again: the reload replaced the list and did not append to
        // it.
        QCOMPARE(drawer->nextOffset(), NotificationsDrawer::kPageSize);
    }

    void screenshot()
    {
        // Pictures are made only on request; without the variable the test is skipped and does not
        // fail.
        const QString out = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR not set");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The times are counted back from now, so the cards show ages of about two minutes and
        // three hours whenever the pictures are made.
        pushFromService(QStringLiteral("Booking approved"), QStringLiteral("MANAGER"), {},
                        now.addSecs(-120).toString(Qt::ISODateWithMs));
        pushFromService(QStringLiteral("Room changed for Friday"), QStringLiteral("USER"), {},
                        now.addSecs(-3 * 3600).toString(Qt::ISODateWithMs));
        startApp();
        openDrawer();
        auto *bell = new NotificationBell(window.get());
        // 1280 - 400 - 60 = 820, which puts the bell just left of the 400 wide side sheet.
        bell->move(1280 - 400 - 60, 4);
        bell->show();
        // The bell and the navigator are both children of the window, so the bell has to be raised
        // to lie on top.
        bell->raise();
        push(QJsonObject{{"id", "live"}, {"userId", mira}, {"type", "BOOKING_NEED_EDIT"}, {"title", "Please edit your request"},
                         {"message", "The venue team asked for changes to the attendee list."}, {"isRead", false},
                         {"createdAt", now.toString(Qt::ISODateWithMs)}});
        QTest::qWait(50);
        QVERIFY(window->grab().save(out + QStringLiteral("/notifications_drawer.png")));
        // The theme flips while the drawer is open: it restyles in place.
        ThemeProvider::instance().toggleTheme();
        window->setProperty("orvelaThemeDark", ThemeProvider::instance().isDark());
        QTest::qWait(50);
        QVERIFY(window->grab().save(out + QStringLiteral("/notifications_drawer_toggled.png")));
        // A narrow window: the bottom sheet.
        while (nav->overlayCount() > 0)
            nav->popOverlay();
        window->resize(420, 800);
        nav->setGeometry(0, 0, 420, 800);
        // Gives the closed sheet and the new size time to settle before the drawer opens again.
        QTest::qWait(300);
        openDrawer();
        QTest::qWait(400);
        QVERIFY(window->grab().save(out + QStringLiteral("/notifications_drawer_narrow.png")));
        // The theme provider is shared by the whole process and init() does not reset it, so the
        // second toggle restores the theme it had before.
        ThemeProvider::instance().toggleTheme();
    }
};

// These tests create widgets, so they need the full application object, unlike the rule tests.
QTEST_MAIN(TestNotificationsDrawer)
#include "tst_notifications_drawer.moc"
