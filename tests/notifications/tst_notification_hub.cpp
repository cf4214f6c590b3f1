// The notification hub, its desktop toasts and diagnostics, and the tray icon.
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "services/token_storage.h"
#include "services/notifications/ui/tray_service.h"
#include "services/notifications/unified_notification_service.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_desktop_toasts.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/fake_tray.h"
#include "support/standin_fixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using testsupport::failureOf;
using testsupport::runTask;

namespace {

// The realtime channel as the hub sees it, driven by the test.
struct FakeChannel
{
    std::function<void(const QJsonObject &)> onNotification;
    std::function<void()> onConnected;
    int connects = 0;
    int disconnects = 0;

    NoticesChannel noticeChannel()
    {
        NoticesChannel c;
        c.setCallbacks = [this](auto n, auto connected, auto) {
            onNotification = std::move(n);
            onConnected = std::move(connected);
        };
        c.connect = [this]() -> QCoro::Task<void> {
            ++connects;
            co_return;
        };
        c.disconnect = [this]() -> QCoro::Task<void> {
            ++disconnects;
            co_return;
        };
        c.isConnected = [] { return false; };
        return c;
    }
};

} // namespace

class TestNotificationHub : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::shared_ptr<fakes::FakeDesktopToasts> toasts;
    std::shared_ptr<fakes::FakeTray> tray;
    std::unique_ptr<QTemporaryDir> dir;
    FakeChannel channel;
    std::unique_ptr<AuthProvider> auth;

    UnifiedNotificationService &hub() { return UnifiedNotificationService::instance(); }

    int countRequests(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == method && r.path() == path;
        return n;
    }

    // Signs mira in and lets the count refresh that sign-in starts settle (she has
    // unread notifications in the seed), so it cannot take a scripted reply later.
    void signIn()
    {
        QSignalSpy badge(&hub(), &UnifiedNotificationService::badgeChanged);
        auth = std::make_unique<AuthProvider>();
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(QStringLiteral("mira.multi"), QStringLiteral("Multi#2025x")));
        QTRY_VERIFY(!badge.isEmpty());
        channel.connects = 0;
    }

