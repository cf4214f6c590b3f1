/*
 * Runs the ticket pages in a real window against an HTTP and WebSocket server inside the same
 * process, then checks both what the widgets show and what the server received. `init()` builds a
 * new server, service and credential store for a test, `signInApp()` puts a signed-in window on
 * top, and `openInbox()` or `page()` hands the test the widget it works on. Some tests skip the
 * window and talk to a service object directly. The app's singletons outlive a test, so `init()`
 * and `cleanup()` put them back, and `cleanup()` tears down in a fixed order: window, background
 * tasks, sockets, server. Tests that need a special conversation widget or device failure set it
 * before signing in, because the router configuration is handed over at that moment.
 */
#include "app_start.h"
#include "l10n/l10n.h"
#include "platform/device_info.h"
#include "providers/auth_provider.h"
#include "screens/tickets/create_ticket_screen.h"
#include "screens/tickets/local_preview_page.h"
#include "screens/tickets/ticket_detail_screen.h"
#include "screens/tickets/tickets_screen.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/tickets/ticket_list.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/web_socket_service.h"
#include "standin_service.h"
#include "standin_websockets.h"
#include "support/fake_credential_store.h"
#include "support/fakes/fake_platform.h"
#include "support/accessibility_tree.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/shell/ticket_detail_drawer_content.h"
#include "widgets/tickets/attachment_grid.h"
#include "widgets/tickets/ticket_chat_view.h"
#include "widgets/tickets/ticket_inbox.h"
#include "widgets/tickets/ticket_list_rows.h"

#include "../bookings/review_standin.h"
#include "chat_bubble_room.h"
#include "media_fakes.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using testsupport::runTask;
using namespace reviewtest;

// The ticket screens against the stand-in: who sees which tickets, the requester's list
// and the staff inbox, a ticket created in one client appearing live in another, the
// create form with a failing upload, and the ticket page.
namespace {

// A multipart upload straight into the service, as a client would send it.
QString uploadDirect(standin::StandinService &service, const QString &session, const QString &name,
                     const QByteArray &bytes)
{
    // The request is handed to the service object itself, with no server or network client in
    // between. The session travels as the `auth_session` cookie. The result is the `url` field of
    // the reply, or an empty string when there is no reply or no such field, so callers check the
    // prefix before using it.
    standin::HttpRequest r;
    r.method = "POST";
    r.target = "/api/upload/attachment";
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("multipart/form-data; boundary=XYZ")));
    r.headers.append(qMakePair(QByteArray("Cookie"), "auth_session=" + session.toUtf8()));
    // The blank line ends the part's headers and the CRLF before the closing `--XYZ--` belongs to
    // the boundary, not to the file. `bytes` must therefore not contain the boundary text, or the
    // part would end early.
    r.body = "--XYZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name.toUtf8()
             + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--XYZ--\r\n";
    const auto reply = service.handle(r);
    return reply ? object(*reply).value("url").toString() : QString();
}

// Keeps the order of the reply and adds an empty string for an entry without an id, so comparing
// the list with an expected one checks order and count as well as the ids.
QStringList idsOf(const QJsonArray &tickets)
{
    QStringList out;
    for (const QJsonValue &v : tickets)
        out << v.toObject().value("id").toString();
    return out;
}

// Every visible control of `root` a user can reach has a name a screen reader reads.
QStringList unnamedControls(QWidget *root)
{
    // Returns "objectName/ClassName" for each offender, so a failed comparison with an empty list
    // prints which widgets lack a name. `findChildren` looks at descendants, so `root` itself is
    // not tested.
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                             || qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w);
        // Hidden widgets and those that take no focus are left out, as a user cannot reach them
        // from the keyboard. A name of nothing but spaces counts as missing.
        if (control && w->isVisible() && w->focusPolicy() != Qt::NoFocus && w->accessibleName().trimmed().isEmpty())
            out << w->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
    }
    return out;
}

// A body that is not a JSON array, such as an error object, comes back as an empty array. Tests
// that loop over the result also need a check of its size or contents, or the loop would pass
// without testing anything.
QJsonArray array(const standin::HttpResponse &r)
{
    return QJsonDocument::fromJson(r.body).array();
}

} // namespace

// Each test gets its own server, service and, if it asks for one, window. The raw pointers to the
// signed-in parts are usable from `signInApp()` until `cleanup()` destroys the window that owns
// them.
class TestTicketsScreens : public QObject
{
    Q_OBJECT

private:
    // Owns the server the app talks to. Tests use it to script the next reply for a route and to
    // read the requests that arrived.
    std::unique_ptr<testsupport::StandinFixture> fx;
    // The same object answers the HTTP requests and feeds the sockets, so a ticket created through
    // one shows up in the other. Tests also call it directly to look past the app at what was
    // really stored.
    std::shared_ptr<standin::StandinService> service;
    // Attached to the fixture's server, so it is released before the fixture in `cleanup()`.
    std::unique_ptr<standin::StandinWebSockets> sockets;
    std::unique_ptr<QWidget> window;
    std::shared_ptr<fakes::FakeDeviceInfo> device;
    // Not owned here: a child of `window`, as is `nav`, and destroyed together with it.
    AuthProvider *auth = nullptr;
    RootNavigator *nav = nullptr;
    QList<bool> chatAdminFlags;
    // The conversation the ticket hosts show: a stand-in that records its options unless a
    // test takes the real one (or none) before signing in.
    TicketChatBuilder chatBuilder;

    void signInApp(const QString &login, QSize size = {1200, 800})
    {
        // Expects `chatBuilder` to hold its final value already. A size such as 480 by 800 puts
        // the pages in their narrow form from the start, without a resize.
        window = std::make_unique<QWidget>();
        window->resize(size);
        auth = new AuthProvider(window.get());
        // The provider is busy when created, so the login waits until it has settled. Otherwise
        // its own start-up result could arrive after the login and overwrite it.
        QTRY_VERIFY(!auth->isLoading());
        runTask(auth->login(login, passwordOf(*service, login)));
        RouterConfig config = appRouterConfig();
        // The builder is copied into the configuration, which then moves into the navigator.
        // Changing `chatBuilder` after this point has no effect on the window already built.
        config.shell.ticketChat = chatBuilder;
        nav = new RootNavigator(auth, std::move(config), window.get());
        // No layout manages the navigator inside the window, so its geometry is set by hand. Tests
        // that resize the window have to repeat this call with the new size.
        nav->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        QTRY_VERIFY(NavigationService::instance().context() == nav);
    }
    // The visible page of that type, once the shell has settled after the sign-in.
    template<typename T>
    T *page()
    {
        // Pages below the top one may stay alive but hidden, so finding a widget of the right type
        // is not enough. If several are visible, the last one found wins.
        T *found = nullptr;
        const auto visible = [&] {
            found = nullptr;
            for (T *p : window->findChildren<T *>())
                if (p->isVisible())
                    found = p;
            return found != nullptr;
        };
        // On failure the Qt Test macros run a bare `return;`, which does not compile in a function
        // that returns a pointer. The lambda gives them a void function to leave, and the failure
        // is still recorded.
        [&] { QTRY_VERIFY(visible()); }();
        QTest::qWait(200);
        // Looks again after the pause, because the page seen first may have been replaced while
        // the shell settled. `visible()` clears `found` before searching, so the result is a page
        // present now, or null.
        visible();
        return found;
    }
    // Returns once the first load is over and at least one ticket is there, so callers may use
    // `tickets().first()`. The result is null if the tickets page never appeared. The base type
    // fits both the requester's view and the staff's.
    TicketInbox *openInbox()
    {
        nav->go(QStringLiteral("/app/support"));
        auto *screen = page<TicketsScreen>();
        TicketInbox *view = screen ? screen->view() : nullptr;
        [&] {
            QVERIFY(view);
            QTRY_VERIFY(!view->isLoading() && !view->tickets().isEmpty());
        }();
        return view;
    }
    // Compares the path without its query: "/api/tickets" also matches
    // "/api/tickets?search=printer", but not "/api/tickets/t-1". The requests keep the order of
    // arrival, so `last()` is the newest.
    QList<standin::HttpRequest> requests(const QByteArray &method, const QString &path) const
    {
        QList<standin::HttpRequest> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == method && r.path() == path)
                out << r;
        return out;
    }

