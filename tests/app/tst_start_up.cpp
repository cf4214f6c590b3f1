#include "app_start.h"
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "platform/key_value_store.h"
#include "providers/start_up_prefs.h"
#include "providers/theme_provider.h"
#include "screens/root_view.h"
#include "screens/waiting_screen.h"
#include "services/api_service.h"
#include "services/sign_in/biometric_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/fakes/fake_platform.h"
#include "support/fakes/fake_single_instance.h"
#include "platform/reduced_motion.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVariantAnimation>
#include <QtTest>

#include <atomic>
#include <thread>

using testsupport::runTask;

// A theme holder that only tells of changes, as the view listens to any provider.
class ThemeSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

class TestStartUp : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> fx;
    // The same object is installed as the program's preferences, so a test can read here what the
    // start stored.
    std::shared_ptr<InMemoryStartUpPrefs> prefs;

    // Counts the session lookups the server has received since its list was last cleared; each
    // comparison adds 0 or 1.
    int meRequests() const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.path() == QLatin1String("/api/auth/me");
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // The session lives in a fake store: the secret service is tested on its own,
        // and tests running side by side must not race on one keyring.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        fx->server().setHandler(std::make_shared<standin::StandinService>());
        // The service is reset after the new server listens and before any test sends a request,
        // so no state of the previous test's session is carried over.
        ApiService::instance().resetForTesting();
        runTask(TokenStorage::instance().deleteSessionCookie());
        BiometricService::instance().setSwitchReader({});
        prefs = std::make_shared<InMemoryStartUpPrefs>();
        StartUpPrefs::setInstance(prefs);
    }
    // The preferences and the expiry handler go before the server does, so nothing set by one test
    // is left for the next to run into.
    void cleanup()
    {
        StartUpPrefs::setInstance({});
        ApiService::sessionExpiredHandler = nullptr;
        fx.reset();
    }

    void deveTocarIntro_data()
    {
        QTest::addColumn<bool>("onlyOnce");
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("plays");
        // The film is skipped only when it may play once and the stored version equals the current
        // one. A store that cannot be read counts as not seen.
        QTest::newRow("same version") << true << "1.0.0+1" << "1.0.0+1" << false << false;
        QTest::newRow("new version") << true << "1.0.0+1" << "1.0.1+2" << false << true;
        QTest::newRow("first start") << true << "" << "1.0.0+1" << false << true;
        // The placeholder for an unknown version is compared like any other version, so it too
        // plays once and not at each start.
        QTest::newRow("unknown version seen") << true << "desconhecida" << "desconhecida" << false << false;
        QTest::newRow("unknown version first") << true << "1.0.0+1" << "desconhecida" << false << true;
        QTest::newRow("store fails") << true << "" << "1.0.0+1" << true << true;
        QTest::newRow("not only once") << false << "1.0.0+1" << "1.0.0+1" << false << true;
    }
    void deveTocarIntro()
    {
        QFETCH(bool, onlyOnce);
        QFETCH(QString, stored);
        QFETCH(QString, version);
        QFETCH(bool, failing);
        QFETCH(bool, plays);
        // Hides the member of the same name: this table works on its own store and leaves the
        // installed one alone.
        InMemoryStartUpPrefs prefs;
        const QString key = QLatin1String(StartUpPrefs::kIntroSeenKey);
        if (!stored.isEmpty())
            prefs.values.insert(key, stored);
        prefs.failing = failing;
        QCOMPARE(StartUp::deveTocarIntro(onlyOnce, version, prefs), plays);
        // Deciding stores nothing: only a film that played marks the version as seen.
        QCOMPARE(prefs.values.value(key).toString(), stored);
    }

    void settingsPrefsPersistAcrossInstances()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so saving must create it as well as the file.
        const QString path = dir.filePath(QStringLiteral("sub/settings.ini"));
        {
            // The first object is gone before the second opens the same path, so the mark has to
            // outlive the object that wrote it.
            SettingsStartUpPrefs prefs(path);
            QVERIFY(StartUp::deveTocarIntro(true, QStringLiteral("2.0.0+5"), prefs));
            StartUp::markIntroSeen(QStringLiteral("2.0.0+5"), prefs);
        }
        SettingsStartUpPrefs again(path);
        QVERIFY(!StartUp::deveTocarIntro(true, QStringLiteral("2.0.0+5"), again));
        // A flag never written reads as false.
        QVERIFY(!again.flag(QLatin1String(StartUpPrefs::kBiometricEnabledKey)));
    }

    void installedVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("expected");
        // The two parts are joined with a plus sign, and if either is missing the whole version is
        // unknown, not half a version.
        QTest::newRow("known") << "1.56.9" << "258" << "1.56.9+258";
        QTest::newRow("no version") << "" << "258" << "desconhecida";
        QTest::newRow("no build") << "1.56.9" << "" << "desconhecida";
    }
    void installedVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, expected);
        QCOMPARE(AppStart::installedVersion(version, build), expected);
    }

    void uncaughtErrorsAreLoggedAndSurvived()
    {
        QStringList lines;
        AppStart::setLogSink([&lines](const QString &line) { lines << line; });
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // lambda captures nothing, as it is itself destroyed at the end of this statement while
        // its task may live on.
        AppStart::runDetached([]() -> QCoro::Task<void> {
            throw std::runtime_error("boom");
            co_return;
        }());
        AppStart::logPlatformError(std::make_exception_ptr(std::runtime_error("bad event")));
        // The sink holds a reference to the local list, so it is taken away before the checks,
        // which return early when they fail.
        AppStart::setLogSink({});
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QLatin1String("[Uncaught] boom\n")));
        QCOMPARE(lines[1], QStringLiteral("[PlatformError] bad event"));
    }

    void frameworkWarningsAreTagged()
    {
        QStringList lines;
        AppStart::installFrameworkMessageHook();
        AppStart::installFrameworkMessageHook(); // once only: no double lines
        AppStart::setLogSink([&lines](const QString &line) { lines << line; });
        qWarning("QWidget::setLayout: already has a layout");
        // A debug line must not reach the sink, so the list compared below holds the warning
        // alone.
        qDebug("plain debug");
        AppStart::setLogSink({});
        QCOMPARE(lines, QStringList{QStringLiteral("[QtError] QWidget::setLayout: already has a layout")});
    }

    // Lines come from other threads too (Qt's warnings from its network thread, the
    // decoders, the media threads) while the window's thread swaps the sink: each line
    // reaches exactly one sink, and a sink taken away is never called again.
    void linesFromOtherThreadsReachTheSinkInForce()
    {
        const QString expected = QStringLiteral("[PlatformError] The remote host closed the connection");
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        auto inForce = std::make_unique<QStringList>();
        // The append takes no lock of its own. Two threads stay off the list only if logging and
        // swapping the sink exclude each other, which is what this test puts under load.
        AppStart::setLogSink([lines = inForce.get()](const QString &line) { *lines << line; });
        // No check may stand between here and the join: a failed one would return, and destroying
        // a std::thread that is still joinable ends the program.
        std::thread writer([&] {
            while (!stop.load()) {
                AppStart::logPlatformError(
                    std::make_exception_ptr(std::runtime_error("The remote host closed the connection")));
                written.fetch_add(1);
            }
        });
        int received = 0;
        int strange = 0;
        const auto count = [&](const QStringList &lines) {
            received += int(lines.size());
            strange += int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l != expected; }));
        };
        // Both goals must be met before the loop ends, at least 500 swaps and at least 2000 lines,
        // so neither a slow writer nor a fast swapper makes the test trivial.
        for (int swaps = 0; swaps < 500 || written.load() < 2000; ++swaps) {
            auto next = std::make_unique<QStringList>();
            AppStart::setLogSink([lines = next.get()](const QString &line) { *lines << line; });
            // Out of use now: read, then let go.
            count(*inForce);
            inForce = std::move(next);
        }
        stop = true;
        // The writer ends before the sink is removed; in the other order its last lines would be
        // counted as written but reach no list.
        writer.join();
        AppStart::setLogSink({});
        count(*inForce);
        QCOMPARE(strange, 0);
        // Equal totals over all the lists mean that no line was lost in a swap and none was
        // delivered twice.
        QCOMPARE(received, written.load());
    }

    void desktopWindow()
    {
        QWidget window;
        window.resize(300, 200);
        // The window begins maximized so that the test can tell whether preparing it returns it to
        // the normal state.
        window.setWindowState(Qt::WindowMaximized);
        StartUp::prepararJanelaDoDesktop(&window);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        const QSize available = window.screen()->availableGeometry().size();
        // What the window system adds around the inside, which may be nothing; the sizes below are
        // for the inside alone.
        const QSize frame = window.frameGeometry().size() - window.size();
        QCOMPARE(window.size(), StartUp::firstWindowSize(available, frame));
        QCOMPARE(window.minimumSize(), StartUp::leastWindowSize(available, frame));
        QVERIFY(window.screen()->availableGeometry().contains(window.frameGeometry()));
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvela Scheduler"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::black));
        const QPoint centre = window.screen()->availableGeometry().center();
        // Two pixels of slack cover the rounding when sizes are odd.
        QVERIFY((window.frameGeometry().center() - centre).manhattanLength() <= 2);
    }

    // The first window is the usual 1280 x 820 where the screen has room for it, and no
    // larger than the screen's free area (frame included) where it has not.
    void firstWindowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("least");
        QTest::newRow("large screen") << QSize(1920, 1040) << QSize(0, 30) << QSize(1280, 820) << QSize(880, 620);
        // The frame takes 32 of the 728 free pixels, which leaves a height of 696; the width of
        // 1280 still fits into 1366 - 2 = 1364 and stays.
        QTest::newRow("laptop, 768 high with a panel") << QSize(1366, 728) << QSize(2, 32) << QSize(1280, 696)
                                                        << QSize(880, 620);
        // Here the least size shrinks too: 560 - 30 leaves 530, and 880 x 620 would force the
        // window past the edge of the screen.
        QTest::newRow("small screen") << QSize(800, 560) << QSize(0, 30) << QSize(800, 530) << QSize(800, 530);
        // A default QSize is invalid, with -1 for both sides. It must be read as "no limit known"
        // and not as a screen without room.
        QTest::newRow("no screen known") << QSize() << QSize() << QSize(1280, 820) << QSize(880, 620);
    }
    void firstWindowFitsTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, frame);
        QTEST(StartUp::firstWindowSize(available, frame), "size");
        QTEST(StartUp::leastWindowSize(available, frame), "least");
    }

    // Where the window goes at the start: its inside at the first size, and the whole
    // window, title bar and borders included, centred on the screen's free area and
    // within it. A 1366 x 768 screen without panels and a 27-pixel title bar leaves
    // 741 for the inside; a screen smaller than the least size gets the window its
    // free area holds.
    void firstWindowGeometryCountsTheFrame_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("inside");
        QTest::addColumn<QSize>("least");
        // The left edge is (1366 - 1280) / 2 = 43. In height the whole window fills the screen, so
        // the inside begins right below the title bar at 27.
        QTest::newRow("1366 x 768, 27-pixel title bar") << QRect(0, 0, 1366, 768) << QMargins(0, 27, 0, 0)
                                                         << QRect(43, 27, 1280, 741) << QSize(880, 620);
        // The free height of 736 less 27 and 1 gives 708. The whole window is 1282 wide, so it
        // starts at 42 and its inside one pixel later at 43; the top is 32 + 27 = 59.
        QTest::newRow("1366 x 768, top panel, framed") << QRect(0, 32, 1366, 736) << QMargins(1, 27, 1, 1)
                                                        << QRect(43, 59, 1280, 708) << QSize(880, 620);
        // With its frame the window measures 1282 x 848 and is centred at 639, 276; adding the
        // left and top margins gives 640, 303.
        QTest::newRow("big screen") << QRect(0, 0, 2560, 1400) << QMargins(1, 27, 1, 1) << QRect(640, 303, 1280, 820)
                                    << QSize(880, 620);
        // The area's own origin counts: 2560 + 320 = 2880 across. Downwards (1040 - 850) / 2 = 95,
        // plus the title bar's 30, is 125.
        QTest::newRow("second big screen") << QRect(2560, 0, 1920, 1040) << QMargins(0, 30, 0, 0)
                                           << QRect(2880, 125, 1280, 820) << QSize(880, 620);
        // The frame takes 4 of 800 and 29 of 600, so first size and least size both end at 796 x
        // 571.
        QTest::newRow("smaller than the least size") << QRect(0, 0, 800, 600) << QMargins(2, 27, 2, 2)
                                                      << QRect(2, 27, 796, 571) << QSize(796, 571);
        QTest::newRow("frame not known yet") << QRect(0, 0, 1920, 1080) << QMargins() << QRect(320, 130, 1280, 820)
                                             << QSize(880, 620);
    }
    void firstWindowGeometryCountsTheFrame()
    {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, inside);
        QFETCH(QSize, least);
        const QRect placed = StartUp::firstWindowGeometry(available, frame);
        QCOMPARE(placed, inside);
        // The rectangle returned is the inside only; with the margins added back, the whole window
        // must still lie within the free area.
        QVERIFY(available.contains(placed.marginsAdded(frame)));
        const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
        QCOMPARE(StartUp::leastWindowSize(available.size(), frameSize), least);
    }

    // Passwords and cookies would travel in clear: the app says why and starts nothing.
    void refusedAddressStopsTheStart()
    {
        const QString saved = ApiConfig::baseUrl();
        ApiConfig::overrideBaseUrl(QStringLiteral("http://scheduler.orvela.example/api"));
        QWidget window;
        runTask(StartUp::run(&window));
        // Put back before the first check, since a failing check leaves the test and would hand
        // the refused address to the tests that follow.
        ApiConfig::overrideBaseUrl(saved);
        QVERIFY(window.isVisible());
        QVERIFY(!window.findChild<RootView *>());
        auto *page = window.findChild<QLabel *>(QStringLiteral("refusedAddressPage"));
        QVERIFY(page && page->isVisible());
        QVERIFY(page->text().startsWith(L10n::tr(QString::fromLatin1(ApiConfig::kRefusedBaseUrl))));
        // The page names the scheme and host that were refused, without the path.
        QVERIFY(page->text().endsWith(QLatin1String("http://scheduler.orvela.example")));
        QCOMPARE(fx->server().receivedRequests().size(), 0);
    }

    void waitingScreenShowsTheRingOnlyWithoutIntro()
    {
        WaitingScreen withIntro(true);
        withIntro.resize(400, 300);
        withIntro.show();
        QVERIFY(!withIntro.ring());
        QVERIFY(!withIntro.findChild<WaitingRing *>());
        // Grabbing renders the widget into an image, so the check sees what is painted and not
        // only which children exist.
        const QImage empty = withIntro.grab().toImage();
        QCOMPARE(empty.pixelColor(200, 150), QColor(Qt::black));

        WaitingScreen waiting(false);
        waiting.resize(400, 300);
        waiting.show();
        WaitingRing *ring = waiting.ring();
        QVERIFY(ring && ring->isVisible());
        QCOMPARE(ring->size(), QSize(26, 26));
        QCOMPARE(ring->geometry().center(), waiting.rect().center());
        // The ring is painted in the brand orange over the black page.
        const QImage image = waiting.grab().toImage();
        int orange = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                orange += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).blue() < 80;
        QVERIFY(orange > 20);
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
    }

    void routedAppReplacesTheWaitingScreen()
    {
        RootView view(false);
        view.resize(1000, 700);
        view.show();
        // The spy is in place before the event loop runs, so the one signal of the change-over
        // cannot be missed.
        QSignalSpy shown(&view, &RootView::routedAppShown);
        QVERIFY(view.auth()->isLoading());
        QVERIFY(view.waitingScreen() && view.waitingScreen()->isVisible());
        QVERIFY(!view.navigator());

        QTRY_VERIFY(view.navigator());
        QCOMPARE(shown.count(), 1);
        // The waiting screen may outlast the navigator's arrival for a moment, hence a wait here
        // and not a plain check.
        QTRY_VERIFY(!view.waitingScreen());
        QCOMPARE(view.navigator()->currentLocation(), QStringLiteral("/intro"));
        QVERIFY(view.navigator()->isVisible());
        QCOMPARE(view.windowTitle(),
                 QStringLiteral("Orvela Scheduler | Enterprise Office Visit Scheduling System"));

        // Signing in takes the user home; the waiting screen never returns.
        runTask(view.auth()->login(QStringLiteral("ana.admin"), QStringLiteral("Admin#2025x")));
        // The login task ends before the route has necessarily changed, so the location is waited
        // for.
        QTRY_COMPARE(view.navigator()->currentLocation(), QStringLiteral("/app/dashboard"));
        runTask(view.auth()->logout());
        QTRY_COMPARE(view.navigator()->currentLocation(), QStringLiteral("/intro"));
        QCOMPARE(shown.count(), 1);
        QVERIFY(!view.waitingScreen());
    }

    void resumeRechecksOnlyWhileSignedIn()
    {
        RootView view(false);
        QTRY_VERIFY(view.navigator());
        // Requests made by the start are dropped here, and those of the sign-in further down, so
        // the counts belong to the state change alone.
        fx->server().clearReceivedRequests();
        view.onApplicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
        QCOMPARE(meRequests(), 0);

        runTask(view.auth()->login(QStringLiteral("ueli.user"), QStringLiteral("User#2025xy")));
        fx->server().clearReceivedRequests();
        view.onApplicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(meRequests(), 0);
        view.onApplicationStateChanged(Qt::ApplicationActive);
        // The recheck runs in the background: were the provider to report loading, the view could
        // fall back to its waiting screen over a page in use.
        QVERIFY(!view.auth()->isLoading());
        QTRY_COMPARE(meRequests(), 1);
        QVERIFY(view.auth()->isSignedIn());
        QVERIFY(!view.waitingScreen());
    }

    // A language change sets the texts of the sign-in pages again in place: what the
    // user typed and the messages shown stay (in the new language), and the page is the
    // same widget, so nothing it started on opening (the fingerprint prompt) runs again.
    void languageChangeKeepsSignInPages_data()
    {
        QTest::addColumn<QString>("login"); // signs in first when not empty
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("titleSource");
        QTest::newRow("sign-in") << "" << "/login" << "usernameInput" << "loginTitle" << "Welcome back.";
        QTest::newRow("access request") << "" << "/request-access" << "corporateUserInput" << "requestAccessTitle"
                                        << "What is your corporate user?";
        // This page needs a session, so this is the one row that signs in.
        QTest::newRow("forced password change") << "carla.change" << "/change-password" << "newPasswordInput"
                                                << "changePasswordTitle" << "Welcome to Orvela Scheduler";
    }
    void languageChangeKeepsSignInPages()
    {
        QFETCH(QString, login);
        QFETCH(QString, location);
        QFETCH(QString, input);
        QFETCH(QString, title);
        QFETCH(QString, titleSource);
        RootView view(false);
        view.resize(1000, 700);
        view.show();
        QTRY_VERIFY(view.navigator());
        if (!login.isEmpty())
            runTask(view.auth()->login(login, QStringLiteral("Change#2025x")));
        view.navigator()->go(location);
        QTRY_COMPARE(view.navigator()->currentLocation(), location);
        // Several widgets may carry the same name, for example on a page that is kept but hidden;
        // only the one on screen matters.
        auto visible = [&view](const QString &name) -> QWidget * {
            for (QWidget *w : view.findChildren<QWidget *>(name))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QTRY_VERIFY(visible(input));
        // A QPointer turns null when its widget is deleted, which is how a page built anew would
        // show itself below.
        QPointer<QLineEdit> edit = qobject_cast<QLineEdit *>(visible(input));
        QVERIFY(edit);
        edit->setText(QStringLiteral("typed.before"));

        L10n::setLanguage(QStringLiteral("pt"));
        view.navigator()->refresh();
        // Deletions asked for with deleteLater are carried out now. Otherwise a replaced page
        // could still be alive and the pointer check would prove nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // English returns before the checks, so a failure does not leave later tests in
        // Portuguese. No refresh follows, and the title is therefore still expected in Portuguese.
        L10n::setLanguage(QStringLiteral("en"));

        QVERIFY(edit); // the same page, not a new one
        QCOMPARE(qobject_cast<QLineEdit *>(visible(input)), edit.data());
        QCOMPARE(edit->text(), QStringLiteral("typed.before"));
        const auto *titleLabel = qobject_cast<QLabel *>(visible(title));
        QVERIFY(titleLabel);
        QCOMPARE(titleLabel->text(), L10n::translation(QStringLiteral("pt"), titleSource));
    }

    void themeChangeCrossFades_data()
    {
        QTest::addColumn<bool>("reducedMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduced motion") << true;
    }
    void themeChangeCrossFades()
    {
        QFETCH(bool, reducedMotion);
        auto motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = reducedMotion;
        ReducedMotion::setInstance(motion);
        ThemeSignal theme;
        RootView view(false, nullptr, &theme);
        view.resize(400, 300);
        view.show();
        Q_EMIT theme.changed();
        // Looked up with no turn of the event loop after the signal, so the fade must be created
        // while the signal is being handled.
        auto *fade = view.findChild<QWidget *>(QStringLiteral("themeCrossFade"));
        ReducedMotion::setInstance(nullptr);
        if (reducedMotion) {
            QVERIFY(!fade);
            return;
        }
        QVERIFY(fade && fade->isVisible());
        QCOMPARE(fade->geometry(), view.rect());
        // The fade covers the whole view, yet clicks must go through to the page beneath it.
        QVERIFY(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto *animation = fade->findChild<QVariantAnimation *>(QStringLiteral("themeCrossFadeAnimation"));
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 200);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::Linear);
        // A second change restarts from the screen as it is: still one fade.
        Q_EMIT theme.changed();
        // Lets a replaced fade really disappear, so that the count below sees only what is meant
        // to remain.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("themeCrossFade")).size(), 1);
        // Fetched again, because the earlier animation may have gone together with its fade.
        animation = view.findChild<QVariantAnimation *>(QStringLiteral("themeCrossFadeAnimation"));
        // Jumping to the last moment finishes the animation without waiting; the fade must then
        // remove itself.
        animation->setCurrentTime(animation->duration());
        QTRY_VERIFY(!view.findChild<QWidget *>(QStringLiteral("themeCrossFade")));
    }

    // The saved mode is told once at start; when it is the mode already drawn nothing
    // fades or is styled again, while a saved light mode still changes the look.
    void savedThemeAtStart_data()
    {
        QTest::addColumn<bool>("savedDark");
        QTest::addColumn<bool>("fades");
        // The view starts out dark, so a saved dark mode changes nothing while a saved light one
        // does.
        QTest::newRow("saved mode already drawn") << true << false;
        QTest::newRow("saved mode differs") << false << true;
    }
    void savedThemeAtStart()
    {
        QFETCH(bool, savedDark);
        QFETCH(bool, fades);
        auto motion = std::make_shared<fakes::FakeReducedMotion>();
        motion->value = false;
        ReducedMotion::setInstance(motion);
        // Restores the real setting on each way out, including the early return of a failed check.
        const auto restore = qScopeGuard([] { ReducedMotion::setInstance(nullptr); });
        auto store = std::make_shared<InMemoryKeyValueStore>();
        // Written before the provider is created, as a real saved preference would be.
        store->setBool(QString::fromLatin1(ThemeProvider::kPreferenceKey), savedDark);
        ThemeProvider theme(store);
        RootView view(false, nullptr, &theme);
        view.resize(400, 300);
        view.show();
        // The provider tells of the saved mode only once the event loop runs, so a spy created
        // here still hears it.
        QSignalSpy told(&theme, &ThemeProvider::themeModeChanged);
        QTRY_COMPARE(told.count(), 1);
        QCOMPARE(bool(view.findChild<QWidget *>(QStringLiteral("themeCrossFade"))), fades);
        // A toggle afterwards is a change like any other; the app ends dark as it began.
        theme.toggleTheme();
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("themeCrossFade")));
        // From saved dark, the toggle above led to light and a second one is needed; from saved
        // light it already led to dark.
        if (!theme.isDark())
            theme.toggleTheme();
    }

    // Work the first page does not need waits while a start holds it, runs in the order
    // it was asked for when the first frame is drawn, and runs at once when nothing holds.
    void firstFrameGate()
    {
        QStringList ran;
        AppStart::afterFirstFrame([&ran] { ran << QStringLiteral("free"); });
        QCOMPARE(ran, QStringList{QStringLiteral("free")});
        ran.clear();
        AppStart::holdUntilFirstFrame();
        AppStart::afterFirstFrame([&ran] { ran << QStringLiteral("a"); });
        AppStart::afterFirstFrame([&ran] { ran << QStringLiteral("b"); });
        // A turn of the event loop shows that the work is truly held and not merely posted for
        // later.
        QCoreApplication::processEvents();
        QVERIFY(ran.isEmpty());
        AppStart::firstFrameDrawn();
        QCOMPARE(ran, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        // Drawing a further frame must not run the same work again: the queue was emptied, and the
        // gate stays open for what comes next.
        AppStart::firstFrameDrawn();
        QCOMPARE(ran.size(), 2);
        AppStart::afterFirstFrame([&ran] { ran << QStringLiteral("c"); });
        QCOMPARE(ran.size(), 3);
    }

    // The routed app's first frame opens the gate the start closed.
    void firstPageOpensTheGate()
    {
        QWidget window;
        runTask(StartUp::run(&window));
        bool ran = false;
        // Whether the gate is still closed or has opened by now, the work has to run in the end; a
        // gate left closed would let the wait below time out.
        AppStart::afterFirstFrame([&ran] { ran = true; });
        auto *view = window.findChild<RootView *>();
        QVERIFY(view);
        QTRY_VERIFY(view->navigator());
        QTRY_VERIFY(ran);
    }

    void introOverlayCoversPagesUntilDone()
    {
        // The fake film plays nothing. It keeps the callback it was given, so the test decides
        // when the film ends.
        std::function<void()> finish;
        auto makeFilm = [&finish](QWidget *parent, std::function<void()> done) -> QWidget * {
            finish = std::move(done);
            auto *film = new QWidget(parent);
            film->setObjectName(QStringLiteral("introFilm"));
            return film;
        };
        RootView view(true, nullptr, nullptr, nullptr, makeFilm);
        view.resize(800, 600);
        view.show();
        QVERIFY(view.showIntro());
        QVERIFY(view.waitingScreen() && !view.waitingScreen()->ring());
        QTRY_VERIFY(view.navigator());
        QVERIFY(view.introOverlay());
        QCOMPARE(view.introOverlay()->geometry(), view.rect());
        QVERIFY(finish);
        // Storing the version any earlier would lose the film for good if the program closed
        // halfway through it.
        QVERIFY(prefs->values.isEmpty()); // not seen while it plays
        finish();
        QVERIFY(!view.showIntro());
        QVERIFY(!view.introOverlay());
        // The stored value is the installed version, the same text the next start compares against
        // to decide whether the film plays.
        QCOMPARE(prefs->values.value(QLatin1String(StartUpPrefs::kIntroSeenKey)).toString(),
                 AppStart::installedVersion());
    }

    // A guest link given to a later start reaches the running copy, which opens its page
    // and comes forward; the later start only hands over.
    void guestLinkOfLaterStartOpensInRunningCopy()
    {
        FakeSingleInstance first;
        // True means this copy is the first and goes on starting; false, as for the later copy
        // below, means it has handed over and should end.
        QVERIFY(runOrHandOver(first, {QStringLiteral("orvela")}));
        QSignalSpy forward(&first, &SingleInstance::showRequested);

        // A link handed over before the app is up waits for it.
        first.receive({QStringLiteral("orvela"), QStringLiteral("orvela://b/EARLY1")});
        RootView view(false);
        view.resize(1000, 700);
        view.show();
        QTRY_VERIFY(view.navigator());
        QTRY_COMPARE(view.navigator()->currentLocation(), QStringLiteral("/b/EARLY1"));

        first.receive({QStringLiteral("orvela"), QStringLiteral("--flag"),
                       QStringLiteral("https://venue.example/e/launch%202026")});
        QTRY_COMPARE(view.navigator()->currentLocation(), QStringLiteral("/e/launch%202026"));
        // One for each start received so far; the link that came before the view existed counts as
        // well.
        QCOMPARE(forward.count(), 2);

        // Anything but a guest link only brings the window forward.
        first.receive({QStringLiteral("orvela"), QStringLiteral("orvela://app/admin")});
        first.receive({QStringLiteral("orvela")});
        QCOMPARE(forward.count(), 4);
        QCoreApplication::processEvents();
        QCOMPARE(view.navigator()->currentLocation(), QStringLiteral("/e/launch%202026"));
        // The address refused above must not stay queued either, or the next view to open would
        // take it up.
        QVERIFY(IncomingLinks::instance()->takePending().isEmpty());

        FakeSingleInstance later;
        later.primary = false;
        const QStringList arguments{QStringLiteral("orvela"), QStringLiteral("orvela://b/LATE")};
        QVERIFY(!runOrHandOver(later, arguments));
        // The whole argument list travels, program name included, as the running copy expects it
        // in that form.
        QCOMPARE(later.handedOver, QList<QStringList>{arguments});
    }

    void withoutFilmTheIntroIsNotStoredAsSeen()
    {
        RootView view(true);
        QTRY_VERIFY(view.navigator());
        // With no film to show, the intro ends by itself. The version stays unstored, so a start
        // that does have a film would still play it.
        QVERIFY(!view.showIntro());
        QVERIFY(prefs->values.isEmpty());
    }

    // Renders the real start-up in a window for a look by eye: skipped unless
    // ORVELA_SCREENSHOT_DIR names a folder (run it on a real or virtual display).
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ORVELA_SCREENSHOT_DIR is not set");
        // A fresh store, so that what the start saves during the pictures stays out of the shared
        // one.
        StartUpPrefs::setInstance(std::make_shared<InMemoryStartUpPrefs>());
        QWidget window;
        // The task is held and not waited for. The root view must therefore exist as soon as the
        // call returns, before any event is handled.
        auto start = StartUp::run(&window);
        auto *view = window.findChild<RootView *>();
        QVERIFY(view);
        QTRY_VERIFY(view->navigator());
        // The fixed waits give the page time to settle after the route is reached, so that the
        // picture does not catch it half drawn.
        QTest::qWait(300);
        QVERIFY(window.grab().save(folder + QStringLiteral("/start_intro.png")));
        runTask(view->auth()->login(QStringLiteral("ana.admin"), QStringLiteral("Admin#2025x")));
        QTRY_COMPARE(view->navigator()->currentLocation(), QStringLiteral("/app/dashboard"));
        QTest::qWait(600);
        QVERIFY(window.grab().save(folder + QStringLiteral("/start_admin_home.png")));
        StartUpPrefs::setInstance({});
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
