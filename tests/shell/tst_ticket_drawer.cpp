#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/snack_bar.h"
#include "widgets/shell/ticket_detail_drawer_content.h"

#include <QComboBox>
#include <QLabel>
#include <QtTest>

#include <memory>

using testsupport::runTask;

// The support-ticket drawer against the stand-in: what each role sees, the status
// change and its two snack bars, and the service refusing a non-staff change.
class TestTicketDrawer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;
    std::unique_ptr<QWidget> window;
    AuthProvider *auth = nullptr;
    RootNavigator *nav = nullptr;

    void signIn(const QString &login, const QString &password)
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        auth = new AuthProvider(window.get());
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(login, password));
        nav = new RootNavigator(auth, appRouterConfig(), window.get());
        nav->setGeometry(0, 0, 900, 700);
        window->show();
        QTRY_VERIFY(NavigationService::instance().context() == nav);
    }
    TicketDetailDrawerContent *openTicket(const QString &id, bool *closed = nullptr)
    {
        auto *content = new TicketDetailDrawerContent(id, [closed] {
            if (closed)
                *closed = true;
        });
        content->setParent(nav->overlayHost());
        content->setGeometry(0, 0, 500, 600);
        content->show();
        [&] { QTRY_VERIFY(!content->isLoading()); }();
        return content;
    }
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
        L10n::setLanguage(QStringLiteral("en"));
        Motion::setScale(0);
    }
    void init()
    {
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
        fx.reset();
    }

    void aUserReadsTheStatus()
    {
        signIn(QStringLiteral("ueli.user"), QStringLiteral("User#2025xy"));
        bool closed = false;
        auto *content = openTicket(QStringLiteral("t-1"), &closed);
        QVERIFY(content->ticket());
        QCOMPARE(content->findChild<QLabel *>(QStringLiteral("ticketTitle"))->text(),
                 QStringLiteral("Calendar does not load"));
        auto *status = content->findChild<QLabel *>(QStringLiteral("ticketStatusLabel"));
        QVERIFY(status);
        QCOMPARE(status->text(), content->ticket()->getStatusLabel());
        QVERIFY(!content->findChild<QComboBox *>());
        content->findChild<QWidget *>(QStringLiteral("drawerCloseButton"))->setFocus();
        QMetaObject::invokeMethod(content->findChild<QObject *>(QStringLiteral("drawerCloseButton")), "click");
        QVERIFY(closed);

        // The service refuses a status change from a non-staff caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(ApiService::instance().patch(
                                                     QStringLiteral("/api/tickets/t-1"),
                                                     QJsonObject{{"status", "CLOSED"}})));
    }

    void anUnknownTicketShowsItsFailure()
    {
        signIn(QStringLiteral("ana.admin"), QStringLiteral("Admin#2025x"));
        auto *content = openTicket(QStringLiteral("t-404"));
        QVERIFY(!content->ticket());
        auto *error = content->findChild<QLabel *>(QStringLiteral("ticketError"));
        QVERIFY(error);
        // The failure's own text, as every screen words a 404.
        QVERIFY(content->errorText());
        QCOMPARE(error->text(), *content->errorText());
        QCOMPARE(error->text(), QStringLiteral("We couldn't find what you were looking for."));
    }

    void anAdministratorChangesTheStatus()
    {
        signIn(QStringLiteral("ana.admin"), QStringLiteral("Admin#2025x"));
        auto *content = openTicket(QStringLiteral("t-2"));
        QComboBox *selector = content->statusSelector();
        QVERIFY(selector);
        QCOMPARE(selector->count(), 6);
        QCOMPARE(selector->currentText(), QStringLiteral("Open"));

        // The current status sends nothing.
        runTask(content->_updateTicketStatus(TicketStatus::OPEN));
        QCOMPARE(patches(), 0);

        runTask(content->_updateTicketStatus(TicketStatus::RESOLVED));
        QCOMPARE(patches(), 1);
        QCOMPARE(content->ticket()->status(), TicketStatus::RESOLVED);
        QCOMPARE(content->statusSelector()->currentText(), QStringLiteral("Resolved"));
        SnackBar *bar = SnackBar::current(content);
        QVERIFY(bar);
        QCOMPARE(bar->message(), QStringLiteral("Status updated to Resolved"));

        // A refusal leaves the ticket as it was and says why in a red bar.
        fx->server().scriptNextReply("PATCH", QStringLiteral("/api/tickets/t-2"),
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "Storage offline"}}));
        runTask(content->_updateTicketStatus(TicketStatus::CLOSED));
        QCOMPARE(content->ticket()->status(), TicketStatus::RESOLVED);
        QCOMPARE(content->statusSelector()->currentText(), QStringLiteral("Resolved"));
        bar = SnackBar::current(content);
        QVERIFY(bar);
        QVERIFY(bar->message().startsWith(QStringLiteral("Error updating status: ")));
        QVERIFY(bar->message().contains(QStringLiteral("Storage offline")));
    }
};

QTEST_MAIN(TestTicketDrawer)
#include "tst_ticket_drawer.moc"
