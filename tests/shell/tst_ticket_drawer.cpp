#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/token_storage.h"
#include "services/web_socket_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/snack_bar.h"
#include "widgets/shell/ticket_detail_drawer_content.h"
#include "widgets/tickets/ticket_chat_view.h"
#include "services/tickets/ticket_chat_state.h"

#include "../bookings/review_standin.h"

#include <QComboBox>
#include <QToolButton>
#include <QLabel>
#include <QtTest>

#include <memory>

using testsupport::runTask;

// The support-ticket drawer against the stand-in: what each role sees, the status
// change through the conversation's one control, and the service refusing a
// non-staff change.
class TestTicketDrawer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the server as its handler; the tests keep it to look up each login's password.
    std::shared_ptr<standin::StandinService> service;
    // Parent of auth and nav, so resetting it deletes both; the two raw pointers below only
    // borrow.
    std::unique_ptr<QWidget> window;
    AuthProvider *auth = nullptr;
    RootNavigator *nav = nullptr;

    // Replaces any earlier window, and with it the previous provider and navigator. The provider's
    // own start-up load must end before the login is sent.
    void signIn(const QString &login, const QString &password)
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auth = new AuthProvider(window.get());
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(login, password));
        // The conversation every ticket host shows, as the program makes it.
        RouterConfig config = appRouterConfig();
        // Set before the config is moved into the navigator; openTicket() reads the builder back
        // from the shell context.
        config.shell.ticketChat = TicketChatView::chatBuilder();
        nav = new RootNavigator(auth, std::move(config), window.get());
        nav->setGeometry(0, 0, 900, 700);
        window->show();
        QTRY_VERIFY(NavigationService::instance().context() == nav);
    }
    // The overlay host becomes the content's parent, so it goes with the window and callers must
    // not delete it. A given flag is written when the drawer closes, so it must still exist then;
    // null means the caller does not care.
    TicketDetailDrawerContent *openTicket(const QString &id, bool *closed = nullptr)
    {
        auto *content = new TicketDetailDrawerContent(id, [closed] {
            if (closed)
                *closed = true;
        }, nav->shellContext().ticketChat);
        content->setParent(nav->overlayHost());
        content->setGeometry(0, 0, 500, 600);
        content->show();
        // QTRY_VERIFY leaves by a plain return, which a function returning a pointer cannot hold,
        // hence the lambda. After a timeout the failure is recorded and the content is returned
        // all the same.
        [&] { QTRY_VERIFY(!content->isLoading()); }();
        return content;
    }
    // Counts status requests by method and path, whatever the reply was. The server is new for
    // each row, so the count starts at 0.
    int patches() const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == "PATCH" && r.path().startsWith(QStringLiteral("/api/tickets/"));
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts below are compared literally in English.
        L10n::setLanguage(QStringLiteral("en"));
        Motion::setScale(0);
    }
    void init()
    {
        // Goes in first, so that the cookie deletion at the end works on this store.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        runTask(TokenStorage::instance().deleteSessionCookie());
    }
    void cleanup()
    {
        nav = nullptr;
        window.reset();
        // Detached tasks may still await a reply, so they finish while the server is up; it goes
        // last.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        WebSocketService::instance().resetForTesting();
        fx.reset();
    }

    // The drawer shows the title once, over the conversation's own status line; the
    // status menu is there for the support staff only, as on the ticket screens.
    void eachRoleSeesTheStatusAndOnlyStaffChangeIt_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("staff");
        // The first three rows open the same ticket, so only the login can account for a different
        // staff value.
        QTest::newRow("requester") << "ueli.user" << "t-1" << "Calendar does not load" << "In Progress" << false;
        QTest::newRow("support") << "sofia.support" << "t-1" << "Calendar does not load" << "In Progress" << true;
        QTest::newRow("administrator") << "ana.admin" << "t-1" << "Calendar does not load" << "In Progress" << true;
        QTest::newRow("staff acting as manager") << "mira.multi" << "t-2" << "Add room photos" << "Open" << false;
    }
    void eachRoleSeesTheStatusAndOnlyStaffChangeIt()
    {
        QFETCH(QString, login);
        QFETCH(QString, ticket);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(bool, staff);
        signIn(login, reviewtest::passwordOf(*service, login));
        bool closed = false;
        auto *content = openTicket(ticket, &closed);
        QVERIFY(content->ticket());
        QCOMPARE(content->findChild<QLabel *>(QStringLiteral("ticketTitle"))->text(), title);
        auto *chat = qobject_cast<TicketChatView *>(content->chat());
        QVERIFY(chat);
        // The conversation has a loading state of its own, apart from the drawer's, so
        // openTicket() having returned is not enough.
        QTRY_VERIFY(chat->state()->ticket() && !chat->state()->loading());
        // One title: the conversation's is left to the drawer's header.
        QVERIFY(!chat->findChild<QLabel *>(QStringLiteral("ticketChatTitle"))->isVisible());
        auto *line = chat->findChild<QLabel *>(QStringLiteral("ticketChatStatus"));
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->text(), status);
        QCOMPARE(chat->statusChip()->isVisible(), staff);
        QCOMPARE(chat->staffControls(), staff);
        // No second control: the drawer's own selector is gone.
        QVERIFY(!content->findChild<QComboBox *>(QStringLiteral("ticketStatusSelector")));
        // The button is found as a plain QObject, so its click is invoked by name. Within one
        // thread the call is direct, and the flag can be read on the next line.
        QMetaObject::invokeMethod(content->findChild<QObject *>(QStringLiteral("drawerCloseButton")), "click");
        QVERIFY(closed);
        // Sent straight through ApiService because these users have no status chip to press; the
        // exception is the expected result.
        if (!staff) {
            // The service refuses a status change from anyone not acting as staff.
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(ApiService::instance().patch(
                                                         QStringLiteral("/api/tickets/") + ticket,
                                                         QJsonObject{{"status", "WAITING_USER"}})));
        }
    }

    void anUnknownTicketShowsItsFailure()
    {
        signIn(QStringLiteral("ana.admin"), QStringLiteral("Admin#2025x"));
        // A failed load also ends loading, so openTicket() returns here with no ticket but with an
        // error text.
        auto *content = openTicket(QStringLiteral("t-404"));
        QVERIFY(!content->ticket());
        auto *error = content->findChild<QLabel *>(QStringLiteral("ticketError"));
        QVERIFY(error);
        // The failure's own text, as every screen words a 404.
        QVERIFY(content->errorText());
        // The first comparison ties the label to the drawer's error, the second fixes the wording
        // itself.
        QCOMPARE(error->text(), *content->errorText());
        QCOMPARE(error->text(), QStringLiteral("We couldn't find what you were looking for."));
    }

    void staffChangeTheStatusThroughTheConversation()
    {
        signIn(QStringLiteral("sofia.support"), reviewtest::passwordOf(*service, QStringLiteral("sofia.support")));
        auto *content = openTicket(QStringLiteral("t-2"));
        auto *chat = qobject_cast<TicketChatView *>(content->chat());
        QVERIFY(chat);
        QTRY_VERIFY(chat->state()->ticket() && !chat->state()->loading());

        // The current status sends nothing.
        runTask(chat->chooseStatus(TicketStatus::OPEN));
        QCOMPARE(patches(), 0);

        runTask(chat->chooseStatus(TicketStatus::IN_PROGRESS));
        // One in total: the choice of the current status before it added none.
        QCOMPARE(patches(), 1);
        QCOMPARE(content->ticket()->status(), TicketStatus::IN_PROGRESS);
        QCOMPARE(chat->findChild<QLabel *>(QStringLiteral("ticketChatStatus"))->text(), QStringLiteral("In Progress"));

        // A refusal leaves the ticket as it was and says why in a red bar.
        fx->server().scriptNextReply("PATCH", QStringLiteral("/api/tickets/t-2"),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "Storage offline"}}));
        // The scripted 500 answers this request. The task must end without throwing, as the
        // conversation handles the failure itself.
        runTask(chat->chooseStatus(TicketStatus::WAITING_USER));
        // Still the status from the successful step, in the drawer's ticket and in the
        // conversation's state alike.
        QCOMPARE(content->ticket()->status(), TicketStatus::IN_PROGRESS);
        QCOMPARE(chat->state()->ticket()->status(), TicketStatus::IN_PROGRESS);
        SnackBar *bar = SnackBar::current(chat);
        QVERIFY(bar);
        // The bar joins a fixed opening to the service's own error text, so the two parts are
        // checked separately.
        QVERIFY(bar->message().startsWith(QStringLiteral("Error updating status: ")));
        QVERIFY(bar->message().contains(QStringLiteral("Storage offline")));
    }
};

QTEST_MAIN(TestTicketDrawer)
#include "tst_ticket_drawer.moc"
