// One window, two people: what the first user opened, computed or loaded must be gone
// (and safely gone) when the next one signs in. The walks run the whole root view
// against the stand-in, as a person at the keyboard would.
#include "bookings/review_standin.h"
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::runTask;

class TestUserSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    RootView *view = nullptr;

    // Waits until the screens stop asking the stand-in for anything.
    void settle()
    {
        int last = -1;
        QElapsedTimer quiet;
        QElapsedTimer total;
        total.start();
        while (total.elapsed() < 6000) {
            const int now = int(fx->server().receivedRequests().size());
            if (now != last) {
                last = now;
                quiet.restart();
            } else if (quiet.elapsed() > 300) {
                break;
            }
            QTest::qWait(25);
        }
    }

    void signIn(const QString &login)
    {
        runTask(view->auth()->login(login, reviewtest::passwordOf(*service, login)));
        settle();
    }

    // Through the profile's own path: the navigator closes what is open, then the
    // session ends.
    void signOut()
    {
        runTask(view->auth()->logout());
        settle();
    }

    BookingDetailsScreen *openDetails(const QString &id)
    {
        RootNavigator *nav = view->navigator();
        QVariantMap params;
        params.insert(QStringLiteral("bookingId"), id);
        AppStart::runDetached([](QPointer<RootNavigator> at, QVariantMap p) -> QCoro::Task<void> {
            if (at)
                co_await DrawerService::instance().openDrawer(at, DrawerType::bookingDetails, p);
        }(QPointer<RootNavigator>(nav), params));
        BookingDetailsScreen *screen = nullptr;
        [&] {
            QTRY_VERIFY((screen = nav->findChild<BookingDetailsScreen *>()) && screen->booking().has_value());
        }();
        settle();
        return screen;
    }

    // Where Escape lands: the focused widget of the top panel, else the panel itself.
    QWidget *focusTarget() const
    {
        AdaptivePanel *top = nullptr;
        for (auto *p : view->navigator()->findChildren<AdaptivePanel *>())
            if (!p->isClosing())
                top = p;
        QWidget *f = QApplication::focusWidget();
        if (top && (!f || !top->isAncestorOf(f)))
            return top;
        return f ? f : view->navigator();
    }

    int openPanels() const
    {
        int n = 0;
        for (auto *p : view->navigator()->findChildren<AdaptivePanel *>())
            n += !p->isClosing();
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    }

    void init()
    {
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
        view = new RootView(false);
        layout->addWidget(view);
        window->resize(1400, 900);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(view->navigator());
    }

    void cleanup()
    {
        if (view && view->auth()->currentUser())
            signOut();
        ApiService::sessionExpiredHandler = nullptr;
        window.reset();
        view = nullptr;
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        fx.reset();
    }

    // Edit started from the details, its drawer closed, sign-out, another person signs
    // in and opens a booking, Escape: nothing of the first run may be freed twice or
    // outlive its owner (the sanitizer build runs this walk too). The edit's own pickers
    // (audience, day) are panels the form awaits; what their builders hold must be
    // released once, after the pick.
    void editCloseSignOutSwitchEscape_data()
    {
        QTest::addColumn<bool>("closeStepFirst");
        QTest::addColumn<QString>("picker");
        QTest::newRow("step closed, then the drawer") << true << QString();
        QTest::newRow("drawer left open under the step") << false << QString();
        QTest::newRow("audience picked in the edit") << true << QStringLiteral("audience");
        QTest::newRow("day sheet opened in the edit") << true << QStringLiteral("day");
    }
    void editCloseSignOutSwitchEscape()
    {
        QFETCH(bool, closeStepFirst);
        QFETCH(QString, picker);
        signIn(QStringLiteral("ueli.user"));
        BookingDetailsScreen *details = openDetails(QStringLiteral("b-created"));
        QPushButton *edit = details->actionButton(BookingDetails::Acao::edit);
        QVERIFY(edit);
        edit->click();
        QTRY_VERIFY(openPanels() >= 2);
        settle();
        const int stepPanels = openPanels();
        if (picker == u"audience") {
            auto *box = view->navigator()->findChild<QFrame *>(QStringLiteral("targetAudienceBox"));
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Space);
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = view->navigator()->findChild<QWidget *>(QStringLiteral("targetAudienceDialog"))));
            const auto options = dialog->findChildren<QCheckBox *>(QStringLiteral("audienceOption"));
            QVERIFY(options.size() >= 2);
            options.at(0)->click();
            options.at(1)->click();
            auto *done = dialog->findChild<QPushButton *>(QStringLiteral("audienceDone"));
            QVERIFY(done);
            done->click();
            QTRY_COMPARE(openPanels(), stepPanels);
            settle();
        } else if (picker == u"day") {
            auto *add = view->navigator()->findChild<QPushButton *>(QStringLiteral("addDayButton"));
            if (!add) {
                auto *remove = view->navigator()->findChild<QToolButton *>(QStringLiteral("dayChipRemove"));
                QVERIFY(remove);
                remove->click();
                QTRY_VERIFY((add = view->navigator()->findChild<QPushButton *>(QStringLiteral("addDayButton"))));
            }
            add->click();
            QWidget *sheet = nullptr;
            QTRY_VERIFY((sheet = view->navigator()->findChild<QWidget *>(QStringLiteral("eventDaySheet"))));
            auto *close = sheet->findChild<QToolButton *>(QStringLiteral("pickerSheetClose"));
            QVERIFY(close);
            close->click();
            QTRY_COMPARE(openPanels(), stepPanels);
            settle();
        }
        if (closeStepFirst) {
            QTest::keyClick(focusTarget(), Qt::Key_Escape);
            QTRY_COMPARE(openPanels(), 1);
            QTest::keyClick(focusTarget(), Qt::Key_Escape);
            QTRY_COMPARE(openPanels(), 0);
        }
        settle();
        signOut();
        QVERIFY(!view->auth()->currentUser());
        QTRY_COMPARE(openPanels(), 0);

        signIn(QStringLiteral("ana.admin"));
        QVERIFY(view->auth()->currentUser());
        BookingDetailsScreen *second = openDetails(QStringLiteral("b-review"));
        QPointer<BookingDetailsScreen> watched(second);
        QTest::keyClick(focusTarget(), Qt::Key_Escape);
        QTRY_VERIFY(!watched);
        settle();
        QTRY_COMPARE(openPanels(), 0);
        // The administrator is still signed in, on a page of the shell.
        QVERIFY(view->auth()->currentUser());
        QVERIFY(view->navigator()->currentLocation().startsWith(QLatin1String("/app")));
    }

    // A request the first user sent before signing out answers (401) after the second
    // one signed in: it speaks of the old session, so the new one stays, on its page.
    void lateReplyOfThePreviousSessionIsIgnored()
    {
        signIn(QStringLiteral("ueli.user"));
        standin::HttpResponse late = standin::HttpResponse::json(401, QJsonObject{{"error", "Session expired"}});
        late.delayMs = 1500;
        fx->server().scriptNextReply("GET", QStringLiteral("/api/late-probe"), late);
        bool done = false;
        AppStart::runDetached([](bool *flag) -> QCoro::Task<void> {
            try {
                co_await ApiService::instance().get(QStringLiteral("/api/late-probe"));
            } catch (...) {
            }
            *flag = true;
        }(&done));
        QTest::qWait(100);
        signOut();
        signIn(QStringLiteral("ana.admin"));
        QVERIFY(view->auth()->currentUser());
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        settle();
        QVERIFY(view->auth()->currentUser());
        QCOMPARE(view->auth()->currentUser()->id(), QStringLiteral("u-admin"));
        QVERIFY(ApiService::instance().sessionCookie().has_value());
        QVERIFY(view->navigator()->currentLocation().startsWith(QLatin1String("/app")));
    }

    // The second user's first drawer is built for the second user: their buttons,
    // readiness and metadata, nothing left from the first.
    void secondUsersDrawerIsTheirs()
    {
        signIn(QStringLiteral("ueli.user"));
        BookingDetailsScreen *first = openDetails(QStringLiteral("b-review"));
        QVERIFY(!first->findChild<QWidget *>(QStringLiteral("metadataSection")));
        QPointer<BookingDetailsScreen> watched(first);
        signOut();
        QTRY_VERIFY(!watched);
        signIn(QStringLiteral("ana.admin"));
        BookingDetailsScreen *second = openDetails(QStringLiteral("b-review"));
        QVERIFY(second->findChild<QWidget *>(QStringLiteral("metadataSection")));
        QVERIFY(second->actionButton(BookingDetails::Acao::approve));
        QVERIFY(second->findChild<QWidget *>(QStringLiteral("actionArea")));
        settle();
        QVERIFY(view->auth()->currentUser());
    }
};

QTEST_MAIN(TestUserSwitch)
#include "tst_user_switch.moc"
