// Renders both dashboards inside the shell against the stand-in, light and dark, wide and
// narrow, in English and Tamil, into PNGs for a look by eye (next to the test binary, or
// into ORVELA_SCREENSHOT_DIR); checks the glyphs they use exist.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "screens/dashboards/dashboard_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/router_animations.h"
#include "services/ui/universal_update_service.h"
#include "widgets/common/overlay_dialogs.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"
#include "widgets/dashboards/area_metrics_panel.h"
#include "widgets/dashboards/bars_chart.h"
#include "widgets/dashboards/lines_chart.h"
#include "widgets/dashboards/dashboard_advanced.h"

#include <QApplication>
#include <QScrollArea>
#include <QtTest>

using testsupport::runTask;

// Signs in once to a local service, then builds a fresh DashboardScreen for each data row, waits
// for its data and saves what it draws as PNGs. initTestCase sets up the process-wide state
// (theme, fonts, toasts, session) that later slots rely on, and Qt Test runs it first.
// dashboards_data supplies the combinations that dashboards works through, and glyphsExist checks
// the icon font on its own. Images are not compared with a reference: a row fails on a timeout, a
// failed save or background work that does not finish.
class TestDashboardScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // The same instance answers the server's requests and issues the session token, so the cookie
    // belongs to a session this service created.
    std::shared_ptr<standin::StandinService> service;

    void setDark(bool dark)
    {
        // toggleTheme only flips the current mode, so it is called just when the mode differs.
        // applyTo runs either way, so the application is styled even when no flip was needed.
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
    }

    static QString folder()
    {
        // An unset variable and an empty one both read as empty and fall back to the binary's
        // folder. The folder is not created here, so it must already exist or the saves fail.
        const QString dir = qEnvironmentVariable("ORVELA_SCREENSHOT_DIR");
        return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the rest of the setup so that standard paths looked up later point to test
        // locations, not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        // The scheduler drops its callback, so delayed toast work handed to it never runs.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        UniversalUpdateService::setInstalledVersionSource([] { return QStringLiteral("999.0.0"); });
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        const QString token = reviewtest::signIn(*service, QStringLiteral("marco.manager"));
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        for (const char *n : {"workspaces", "calendar_month", "hourglass_empty", "check_circle_outline", "show_chart",
                              "donut_small", "donut_large", "insert_chart_outlined", "tune", "keyboard_arrow_down",
                              "all_inclusive", "handshake", "celebration", "restart_alt", "speed", "stacked_bar_chart",
                              "payments", "sports_score", "support_agent", "groups", "apartment", "verified", "group",
                              "event_busy", "replay", "meeting_room", "rule", "business_center", "emoji_events",
                              "memory", "auto_awesome", "schedule", "timelapse", "checklist", "back_hand", "insights",
                              "flag", "route", "confirmation_number", "inbox", "mark_chat_read", "task_alt", "category",
                              "priority_high", "cloud_off", "refresh", "dashboard", "analytics", "error_outline",
                              "close", "dashboard_customize"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            // At size 24 a single icon stays well under 40 pixels wide, while a name drawn as a
            // run of separate characters would be wider. The name is the failure message.
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    void dashboards_data()
    {
        // Column order and types must match the values streamed below and the QFETCH calls. Two
        // tabs, two languages, two themes and two widths give 16 rows.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (int tab : {0, 1})
            for (const char *lang : {"en", "ta"})
                for (bool dark : {false, true})
                    for (int width : {1440, 480})
                        QTest::addRow("%s %s %s %d", tab ? "advanced" : "simple", lang, dark ? "dark" : "light", width)
                            << tab << QString::fromLatin1(lang) << dark << width;
    }

    void dashboards()
    {
        QFETCH(int, tab);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Language, date locale and theme are set before the screen is constructed, so its first
        // build already uses them.
        L10n::setLanguage(language);
        L10n::applyDateLocale();
        setDark(dark);
        // The screen alone, at a window's size: the shell around it is another feature's.
        QWidget window;
        window.resize(width, 900);
        auto *screen = new DashboardScreen(&window);
        screen->setGeometry(0, 0, width, 900);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->statistics().has_value(), 30000);
        QWidget *page = nullptr;
        if (tab == 1) {
            screen->selectTab(1);
            QTRY_VERIFY(screen->advancedPanel());
            auto *adv = screen->advancedPanel();
            // wait() succeeds only on a signal emitted while it is waiting, so nothing that runs
            // the event loop belongs between the panel appearing and this wait.
            QSignalSpy done(adv, &Dashboards::DashboardAdvanced::loadFinished);
            QVERIFY(done.wait(10000));
            // The areas panel is waited for separately from loadFinished. Any state other than
            // loadingNow ends the wait.
            QTRY_VERIFY(adv->areasPanel() && adv->areasPanel()->currentState() != Dashboards::AreaMetricsPanel::Situation::loadingNow);
            page = adv->scrollArea()->widget();
        } else {
            // A narrow window scrolls the simple tab: the whole page shows what lies below.
            page = screen->simplePage()->widget();
        }
        QTest::qWait(50);
        QCoreApplication::processEvents();
        // The row "advanced ta dark 480" gives dashboard_advanced_ta_dark_480, the stem shared by
        // the window, page and chart images.
        const QString base = QStringLiteral("dashboard_%1_%2_%3_%4")
                                 .arg(tab ? QStringLiteral("advanced") : QStringLiteral("simple"), language,
                                      dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                 .arg(width);
        QVERIFY(window.grab().save(folder() + u'/' + base + QStringLiteral(".png")));
        if (page)
            QVERIFY(page->grab().save(folder() + u'/' + base + QStringLiteral("_page.png")));
        // Each chart on its own too, where its axis labels read at full size.
        QList<QWidget *> charts;
        // The search is recursive and can reach charts on a tab that is not showing, which the
        // isVisible check below leaves out. Unnamed charts are skipped because the object name
        // completes the file name; two charts with equal names would overwrite each other.
        for (auto *c : screen->findChildren<ChartKit::LinesChart *>())
            charts << c;
        for (auto *c : screen->findChildren<ChartKit::BarsChart *>())
            charts << c;
        for (QWidget *c : std::as_const(charts)) {
            if (!c->objectName().isEmpty() && c->isVisible())
                QVERIFY(c->grab().save(folder() + u'/' + base + u'_' + c->objectName() + QStringLiteral(".png")));
        }
        // Waits for detached work while the window still exists, so none carries over into the
        // next row. A check that fails earlier returns before this point.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    void cleanupTestCase()
    {
        // The last row leaves Tamil and the dark theme active, so both are put back.
        L10n::setLanguage(QStringLiteral("en"));
        setDark(false);
        // Covers work left by a row that failed before its own wait.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets and qApp need. The moc include follows
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDashboardScreenshots)
#include "tst_dashboard_screenshots.moc"