private Q_SLOTS:
    // Settings that hold for the whole run. The fake device is installed once and shared by the
    // tests, so a failure set on it by one test has to be cleared in `cleanup()`.
    void initTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        Motion::setScale(0);
        device = std::make_shared<fakes::FakeDeviceInfo>();
        DeviceInfo::setInstance(device);
    }
    // The server, its handler and the sockets are in place before `ApiService` is reset and before
    // a test can create a window, so the first request of the app already finds something to
    // answer it.
    void init()
    {
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
        ApiService::instance().resetForTesting();
        // The token storage is shared by the whole process. A session left in it could sign the
        // next test's window in before that test chooses its user.
        runTask(TokenStorage::instance().deleteSessionCookie());
        chatAdminFlags.clear();
        // Replaces the real conversation with a label, which keeps list tests free of chat
        // loading. The object name is what the tests search for, and the recorded flag tells
        // whether the host asked for staff controls.
        chatBuilder = [this](const QString &id, std::function<void(const Ticket &)>,
                             const TicketChatOptions &options) -> QWidget * {
            chatAdminFlags << options.staffControls;
            auto *fake = new QLabel(QStringLiteral("chat ") + id);
            fake->setObjectName(QStringLiteral("fakeChat"));
            return fake;
        };
        // An empty function removes an uploader set by an earlier test. `cleanup()` does the same,
        // so the flags and lists captured by a test's uploader are not kept beyond it.
        CreateTicketScreen::setUploaderForTesting({});
        CreateTicketScreen::setPauseScaleForTesting(1.0);
    }
    // The order matters. The window goes first, so no page starts new work. Then background tasks
    // are given time to end while the server can still answer them. The sockets and the server go
    // last.
    void cleanup()
    {
        L10n::setLanguage(QStringLiteral("en"));
        chatBuilder = {};
        CreateTicketScreen::setUploaderForTesting({});
        device->failure.reset();
        // Deleting the window deletes the navigator, so the pointer is cleared before it would
        // dangle.
        nav = nullptr;
        window.reset();
        // A ticket may still be on its way after its page has closed. Removing the server under it
        // would turn a normal end into a network failure, or let the task run into the next test.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        WebSocketService::instance().resetForTesting();
        sockets.reset();
        fx.reset();
    }

    // Works on a service of its own, with no window and no network, so a failure here points at
    // the service's rules and not at the screens.
    void theServiceShowsEachRoleItsTickets()
    {
        standin::StandinService s;
        const QString user = reviewtest::signIn(s, "ueli.user");
        const QString support = reviewtest::signIn(s, "sofia.support");
        const QJsonArray own = array(call(s, "GET", "/api/tickets", {}, user));
        const QJsonArray all = array(call(s, "GET", "/api/tickets", {}, support));
        QVERIFY(own.size() >= 5);
        QVERIFY(all.size() > own.size());
        for (const QJsonValue &v : own)
            QCOMPARE(v["createdBy"]["id"].toString(), QStringLiteral("u-user"));
        // Checks both sides: the ticket exists for staff and is absent from the requester's list.
        // Asking for it by id then gives 404, the same answer as for a ticket that does not exist.
        QVERIFY(idsOf(all).contains("t-2") && !idsOf(own).contains("t-2"));
        QCOMPARE(call(s, "GET", "/api/tickets/t-2", {}, user).status, 404);

        // Every status has a demo ticket.
        QSet<QString> statuses;
        for (const QJsonValue &v : all)
            statuses << v["status"].toString();
        QCOMPARE(statuses.size(), 6);

        // Internal notes and the device facts stay with staff.
        const auto notes = [&](const QString &session) {
            // Searches the raw body for words from the note, so the note would be found in
            // whatever field it leaked through.
            return call(s, "GET", "/api/tickets/t-1", {}, session).body.contains("Probably the cache");
        };
        QVERIFY(!notes(user));
        QVERIFY(notes(support));

        // The search reads titles, descriptions and references, case aside.
        QCOMPARE(idsOf(array(call(s, "GET", "/api/tickets?search=PRINTER", {}, user))), QStringList({"t-3"}));
        // The same search finds the ticket for staff and nothing for the requester, so the search
        // works on what the session may see and cannot be used to find out that another ticket
        // exists.
        QCOMPARE(idsOf(array(call(s, "GET", "/api/tickets?search=sup-0002", {}, user))), QStringList());
        QCOMPARE(idsOf(array(call(s, "GET", "/api/tickets?search=sup-0002", {}, support))), QStringList({"t-2"}));
        QCOMPARE(idsOf(array(call(s, "GET", "/api/tickets?search=blank%20pages", {}, user))), QStringList({"t-3"}));
    }

    // `change` names the one thing spoiled in an otherwise valid body, and an empty value leaves
    // the body as it is. The valid row matters: without it, a service that refused everything
    // would pass the other rows.
    void theServiceChecksANewTicket_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("status");
        QTest::newRow("sound") << "" << 201;
        QTest::newRow("unknown field") << "status" << 400;
        QTest::newRow("blank title") << "title" << 400;
        QTest::newRow("bad category") << "category" << 400;
        QTest::newRow("bad platform") << "platform" << 400;
        QTest::newRow("seven files") << "seven" << 400;
        QTest::newRow("foreign file") << "foreign" << 400;
        QTest::newRow("size not whole") << "size" << 400;
    }
    void theServiceChecksANewTicket()
    {
        QFETCH(QString, change);
        QFETCH(int, status);
        standin::StandinService s;
        const QString user = reviewtest::signIn(s, "ueli.user");
        const QString url = uploadDirect(s, user, "shot.png", "PNGDATA");
        QVERIFY(url.startsWith("/api/upload/files/"));
        // The size agrees with the upload: "PNGDATA" is 7 bytes long. The URL has to come from a
        // real upload, because the "foreign" row shows that an address elsewhere is refused.
        QJsonObject file{{"fileName", "shot.png"}, {"fileUrl", url}, {"fileSize", 7}, {"mimeType", "image/png"}};
        QJsonObject body{{"title", "Printer"}, {"description", "Blank"}, {"category", "BUG"}, {"priority", "LOW"},
                         {"platform", "LINUX"}, {"deviceInfo", QJsonObject{{"platform", "LINUX"}}},
                         {"attachments", QJsonArray{file}}};
        // JSON values are copied on assignment, so `body` holds its own copy of `file`. The rows
        // that alter `file` must put it into "attachments" again, or the service would see the
        // unchanged one. The lower-case "bug" shows that categories are matched with their case,
        // and seven files is one more than the form lets a user pick.
        if (change == "status")
            body["status"] = "CLOSED";
        else if (change == "title")
            body["title"] = "   ";
        else if (change == "category")
            body["category"] = "bug";
        else if (change == "platform")
            body["platform"] = "AMIGA";
        else if (change == "seven")
            body["attachments"] = QJsonArray{file, file, file, file, file, file, file};
        else if (change == "foreign")
            file["fileUrl"] = "https://elsewhere.example/x.png", body["attachments"] = QJsonArray{file};
        else if (change == "size")
            file["fileSize"] = 7.5, body["attachments"] = QJsonArray{file};
        const auto reply = call(s, "POST", "/api/tickets", body, user);
        QCOMPARE(reply.status, status);
        if (status == 201) {
            const QJsonObject created = object(reply);
            QCOMPARE(created["status"].toString(), QStringLiteral("OPEN"));
            QCOMPARE(created["attachments"].toArray().size(), 1);
            QVERIFY(created["reference"].toString().startsWith("SUP-"));
        }
    }

    void eventsReachTheRightPeople()
    {
        standin::StandinService s;
        QList<QPair<QString, QString>> sent;
        // The sink is called once for each recipient, so `sent` holds one pair per delivery. The
        // test reads who was told from the user ids alone.
        s.setEventSink([&](const QString &userId, const QJsonObject &e) { sent << qMakePair(userId, e["type"].toString()); });
        // Events follow the role each person acts in: the support account acting as
        // manager hears nothing of other people's tickets.
        for (const char *staff : {"ana.admin", "sofia.support", "mira.multi"})
            reviewtest::signIn(s, staff);
        const QString user = reviewtest::signIn(s, "ueli.user");
        QCOMPARE(call(s, "POST", "/api/tickets",
                      {{"title", "T"}, {"description", "D"}, {"category", "BUG"}, {"priority", "LOW"}}, user)
                     .status,
                 201);
        QStringList to;
        for (const auto &[id, type] : std::as_const(sent)) {
            QCOMPARE(type, QStringLiteral("ticket_created"));
            to << id;
        }
        // Sorting removes the order of delivery, which is not part of the rule. The ids stay in a
        // list and not in a set, so a person told twice would make the comparison fail.
        to.sort();
        QCOMPARE(to, QStringList({"u-admin", "u-support", "u-user"}));

        sent.clear();
        const QString support = reviewtest::signIn(s, "sofia.support");
        QCOMPARE(call(s, "PATCH", "/api/tickets/t-4", {{"status", "IN_PROGRESS"}}, support).status, 200);
        // Without this check the loop below would pass even if the change had sent nothing.
        QVERIFY(!sent.isEmpty());
        for (const auto &[id, type] : std::as_const(sent)) {
            QCOMPARE(type, QStringLiteral("ticket_updated"));
            QVERIFY(id != "u-manager");
        }
    }

    // A read mark reaches the lists as the whole ticket, to the requester without the
    // staff's notes and to the staff with them; a mark that changes nothing sends nothing.
    void aReadMarkSendsTheTicketRead()
    {
        standin::StandinService s;
        QList<QPair<QString, QJsonObject>> sent;
        s.setEventSink([&](const QString &userId, const QJsonObject &e) { sent << qMakePair(userId, e); });
        for (const char *staff : {"ana.admin", "sofia.support", "mira.multi"})
            reviewtest::signIn(s, staff);
        const QString user = reviewtest::signIn(s, "ueli.user");
        // The requester's list as it was before the read. It is kept until the end, where the
        // event has to bring it up to date without another request.
        QList<Ticket> list;
        for (const QJsonValue &v : array(call(s, "GET", "/api/tickets", {}, user)))
            list << Ticket::fromJson(v.toObject());
        // The ids are mixed on purpose: `m-1` is the user's own message, `m-2` the one the mark
        // changes, and `m-3` a staff note the user is not shown. Naming the note must neither
        // reveal it nor mark it.
        const auto markRead = [&] {
            return call(s, "POST", "/api/tickets/t-1/read", {{"messageIds", QJsonArray{"m-1", "m-2", "m-3"}}}, user);
        };
        QCOMPARE(markRead().status, 200);

        // Keyed by recipient, as the copies differ: the requester's lacks the note and the staff's
        // has it. A hash has no fixed order, so its keys are sorted before they are compared.
        QHash<QString, QJsonObject> copies;
        for (const auto &[id, e] : std::as_const(sent))
            if (e["type"].toString() == u"ticket_read")
                copies.insert(id, e["data"].toObject());
        QStringList to = copies.keys();
        to.sort();
        QCOMPARE(to, QStringList({"u-admin", "u-support", "u-user"}));
        // Returns an empty object when the ticket holds no such message, so `isEmpty()` answers
        // whether the recipient was sent it at all.
        const auto message = [](const QJsonObject &ticket, const QString &id) {
            for (const QJsonValue &v : ticket["messages"].toArray())
                if (v["id"].toString() == id)
                    return v.toObject();
            return QJsonObject();
        };
        QVERIFY(message(copies["u-user"], "m-3").isEmpty());
        QVERIFY(!message(copies["u-support"], "m-3").isEmpty());
        QVERIFY(!message(copies["u-user"], "m-2")["readAt"].toString().isEmpty());
        // The user's own message and the note they cannot see stay unread.
        QVERIFY(!message(copies["u-support"], "m-1")["readAt"].toString().isEmpty()); // read in the seed
        QVERIFY(message(copies["u-support"], "m-3")["readAt"].toString().isEmpty());

        // The requester's list takes the mark from the event.
        QCOMPARE(TicketList::applyEvent(list, {{"type", "ticket_read"}, {"data", copies["u-user"]}}),
                 TicketList::EventEffect::changed);
        const auto t1 = std::find_if(list.begin(), list.end(), [](const Ticket &t) { return t.id() == u"t-1"; });
        QVERIFY(t1 != list.end());
        const auto m2 = std::find_if(t1->messages().begin(), t1->messages().end(),
                                     [](const TicketMessage &m) { return m.id() == u"m-2"; });
        QVERIFY(m2 != t1->messages().end() && m2->readAt().has_value());

        sent.clear();
        // The same request again still succeeds, but no `ticket_read` may follow, as nothing is
        // different. Other event types would not fail the check.
        QCOMPARE(markRead().status, 200);
        for (const auto &[id, e] : std::as_const(sent))
            QVERIFY(e["type"].toString() != u"ticket_read");
    }

    // Covers the requester's wide layout: own tickets, their order, the unread badge, and opening
    // a row from the keyboard.
    void theRequesterSeesOwnConversations()
    {
        signInApp("ueli.user");
        TicketInbox *view = openInbox();
        QVERIFY(qobject_cast<TicketsUserView *>(view));
        for (const Ticket &t : view->tickets())
            QCOMPARE(t.createdBy().id(), QStringLiteral("u-user"));

        // Active first, then the separator and the archived ones.
        const auto rows = view->rows();
        // Stays -1 when there is no archived part, so the check for greater than 0 demands a
        // separator with at least one row above it. With the separator at index 3, rows 0 to 2
        // must be active and rows from 4 on archived.
        int separator = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].archivedMarker)
                separator = i;
        QVERIFY(separator > 0);
        // `rows[i].ticket` is an index into `tickets()`, not a ticket. The marker row stands for
        // no ticket, so it is skipped before the index is used.
        for (int i = 0; i < rows.size(); ++i)
            if (!rows[i].archivedMarker)
                QCOMPARE(TicketList::isArchived(view->tickets()[rows[i].ticket]), i > separator);
        QVERIFY(view->findChild<QWidget *>("archivedSeparator"));

        // The support answer nobody read raises the badge; the row opens the conversation.
        TicketRow *row = view->rowFor("t-3");
        QVERIFY(row);
        QCOMPARE(row->unread(), 1);
        QVERIFY(!row->accessibleName().isEmpty());
        QVERIFY(view->findChild<QPushButton *>("newTicketButton")->isVisible());
        // The two "New Ticket" buttons take turns: the one in the header shows on a wide window,
        // the floating one on a narrow window.
        QVERIFY(!view->floatingNewTicketButton()->isVisible());
        QCOMPARE(unnamedControls(view), QStringList());
        // Rows open from the keyboard.
        row->setFocus();
        // The checks that follow do not wait, so the key press has to select the ticket and build
        // the conversation before it returns.
        QTest::keyClick(row, Qt::Key_Return);
        QCOMPARE(view->selectedTicket()->id(), QStringLiteral("t-3"));
        QCOMPARE(chatAdminFlags, QList<bool>({false}));
        QVERIFY(view->findChild<QLabel *>("fakeChat"));
        QVERIFY(view->rowFor("t-3")->isSelectedRow());
    }

    void theNarrowListGivesWayToTheChat()
    {
        // The conversation's own back arrow leads back to the list.
        chatBuilder = TicketChatView::chatBuilder();
        // At 480 pixels the list and the conversation do not stand side by side, so one hides the
        // other. Opening a ticket must also hide the floating button, and going back must show it
        // again.
        signInApp("ueli.user", {480, 800});
        TicketInbox *view = openInbox();
        QVERIFY(view->isNarrow());
        QTRY_VERIFY(view->floatingNewTicketButton()->isVisible());
        QCOMPARE(view->searchField()->placeholderText(), QStringLiteral("Search conversations..."));
        view->selectTicket("t-1");
        QVERIFY(!view->floatingNewTicketButton()->isVisible());
        QAbstractButton *back = nullptr;
        // The search sits inside the waited condition, so it is repeated until the conversation
        // has built its header. A single search before the wait might find nothing.
        QTRY_VERIFY((back = view->findChild<QAbstractButton *>("ticketChatBack")) && back->isVisible());
        back->click();
        QVERIFY(!view->selectedTicket());
        QVERIFY(view->floatingNewTicketButton()->isVisible());
    }

    // An open conversation takes a new language at once, keeping what was typed.
    void theOpenChatFollowsALanguageChange()
    {
        chatBuilder = TicketChatView::chatBuilder();
        signInApp("ueli.user");
        TicketInbox *view = openInbox();
        view->selectTicket("t-1");
        TicketChatView *chat = nullptr;
        QTRY_VERIFY((chat = view->findChild<TicketChatView *>()) && chat->state()->ticket());
        QCOMPARE(chat->input()->placeholderText(), QStringLiteral("Message"));
        chat->input()->setPlainText("half written");
        L10n::setLanguage(QStringLiteral("ta"));
        // Setting the language does not stand alone here: the refresh is what the open pages
        // follow. The checks after it do not wait, so the texts must have changed by the time it
        // returns.
        nav->refresh();
        QCOMPARE(chat->input()->placeholderText(), L10n::tr("Message"));
        // Guards the check before it. If the translation were missing, `tr()` would give the
        // English word back and the comparison would pass with nothing translated.
        QVERIFY(chat->input()->placeholderText() != u"Message");
        QCOMPARE(chat->input()->toPlainText(), QStringLiteral("half written"));
        L10n::setLanguage(QStringLiteral("en"));
    }

    // Staff see the archived tickets folded under a header with a count, where the requester sees
    // them below a separator. While folded, an archived ticket has no row, so `rowFor()` gives
    // null for it.
    void theStaffInboxFoldsTheArchived()
    {
        signInApp("sofia.support");
        TicketInbox *view = openInbox();
        QVERIFY(qobject_cast<TicketsAdminView *>(view));
        // The archived count is what is left after the active tickets, and the header must show
        // the same number. Asking for at least two keeps the check from passing on an almost empty
        // list.
        const int archived = int(view->tickets().size()) - TicketList::activeCount(view->tickets());
        QVERIFY(archived >= 2);
        auto *header = view->findChild<ArchivedHeaderRow *>("archivedHeader");
        QVERIFY(header);
        QCOMPARE(header->count(), archived);
        QVERIFY(!header->expanded());
        QVERIFY(!view->rowFor("t-6"));
        header->click();
        QVERIFY(view->archivedExpanded());
        QVERIFY(view->rowFor("t-6"));
        // The header is searched for again and not reused, so the check does not depend on the old
        // row surviving when the list is rebuilt.
        QVERIFY(view->findChild<ArchivedHeaderRow *>("archivedHeader")->expanded());
        QVERIFY(!view->findChild<QPushButton *>("newTicketButton")->isVisible());

        // A search keeps the list on screen until the reply replaces it.
        view->searchField()->setText("printer");
        // The spy is created after the text is set and before Return is sent, so the one load it
        // counts belongs to the submitted search.
        QSignalSpy loaded(view, &TicketInbox::loadFinished);
        // Emits the field's signal by name, as pressing Return would. The next line shows that the
        // view does not report loading although a request is under way, which is what keeps the
        // rows on screen.
        QMetaObject::invokeMethod(view->searchField(), "returnPressed");
        QVERIFY(!view->isLoading());
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(view->tickets().size(), 1);
        QCOMPARE(requests("GET", "/api/tickets").last().target, QByteArray("/api/tickets?search=printer"));

        // Staff open the conversation with the staff controls.
        view->rowFor("t-3")->click();
        // One entry, and true: the click built one conversation, with the staff controls.
        QCOMPARE(chatAdminFlags, QList<bool>({true}));
    }

    void aFailedReloadShowsTheErrorUntilTheNextSuccess()
    {
        signInApp("sofia.support");
        TicketInbox *view = openInbox();
        // The scripted reply is used for a single matching request. It is set after the inbox has
        // loaded, so the first load succeeds, the reload fails, and the next one reaches the
        // service again.
        fx->server().scriptNextReply("GET", "/api/tickets",
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "Storage offline"}}));
        runTask(view->_loadTickets());
        QVERIFY(view->errorText());
        auto *error = view->findChild<QLabel *>("ticketListError");
        QVERIFY(error->isVisible());
        // The tickets from the first load are still there, so the error appears without the retry
        // button.
        QVERIFY(!view->findChild<QPushButton *>("ticketListRetry")->isVisible());
        runTask(view->_loadTickets());
        QVERIFY(!view->errorText());
        QVERIFY(!error->isVisible());
    }

    // The requester reads a message while the list reloads (as after a status change):
    // the reload's reply, written before the read, brings no unread mark back.
    void aReadDuringAReloadLeavesNoUnreadMark()
    {
        signInApp("ueli.user");
        TicketInbox *view = openInbox();
        // The event is pushed once and not repeated, so the app must be connected before it is
        // sent.
        QTRY_VERIFY(sockets->openCount(standin::StandinWebSockets::Channel::Ticket) >= 1);
        const QString ueli = reviewtest::signIn(*service, "ueli.user");
        // Gives -1 when the ticket is missing, so a list that lost it cannot be mistaken for one
        // with nothing unread.
        const auto unread = [&] {
            for (const Ticket &t : view->tickets())
                if (t.id() == u"t-1")
                    return TicketList::unreadCount(t, QStringLiteral("u-user"));
            return -1;
        };
        const int before = unread();
        QVERIFY(before >= 1);
        // The reload's reply, taken before the read and held back until after it.
        standin::HttpResponse stale = reviewtest::call(*service, "GET", "/api/tickets", {}, ueli);
        QString unreadId;
        // Picks the first message in `t-1` that someone else wrote and that has no read time,
        // which is the kind that counts as unread for this user.
        for (const QJsonValue &t : QJsonDocument::fromJson(stale.body).array())
            if (t["id"] == "t-1")
                for (const QJsonValue &m : t["messages"].toArray())
                    if (unreadId.isEmpty() && m["author"]["id"] != "u-user" && !m.toObject().contains("readAt"))
                        unreadId = m["id"].toString();
        QVERIFY(!unreadId.isEmpty());
        // The delay opens a window of 800 milliseconds in which the read event can arrive while
        // the reload is still waiting.
        stale.delayMs = 800;
        fx->server().scriptNextReply("GET", "/api/tickets", stale);
        QSignalSpy loaded(view, &TicketInbox::loadFinished);
        // Started without waiting for it. `runTask()` would return only after the reply, and the
        // event could then no longer fall in between.
        AppStart::runDetached(view->_loadTickets());
        // Pushed through the sockets and not through the service, so the service's own data stays
        // as it was and the app learns of the read from this event alone.
        sockets->push(QJsonObject{{"type", "message_read"},
                                  {"data", QJsonObject{{"ticketId", "t-1"}, {"messageId", unreadId},
                                                       {"readAt", "2026-01-15T12:00:00.000Z"}}}},
                      "u-user");
        QTRY_COMPARE(unread(), before - 1);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10'000);
        // The same count is checked twice. With one unread message it falls from 1 to 0 on the
        // event, and it must still be 0 after the old reply, which says 1, has been taken in.
        QCOMPARE(unread(), before - 1);
    }

    // Follows a ticket through the whole path: upload and creation over HTTP by another client,
    // the event over the socket, and the new row in a window that never asked for it.
    void aNewTicketAppearsLiveInTheStaffInbox()
    {
        signInApp("sofia.support");
        TicketInbox *view = openInbox();
        QTRY_VERIFY(sockets->openCount(standin::StandinWebSockets::Channel::Ticket) >= 1);
        const int before = int(view->tickets().size());

        // A second client, with its own session, signs in as the requester and sends a
        // ticket with a file.
        QNetworkAccessManager other;
        const QUrl base(fx->baseUrl());
        // Waits for one reply and returns its JSON object. The data is read after `deleteLater()`,
        // which is fine because the deletion waits for the event loop. The inner lambda is there
        // because the waiting macro cannot return from a function with a result.
        const auto send = [&](QNetworkReply *reply) {
            QSignalSpy done(reply, &QNetworkReply::finished);
            [&] { QTRY_COMPARE(done.size(), 1); }();
            reply->deleteLater();
            return QJsonDocument::fromJson(reply->readAll()).object();
        };
        QNetworkRequest login(base.resolved(QUrl("/api/auth/login")));
        login.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QJsonObject session = send(other.post(
            login, QJsonDocument(QJsonObject{{"email", "ueli.user"}, {"password", passwordOf(*service, "ueli.user")}}).toJson()));
        const QByteArray cookie = "auth_session=" + session["sessionCookie"]["value"].toString().toUtf8();
        // "auth_session=" is 13 characters long, so a failed login with no cookie value gives 13
        // and stops the test here and not at a later request.
        QVERIFY(cookie.size() > 14);

        auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"screen.png\"");
        part.setBody("PNGBYTES");
        parts->append(part);
        QNetworkRequest upload(base.resolved(QUrl("/api/upload/attachment")));
        upload.setRawHeader("Cookie", cookie);
        upload.setRawHeader("Accept", "application/json");
        QNetworkReply *uploading = other.post(upload, parts);
        // The multipart body must live as long as the upload reads from it. As a child of the
        // reply, it is deleted together with it.
        parts->setParent(uploading);
        const QJsonObject file = send(uploading);
        QVERIFY(file["url"].toString().startsWith("/api/upload/files/"));

        QNetworkRequest create(base.resolved(QUrl("/api/tickets")));
        create.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        create.setRawHeader("Cookie", cookie);
        const QJsonObject ticket = send(other.post(create, QJsonDocument(QJsonObject{
            {"title", "Live ticket"}, {"description", "From the other client"}, {"category", "BUG"}, {"priority", "HIGH"},
            {"attachments", QJsonArray{QJsonObject{{"fileName", file["filename"]}, {"fileUrl", file["url"]},
                                                   {"fileSize", file["size"]}, {"mimeType", file["type"]}}}}}).toJson()));
        const QString id = ticket["id"].toString();
        QVERIFY(!id.isEmpty());

        QTRY_VERIFY(view->rowFor(id));
        // One more than before: the event adds the ticket once. Being first in the list and having
        // its attachment shows that the event carried the whole ticket.
        QCOMPARE(int(view->tickets().size()), before + 1);
        QCOMPARE(view->tickets().first().id(), id);
        QCOMPARE(view->tickets().first().attachments().size(), 1);
        // A screen reader meets the rows in the order they are drawn, the new one first.
        QWidget *host = view->rowFor(id)->parentWidget();
        // Returns two lists of the same row widgets: in the order the accessibility tree gives
        // them, and sorted from top to bottom. Children that are not visible rows are left out of
        // both, so spacers or hidden widgets do not disturb the comparison.
        const auto order = [&] {
            QList<QWidget *> drawn;
            for (QWidget *w : host->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->isVisible() && (qobject_cast<TicketRow *>(w) || qobject_cast<ArchivedHeaderRow *>(w)))
                    drawn << w;
            QList<QWidget *> read;
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(host);
            for (int i = 0; list && i < list->childCount(); ++i)
                if (QAccessibleInterface *c = list->child(i); c && drawn.contains(c->object()))
                    read << static_cast<QWidget *>(c->object());
            std::sort(drawn.begin(), drawn.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
            return qMakePair(read, drawn);
        };
        // The row can exist before the layout has moved it to the top, so the test waits for its
        // position before comparing the orders.
        QTRY_VERIFY(!order().second.isEmpty() && order().second.first() == view->rowFor(id));
        QCOMPARE(order().first, order().second);
    }

    // One refused file must not stop the ticket: the other two are attached, the failed one is
    // marked in its cell, and the submit still counts as a success.
    void theCreateFormSkipsAFailedUpload()
    {
        signInApp("ueli.user");
        openInbox();
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());
        QCOMPARE(form->platform(), std::optional<Platform>(Platform::LINUX));

        QTemporaryDir dir;
        QList<PickedFile> files;
        for (const char *name : {"one.pdf", "bad.txt", "three.csv"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("content of ") + name);
            f.close();
            files << PickedFile{f.fileName(), QString::fromLatin1(name), f.size()};
        }
        // Refuses one file by name and sends the others through the real upload call, so the
        // ticket refers to files the service really holds. The exception leaves the coroutine
        // where the form awaits it.
        CreateTicketScreen::setUploaderForTesting([](const PickedFile &file) -> QCoro::Task<QJsonObject> {
            if (file.fileName == "bad.txt")
                throw std::runtime_error("refused");
            QFile f(file.path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            co_return co_await ApiService::instance().uploadAttachment(bytes, file.fileName);
        });
        form->addPickedFiles(files);
        QCOMPARE(form->addButton()->text(), QStringLiteral("Add More (3/6)"));
        QCOMPARE(unnamedControls(form), QStringList());
        // Three files are there and six more are offered, nine in total. The form keeps six and
        // disables the button.
        form->addPickedFiles(files + files);
        QCOMPARE(form->pickedFiles().size(), 6);
        QVERIFY(!form->addButton()->isEnabled());
        // Removes from the end, because removing an entry shifts the ones after it. Indexes 5, 4
        // and 3 go, which leaves the first three files.
        for (int i = 5; i >= 3; --i)
            form->_removeAttachment(i);

        form->titleField()->setText(" Printer ");
        form->descriptionField()->setPlainText("Blank pages");
        QSignalSpy finished(form, &CreateTicketScreen::submitFinished);
        // The page deletes itself after a successful submit, so later checks go through a pointer
        // that becomes null and not through `form`.
        QPointer<CreateTicketScreen> alive(form);
        form->submitButton()->click();
        QVERIFY(!form->submitButton()->isEnabled());
        // The second cell belongs to "bad.txt". The test waits for its failed mark before the
        // submit ends, while the page is still there to show it.
        QTRY_VERIFY(form->grid()->cell(1) && form->grid()->cell(1)->failed());
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);

        const auto posts = requests("POST", "/api/tickets");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(posts.first().body).object();
        // The spaces around the title are sent as typed; the form does not trim them.
        QCOMPARE(body["title"].toString(), QStringLiteral(" Printer "));
        QCOMPARE(body["platform"].toString(), QStringLiteral("LINUX"));
        QCOMPARE(body["deviceInfo"]["computerName"].toString(), QStringLiteral("DESK-01"));
        const QJsonArray attached = body["attachments"].toArray();
        QCOMPARE(attached.size(), 2);
        QCOMPARE(attached[0]["fileName"].toString(), QStringLiteral("one.pdf"));
        QCOMPARE(attached[1]["fileName"].toString(), QStringLiteral("three.csv"));

        // The page closes and the list below reads the new ticket.
        QTRY_VERIFY(!alive || !alive->isVisible());
        QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
        auto *view = page<TicketsScreen>()->view();
        QTRY_VERIFY(std::any_of(view->tickets().begin(), view->tickets().end(),
                                [](const Ticket &t) { return t.title() == " Printer "; }));
    }

    // A screen reader reads the whole window after every step of the create form, as it
    // does on each focus change: a picture picked, removed and picked again, text typed,
    // the ticket sent and the page closed. The form's scroll bar comes and goes with the
    // picture, so the reader asks the scroll area for a child by the count it read
    // before; every answer is sound and leads back to where it was asked.
    void theCreateFormReadsSoundlyUnderAScreenReader()
    {
        // The height is chosen so that the empty form fits without a scroll bar and a picture
        // makes it too tall. The checks on the scroll bar below confirm both, since the test would
        // prove little otherwise.
        signInApp("ueli.user", {1200, 720});
        openInbox();
        // Carried from step to step, so a reading can use the child count remembered from before
        // the scroll bar came or went.
        QHash<QAccessible::Id, int> counts;
        const auto readWindow = [&](const char *step) {
            const QStringList wrong = testsupport::readAsScreenReader(window.get(), counts);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1:\n").arg(QLatin1String(step)) + wrong.join(u'\n')));
        };
        readWindow("the list");
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());
        auto *scroll = form->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        readWindow("the empty form");

        QTemporaryDir dir;
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("shelf.png")));
        const PickedFile shelf{dir.filePath("shelf.png"), QStringLiteral("shelf.png"),
                               QFileInfo(dir.filePath("shelf.png")).size()};
        form->addPickedFiles({shelf});
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        readWindow("a picture picked");
        form->_removeAttachment(0);
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        readWindow("the picture removed");

        // Typed key by key and not set in one call, so the fields send the same changes as for a
        // real user.
        QTest::keyClicks(form->titleField(), QStringLiteral("Shelf label"));
        QTest::keyClicks(form->descriptionField(), QStringLiteral("The label fell off"));
        readWindow("text typed");
        form->addPickedFiles({shelf});
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        readWindow("the picture picked again");

        // Holds the upload at a known point until the test lets go. The flag is shared, so the
        // uploader's copy stays valid even if a failed check ends the test early.
        auto held = std::make_shared<bool>(true);
        CreateTicketScreen::setUploaderForTesting([held](const PickedFile &file) -> QCoro::Task<QJsonObject> {
            while (*held)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            QFile f(file.path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            co_return co_await ApiService::instance().uploadAttachment(bytes, file.fileName);
        });
        QSignalSpy finished(form, &CreateTicketScreen::submitFinished);
        form->submitButton()->click();
        QTRY_VERIFY(form->isUploading());
        readWindow("uploading");
        *held = false;
        QTRY_COMPARE(finished.size(), 1);
        QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
        readWindow("the page closed");
        QTRY_COMPARE(requests("POST", "/api/tickets").size(), 1);
        // Gives late changes after the page has closed, such as the new ticket arriving in the
        // list, time to happen before the last reading.
        QTest::qWait(300);
        readWindow("the list again");
    }

    // Leaving the page while a file goes up does not lose the ticket: the upload ends
    // at the file in flight (neither it nor the files after it are attached), and the
    // ticket goes with the files uploaded before it and the text as it was typed.
    void closingTheFormMidUploadStillSendsTheTicket()
    {
        signInApp("ueli.user");
        TicketInbox *view = openInbox();
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());

        QTemporaryDir dir;
        QList<PickedFile> files;
        for (const char *name : {"one.pdf", "two.csv", "three.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("content of ") + name);
            f.close();
            files << PickedFile{f.fileName(), QString::fromLatin1(name), f.size()};
        }
        auto held = std::make_shared<bool>(true);
        auto started = std::make_shared<QStringList>();
        // The three files play different parts: the first goes through, the second waits until it
        // is released, and the third throws if it is ever tried. `started` records the order of
        // the attempts.
        CreateTicketScreen::setUploaderForTesting([held, started](const PickedFile &file) -> QCoro::Task<QJsonObject> {
            *started << file.fileName;
            if (file.fileName == "three.txt")
                throw std::runtime_error("refused");
            while (file.fileName == "two.csv" && *held)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            QFile f(file.path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            co_return co_await ApiService::instance().uploadAttachment(bytes, file.fileName);
        });
        form->addPickedFiles(files);
        form->titleField()->setText("Left early");
        form->descriptionField()->setPlainText("Closed the page while it uploaded");
        QPointer<CreateTicketScreen> alive(form);
        form->submitButton()->click();
        // Two started files mean that "one.pdf" is done and "two.csv" is in flight, which is the
        // moment the page is to be closed.
        QTRY_COMPARE(started->size(), 2);
        QVERIFY(form->isUploading());

        form->findChild<QToolButton *>("createTicketBack")->click();
        // Waits until the page is destroyed, not just hidden. Whatever sends the ticket afterwards
        // must work without the form.
        QTRY_VERIFY(!alive);
        QCOMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
        *held = false;

        QTRY_COMPARE(requests("POST", "/api/tickets").size(), 1);
        // The third file was never tried, so closing the page stops the uploads after the current
        // one.
        QCOMPARE(*started, (QStringList{"one.pdf", "two.csv"}));
        const QJsonObject body = QJsonDocument::fromJson(requests("POST", "/api/tickets").first().body).object();
        QCOMPARE(body["title"].toString(), QStringLiteral("Left early"));
        QCOMPARE(body["description"].toString(), QStringLiteral("Closed the page while it uploaded"));
        QCOMPARE(body["platform"].toString(), QStringLiteral("LINUX"));
        QVERIFY(body.contains("deviceInfo"));
        const QJsonArray attached = body["attachments"].toArray();
        // "two.csv" completes once it is released, yet it is not attached. Just the file finished
        // before the page closed goes with the ticket.
        QCOMPARE(attached.size(), 1);
        QCOMPARE(attached[0]["fileName"].toString(), QStringLiteral("one.pdf"));
        // The list under the page hears of the new ticket.
        QTRY_VERIFY(std::any_of(view->tickets().begin(), view->tickets().end(),
                                [](const Ticket &t) { return t.title() == u"Left early"; }));
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // A submit never sends under another session: signed out while a file goes up,
    // nothing more is uploaded and no ticket is sent.
    void signingOutMidUploadSendsNothing()
    {
        signInApp("ueli.user");
        openInbox();
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QTRY_VERIFY(form->detectionDone());
        QTemporaryDir dir;
        QList<PickedFile> files;
        for (const char *name : {"one.pdf", "two.csv"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.close();
            files << PickedFile{f.fileName(), QString::fromLatin1(name), f.size()};
        }
        auto held = std::make_shared<bool>(true);
        auto started = std::make_shared<QStringList>();
        // Answers with a made-up result and no request of its own. The uploads would succeed after
        // the sign-out, so a missing ticket comes from the form's own check and not from a refused
        // upload.
        CreateTicketScreen::setUploaderForTesting([held, started](const PickedFile &file) -> QCoro::Task<QJsonObject> {
            *started << file.fileName;
            while (*held)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            co_return QJsonObject{{"filename", file.fileName}, {"url", "/api/upload/files/x/" + file.fileName},
                                  {"size", 1}, {"type", "text/plain"}};
        });
        form->addPickedFiles(files);
        form->titleField()->setText("Never sent");
        form->descriptionField()->setPlainText("Signed out");
        form->submitButton()->click();
        QTRY_COMPARE(started->size(), 1);
        runTask(auth->logout());
        *held = false;
        // That nothing was sent can be judged only when no task is left that might still send it.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        QCOMPARE(*started, QStringList{"one.pdf"});
        QVERIFY(requests("POST", "/api/tickets").isEmpty());
    }

    // The service carried a ticket out but answered too late, and the check of the list
    // could not say: the form stays with the failure. "Submit" again on the same form is
    // the same request under the same id, and the service keeps one ticket; a changed
    // form is a new ticket.
    void aResubmittedTicketIsStoredOnce_data()
    {
        // The two values vary separately: a file shows that a repeat does not upload again, and a
        // changed title shows that the id belongs to the form's contents and not to the open page.
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("changed");
        QTest::newRow("same form") << false << false;
        QTest::newRow("same form with a file") << true << false;
        QTest::newRow("changed title") << false << true;
    }
    void aResubmittedTicketIsStoredOnce()
    {
        QFETCH(bool, withFile);
        QFETCH(bool, changed);
        signInApp("ueli.user");
        nav->go("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());
        QTemporaryDir dir;
        if (withFile) {
            QFile f(dir.filePath("screen.pdf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("a page");
            f.close();
            CreateTicketScreen::setUploaderForTesting([](const PickedFile &file) -> QCoro::Task<QJsonObject> {
                QFile in(file.path);
                in.open(QIODevice::ReadOnly);
                const QByteArray bytes = in.readAll();
                co_return co_await ApiService::instance().uploadAttachment(bytes, file.fileName);
            });
            form->addPickedFiles({PickedFile{f.fileName(), QStringLiteral("screen.pdf"), f.size()}});
        }
        form->titleField()->setText("Projector flickers");
        form->descriptionField()->setPlainText("Room 2, since Monday");
        // Must be shorter than the 1500 milliseconds the reply is held back below, so the app
        // gives up first.
        const std::chrono::milliseconds timeout(400);
        ApiService::instance().setTimeoutsForTesting(timeout, timeout, timeout);
        const auto usual = [] {
            ApiService::instance().setTimeoutsForTesting(ApiService::kRequestTimeout, ApiService::kAttachmentTimeout,
                                                         ApiService::kAvatarTimeout);
        };
        // Restores the timeouts however the test ends, as a failed check returns at once and
        // `ApiService` is shared with the tests that follow.
        const auto restore = qScopeGuard(usual);
        standin::HttpResponse late = standin::HttpResponse::json(201, QJsonObject{});
        // The handler runs first and stores the ticket, and then this reply is sent in place of
        // its own. With 1500 milliseconds of delay against a timeout of 400, the service has the
        // ticket while the app sees a failure.
        late.afterHandler = true;
        late.delayMs = 1500;
        fx->server().scriptNextReply("POST", "/api/tickets", late);
        // Answers the app's look into the list after the timeout. With the list, it could find the
        // ticket and report success; with 503, it cannot tell.
        fx->server().scriptNextReply("GET", "/api/tickets",
                                     standin::HttpResponse::json(503, QJsonObject{{"error", "List offline"}}));
        QSignalSpy finished(form, &CreateTicketScreen::submitFinished);
        // Keyboard focus is reported only for an active window, and both focus checks below depend
        // on it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        form->submitButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form->submitButton(), Qt::Key_Space);
        // While the ticket goes the page holds the keyboard, not the window's header.
        QVERIFY(!form->submitButton()->isEnabled());
        QVERIFY(QApplication::focusWidget()
                && (QApplication::focusWidget() == form || form->isAncestorOf(QApplication::focusWidget())));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(nav->currentLocation(), QStringLiteral("/app/support/create"));
        QCOMPARE(form->titleField()->text(), QStringLiteral("Projector flickers"));
        // The form stays: the keyboard is back on its button.
        QCOMPARE(QApplication::focusWidget(), form->submitButton());

        // The second submit needs the usual timeouts, or a slow machine could make it fail for a
        // reason the test is not about.
        usual();
        if (changed)
            form->titleField()->setText("Projector flickers and hums");
        form->submitButton()->click();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        const auto posts = requests("POST", "/api/tickets");
        QCOMPARE(posts.size(), 2);
        const QByteArray firstId = posts.at(0).header("Idempotency-Key");
        QVERIFY(!firstId.isEmpty());
        // Covers both cases in one line: the ids must be equal when the form is unchanged, and
        // different when it was edited.
        QCOMPARE(posts.at(1).header("Idempotency-Key") == firstId, !changed);
        // The file went up once; the second try sent what it became.
        QCOMPARE(requests("POST", "/api/upload/attachment").size(), withFile ? 1 : 0);
        const QString staff = reviewtest::signIn(*service, QStringLiteral("sofia.support"));
        // Counted in the service and not in the app, since two requests were received in either
        // case. The prefix matches both titles, so the changed form gives 2 and the same form 1.
        int stored = 0;
        for (const QJsonValue &v : array(reviewtest::call(*service, "GET", "/api/tickets", {}, staff)))
            if (v.toObject()["title"].toString().startsWith("Projector flickers"))
                ++stored;
        QCOMPARE(stored, changed ? 2 : 1);
    }

    // Goes through two failures in turn: empty fields, stopped before a request is made, and then
    // an error from the service, after which the form must be usable again with its text in place.
    void theCreateFormKeepsTheTextOnFailure()
    {
        // Set before signing in, so the fake is already failing when the form asks for the
        // device's details.
        device->failure = QStringLiteral("no facts");
        signInApp("ueli.user");
        nav->go("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QTRY_VERIFY(form->detectionDone());

        runTask(form->_submitTicket());
        QVERIFY(form->titleError()->isVisible());
        QCOMPARE(form->titleError()->text(), QStringLiteral("Please enter a title"));
        QVERIFY(form->descriptionError()->isVisible());
        QVERIFY(requests("POST", "/api/tickets").isEmpty());

        form->titleField()->setText("Title");
        form->descriptionField()->setPlainText("Text");
        fx->server().scriptNextReply("POST", "/api/tickets",
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "Storage offline"}}));
        runTask(form->_submitTicket());
        QVERIFY(!form->isSubmitting());
        QVERIFY(form->submitButton()->isEnabled());
        QCOMPARE(form->titleField()->text(), QStringLiteral("Title"));
        QCOMPARE(nav->currentLocation(), QStringLiteral("/app/support/create"));
        const QJsonObject body = QJsonDocument::fromJson(requests("POST", "/api/tickets").last().body).object();
        QVERIFY(!body.contains("attachments"));
        // A machine that cannot be described still sends what the app knows, with the
        // failure in place of the machine's facts.
        QVERIFY(body["deviceInfo"]["error"].toString().contains("no facts"));
        QVERIFY(!body["deviceInfo"].toObject().contains("computerName"));
        QCOMPARE(body["platform"].toString(), QStringLiteral("LINUX"));
    }

    // Runs the page once for each kind of user. The staff flag has to arrive in two places: the
    // screen itself and the options given to the conversation.
    void theTicketPage_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << "ana.admin" << true;
        QTest::newRow("support") << "sofia.support" << true;
        QTest::newRow("requester") << "ueli.user" << false;
    }
    void theTicketPage()
    {
        QFETCH(QString, login);
        QFETCH(bool, admin);
        signInApp(login);
        nav->go("/app/support/t-1");
        auto *screen = page<TicketDetailScreen>();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->referenceChip());
        QCOMPARE(screen->referenceChip()->code(), QStringLiteral("SUP-0001"));
        QCOMPARE(screen->chatIsAdmin(), admin);
        QCOMPARE(chatAdminFlags, QList<bool>({admin}));
        // Opened directly, the back arrow leads to the list.
        screen->backButton()->click();
        QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
    }

    // On a narrow window the conversation on the ticket page shows its own back arrow
    // (it is given no callback): it closes the page, opened directly or from the list.
    void theChatsArrowClosesTheTicketPage_data()
    {
        QTest::addColumn<bool>("fromTheList");
        QTest::newRow("opened directly") << false;
        QTest::newRow("opened from the list") << true;
    }
    void theChatsArrowClosesTheTicketPage()
    {
        QFETCH(bool, fromTheList);
        chatBuilder = TicketChatView::chatBuilder();
        signInApp("ueli.user", {480, 800});
        if (fromTheList) {
            openInbox();
            // `push()` leaves the list beneath the ticket page, while `go()` below opens the page
            // with no list under it. The arrow has to end at the list in both cases, so it cannot
            // rely on a page to return to.
            nav->push("/app/support/t-1");
        } else {
            nav->go("/app/support/t-1");
        }
        auto *screen = page<TicketDetailScreen>();
        QTRY_VERIFY(!screen->isLoading());
        QAbstractButton *back = nullptr;
        QTRY_VERIFY((back = screen->findChild<QAbstractButton *>("ticketChatBack")) && back->isVisible());
        back->click();
        QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/support"));
    }

    void theTicketPageWithoutItsHeader()
    {
        // An empty builder makes the page fall back to its own placeholder. With the ticket
        // request failing as well, the page must still finish loading, without a reference chip
        // but with its conversation area.
        chatBuilder = {};
        signInApp("ueli.user");
        fx->server().scriptNextReply("GET", "/api/tickets/t-1",
                                     standin::HttpResponse::json(500, QJsonObject{{"error", "down"}}));
        nav->go("/app/support/t-1");
        auto *screen = page<TicketDetailScreen>();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->referenceChip());
        QVERIFY(screen->chatArea());
        QCOMPARE(screen->chatArea()->objectName(), QStringLiteral("ticketChatPlaceholder"));
    }

    // A screen reader reads the whole window after every step of adding a picture (as
    // it does on every focus change): nothing it reads may be gone.
    void theCreateFormStaysReadableWhileAPictureIsAdded()
    {
        auto picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("desk.png")));
        picker->answer = dir.filePath("desk.png");
        signInApp("ueli.user");
        // Walks the accessibility tree of the whole window. Its main purpose is to touch each
        // element, so one that refers to a destroyed widget shows up here.
        const auto read = [&] { QVERIFY(!testsupport::accessibilityTree(window.get()).isEmpty()); };
        openInbox();
        read();
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());
        read();
        form->addButton()->click();
        QWidget *option = nullptr;
        QTRY_VERIFY((option = window->findChild<QWidget *>("pickImage")) && option->isVisible());
        read();
        // Chooses the picture, and the reading that follows does not wait, so the tree is walked
        // while the dialog may still be closing.
        QMetaObject::invokeMethod(option, "click");
        read();
        QTRY_COMPARE(form->pickedFiles().size(), 1);
        read();
        QTRY_VERIFY(!window->findChild<QWidget *>("attachmentPickerDialog"));
        read();
        // A second picture, then one removed: cells come and go.
        form->addButton()->click();
        QTRY_VERIFY((option = window->findChild<QWidget *>("pickImage")) && option->isVisible());
        QMetaObject::invokeMethod(option, "click");
        QTRY_COMPARE(form->pickedFiles().size(), 2);
        read();
        form->_removeAttachment(0);
        read();
        // Widgets handed to `deleteLater()` stay until the event loop gets to them. Forcing the
        // deletion here gives one reading with the removed cell still pending and one after it is
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        read();
        FilePicker::setInstance(nullptr);
    }

    // At a 960-pixel window every row of the lists is seen whole (time and unread
    // count included), nothing scrolls sideways and "New Ticket" is not cut.
    void theListsFitA960PixelWindow_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("requester") << "ueli.user";
        QTest::newRow("support") << "sofia.support";
    }
    void theListsFitA960PixelWindow()
    {
        // A ticket is opened first, because the conversation then takes its share of the 960
        // pixels and leaves the list at its tightest.
        QFETCH(QString, login);
        signInApp(login, {960, 700});
        TicketInbox *view = openInbox();
        view->selectTicket(view->tickets().first().id());
        auto *scroll = view->findChild<QScrollArea *>("ticketListScroll");
        QVERIFY(scroll);
        QTRY_VERIFY(scroll->isVisible());
        const int visibleWidth = scroll->viewport()->width();
        QVERIFY2(scroll->widget()->width() <= visibleWidth,
                 qPrintable(QStringLiteral("rows %1 in %2").arg(scroll->widget()->width()).arg(visibleWidth)));
        for (auto *row : scroll->widget()->findChildren<TicketRow *>())
            QVERIFY2(row->mapTo(scroll->viewport(), QPoint(row->width(), 0)).x() <= visibleWidth, qPrintable(row->objectName()));
        // Staff have no visible "New Ticket" button, so its width is checked only where it is
        // shown.
        if (auto *button = view->findChild<QPushButton *>("newTicketButton"); button && button->isVisible())
            QVERIFY2(button->width() >= button->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 of %2").arg(button->width()).arg(button->sizeHint().width())));
        // The whole page stays within the window.
        QWidget *pane = view->findChild<QWidget *>("ticketDetailPane");
        QVERIFY(pane);
        QVERIFY2(pane->mapTo(window.get(), QPoint(pane->width(), 0)).x() <= window->width(),
                 qPrintable(QStringLiteral("%1").arg(pane->mapTo(window.get(), QPoint(pane->width(), 0)).x())));
    }

    // With a conversation open, the list pane and the conversation stand side by side
    // in every language from a small window up: neither is drawn over the other, the
    // conversation has the room it needs, and the list's head is whole, its title on at
    // most two lines and "New Ticket" inside the pane.
    void thePanesShareTheWindowInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void thePanesShareTheWindowInEveryLanguage()
    {
        QFETCH(QString, language);
        chatBuilder = TicketChatView::chatBuilder();
        signInApp("ueli.user", {1200, 800});
        TicketInbox *view = openInbox();
        view->selectTicket("t-1");
        TicketChatView *chat = nullptr;
        QTRY_VERIFY((chat = view->findChild<TicketChatView *>()) && chat->state()->ticket() && !chat->state()->loading());
        // The language changes with the conversation open, as a user changes it.
        L10n::setLanguage(language);
        nav->refresh();
        QCOMPARE(view->findChild<QPushButton *>("newTicketButton")->text(), L10n::tr("New Ticket"));

        auto *pane = view->findChild<QWidget *>("ticketListPane");
        auto *detail = view->findChild<QWidget *>("ticketDetailPane");
        auto *title = view->findChild<QLabel *>("ticketListTitle");
        auto *button = view->findChild<QPushButton *>("newTicketButton");
        auto *search = view->findChild<QLineEdit *>("ticketSearchField");
        QVERIFY(pane && detail && title && button && search);
        // `QRect::right()` is the last pixel inside, so a widget that starts at 0 and fills a pane
        // of 300 ends at 299 and passes with the strict comparison.
        const auto inPane = [&](QWidget *w) {
            const QRect r(w->mapTo(pane, QPoint(0, 0)), w->size());
            return r.left() >= 0 && r.right() < pane->width();
        };
        // Down to the smallest wide window, with and without the side menu, and back up.
        for (const QSize size : {QSize(1200, 800), QSize(900, 700), QSize(800, 1000), QSize(775, 700), QSize(700, 700),
                                 QSize(600, 700), QSize(910, 700), QSize(900, 700)}) {
            window->resize(size);
            nav->setGeometry(QRect(QPoint(0, 0), size));
            // Applies the pending layout work at once, so the positions below belong to the new
            // size.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(!view->isNarrow());
            const QString where = QStringLiteral("%1 at %2 wide: ").arg(language).arg(size.width());
            // Both edges are mapped into the same view, as positions inside different parents
            // cannot be compared. Equal values mean that the panes touch, which is allowed.
            const int paneRight = pane->mapTo(view, QPoint(pane->width(), 0)).x();
            const int detailLeft = detail->mapTo(view, QPoint(0, 0)).x();
            QVERIFY2(paneRight <= detailLeft,
                     qPrintable(where + QStringLiteral("list ends at %1, conversation starts at %2").arg(paneRight).arg(detailLeft)));
            QVERIFY2(detail->width() >= detail->minimumSizeHint().width(),
                     qPrintable(where + QStringLiteral("conversation %1 of %2").arg(detail->width()).arg(detail->minimumSizeHint().width())));
            QVERIFY2(detail->mapTo(view, QPoint(detail->width(), 0)).x() <= view->width(), qPrintable(where));
            QVERIFY2(button->width() >= button->sizeHint().width() && inPane(button),
                     qPrintable(where + QStringLiteral("button %1 of %2").arg(button->width()).arg(button->sizeHint().width())));
            QVERIFY2(inPane(title) && inPane(search), qPrintable(where));
            QVERIFY2(title->height() >= title->heightForWidth(title->width()), qPrintable(where + QStringLiteral("title cut")));
            // Less than three line heights means at most two lines. With a line spacing of 20
            // pixels, a title of 40 passes and one of 60 does not.
            QVERIFY2(title->heightForWidth(title->width()) < 3 * title->fontMetrics().lineSpacing(),
                     qPrintable(where + QStringLiteral("title of %1 pixels").arg(title->heightForWidth(title->width()))));
        }
    }

    // Beside the list the conversation is narrower than a bubble may be on such a
    // window: long messages wrap inside it, in every language, at every width and while
    // the window is resized, and the newest message stays in view.
    void longMessagesWrapInsideTheChatPane_data()
    {
        QTest::addColumn<QString>("language");
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void longMessagesWrapInsideTheChatPane()
    {
        QFETCH(QString, language);
        chatBuilder = TicketChatView::chatBuilder();
        signInApp("ueli.user", {1200, 800});
        L10n::setLanguage(language);
        nav->refresh();
        // Uses a translated sentence four times over, so the message is long in the language under
        // test, with that language's own word lengths. It is posted before the inbox opens, so it
        // is there when the conversation loads.
        const QString sentence = L10n::tr("Open a ticket and the support team answers here.");
        runTask(ApiService::instance().post(QStringLiteral("/api/tickets/t-1/messages"),
                                            QJsonObject{{"content", QStringList(4, sentence).join(u' ')}}));
        TicketInbox *view = openInbox();
        view->selectTicket("t-1");
        TicketChatView *chat = nullptr;
        QTRY_VERIFY((chat = view->findChild<TicketChatView *>()) && chat->state()->ticket() && !chat->state()->loading()
                    && chat->contentShown());
        QVERIFY(chat->messageRow("m-chat-5") > 0);
        QScrollBar *bar = chat->conversation()->verticalScrollBar();
        for (const QSize size : {QSize(1200, 800), QSize(900, 700), QSize(800, 700), QSize(700, 700), QSize(800, 1000),
                                 QSize(900, 700), QSize(1200, 800), QSize(800, 700)}) {
            window->resize(size);
            nav->setGeometry(QRect(QPoint(0, 0), size));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QVERIFY(!view->isNarrow());
            const QString where = QStringLiteral("%1 at %2 wide: ").arg(language).arg(size.width());
            // The bubbles may need a few rounds of layout after a resize, so the check is
            // repeated. The message calls `outOfRoom()` again to name the bubbles that did not
            // fit.
            QTRY_VERIFY2(chat_bubbles::outOfRoom(chat).isEmpty(),
                         qPrintable(where + chat_bubbles::outOfRoom(chat).join(u"; ")));
            // A resize changes the height of wrapped messages and with it the scroll range. The
            // view must move along to the new end, or the newest message would drop out of sight.
            QTRY_COMPARE(bar->value(), bar->maximum());
        }
    }

    // The heading of the archived conversations keeps its whole text in every language,
    // for the requester (a plain separator) and for staff (the folding header): a list
    // too narrow for it on one line wraps it between words, and the row grows to hold the
    // lines.
    void theArchivedHeadingKeepsItsWholeText_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("language");
        for (const char *login : {"ueli.user", "sofia.support"})
            for (const char *language : {"en", "fr", "ta", "ml"})
                QTest::addRow("%s %s", login, language) << QString::fromLatin1(login) << QString::fromLatin1(language);
    }
    // Both kinds of heading are tested by one function, which takes whichever the signed-in user's
    // view contains and applies the same rules to its lines and text box.
    void theArchivedHeadingKeepsItsWholeText()
    {
        QFETCH(QString, login);
        QFETCH(QString, language);
        signInApp(login, {1600, 1000});
        L10n::setLanguage(language);
        nav->refresh();
        TicketInbox *view = openInbox();
        const QString whole = L10n::tr("Archived Conversations");
        const auto letters = [](QString s) { return s.remove(QLatin1Char(' ')); };
        // What is wrong with the heading now, or nothing.
        const auto problem = [&]() -> QString {
            QStringList lines;
            QRectF box;
            QWidget *row = nullptr;
            if (auto *separator = view->findChild<ArchivedSeparator *>("archivedSeparator")) {
                lines = separator->textLines();
                box = separator->textRect();
                row = separator;
            } else if (auto *header = view->findChild<ArchivedHeaderRow *>("archivedHeader")) {
                lines = header->textLines();
                box = header->textRect();
                row = header;
                // The count stays whole in the row, clear of the arrow at its end.
                const QRectF count = header->countRect();
                // Keeps 40 pixels free at the right for the arrow. In a row 300 wide, the count
                // must end at 260 or before.
                if (!QRectF(header->rect()).adjusted(0, 0, -40, 0).contains(count))
                    return QStringLiteral("count at %1,%2 in a row of %3x%4")
                        .arg(count.x()).arg(count.y()).arg(header->width()).arg(header->height());
            }
            if (!row || !row->isVisible())
                return QStringLiteral("no archived heading");
            // Compares without spaces first, which finds missing or shortened text wherever the
            // lines break. The next check puts spaces between the lines: "Archived|Conversations"
            // passes, while "Archived Conver|sations" has the right letters but breaks a word.
            if (letters(lines.join(QString())) != letters(whole))
                return QStringLiteral("shows \"%1\"").arg(lines.join(u'|'));
            // A line ends between two words, never inside one.
            if (lines.join(u' ') != whole.simplified())
                return QStringLiteral("breaks a word: \"%1\"").arg(lines.join(u'|'));
            if (!QRectF(row->rect()).contains(box))
                return QStringLiteral("text of %1x%2 in a row of %3x%4")
                    .arg(box.width()).arg(box.height()).arg(row->width()).arg(row->height());
            // The row itself lies inside the list it belongs to.
            QWidget *viewport = row->parentWidget()->parentWidget();
            if (row->mapTo(viewport, QPoint(row->width(), 0)).x() > viewport->width())
                return QStringLiteral("row of %1 in a list of %2").arg(row->width()).arg(viewport->width());
            return {};
        };
        for (const QSize size : {QSize(1600, 1000), QSize(900, 700), QSize(1200, 800), QSize(480, 800),
                                 QSize(1600, 1000)}) {
            window->resize(size);
            nav->setGeometry(QRect(QPoint(0, 0), size));
            const QString where = QStringLiteral("%1 at %2x%3: ").arg(language).arg(size.width()).arg(size.height());
            QTRY_VERIFY2(problem().isEmpty(), qPrintable(where + problem()));
        }
    }

    // While a submit runs the button shows its small progress circle before the text;
    // a picked picture opens on a local page that zooms between half and four times,
    // and a video there reads "Preview not available".
    void aVideoCellKeepsItsIconClearOfThePlaySymbol_data()
    {
        // The side of a square cell in pixels. The smallest one leaves the least room between the
        // icon, the play symbol and the extension.
        QTest::addColumn<int>("side");
        QTest::newRow("smallest") << 60;
        QTest::newRow("dialog") << 110;
        QTest::newRow("wide") << 200;
    }

    void aVideoCellKeepsItsIconClearOfThePlaySymbol()
    {
        QFETCH(int, side);
        // Two pixels of margin on each side: a cell of 60 gives a box of 56 by 56 from (2, 2),
        // with its centre at (30, 30), where the play symbol has to be.
        const QRectF box(2, 2, side - 4, side - 4);
        const auto at = AttachmentCell::layout(box, true);
        QVERIFY(box.contains(at.icon) && box.contains(at.extension) && box.contains(at.play));
        QVERIFY(!at.play.intersects(at.icon));
        QVERIFY(!at.play.intersects(at.extension));
        // Without a least height, the parts could avoid each other simply by shrinking to nothing.
        QVERIFY(at.icon.height() >= 14 && at.extension.height() >= 14);
        QCOMPARE(at.play.center(), box.center());
    }

    void theCreateFormShowsProgressAndPreviews()
    {
        signInApp("ueli.user");
        openInbox();
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());
        QTemporaryDir dir;
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QVERIFY(picture.save(dir.filePath("desk.png")));
        // The contents are no video, so the cell and the preview have just the file's name to go
        // by. The size given below, 10, is the length of this text.
        QFile clip(dir.filePath("clip.mp4"));
        QVERIFY(clip.open(QIODevice::WriteOnly));
        clip.write("not a film");
        clip.close();
        form->addPickedFiles({PickedFile{dir.filePath("desk.png"), "desk.png", QFileInfo(dir.filePath("desk.png")).size()},
                              PickedFile{clip.fileName(), "clip.mp4", 10}});

        form->grid()->cell(0)->click();
        LocalPreviewPage *preview = nullptr;
        QTRY_VERIFY((preview = window->findChild<LocalPreviewPage *>()) && preview->isVisible());
        QVERIFY(preview->showsPicture());
        // Values outside the range are brought to the nearest limit and not refused: 10 becomes
        // 4.0 and 0.1 becomes 0.5.
        preview->setZoom(10);
        QCOMPARE(preview->zoom(), 4.0);
        preview->setZoom(0.1);
        QCOMPARE(preview->zoom(), 0.5);
        QTest::keyClick(preview, Qt::Key_Escape);
        // A closed page may be hidden for a moment before it is deleted, and either state counts
        // as closed.
        QTRY_VERIFY(!window->findChild<LocalPreviewPage *>() || !window->findChild<LocalPreviewPage *>()->isVisible());
        form->grid()->cell(1)->click();
        QTRY_VERIFY((preview = window->findChild<LocalPreviewPage *>()) && preview->isVisible());
        QVERIFY(!preview->showsPicture());
        auto *none = preview->findChild<QLabel *>("localPreviewUnavailable");
        QVERIFY(none && none->isVisible());
        QCOMPARE(none->text(), QStringLiteral("Preview not available"));
        preview->backButton()->click();
        QTRY_VERIFY(!window->findChild<LocalPreviewPage *>() || !window->findChild<LocalPreviewPage *>()->isVisible());

        auto held = std::make_shared<bool>(true);
        CreateTicketScreen::setUploaderForTesting([held](const PickedFile &file) -> QCoro::Task<QJsonObject> {
            while (*held)
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            QFile f(file.path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            co_return co_await ApiService::instance().uploadAttachment(bytes, file.fileName);
        });
        form->titleField()->setText("Desk");
        form->descriptionField()->setPlainText("Wobbles");
        QVERIFY(!form->submitSpinner()->isVisible());
        form->submitButton()->click();
        QTRY_VERIFY(form->submitSpinner()->isVisible());
        QCOMPARE(form->submitButton()->text(), QStringLiteral("Uploading files..."));
        const QRect ring = form->submitSpinner()->geometry();
        // The text is centred, so it starts at half of what it leaves free: in a button of 200
        // pixels, a text of 120 starts at 40. The circle must end before that point.
        const int textLeft = (form->submitButton()->width()
                              - form->submitButton()->fontMetrics().horizontalAdvance(form->submitButton()->text()))
                             / 2;
        QVERIFY2(ring.right() < textLeft, qPrintable(QStringLiteral("%1 / %2").arg(ring.right()).arg(textLeft)));
        *held = false;
        // Waits for the ticket, so the upload has read its files before the temporary folder is
        // removed at the end of the test.
        QTRY_COMPARE(requests("POST", "/api/tickets").size(), 1);
    }

    // A file chosen with the mouse in the picker gives the keyboard back to the button
    // that opened it, however its words changed ("Add Media" became "Add More").
    void aPickedFileGivesTheKeyboardBackToTheAddButton()
    {
        auto picker = std::make_shared<fakes::FakeFilePicker>();
        FilePicker::setInstance(picker);
        // The picker is shared by the whole process, and a failed check leaves the test early, so
        // the guard puts the usual one back in either case.
        const auto restore = qScopeGuard([] { FilePicker::setInstance(nullptr); });
        QTemporaryDir dir;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir.filePath("desk.png")));
        picker->answer = dir.filePath("desk.png");
        signInApp("ueli.user");
        openInbox();
        nav->push("/app/support/create");
        auto *form = page<CreateTicketScreen>();
        QVERIFY(form);
        QTRY_VERIFY(form->detectionDone());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The first round changes the button's words from "Add Media" to "Add More", and the
        // second leaves them as they are. The focus must return in both.
        for (int round = 1; round <= 2; ++round) {
            QTest::mouseClick(form->addButton(), Qt::LeftButton);
            QWidget *option = nullptr;
            QTRY_VERIFY((option = window->findChild<QWidget *>("pickImage")) && option->isVisible());
            // A real mouse click is used, because it can move the keyboard focus on its way, which
            // a direct call to the option would not do.
            QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
            QTRY_COMPARE(int(form->pickedFiles().size()), round);
            QTRY_VERIFY(!window->findChild<QWidget *>("attachmentPickerDialog"));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->addButton()));
        }
    }
};

// Supplies `main()` with a `QApplication` and runs the private slots as tests. The `.moc` include
// after it is needed because a class with `Q_OBJECT` is declared in this source file and not in a
// header.
QTEST_MAIN(TestTicketsScreens)
#include "tst_tickets_screens.moc"
