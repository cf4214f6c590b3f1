// Renders the ticket screens (the requester's list, the staff inbox, a ticket page and
// the create form) against the stand-in into PNGs, wide and narrow, dark and light,
// English and Tamil, for a look by eye: into $ORVELA_SCREENSHOT_DIR or next to the test
// program.
#include "l10n/l10n.h"
#include "platform/device_info.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "screens/tickets/create_ticket_screen.h"
#include "screens/tickets/ticket_detail_screen.h"
#include "screens/tickets/tickets_screen.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/web_socket_service.h"
#include "standin_service.h"
#include "standin_websockets.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/theme.h"
#include "widgets/tickets/ticket_inbox.h"

#include "../bookings/review_standin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::runTask;

// Each row of shots() runs two sessions, one per login, and each session goes through start(),
// some page changes with a save() after them, and stop(). No picture is compared with a reference:
// a row fails only when a wait times out or a PNG can't be written.
class TestTicketsScreenshots : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<standin::StandinWebSockets> sockets;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child, so it is only borrowed here and must not be used after
    // stop().
    RootNavigator *nav = nullptr;
    // Holds the two attachment files from initTestCase() for the whole run; the directory goes
    // away with the test object.
    QTemporaryDir dir;

    static QString outDir()
    {
        const QString env = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
    }
    // The wait runs the event loop, so late replies and layout reach the screen before it is
    // grabbed. A failed QVERIFY returns from save() alone: the row is marked as failed, but
    // shots() carries on.
    void save(const QString &name)
    {
        QTest::qWait(250);
        QDir().mkpath(outDir());
        QVERIFY(window->grab().save(outDir() + QLatin1Char('/') + name));
    }
    // Waits for a visible T below the window and returns the last one found, since hidden pages of
    // the same type may still be in the tree.
    template<typename T>
    T *page()
    {
        T *found = nullptr;
        const auto visible = [&] {
            found = nullptr;
            for (T *p : window->findChildren<T *>())
                if (p->isVisible())
                    found = p;
            return found != nullptr;
        };
        // QTRY_VERIFY leaves its function with a bare return, which would not compile in a
        // function that returns a pointer, so it runs inside a void lambda.
        [&] { QTRY_VERIFY(visible()); }();
        QTest::qWait(200);
        // Searches again because events handled during the wait may have replaced the page found
        // before.
        visible();
        return found;
    }
    // Builds a new session from the server up. The handler and sockets must be in place before
    // AuthProvider starts, and the login waits until the provider has finished its own loading.
    void start(const QString &login, QSize size)
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
        ApiService::instance().resetForTesting();
        runTask(TokenStorage::instance().deleteSessionCookie());
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *auth = new AuthProvider(window.get());
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(login, reviewtest::passwordOf(*service, login)));
        nav = new RootNavigator(auth, appRouterConfig(), window.get());
        // No layout manages the navigator, so it gets the window's full size by hand.
        nav->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        QTRY_VERIFY(NavigationService::instance().context() == nav);
    }
    // The window goes first and takes the navigator and auth provider with it while the server
    // still runs. The sockets go before the fixture, because they are attached to the fixture's
    // server.
    void stop()
    {
        nav = nullptr;
        window.reset();
        WebSocketService::instance().resetForTesting();
        sockets.reset();
        fx.reset();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps files written through QStandardPaths out of the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        AppTheme::installFonts();
        Motion::setScale(0);
        DeviceInfo::setInstance(std::make_shared<fakes::FakeDeviceInfo>());
        QFile f(dir.filePath("screen.png"));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(0xFF3B82F6));
        QVERIFY(picture.save(f.fileName()));
        QFile doc(dir.filePath("report.pdf"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        // These are 8 bytes, the size shots() later gives for report.pdf. They reach the disk when
        // doc goes out of scope and closes.
        doc.write("%PDF-1.4");
    }

    void shots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("lang");
        // Two themes by two widths give four English rows, such as "dark_wide_en"; with the two
        // Tamil rows below that makes six. Wide rows save five pictures and narrow ones four, so a
        // full run writes 3 x 5 + 3 x 4 = 27 files.
        for (bool dark : {true, false})
            for (bool wide : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1_%2_en").arg(dark ? "dark" : "light", wide ? "wide" : "narrow")))
                    << dark << wide << QStringLiteral("en");
        QTest::newRow("dark_wide_ta") << true << true << QStringLiteral("ta");
        QTest::newRow("light_narrow_ta") << false << false << QStringLiteral("ta");
    }
    void shots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, wide);
        QFETCH(QString, lang);
        L10n::setLanguage(lang);
        // The theme provider outlives a row and can only be flipped here, so it is toggled just
        // when it differs from the wanted theme.
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
        const QString tag = QStringLiteral("%1_%2_%3").arg(dark ? "dark" : "light", wide ? "wide" : "narrow", lang);
        const QSize size = wide ? QSize(1300, 820) : QSize(440, 860);

        start("ueli.user", size);
        nav->go("/app/support");
        TicketInbox *view = page<TicketsScreen>()->view();
        QTRY_VERIFY(!view->isLoading());
        save("tickets_user_" + tag + ".png");
        if (wide) {
            view->selectTicket("t-3");
            save("tickets_user_selected_" + tag + ".png");
        }
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        form->titleField()->setText("Badge printer prints blank pages");
        form->descriptionField()->setPlainText("Since Monday every guest badge comes out without text.");
        form->addPickedFiles({PickedFile{dir.filePath("screen.png"), "screen.png", 1000},
                              PickedFile{dir.filePath("report.pdf"), "report.pdf", 8}});
        save("tickets_create_" + tag + ".png");
        nav->go("/app/support/t-1");
        page<TicketDetailScreen>();
        save("tickets_page_" + tag + ".png");
        stop();

        start("sofia.support", size);
        nav->go("/app/support");
        // The earlier view died with the first window in stop(), so the pointer has to be fetched
        // again.
        view = page<TicketsScreen>()->view();
        QTRY_VERIFY(!view->isLoading());
        view->toggleArchived();
        save("tickets_inbox_" + tag + ".png");
        stop();
    }
};

QTEST_MAIN(TestTicketsScreenshots)
#include "tst_tickets_screenshots.moc"
