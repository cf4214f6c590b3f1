// A ticket's status changed by the support staff in the program as it is assembled
// (the root view registers the conversation every ticket host shows): from the
// tickets screen and from the ticket page, by the conversation's status menu and its
// closing dialog, as SUPPORT and as ADMIN. The requester hears of it on the ticket
// channel, and the requester's own open conversation follows a change live.
#include "app_start.h"
#include "bookings/review_standin.h"
#include "screens/tickets/ticket_detail_screen.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/ui/router/root_navigator.h"
#include "services/web_socket_service.h"
#include "standin_websockets.h"
#include "support/program_fixture.h"
#include "widgets/tickets/ticket_chat_view.h"
#include "widgets/tickets/ticket_inbox.h"
#include "widgets/tickets/ticket_list_rows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include "support/wire_contract.h"

#include <QWebSocket>
#include <QtTest>

namespace {

// The requester's side of the ticket channel, opened as the app opens it.
class RequesterChannel
{
public:
    RequesterChannel(const QString &baseUrl, const QString &userId, const QString &session)
        : m_ownSocket("the requester's other computer, opened by the test itself", {QStringLiteral("/ws")})
    {
        QNetworkRequest request(QUrl(WebSocketService::socketUrlFor(baseUrl, userId)));
        request.setRawHeader("Authorization", "Bearer " + session.toUtf8());
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            events << QJsonDocument::fromJson(text.toUtf8()).object();
        });
        socket.open(request);
    }
    bool open() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // The status the last "ticket_updated" of that ticket named.
    QString lastStatusOf(const QString &ticketId) const
    {
        QString status;
        for (const QJsonObject &e : events)
            if (e.value("type").toString() == u"ticket_updated" && e.value("data")["ticketId"].toString() == ticketId)
                status = e.value("data")["status"].toString();
        return status;
    }

    wire::OffContract m_ownSocket;
    QWebSocket socket;
    QList<QJsonObject> events;
};

} // namespace

class TestTicketStatusJourney : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    std::unique_ptr<standin::StandinWebSockets> sockets;

    // The conversation on screen once it has loaded its ticket.
    TicketChatView *loadedChat(const QString &ticketId)
    {
        TicketChatView *chat = nullptr;
        [&] {
            QTRY_VERIFY((chat = shown<TicketChatView>()) && chat->state()->ticket()
                        && chat->state()->ticket()->id() == ticketId && !chat->state()->loading());
        }();
        return chat;
    }

    QString statusOnService(const QString &ticketId)
    {
        const QString staff = reviewtest::signIn(*service, QStringLiteral("ana.admin"));
        const auto reply = reviewtest::call(*service, "GET", "/api/tickets/" + ticketId.toUtf8(), {}, staff);
        return reviewtest::object(reply).value("status").toString();
    }

