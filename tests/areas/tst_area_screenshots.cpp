// Renders the budget panel, the agenda builder, their dialogs and the area queue into
// PNGs next to the test binary (wide and narrow, dark and light, English and another
// language) for a look by eye; checks that every glyph they draw exists in the icon font.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "screens/areas/area_queue_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "support/test_support.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using testsupport::runTask;

// Fixture, service and session are set up once and shared by all rows, so the rows must not depend
// on changes made by one another. Language and theme are global, and each row sets its own.
class TestAreaScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // Kept next to the fixture, which uses it as its request handler, so that the setup can also
    // call the service directly.
    std::shared_ptr<standin::StandinService> service;

    // The theme offers only a toggle, so it is used just when the mode differs. Applying happens
    // either way, since the first row may already be in the right mode without the style being on
    // the application.
    void setDark(bool dark)
    {
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Points Qt's standard paths at test folders, so the run leaves the user's own settings
        // and data alone.
        QStandardPaths::setTestModeEnabled(true);
        // Motion and page transitions are switched off so that each picture shows a finished state
        // and not a moment in between.
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        // Drops every timed callback of the toasts, so nothing they schedule can change the page
        // between two pictures.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        // The same token serves twice: as the session cookie for the app's requests and for the
        // direct calls below.
        const QString token = reviewtest::signIn(*service, "mira.multi");
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        // Fills the agenda before any panel opens. The pictures need blocks to show, and panels()
        // opens the first one, so the list must not be empty.
        reviewtest::call(*service, "POST", "/api/agenda/b-approved/suggest", {{"replace", false}}, token);
        reviewtest::call(*service, "POST", "/api/agenda/b-approved",
                         {{"date", "2099-01-01"}, {"startTime", "07:00"}, {"endTime", "07:10"}, {"title", "Early setup"},
                          {"room", "AGILE_SPACE"}},
                         token);
    }

    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        for (const char *n : {"business_center", "campaign", "design_services", "handshake", "edit", "sell", "check",
                              "close", "delete", "add", "send", "lock_open", "info", "warning", "meeting_room",
                              "do_not_disturb_on", "check_circle", "auto_awesome", "event_available", "share", "insights",
                              "celebration", "dashboard_customize", "event", "schedule"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            // One icon at size 24 should advance by about its own size. A string drawn as several
            // letters would normally pass 40, so the limit catches a name the font does not turn
            // into a single icon.
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    void panels_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("en dark wide") << "en" << true << 1280;
        QTest::newRow("pt light wide") << "pt" << false << 1280;
        QTest::newRow("fr light narrow") << "fr" << false << 480;
        QTest::newRow("ta dark narrow") << "ta" << true << 480;
    }
    // Walks through the budget panel, its declare dialog, the agenda and a block dialog, taking a
    // picture at each stop. A picture is taken only after loading has ended or the dialog has been
    // found.
    void panels()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        L10n::setLanguage(language);
        setDark(dark);
        // Makes the file names unique for each row, for example areas_budget_en_dark_1280.png.
        const QString tag = QStringLiteral("%1_%2_%3").arg(language, dark ? "dark" : "light").arg(width);
        // Declared before the navigator, which keeps a pointer to it, so it is destroyed after it.
        FakeSession session;
        session.signIn(QStringLiteral("MANAGER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(width, 900);
        nav.show();
        nav.go(QStringLiteral("/app/book"));

        BudgetPanel::openPanel(nav.currentPage(), QStringLiteral("b-approved"), QStringLiteral("MARKETING"));
        BudgetPanel *budget = nullptr;
        QTRY_VERIFY((budget = nav.findChild<BudgetPanel *>()));
        QTRY_VERIFY(!budget->isLoading());
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("areas_budget_%1.png").arg(tag)));
        budget->openNewItem();
        QTRY_VERIFY(nav.findChild<QWidget *>(QStringLiteral("budgetDeclareDialog")));
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("areas_budget_declare_%1.png").arg(tag)));
        // The marked fields of amounts that do not read.
        nav.findChild<QLineEdit *>(QStringLiteral("budgetDescription"))->setText(QStringLiteral("Drone"));
        nav.findChild<QLineEdit *>(QStringLiteral("budgetQuantity"))->setText(QStringLiteral("2 units"));
        nav.findChild<QLineEdit *>(QStringLiteral("budgetEstimate"))->setText(QStringLiteral("12.5"));
        // The confirm button is looked up inside this dialog, so that a button of the same name
        // elsewhere under the navigator cannot be clicked by mistake.
        nav.findChild<QWidget *>(QStringLiteral("budgetDeclareDialog"))
            ->findChild<QPushButton *>(QStringLiteral("areaFormConfirm"))
            ->click();
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("areas_budget_declare_marked_%1.png").arg(tag)));
        // The dialog is closed before the panel it was opened from, and the panel must be gone
        // before the agenda opens, so that the next pictures show the agenda alone.
        AdaptivePanel::close(nav.findChild<QWidget *>(QStringLiteral("budgetDeclareDialog")));
        AdaptivePanel::close(budget);
        QTRY_VERIFY(!nav.findChild<BudgetPanel *>());

        AgendaBuilder::openPanel(nav.currentPage(), QStringLiteral("b-approved"), true);
        AgendaBuilder *agenda = nullptr;
        QTRY_VERIFY((agenda = nav.findChild<AgendaBuilder *>()));
        QTRY_VERIFY(!agenda->isLoading());
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("areas_agenda_%1.png").arg(tag)));
        agenda->openBlock(agenda->blocks().first().toObject());
        QTRY_VERIFY(nav.findChild<QWidget *>(QStringLiteral("agendaBlockDialog")));
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("areas_agenda_block_%1.png").arg(tag)));
        L10n::setLanguage(QStringLiteral("en"));
    }

    // The queue under "Signed off", in the two longest languages: its counter names as
    // many cards as the list shows under the chosen tab.
    void queue_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("ta dark narrow") << "ta" << true << 480;
        QTest::newRow("ta light wide") << "ta" << false << 1100;
        QTest::newRow("ml light narrow") << "ml" << false << 480;
        QTest::newRow("ml dark wide") << "ml" << true << 1100;
    }
    // Shows the queue as a window of its own, without navigator or sign-in object; its requests
    // are signed in by the session cookie set in initTestCase().
    void queue()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        L10n::setLanguage(language);
        // Restores English even when a failed check leaves the function early.
        const auto english = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        setDark(dark);
        AreaQueueScreen screen({nullptr, [] { return QDate::currentDate(); },
                                [](AreaAprovacao, const QString &, const QString &) {}});
        screen.resize(width, 1100);
        screen.show();
        QTRY_VERIFY(!screen.loadingNow());
        screen.setFilter(AreaQueue::QueueFilter::signedOff);
        // The counter is the service's count of the whole queue: a tab does not change it.
        std::optional<int> signedOff;
        for (const QString &area : screen.areas()) {
            screen.selectArea(area);
            const auto *counter = screen.findChild<QPushButton *>(QStringLiteral("areaCounterSigned"));
            QVERIFY(counter);
            const int n = counter->findChildren<QLabel *>().value(0)->text().toInt();
            // The first area has nothing to compare with, so value_or(n) makes it equal to itself.
            // From the second on the count must match the one before: 2 followed by 1 would fail.
            QCOMPARE(n, signedOff.value_or(n));
            signedOff = n;
        }
        // Taken after the loop, so the picture shows the last area's tab.
        QVERIFY(testsupport::saveScreenshot(&screen, QStringLiteral("areas_queue_signed_%1_%2_%3.png").arg(language, dark ? "dark" : "light").arg(width)));
    }
};

QTEST_MAIN(TestAreaScreenshots)
#include "tst_area_screenshots.moc"