private Q_SLOTS:
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    void init()
    {
        // A fake session store: tests running side by side must not race on one keyring.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        runTask(TokenStorage::instance().deleteSessionCookie());
        toasts = std::make_shared<fakes::FakeDesktopToasts>();
        DesktopToasts::setInstance(toasts);
        tray = std::make_shared<fakes::FakeTray>();
        Tray::setInstance(tray);
        dir = std::make_unique<QTemporaryDir>();
        StandardFolders::setInstance(std::make_shared<fakes::FakeStandardFolders>(dir->path()));
        channel = {};
        hub().resetForTesting();
        hub().setChannel(channel.noticeChannel());
        TrayService::instance().resetForTesting();
        DiagnosticoDeAvisos::instancia().clear();
    }
    void cleanup()
    {
        auth.reset();
        ApiService::sessionExpiredHandler = nullptr;
        hub().resetForTesting();
        TrayService::instance().resetForTesting();
        DesktopToasts::setInstance(nullptr);
        Tray::setInstance(nullptr);
        StandardFolders::setInstance(nullptr);
        fx.reset();
    }

    void eachPushIsPublishedShownAndCounted()
    {
        runTask(hub().initialize());
        QVERIFY(hub().isInitialized());
        QCOMPARE(toasts->appName, QStringLiteral("Orvela Scheduler"));
        QVERIFY(channel.onNotification);
        QSignalSpy badge(&hub(), &UnifiedNotificationService::badgeChanged);
        QSignalSpy stream(&hub(), &UnifiedNotificationService::notificationReceived);

        const QJsonObject pushed{{"id", "n1"}, {"message", "Room changed"}, {"bookingId", "b7"}};
        channel.onNotification(pushed);
        channel.onNotification(pushed); // no de-duplication

        QCOMPARE(stream.size(), 2);
        QCOMPARE(stream[0][0].toJsonObject(), pushed);
        QCOMPARE(badge.size(), 2);
        QCOMPARE(badge[1][0].toInt(), 2);
        QCOMPARE(hub().unreadCount(), 2);
        QCOMPARE(toasts->shown.size(), 2);
        QCOMPARE(toasts->shown[0].toast.title, QStringLiteral("New Notification"));
        QCOMPARE(toasts->shown[0].toast.body, QStringLiteral("Room changed"));
        QVERIFY(toasts->shown[0].onClick); // opens the booking
    }

    void aToastWithoutPathHasNoClick()
    {
        runTask(hub().initialize());
        channel.onNotification({{"title", "Hello"}});
        QCOMPARE(toasts->shown.size(), 1);
        QVERIFY(!toasts->shown[0].onClick);
    }

    void failuresAreRecordedNotRaised()
    {
        toasts->failSetup = true;
        runTask(hub().initialize());
        QVERIFY(!DesktopNotificationService::instance().isReady());
        channel.onNotification({{"title", "Hello"}});
        channel.onNotification({{"title", 42}}); // unreadable for its toast
        QCOMPARE(toasts->shown.size(), 0);
        QCOMPARE(hub().unreadCount(), 2); // counted all the same

        const auto failures = DiagnosticoDeAvisos::instancia().falhas();
        QCOMPARE(failures.size(), 3);
        QCOMPARE(failures[0].onde, QStringLiteral("exibir aviso nativo"));
        QCOMPARE(failures[1].onde, QStringLiteral("aviso do desktop"));
        QCOMPARE(failures[2].erro, QStringLiteral("toast facility unavailable"));

        // A later set-up tries again.
        toasts->failSetup = false;
        runTask(DesktopNotificationService::instance().initialize());
        channel.onNotification({{"title", "Again"}});
        QCOMPARE(toasts->shown.size(), 1);
    }

    void diagnosticsKeepTheSevenNewest()
    {
        auto &d = DiagnosticoDeAvisos::instancia();
        for (int i = 1; i <= 9; ++i)
            d.registrar(QStringLiteral("step %1").arg(i), QStringLiteral("failure %1").arg(i));
        const auto failures = d.falhas();
        QCOMPARE(failures.size(), 7);
        QCOMPARE(failures.first().onde, QStringLiteral("step 9"));
        QCOMPARE(failures.last().onde, QStringLiteral("step 3"));
    }

    void refreshReadsTheCount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QTest::newRow("unreadCount") << QByteArray(R"({"unreadCount":5,"total":9})") << 200 << 5;
        QTest::newRow("total") << QByteArray(R"({"total":3})") << 200 << 3;
        QTest::newRow("neither") << QByteArray(R"({})") << 200 << 0;
        QTest::newRow("not an integer keeps") << QByteArray(R"({"unreadCount":"7"})") << 200 << 4;
        QTest::newRow("refused keeps") << QByteArray(R"({"error":"down"})") << 500 << 4;
    }
    void refreshReadsTheCount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, expected);
        signIn();
        runTask(hub().initialize());
        runTask(hub().disconnectWebSocket());
        for (int i = 0; i < 4; ++i)
            channel.onNotification({{"title", "x"}});
        QCOMPARE(hub().unreadCount(), 4);
        fx->server().scriptNextReply("GET", QStringLiteral("/api/notifications"),
                                     standin::HttpResponse::json(status, QJsonDocument::fromJson(reply).object()));
        runTask(hub().refreshUnreadCount());
        QCOMPARE(hub().unreadCount(), expected);
    }

    void connectingRefreshesAndSignOutZeroes()
    {
        signIn();
        runTask(hub().initialize());
        const QString mira = service->userByLogin(QStringLiteral("mira.multi")).value("id").toString();
        service->pushNotification({{"userId", mira}, {"type", "BOOKING_UPDATED"}, {"title", "a"}, {"message", "m"}});
        QVERIFY(runTask(hub().requestPermissionsAfterLogin()));
        QCOMPARE(channel.connects, 1);
        QSignalSpy badge(&hub(), &UnifiedNotificationService::badgeChanged);
        channel.onConnected();
        QTRY_VERIFY(badge.size() >= 1);
        const int server = hub().unreadCount();
        QVERIFY(server >= 1);

        runTask(hub().disconnectWebSocket());
        QCOMPARE(channel.disconnects, 1);
        QCOMPARE(hub().unreadCount(), 0);
        QCOMPARE(badge.last()[0].toInt(), 0);
    }

    void markingReadLowersOrResyncs()
    {
        signIn();
        runTask(hub().initialize());
        const QString mira = service->userByLogin(QStringLiteral("mira.multi")).value("id").toString();
        const QString id = service->pushNotification(
            {{"userId", mira}, {"type", "BOOKING_UPDATED"}, {"title", "a"}, {"message", "m"}});

        // At 0 it is never lowered below zero; the refresh it starts sets the service's figure.
        runTask(hub().disconnectWebSocket());
        const int gets = countRequests("GET", QStringLiteral("/api/notifications"));
        QSignalSpy badge(&hub(), &UnifiedNotificationService::badgeChanged);
        runTask(hub().markAsRead(id));
        QTRY_VERIFY(countRequests("GET", QStringLiteral("/api/notifications")) > gets);
        runTask(hub().refreshUnreadCount()); // answered after the one markAsRead started
        for (const auto &emitted : badge)
            QVERIFY(emitted[0].toInt() >= 0);
        QVERIFY(hub().unreadCount() >= 0);

        // A refusal resynchronises the count from the service, then fails.
        channel.onNotification({{"title", "x"}});
        channel.onNotification({{"title", "y"}});
        fx->server().scriptNextReply("PATCH", QStringLiteral("/api/notifications/%1/read").arg(id),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "no"}}));
        fx->server().scriptNextReply("GET", QStringLiteral("/api/notifications"),
                                     standin::HttpResponse::json(200, QJsonObject{{"unreadCount", 1}}));
        QVERIFY(failureOf(hub().markAsRead(id)));
        QCOMPARE(hub().unreadCount(), 1);

        fx->server().scriptNextReply("POST", QStringLiteral("/api/notifications/mark-all-read"),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "no"}}));
        fx->server().scriptNextReply("GET", QStringLiteral("/api/notifications"),
                                     standin::HttpResponse::json(200, QJsonObject{{"unreadCount", 6}}));
        QVERIFY(failureOf(hub().markAllAsRead()));
        QCOMPARE(hub().unreadCount(), 6);
        runTask(hub().markAllAsRead());
        QCOMPARE(hub().unreadCount(), 0);
    }

    // ---- tray

    void trayTip_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("menuEntry");
        QTest::newRow("0") << 0 << "Orvela Scheduler" << "";
        QTest::newRow("1") << 1 << "Orvela Scheduler — 1 new notification" << "1 new notification";
        QTest::newRow("99") << 99 << "Orvela Scheduler — 99 new notifications" << "99 new notifications";
        QTest::newRow("100") << 100 << "Orvela Scheduler — 99+ new notifications" << "99+ new notifications";
    }
    void trayTip()
    {
        QFETCH(int, count);
        QFETCH(QString, tip);
        QFETCH(QString, menuEntry);
        QCOMPARE(TrayService::dicaDaBandeja(count), tip);
        const auto menu = TrayService::menuFor(count);
        QCOMPARE(menu.size(), count > 0 ? 4 : 3);
        if (count > 0)
            QCOMPARE(menu[1].label, menuEntry);
    }

    void trayFollowsTheCountAndHidesOnClose()
    {
        QWidget window;
        window.show();
        auto &t = TrayService::instance();
        bool quit = false;
        t.setQuitter([&] { quit = true; });
        runTask(t.iniciar(&window));
        QVERIFY(t.isStarted());

        // The icon file is written to the application-support folder as a real ICO.
        QFile ico(tray->iconPath);
        QVERIFY(tray->iconPath.endsWith(QLatin1String("tray.ico")));
        QVERIFY(ico.open(QIODevice::ReadOnly));
        const QByteArray bytes = ico.readAll();
        QCOMPARE(bytes.left(4), QByteArray("\0\0\1\0", 4));
        QCOMPARE(bytes.mid(22, 4), QByteArray("\x89PNG"));
        QCOMPARE(tray->toolTip, QStringLiteral("Orvela Scheduler"));
        QCOMPARE(tray->menuKeys(), (QStringList{"abrir", "-", "sair"}));

        t.atualizarNaoLidos(3);
        QCOMPARE(tray->toolTip, QStringLiteral("Orvela Scheduler — 3 new notifications"));
        QCOMPARE(tray->menuKeys(), (QStringList{"abrir", "avisos", "-", "sair"}));
        const int builds = tray->menuBuilds;
        t.atualizarNaoLidos(3);
        QCOMPARE(tray->menuBuilds, builds);

        window.close();
        QVERIFY(!window.isVisible());
        QVERIFY(!quit);
        tray->send({TrayEvent::Kind::leftDown, {}});
        QVERIFY(window.isVisible());
        // A minimised window is visible too; showing it again would leave it minimised.
        window.showMinimized();
        QVERIFY(window.isMinimized());
        tray->send({TrayEvent::Kind::menuItem, QStringLiteral("abrir")});
        QVERIFY(!window.isMinimized());
        tray->send({TrayEvent::Kind::rightDown, {}});
        QCOMPARE(tray->popUps, 1);
        tray->send({TrayEvent::Kind::menuItem, QStringLiteral("sair")});
        QVERIFY(quit);
        QVERIFY(tray->destroyed);
        QVERIFY(!t.preventsClose());
    }

    void withoutTrayTheWindowClosesNormally_data()
    {
        QTest::addColumn<bool>("assetMissing");
        QTest::newRow("asset missing") << true;
        QTest::newRow("no tray") << false;
    }
    void withoutTrayTheWindowClosesNormally()
    {
        QFETCH(bool, assetMissing);
        if (assetMissing)
            TrayService::instance().setIconSource([] { return QByteArray(); });
        else
            tray->failIcon = true;
        QWidget window;
        window.show();
        runTask(TrayService::instance().iniciar(&window));
        QVERIFY(!TrayService::instance().isStarted());
        QVERIFY(!TrayService::instance().preventsClose());
        TrayService::instance().atualizarNaoLidos(5);
        QVERIFY(tray->toolTip.isEmpty());
        QVERIFY(window.close());
    }
};

QTEST_MAIN(TestNotificationHub)
#include "tst_notification_hub.moc"
