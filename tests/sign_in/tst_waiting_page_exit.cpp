// The waiting page as the whole program shows it: once a manager decides, the page
// gives way, and what the person opened over it goes with it.
#include "providers/auth_provider.h"
#include "screens/root_view.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"

#include <QPushButton>
#include <QtTest>

using testsupport::runTask;

class TestWaitingPageExit : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    // The help sheet ("What is my user?") is open on the waiting page when the approval
    // is found: the person lands on the role's home with nothing over it.
    void approvalClosesTheHelpSheet()
    {
        signIn(QStringLiteral("rita.rejected"));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/pending-approval"));
        QPushButton *help = nullptr;
        for (auto *b : window->findChildren<QPushButton *>(QStringLiteral("usernameHelpLink")))
            if (b->isVisible())
                help = b;
        QVERIFY(help);
        QTest::keyClick(help, Qt::Key_Space);
        QTRY_COMPARE(nav()->overlayCount(), 1);
        QVERIFY(topPanel());

        QVERIFY(service->approveUser(QStringLiteral("rita.rejected"), {QStringLiteral("USER")}));
        // What the page's periodic check does: the session reloads the user.
        runTask(view->auth()->checkAuth(true));
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/book"));
        settle();
        QCOMPARE(nav()->overlayCount(), 0);
        for (auto *p : window->findChildren<AdaptivePanel *>())
            QVERIFY2(!p->isVisible() || p->isClosing(), "a panel of the waiting page stays over the home page");
    }
};

QTEST_MAIN(TestWaitingPageExit)
#include "tst_waiting_page_exit.moc"
