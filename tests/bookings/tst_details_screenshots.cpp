// Renders the booking details of a booking in each status, for its requester and for a
// manager, into PNGs next to the test binary (light and dark, wide and narrow, English
// and other languages) for a look by eye; checks the glyphs they use exist.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "screens/bookings/booking_details_screen.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QtTest>

using testsupport::runTask;

class TestDetailsScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // Also held here, not only by the fixture's server, so that details() can sign in and look up
    // a booking on it directly.
    std::shared_ptr<standin::StandinService> service;

    // The provider is only toggled when it differs from the wanted theme, as a toggle on a match
    // would give the opposite. applyTo() runs either way, so the first row is styled even when the
    // theme already fits.
    void setDark(bool dark)
    {
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode points the writable standard paths at separate test folders, away from
        // the user's own.
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        // The scheduler drops the callback it is given, so nothing a toast defers through it runs
        // during a grab.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
    }

    // An empty glyph fails, and so does one that is too wide: at Icon::font(24) an advance of 40
    // pixels or more means more than a single icon was drawn. The name is the failure message, so
    // the log says which one is missing.
    void glyphsExist()
    {
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        for (const char *n : {"edit", "calendar_month", "event_repeat", "close", "thumb_down", "thumb_up", "edit_note",
                              "event_busy", "delete", "person", "badge", "business", "apartment", "category",
                              "description", "handshake", "event", "flag", "groups", "people", "calendar_today",
                              "date_range", "history", "schedule", "timer", "celebration", "info", "place", "palette",
                              "monetization_on", "verified", "wifi", "key", "login", "call", "add_circle", "update",
                              "check_circle", "tag", "share", "error_outline", "chevron_left", "chevron_right",
                              "memory", "account_balance", "task_alt", "pending", "cancel", "image"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            QVERIFY2(!g.isEmpty() && fm.horizontalAdvance(g) < 40, n);
        }
    }

    void details_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        // Seven bookings by two viewers make 14 rows, all in English, light and 640 wide. Other
        // languages, the dark theme, the admin and the 400 width come in the three single rows
        // below.
        for (const char *id : {"b-created", "b-review", "b-need-edit", "b-need-reschedule", "b-approved",
                               "b-not-approved", "b-cancelled"})
            for (const char *viewer : {"requester", "manager"})
                QTest::addRow("%s %s", id, viewer) << id << viewer << "en" << false << 640;
        QTest::newRow("approved pt dark") << "b-approved" << "manager" << "pt" << true << 640;
        QTest::newRow("review ta narrow") << "b-review" << "requester" << "ta" << false << 400;
        QTest::newRow("cancelled admin ml dark narrow") << "b-cancelled" << "admin" << "ml" << true << 400;
    }

    void details()
    {
        QFETCH(QString, id);
        QFETCH(QString, viewer);
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        // Set before the navigator and the screen exist, so that both are built in the row's
        // language and theme.
        L10n::setLanguage(language);
        setDark(dark);
        // The requester is whoever made the booking; the manager never made any.
        const QString creator = reviewtest::object(reviewtest::call(*service, "GET", "/api/bookings/" + id.toUtf8(), {},
                                                                    reviewtest::signIn(*service, "ana.admin")))
                                    .value("createdById")
                                    .toString();
        // The manager is the default and the other two viewers replace all three values. For a
        // requester, u-multi maps to mira.multi with the manager role; every other creator is
        // taken to be ueli.user, so a booking made by a further account needs its own case here.
        QString login = QStringLiteral("marco.manager"), role = QStringLiteral("MANAGER"), userId = QStringLiteral("u-manager");
        if (viewer == u"admin") {
            login = QStringLiteral("ana.admin");
            role = QStringLiteral("ADMIN");
            userId = QStringLiteral("u-admin");
        } else if (viewer == u"requester") {
            login = creator == u"u-multi" ? QStringLiteral("mira.multi") : QStringLiteral("ueli.user");
            role = creator == u"u-multi" ? QStringLiteral("MANAGER") : QStringLiteral("USER");
            userId = creator;
        }
        const QString token = reviewtest::signIn(*service, login);
        // The cookie decides who the service sees, while the role given to FakeSession decides
        // what the router sees. Both come from the same login and must agree.
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
        FakeSession session;
        session.signIn(role);
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(width, 800);
        nav.show();
        nav.go(QStringLiteral("/app/book"));
        // The viewer lambda copies role and userId, so it holds no reference to this function's
        // locals.
        auto *screen = new BookingDetailsScreen(id, [role, userId] { return BookingDetails::Viewer{role, userId}; },
                                                nullptr, [] {}, nav.currentPage());
        // A child widget does not fill its own background by default, so it is asked to for the
        // picture.
        screen->setAutoFillBackground(true);
        screen->setFixedWidth(width);
        screen->show();
        // The height below is only right once the booking has arrived and the pending events have
        // laid it out. Resizing to the size hint then lets the grab take in the whole booking,
        // even where it is taller than the 800 pixel window.
        QTRY_VERIFY(screen->booking().has_value());
        QCoreApplication::processEvents();
        screen->adjustSize();
        screen->resize(width, screen->sizeHint().height());
        QCoreApplication::processEvents();
        // Gives, for example, details_b-review_requester_ta_light_400.png. Every column is part of
        // the name, so rows do not overwrite each other's picture.
        const QString name = QStringLiteral("details_%1_%2_%3_%4_%5.png")
                                 .arg(id, viewer, language, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                 .arg(width);
        QVERIFY(screen->grab().save(QCoreApplication::applicationDirPath() + u'/' + name));
        // Deleting the child takes it off its parent page, so it is not deleted twice. When a
        // check above returns early, the page deletes it instead.
        delete screen;
    }

    void cleanupTestCase()
    {
        // The last row leaves Malayalam and the dark theme set for the whole process.
        L10n::setLanguage(QStringLiteral("en"));
        setDark(false);
    }
};

QTEST_MAIN(TestDetailsScreenshots)
#include "tst_details_screenshots.moc"
