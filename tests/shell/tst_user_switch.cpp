// One window, two people: what the first user opened, computed or loaded must be gone
// (and safely gone) when the next one signs in. The walks run the whole root view
// against the stand-in, as a person at the keyboard would.
#include "support/wire_contract.h"
#include "app_start.h"
#include "providers/auth_provider.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestUserSwitch : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    // Where Escape lands: the focused widget of the top panel, else the panel itself.
    QWidget *focusTarget() const
    {
        AdaptivePanel *top = nullptr;
        for (auto *p : nav()->findChildren<AdaptivePanel *>())
            if (!p->isClosing())
                top = p;
        QWidget *f = QApplication::focusWidget();
        if (top && (!f || !top->isAncestorOf(f)))
            return top;
        return f ? f : nav();
    }

    int openPanels() const
    {
        int n = 0;
        for (auto *p : nav()->findChildren<AdaptivePanel *>())
            n += !p->isClosing();
        return n;
    }

    // Signs out, or has the service end the session: any request then finds it gone.
    void endSession(bool byService)
    {
        if (!byService) {
            signOut();
            return;
        }
        fx->server().scriptNextReply("GET", QStringLiteral("/api/session-probe"),
                                     standin::HttpResponse::json(401, QJsonObject{{"error", "Session expired"}}));
        const wire::OffContract ownPath("a request of the test's own", {QStringLiteral("/api/session-probe")});
        bool done = false;
        AppStart::runDetached([](bool *flag) -> QCoro::Task<void> {
            try {
                co_await ApiService::instance().get(QStringLiteral("/api/session-probe"));
            } catch (...) {
            }
            *flag = true;
        }(&done));
        QTRY_VERIFY(done);
    }

