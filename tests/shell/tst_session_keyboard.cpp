// The panels of the whole root view, as a reviewer tries them at the keyboard against
// the stand-in: each keeps Tab inside and names its controls, follows a change of
// language while open (its texts in the new language, the keyboard still inside), and
// goes, with whatever was opened over it, when the user signs out: nothing of the
// previous user stays on screen or holds the keyboard.
#include "bookings/review_standin.h"
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/booking/booking_entry_panel.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/root_view.h"
#include "screens/rooms/rooms_screen.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/accessibility_tree.h"
#include "support/fake_credential_store.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QAbstractButton>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::press;
using testsupport::runTask;

class TestSessionKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    RootView *view = nullptr;

    RootNavigator *nav() const { return view->navigator(); }

    void settle(int quietMs = 250) { testsupport::waitUntilQuiet(fx->server(), quietMs); }

    AdaptivePanel *topPanel() const { return testsupport::topPanel(nav()); }

    int openLayers() const
    {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *m = qobject_cast<ModalOverlay *>(w); m && m->isVisible() && !m->isClosing())
                ++n;
        return n;
    }

    // Opens the row's panel from the page the user is on; returns the control inside
    // it that says which panel it is.
    void open(const QString &which)
    {
        QWidget *page = nav()->currentPage();
        QVERIFY(page);
        if (which == u"flow") {
            showEngagementCalendarPanel(page);
            QTRY_VERIFY(nav()->findChild<FitAssessmentDrawer *>());
        } else if (which == u"area") {
            const QString me = view->auth()->currentUser()->id();
            AppStart::runDetached(showAreaApprovalPanel(page, AreaAprovacao::techDesign, QStringLiteral("b-area-1"), {},
                                                        QStringLiteral("Harbour visit"), me));
            QTRY_VERIFY(nav()->findChild<AreaApprovalPanel *>());
        } else if (which == u"details") {
            QVariantMap params;
            params.insert(QStringLiteral("bookingId"), QStringLiteral("b-area-1"));
            AppStart::runDetached([](QPointer<RootNavigator> at, QVariantMap p) -> QCoro::Task<void> {
                if (at)
                    co_await DrawerService::instance().openDrawer(at, DrawerType::bookingDetails, p);
            }(QPointer<RootNavigator>(nav()), params));
            QTRY_VERIFY(nav()->findChild<BookingDetailsScreen *>());
        } else if (which == u"rooms") {
            AppStart::runDetached([](QPointer<QWidget> at) -> QCoro::Task<void> {
                if (at)
                    co_await showRoomsPanel(at);
            }(QPointer<QWidget>(page)));
            QTRY_VERIFY(nav()->findChild<RoomsScreen *>());
        }
        QTRY_VERIFY(topPanel());
        settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        Motion::setScale(0);
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        KeyboardAccess::install();
    }

    void init()
    {
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        runTask(TokenStorage::instance().deleteSessionCookie());
        DrawerService::instance().reset();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new RootView(false, &LocaleProvider::instance());
        layout->addWidget(view);
        window->resize(1400, 900);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(view->navigator());
        runTask(view->auth()->login(QStringLiteral("mira.multi"), reviewtest::passwordOf(*service, QStringLiteral("mira.multi"))));
        settle();
        QTRY_VERIFY(nav()->currentLocation().startsWith(QStringLiteral("/app")));
    }

    void cleanup()
    {
        if (view && view->auth()->currentUser())
            runTask(view->auth()->logout());
        settle();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        ApiService::sessionExpiredHandler = nullptr;
        window.reset();
        view = nullptr;
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
    }

    void panels_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("booking flow step") << "flow";
        QTest::newRow("area sign-off panel") << "area";
        QTest::newRow("booking details drawer") << "details";
        QTest::newRow("rooms panel") << "rooms";
    }

    // Tab stays in the panel and names what it reaches; a change of language while it is
    // open shows it in the new language with the keyboard still inside; sign-out takes
    // it and everything over it away.
    void panels()
    {
        QFETCH(QString, which);
        open(which);
        AdaptivePanel *panel = topPanel();
        QVERIFY(panel);
        // The keyboard is in the panel, and Tab goes round it.
        QTRY_VERIFY(QApplication::focusWidget()
                    && (QApplication::focusWidget() == panel || panel->isAncestorOf(QApplication::focusWidget())));
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY2(f && (f == panel || panel->isAncestorOf(f)), qPrintable(testsupport::focusDescription()));
        }
        const QStringList problems = testsupport::accessibilityProblems(panel);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        // A change of language with the panel open.
        // Every panel has a way out ("Close" or "Back"); its name follows the language.
        auto wayOut = [this](const QString &language) {
            const auto in = [&language](const QString &source) {
                return language == u"en" ? source : L10n::translation(language, source);
            };
            const QStringList names{in(QStringLiteral("Close")), in(QStringLiteral("Back"))};
            int n = 0;
            for (QAbstractButton *b : topPanel()->findChildren<QAbstractButton *>())
                n += b->isVisible() && names.contains(b->accessibleName());
            return n;
        };
        QVERIFY(wayOut(QStringLiteral("en")) > 0);
        LocaleProvider::instance().setLocale(QStringLiteral("pt"));
        settle();
        QVERIFY(topPanel());
        QVERIFY(wayOut(QStringLiteral("pt")) > 0);
        QStringList english;
        for (QWidget *w : topPanel()->findChildren<QWidget *>())
            if (w->isVisible() && (w->accessibleName() == u"Back" || w->accessibleName() == u"Cancel"))
                english << w->objectName();
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u' ')));
        QTRY_VERIFY(QApplication::focusWidget()
                    && (QApplication::focusWidget() == topPanel() || topPanel()->isAncestorOf(QApplication::focusWidget())));
        press(Qt::Key_Tab);
        QVERIFY(topPanel()->isAncestorOf(QApplication::focusWidget()));

        // Sign-out: every layer goes, nothing of this user remains or keeps the keyboard.
        QPointer<AdaptivePanel> gone(topPanel());
        runTask(view->auth()->logout());
        settle();
        QTRY_VERIFY(!gone);
        QTRY_COMPARE(openLayers(), 0);
        QVERIFY(!nav()->findChild<AreaApprovalPanel *>());
        QVERIFY(!nav()->findChild<BookingDetailsScreen *>());
        QVERIFY(!nav()->findChild<RoomsScreen *>());
        QVERIFY(!nav()->findChild<FitAssessmentDrawer *>());
        QVERIFY(!nav()->currentLocation().startsWith(QStringLiteral("/app")));
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(!f || f->isVisible(), qPrintable(testsupport::focusDescription()));
    }
};

QTEST_MAIN(TestSessionKeyboard)
#include "tst_session_keyboard.moc"
