// Desktop notifications through a freedesktop notification service on the session bus:
// a small service of the test's own stands in for the desktop's.
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "screens/root_view.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/notifications/notification_bell.h"
#include "platform/ui/freedesktop_toasts.h"
#include "services/navigation_service.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/notifications/diagnostico_de_avisos.h"
#include "services/router/navigator.h"
#include "support/fakes/fake_desktop_toasts.h"
#include "support/program_fixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QtTest>

using testsupport::runTask;

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Received
    {
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        uint id = 0;
    };
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    bool refuse = false;
    QList<Received> received;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        if (refuse) {
            sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("too many notifications"));
            return 0;
        }
        const uint id = uint(received.size()) + 41;
        received.append({appName, icon, summary, body, actions, id});
        return id;
    }
    void CloseNotification(uint) {}
};

class RecordingNavigator : public QObject, public Navigator
{
public:
    QStringList went;
    void go(const QString &location) override { went << location; }
    void push(const QString &) override {}
    void pop() override {}
    void replace(const QString &) override {}
    QString currentLocation() const override { return went.value(went.size() - 1); }
    void refresh() override {}
};

} // namespace

class TestDesktopNotificationsDBus : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

private:
    QString serviceName;
    std::unique_ptr<QDBusConnection> serverBus;
    std::unique_ptr<FakeNotificationServer> server;
    std::shared_ptr<FreedesktopToasts> toasts;
    RecordingNavigator navigator;

    DesktopNotificationService &desktop() { return DesktopNotificationService::instance(); }

    void sendSignal(const QString &name, const QVariantList &args)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, name);
        signal.setArguments(args);
        QVERIFY(serverBus->send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (scripts/test provides one)");
        L10n::setLanguage(QStringLiteral("en"));
        // A name of this run only: the test never takes the desktop's own service.
        serviceName = QStringLiteral("org.orvela.test.Notifications.p%1").arg(QCoreApplication::applicationPid());
        serverBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications")));
        QVERIFY(serverBus->isConnected());
        server = std::make_unique<FakeNotificationServer>();
        QVERIFY(serverBus->registerObject(kPath, server.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus->registerService(serviceName));
    }

    void init()
    {
        NavigationService::instance().attach(&navigator, &navigator);
        server->received.clear();
        server->refuse = false;
        server->capabilities = {QStringLiteral("body"), QStringLiteral("actions")};
        navigator.went.clear();
        DiagnosticoDeAvisos::instancia().clear();
        toasts = std::make_shared<FreedesktopToasts>(QDBusConnection::sessionBus(), serviceName,
                                                     QStringLiteral("/tmp/icon.png"));
        DesktopToasts::setInstance(toasts);
        desktop().resetForTesting();
        desktop().setOpener([](const QString &path, const std::optional<QString> &) {
            NavigationService::instance().navigateTo(path);
        });
    }

    void cleanup()
    {
        // The whole program, when a test started it and stopped before closing it.
        if (view)
            stopProgram();
        DesktopToasts::setInstance(nullptr);
        desktop().resetForTesting();
        toasts.reset();
    }

    void availabilityFollowsTheBus()
    {
        QVERIFY(FreedesktopToasts::available(QDBusConnection::sessionBus(), serviceName));
        QVERIFY(!FreedesktopToasts::available(QDBusConnection::sessionBus(),
                                              QStringLiteral("org.orvela.test.NobodyHere")));
    }

    void shownWithTitleBodyAndClickOpensTheRoute_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("expectedBody");
        // Service text is plain text: a markup-reading service gets it escaped.
        QTest::newRow("plain service") << false << QStringLiteral("Tom & <b>Ana</b>\nDate: today");
        QTest::newRow("markup service") << true << QStringLiteral("Tom &amp; &lt;b&gt;Ana&lt;/b&gt;\nDate: today");
    }
    void shownWithTitleBodyAndClickOpensTheRoute()
    {
        QFETCH(bool, markup);
        QFETCH(QString, expectedBody);
        if (markup)
            server->capabilities << QStringLiteral("body-markup");

        runTask(desktop().initialize());
        QVERIFY(desktop().isReady());
        desktop().showNotification(QStringLiteral("Room <changed>"), QStringLiteral("Tom & <b>Ana</b>\nDate: today"),
                                   QStringLiteral("/app/my-bookings?bookingId=b7"));
        QTRY_COMPARE(server->received.size(), 1);
        const auto got = server->received.first();
        QCOMPARE(got.appName, QStringLiteral("Orvela Scheduler"));
        QCOMPARE(got.summary, QStringLiteral("Room <changed>")); // the summary is never markup
        QCOMPARE(got.body, expectedBody);
        QCOMPARE(got.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
        QCOMPARE(got.icon, QStringLiteral("file:///tmp/icon.png"));
        QTRY_COMPARE(toasts->pendingClicks(), 1);

        // Another action key, or a click on an unknown id, opens nothing.
        sendSignal(QStringLiteral("ActionInvoked"), {got.id, QStringLiteral("snooze")});
        sendSignal(QStringLiteral("ActionInvoked"), {got.id + 100, QStringLiteral("default")});
        sendSignal(QStringLiteral("ActionInvoked"), {got.id, QStringLiteral("default")});
        QTRY_COMPARE(navigator.went, QStringList{QStringLiteral("/app/my-bookings?bookingId=b7")});

        // Closed notifications forget their click.
        sendSignal(QStringLiteral("NotificationClosed"), {got.id, 2u});
        QTRY_COMPARE(toasts->pendingClicks(), 0);
    }

    // The whole way: a click on the desktop's notification brings the minimised window
    // back and opens the notification's page in the signed-in app.
    void clickRestoresTheWindowAndOpensThePage()
    {
        testsupport::ProgramStart start;
        start.size = QSize(1000, 700);
        startProgram(start);
        desktop().setOpener([](const QString &path, const std::optional<QString> &forRole) {
            AppStart::runDetached(abrirCaminhoDoAviso(path, forRole));
        });
        signIn(QStringLiteral("ana.admin"));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/app/dashboard"));
        QTRY_VERIFY(NavigationService::instance().context() == nav());
        window->showMinimized();
        QVERIFY(window->isMinimized());

        runTask(desktop().initialize());
        desktop().showNotification(QStringLiteral("Booking approved"), QStringLiteral("Room 4, Monday"),
                                   QStringLiteral("/app/my-bookings?bookingId=b1"));
        QTRY_COMPARE(toasts->pendingClicks(), 1);
        sendSignal(QStringLiteral("ActionInvoked"), {server->received.first().id, QStringLiteral("default")});
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/my-bookings?bookingId=b1"));
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
    }

    void withoutPathThereIsNoAction()
    {
        runTask(desktop().initialize());
        desktop().showNotification(QStringLiteral("Test notification"), QStringLiteral("Body"));
        QTRY_COMPARE(server->received.size(), 1);
        QVERIFY(server->received.first().actions.isEmpty());
    }

    void failuresAreRecorded()
    {
        // A service that refuses a notification: recorded as a failure of the notice.
        runTask(desktop().initialize());
        server->refuse = true;
        desktop().showNotification(QStringLiteral("T"), QStringLiteral("B"));
        QTRY_COMPARE(DiagnosticoDeAvisos::instancia().falhas().size(), 1);
        QCOMPARE(DiagnosticoDeAvisos::instancia().falhas().first().onde, QStringLiteral("aviso do desktop"));
        QVERIFY(DiagnosticoDeAvisos::instancia().falhas().first().erro.contains(QLatin1String("too many")));

        // A service that is not there: the set-up fails and says so in the user's language.
        DiagnosticoDeAvisos::instancia().clear();
        DesktopToasts::setInstance(std::make_shared<FreedesktopToasts>(
            QDBusConnection::sessionBus(), QStringLiteral("org.orvela.test.NobodyHere")));
        desktop().resetForTesting();
        runTask(desktop().initialize());
        QVERIFY(!desktop().isReady());
        QCOMPARE(DiagnosticoDeAvisos::instancia().falhas().size(), 1);
        QCOMPARE(DiagnosticoDeAvisos::instancia().falhas().first().erro,
                 QStringLiteral("the notification service does not answer"));
    }

    void aServiceThatDoesNotAnswerLeavesTheNextLayer()
    {
        auto tray = std::make_shared<fakes::FakeDesktopToasts>();
        DesktopToasts::setInstance(makeFirstWorkingDesktopToasts(
            {std::make_shared<FreedesktopToasts>(QDBusConnection::sessionBus(),
                                                 QStringLiteral("org.orvela.test.NobodyHere")),
             tray}));
        desktop().resetForTesting();
        runTask(desktop().initialize());
        QVERIFY(desktop().isReady());
        desktop().showNotification(QStringLiteral("T"), QStringLiteral("B"));
        QCOMPARE(tray->shown.size(), 1);

        // With the service there, it is taken first, at the next set-up.
        auto layered = makeFirstWorkingDesktopToasts({toasts, tray});
        DesktopToasts::setInstance(layered);
        desktop().resetForTesting();
        runTask(desktop().initialize());
        desktop().showNotification(QStringLiteral("T2"), QStringLiteral("B2"));
        QTRY_COMPARE(server->received.size(), 1);
        QCOMPARE(tray->shown.size(), 1);

        // Neither working: the set-up fails with the last one's reason.
        tray->failSetup = true;
        DesktopToasts::setInstance(makeFirstWorkingDesktopToasts(
            {std::make_shared<FreedesktopToasts>(QDBusConnection::sessionBus(),
                                                 QStringLiteral("org.orvela.test.NobodyHere")),
             tray}));
        desktop().resetForTesting();
        DiagnosticoDeAvisos::instancia().clear();
        runTask(desktop().initialize());
        QVERIFY(!desktop().isReady());
        QCOMPARE(DiagnosticoDeAvisos::instancia().falhas().size(), 1);
    }

};

QTEST_MAIN(TestDesktopNotificationsDBus)
#include "tst_desktop_notifications_dbus.moc"