private Q_SLOTS:
    void init()
    {
        startProgram();
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
    }

    void cleanup()
    {
        stopProgram();
        WebSocketService::instance().resetForTesting();
        sockets.reset();
    }

    void staffChangeTheStatus_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shownLabel");
        QTest::addColumn<QString>("note");
        QTest::newRow("support, tickets screen, menu") << "sofia.support" << "/app/support" << "IN_PROGRESS"
                                                       << "In Progress" << QString();
        QTest::newRow("admin, tickets screen, closing note") << "ana.admin" << "/app/support" << "RESOLVED"
                                                             << "Resolved" << "Reset the sync token";
        QTest::newRow("support, ticket page, closing") << "sofia.support" << "/app/support/t-4" << "CLOSED"
                                                       << "Closed" << QString();
        QTest::newRow("admin, ticket page, menu") << "ana.admin" << "/app/support/t-4" << "WAITING_USER"
                                                  << "Waiting User" << QString();
    }
    void staffChangeTheStatus()
    {
        QFETCH(QString, login);
        QFETCH(QString, route);
        QFETCH(QString, status);
        QFETCH(QString, shownLabel);
        QFETCH(QString, note);
        const QString ticketId = QStringLiteral("t-4");
        RequesterChannel requester(fx->baseUrl(), QStringLiteral("u-user"),
                                   reviewtest::signIn(*service, QStringLiteral("ueli.user")));
        QTRY_VERIFY(requester.open());

        signIn(login);
        nav()->go(route);
        if (route == u"/app/support") {
            TicketInbox *inbox = nullptr;
            QTRY_VERIFY((inbox = shown<TicketInbox>()) && !inbox->isLoading() && inbox->rowFor(ticketId));
            inbox->rowFor(ticketId)->click();
        } else {
            QTRY_VERIFY(shown<TicketDetailScreen>());
        }
        TicketChatView *chat = loadedChat(ticketId);
        QVERIFY(chat);
        auto *title = chat->findChild<QLabel *>(QStringLiteral("ticketChatTitle"));
        QTRY_VERIFY(title->isVisible());
        QCOMPARE(title->accessibleName(), QStringLiteral("How do I invite external guests?"));
        QToolButton *chip = chat->statusChip();
        QTRY_VERIFY(chip->isVisible());
        // A screen reader hears what the chip does and the status it shows now.
        const auto heard = [chip](QAccessible::Text kind) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(chip);
            return face ? face->text(kind) : QString();
        };
        QCOMPARE(heard(QAccessible::Name), QStringLiteral("Change status"));
        QCOMPARE(heard(QAccessible::Description), QStringLiteral("Waiting Admin"));

        // The status menu, as a click on the chip opens it.
        QMenu *menu = chip->menu();
        menu->popup(chip->mapToGlobal(QPoint(0, chip->height())));
        QTRY_VERIFY(menu->isVisible());
        // The six statuses, each a row 44 pixels high.
        QCOMPARE(menu->actions().size(), 6);
        for (QAction *row : menu->actions())
            QCOMPARE(menu->actionGeometry(row).height(), 44);
        QAction *choice = menu->findChild<QAction *>(QStringLiteral("status_") + status);
        QVERIFY(choice);
        choice->trigger();
        menu->hide();
        if (status == u"RESOLVED" || status == u"CLOSED") {
            QWidget *dialog = nullptr;
            QTRY_VERIFY((dialog = window->findChild<QWidget *>(QStringLiteral("ticketClosingDialog")))
                        && dialog->isVisible());
            // A screen reader announces the dialog by its title.
            QAccessibleInterface *layer = nullptr;
            for (QWidget *w = dialog; w && !layer; w = w->parentWidget())
                if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
                    face && face->role() == QAccessible::Dialog)
                    layer = face;
            QVERIFY(layer);
            QCOMPARE(layer->text(QAccessible::Name), shownLabel);
            if (!note.isEmpty())
                dialog->findChild<QPlainTextEdit *>(QStringLiteral("ticketClosingNote"))->setPlainText(note);
            dialog->findChild<QPushButton *>(QStringLiteral("ticketClosingConfirm"))->click();
        }

        QTRY_COMPARE(chat->findChild<QLabel *>(QStringLiteral("ticketChatStatus"))->text(), shownLabel);
        QCOMPARE(statusOnService(ticketId), status);
        QCOMPARE(heard(QAccessible::Description), shownLabel);
        // The requester hears of it on the ticket channel.
        QTRY_COMPARE(requester.lastStatusOf(ticketId), status);
        if (!note.isEmpty())
            QTRY_VERIFY(std::any_of(chat->state()->messages().begin(), chat->state()->messages().end(),
                                    [&](const TicketMessage &m) { return m.content() == note; }));
        if (route == u"/app/support") {
            // The list beside the conversation shows the new status too.
            auto *inbox = shown<TicketInbox>();
            QTRY_VERIFY(inbox->selectedTicket() && QString(json::toWire(inbox->selectedTicket()->status())) == status);
        }
    }

    // The requester's open conversation follows a change the staff make, with no reload
    // by hand: the status line changes and a closed ticket takes no more input.
    void theRequestersOpenChatFollowsLive()
    {
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/support"));
        TicketInbox *inbox = nullptr;
        QTRY_VERIFY((inbox = shown<TicketInbox>()) && !inbox->isLoading() && inbox->rowFor(QStringLiteral("t-4")));
        inbox->rowFor(QStringLiteral("t-4"))->click();
        TicketChatView *chat = loadedChat(QStringLiteral("t-4"));
        QVERIFY(chat);
        QVERIFY(!chat->statusChip()->isVisible());
        QTRY_VERIFY(WebSocketService::instance().isOpen());
        auto *status = chat->findChild<QLabel *>(QStringLiteral("ticketChatStatus"));
        QCOMPARE(status->text(), QStringLiteral("Waiting Admin"));

        const QString staff = reviewtest::signIn(*service, QStringLiteral("sofia.support"));
        const auto reply = reviewtest::call(*service, "PATCH", "/api/tickets/t-4",
                                            {{"status", "RESOLVED"}, {"resolutionNote", "Sent the guide"}}, staff);
        QCOMPARE(reply.status, 200);
        QTRY_COMPARE(status->text(), QStringLiteral("Resolved"));
        QTRY_VERIFY(!chat->input()->isEnabled());
        QTRY_VERIFY(std::any_of(chat->state()->messages().begin(), chat->state()->messages().end(),
                                [](const TicketMessage &m) { return m.content() == u"Sent the guide"; }));
    }
};

QTEST_MAIN(TestTicketStatusJourney)
#include "tst_ticket_status_journey.moc"