private Q_SLOTS:
    // Animations, page transitions and drawer delays end at once.
    void initTestCase() { testsupport::switchOffDelays(); }
    void init() { startProgram(); }

    void cleanup() { stopProgram(); }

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
        BookingDetailsScreen *details = openBookingDetails(QStringLiteral("b-created"));
        QVERIFY(details);
        QPushButton *edit = details->actionButton(BookingDetails::DetailsAction::edit);
        QVERIFY(edit);
        edit->click();
        QTRY_VERIFY(openPanels() >= 2);
        settle();
        const int stepPanels = openPanels();
        if (picker == u"audience") {
            auto *box = nav()->findChild<QFrame *>(QStringLiteral("targetAudienceBox"));
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Space);
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = nav()->findChild<QWidget *>(QStringLiteral("targetAudienceDialog"))));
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
            auto *add = nav()->findChild<QPushButton *>(QStringLiteral("addDayButton"));
            if (!add) {
                auto *remove = nav()->findChild<QToolButton *>(QStringLiteral("dayChipRemove"));
                QVERIFY(remove);
                remove->click();
                QTRY_VERIFY((add = nav()->findChild<QPushButton *>(QStringLiteral("addDayButton"))));
            }
            add->click();
            QWidget *sheet = nullptr;
            QTRY_VERIFY((sheet = nav()->findChild<QWidget *>(QStringLiteral("eventDaySheet"))));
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
        BookingDetailsScreen *second = openBookingDetails(QStringLiteral("b-review"));
        QVERIFY(second);
        QPointer<BookingDetailsScreen> watched(second);
        QTest::keyClick(focusTarget(), Qt::Key_Escape);
        QTRY_VERIFY(!watched);
        settle();
        QTRY_COMPARE(openPanels(), 0);
        // The administrator is still signed in, on a page of the shell.
        QVERIFY(view->auth()->currentUser());
        QVERIFY(nav()->currentLocation().startsWith(QLatin1String("/app")));
    }

    // A request the first user sent before signing out answers (401) after the second
    // one signed in: it speaks of the old session, so the new one stays, on its page.
    void lateReplyOfThePreviousSessionIsIgnored()
    {
        signIn(QStringLiteral("ueli.user"));
        standin::HttpResponse late = standin::HttpResponse::json(401, QJsonObject{{"error", "Session expired"}});
        late.delayMs = 1500;
        fx->server().scriptNextReply("GET", QStringLiteral("/api/late-probe"), late);
        // A path of the test's own: any request that is still out when the user changes.
        const wire::OffContract ownPath("a late reply of the test's own", {QStringLiteral("/api/late-probe")});
        bool done = false;
        AppStart::runDetached([](bool *flag) -> QCoro::Task<void> {
            try {
                co_await ApiService::instance().get(QStringLiteral("/api/late-probe"));
            } catch (...) {
            }
            *flag = true;
        }(&done));
        // The probe is out before the user changes.
        QTRY_VERIFY(!sent("GET", QStringLiteral("/api/late-probe")).isEmpty());
        signOut();
        signIn(QStringLiteral("ana.admin"));
        QVERIFY(view->auth()->currentUser());
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        settle();
        QVERIFY(view->auth()->currentUser());
        QCOMPARE(view->auth()->currentUser()->id(), QStringLiteral("u-admin"));
        QVERIFY(ApiService::instance().sessionCookie().has_value());
        QVERIFY(nav()->currentLocation().startsWith(QLatin1String("/app")));
    }

    // A reply that lands just before the session ends leaves its toast on screen; the
    // toast speaks of the user who is gone and must leave with their shell, whether the
    // user signed out or the service ended the session.
    void toastOfThePreviousUserLeavesWithTheSession_data()
    {
        QTest::addColumn<bool>("endedByService");
        QTest::newRow("signed out") << false;
        QTest::newRow("session ended by the service") << true;
    }
    void toastOfThePreviousUserLeavesWithTheSession()
    {
        QFETCH(bool, endedByService);
        signIn(QStringLiteral("ueli.user"));
        settle();
        const QString said = QStringLiteral("Profile updated successfully!");
        ToastNotification::show(nav()->currentPage(), said, ToastType::success);
        auto shown = [this, &said] {
            int n = 0;
            for (ToastCard *card : nav()->window()->findChildren<ToastCard *>())
                n += card->isVisible() && card->message() == said;
            return n;
        };
        QCOMPARE(shown(), 1);
        endSession(endedByService);
        QVERIFY(!view->auth()->currentUser());
        QCOMPARE(shown(), 0);
    }

    // A failed attempt on the sign-in page says so in an error toast; the next attempt
    // that signs in starts the session, and the failure's message must not stand over its
    // first page. A toast of another kind (the machine that cannot keep the session warns
    // as the session starts) stays for its time.
    void errorOfAFailedSignInLeavesWhenTheSessionStarts()
    {
        QVERIFY(!view->auth()->currentUser());
        const QString failed = QStringLiteral("Unauthorized");
        const QString warned = QStringLiteral("This computer cannot remember your session.");
        ToastNotification::show(nav()->currentPage(), failed, ToastType::error);
        ToastNotification::show(nav()->currentPage(), warned, ToastType::warning);
        auto shown = [this](const QString &message) {
            int n = 0;
            for (ToastCard *card : nav()->window()->findChildren<ToastCard *>())
                n += card->isVisible() && card->message() == message;
            return n;
        };
        QCOMPARE(shown(failed), 1);
        signIn(QStringLiteral("ueli.user"));
        QCOMPARE(shown(failed), 0);
        QCOMPARE(shown(warned), 1);
    }

    // A system chooser (here the profile picture's) is a window of its own over the
    // program's. It belongs to the user who opened it: when the session ends it goes with
    // the shell, and the signed-out pages behind it take the keyboard and the mouse again.
    void fileChooserOfThePreviousUserClosesWithTheSession_data()
    {
        QTest::addColumn<bool>("endedByService");
        QTest::newRow("signed out") << false;
        QTest::newRow("session ended by the service") << true;
    }
    void fileChooserOfThePreviousUserClosesWithTheSession()
    {
        QFETCH(bool, endedByService);
        signIn(QStringLiteral("ueli.user"));
        settle();
        auto *opener = window->findChild<QAbstractButton *>(QStringLiteral("profileButton"));
        QVERIFY(opener);
        opener->click();
        QAbstractButton *upload = nullptr;
        QTRY_VERIFY((upload = window->findChild<QAbstractButton *>(QStringLiteral("profileAvatarUpload")))
                    && upload->isVisible());
        settle();
        upload->click();
        auto openWindows = [this] {
            QStringList out;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != window.get() && w->isVisible() && !qobject_cast<QMenu *>(w))
                    out << QString::fromLatin1(w->metaObject()->className()) + QStringLiteral(" \"")
                               + w->windowTitle() + u'"';
            return out;
        };
        QTRY_VERIFY(!openWindows().isEmpty());
        endSession(endedByService);
        QVERIFY(!view->auth()->currentUser());
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/intro"));
        QTRY_VERIFY2(openWindows().isEmpty(), qPrintable(openWindows().join(u'\n')));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The second user's first drawer is built for the second user: their buttons,
    // readiness and metadata, nothing left from the first.
    void secondUsersDrawerIsTheirs()
    {
        signIn(QStringLiteral("ueli.user"));
        BookingDetailsScreen *first = openBookingDetails(QStringLiteral("b-review"));
        QVERIFY(first);
        QVERIFY(!first->findChild<QWidget *>(QStringLiteral("metadataSection")));
        QPointer<BookingDetailsScreen> watched(first);
        signOut();
        QTRY_VERIFY(!watched);
        signIn(QStringLiteral("ana.admin"));
        BookingDetailsScreen *second = openBookingDetails(QStringLiteral("b-review"));
        QVERIFY(second);
        QVERIFY(second->findChild<QWidget *>(QStringLiteral("metadataSection")));
        QVERIFY(second->actionButton(BookingDetails::DetailsAction::approve));
        QVERIFY(second->findChild<QWidget *>(QStringLiteral("actionArea")));
        settle();
        QVERIFY(view->auth()->currentUser());
    }
};

QTEST_MAIN(TestUserSwitch)
#include "tst_user_switch.moc"
