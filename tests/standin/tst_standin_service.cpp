#include "standin_service.h"
#include "wire_names.h"

#include "models/room_booking.h"
#include "models/ticket_enums.h"
#include "models/user.h"
#include "services/areas/approval_areas.h"
#include "services/tickets/media_rules.h"
#include "support/booking_bodies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using standin::HttpRequest;
using standin::HttpResponse;
using standin::StandinService;

namespace {

// A body that is not a JSON object, or does not parse, gives an empty object, so a lookup in it
// yields an undefined value and the comparison fails instead of crashing.
QJsonObject object(const HttpResponse &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

// Any reply that is not a map is taken as a bare array. A map without "bookings", such as an error
// reply, gives an empty array, so a loop over the result checks nothing by itself; pair it with a
// size or contains check.
QJsonArray array(const HttpResponse &r)
{
    // Lists of bookings arrive as the "bookings" member of a map.
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    return doc.isObject() ? doc.object().value(QStringLiteral("bookings")).toArray() : doc.array();
}

// The first header of that name wins, whatever its letter case. A missing header and an empty one
// both come back empty, which is how the tests check that no cookie was set.
QByteArray header(const HttpResponse &r, const QByteArray &name)
{
    for (const auto &h : r.headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// Copies the app's name table for an enum into strings, in table order, so it can be compared with
// the lists the service keeps.
template <typename Enum>
QStringList wireNames()
{
    QStringList out;
    for (const QLatin1StringView name : json::WireNames<Enum>::names)
        out << QString(name);
    return out;
}

// Keeps the order of the reply, which the notification tests compare; an item without an id adds
// an empty string.
QStringList ids(const QJsonArray &list)
{
    QStringList out;
    for (const QJsonValue &v : list)
        out << v.toObject().value(QStringLiteral("id")).toString();
    return out;
}

// The seed's passwords, so tests read them from the same place the banner does.
QString passwordOf(const StandinService &service, const QString &login)
{
    // The comparison is exact, letter case included, so a login typed as an e-mail or in capitals
    // must be reduced to its short form first.
    for (const auto &a : service.demoAccounts())
        if (a.login == login)
            return a.password;
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, and one with a _data twin once per row. The functions
// above the slots section are plain helpers and are not run by themselves.
class TestStandinService : public QObject
{
    Q_OBJECT

    std::unique_ptr<StandinService> service;

    // Sends one request with no peer address set. When the service does not take the route, the
    // empty optional becomes a 404 saying "no route", so a 404 from here covers both a missing
    // record and a missing route. Tests that must tell them apart call handle() directly.
    HttpResponse call(const QByteArray &method, const QByteArray &target, const QJsonObject &body = {},
                      const QString &session = {})
    {
        HttpRequest r;
        r.method = method;
        r.target = target;
        // POST and PATCH carry a JSON body even when the test gives no fields, as "{}". GET and
        // DELETE without fields go out with neither body nor content type.
        if (!body.isEmpty() || method == "POST" || method == "PATCH") {
            r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        }
        // Another cookie stands before the session's, so the service has to look auth_session up
        // by name and not just read the start of the header.
        if (!session.isEmpty())
            r.headers.append(qMakePair(QByteArray("Cookie"), "theme=dark; auth_session=" + session.toUtf8()));
        const std::optional<HttpResponse> reply = service->handle(r);
        return reply ? *reply : HttpResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("no route")}});
    }

    // Signs in from a chosen peer address, which the throttle counts by and call() leaves unset.
    // It returns the whole reply, so a refusal can be told from a hold: 401 against 429.
    HttpResponse signInFrom(const QString &address, const QString &login, const QString &password)
    {
        HttpRequest r;
        r.method = "POST";
        r.target = "/api/auth/login";
        r.peerAddress = address;
        r.body = QJsonDocument(QJsonObject{{"email", login}, {"password", password}}).toJson(QJsonDocument::Compact);
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        return *service->handle(r);
    }

    // Returns the token from the reply's body, or an empty string when the sign-in is refused. An
    // empty password means the seed's one, so a truly empty password cannot be sent through here,
    // and after a password change the default is the old one.
    QString signIn(const QString &login, const QString &password = {})
    {
        const HttpResponse r = call("POST", "/api/auth/login",
                                    {{QStringLiteral("email"), login},
                                     {QStringLiteral("password"), password.isEmpty() ? passwordOf(*service, login) : password}});
        return object(r).value(QStringLiteral("sessionCookie")).toObject().value(QStringLiteral("value")).toString();
    }

    // Builds a multipart/form-data body by hand. A text field named "note" comes before the file,
    // so the service has to choose the part by its name, not its position. The file part is
    // declared as text/html whatever it holds, so the types the tests expect cannot come from that
    // header.
    HttpResponse upload(const QByteArray &route, const QString &session, const QByteArray &fileName,
                        const QByteArray &data, const QByteArray &partName = "file")
    {
        // Each delimiter in the body is "--" plus this text, six dashes in all.
        // uploadIsStoredExactly_data() builds its near misses from the same letters, so the two
        // must change together.
        const QByteArray boundary = "----orvela-test-7f3a";
        QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n";
        // The line break before the closing delimiter belongs to the delimiter, not to the file,
        // so the stored file must end where data ends. The file name goes in unescaped: a double
        // quote in it would end the name early.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + partName + "\"; filename=\""
            + fileName + "\"\r\nContent-Type: text/html\r\n\r\n" + data + "\r\n--" + boundary + "--\r\n";
        HttpRequest r;
        r.method = "POST";
        r.target = route;
        r.body = body;
        r.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                     {"Cookie", "auth_session=" + session.toUtf8()}};
        return *service->handle(r);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, but runs a _data function
    // ahead of it. Rows therefore cannot count on a fresh service and use static functions or
    // leave values to be looked up in the test.
    void init() { service = std::make_unique<StandinService>(); }

    // Guards the demo data the other tests lean on: if a role, an access state or a booking status
    // loses its last sample, it shows here first.
    void seedCoversEveryRoleAndState()
    {
        QSet<QString> roles;
        bool multiRole = false;
        QStringList states;
        for (const auto &a : service->demoAccounts()) {
            for (const QString &r : a.roles)
                roles.insert(r);
            // One account with several roles is enough; switching the active role can only be
            // tested with such an account.
            multiRole |= a.roles.size() > 1;
            // Joins the access state and the password flag into one word, so an approved account
            // that must change its password reads "APPROVED+change" and is not mistaken for a
            // plain "APPROVED" one.
            states << a.accessStatus + (a.mustChangePassword ? QStringLiteral("+change") : QString());
        }
        // Whole sets are compared, so a role added to the seed fails here as well as one that is
        // gone.
        QCOMPARE(roles, (QSet<QString>{"ADMIN", "MANAGER", "SUPPORT", "USER", "KIOSK"}));
        QVERIFY(multiRole);
        QVERIFY(states.contains("PENDING"));
        QVERIFY(states.contains("REJECTED"));
        QVERIFY(states.contains("APPROVED+change"));

        const QString admin = signIn("ana.admin");
        QSet<QString> statuses;
        for (const QJsonValue &b : array(call("GET", "/api/bookings", {}, admin))) {
            statuses.insert(b[QStringLiteral("status")].toString());
            QVERIFY(!b[QStringLiteral("attendees")].toArray().isEmpty());
        }
        // The set drops repeats, so this counts distinct statuses: more bookings in a status
        // already seen leave it at seven, and a new status makes it eight.
        QCOMPARE(statuses.size(), 7);
        const QJsonArray tickets = array(call("GET", "/api/tickets", {}, admin));
        QVERIFY(!tickets.isEmpty());
        QVERIFY(!tickets[0][QStringLiteral("messages")].toArray().isEmpty());
        QSet<QString> roomStatuses;
        // A room that carries no status is counted as PENDING, so one of the six distinct values
        // below may come from an absent field.
        for (const QJsonValue &rb : array(call("GET", "/api/rooms", {}, admin)))
            roomStatuses.insert(rb[QStringLiteral("status")].toString(QStringLiteral("PENDING")));
        QCOMPARE(roomStatuses.size(), 6);
    }

    // The service's fixed names are the app's wire names, list by list: a status, role,
    // area or room that one side knows and the other does not is a reply the app cannot
    // read or a request the service refuses. The rooms are the seed's, as the service
    // reads them.
    void namesAreTheAppsWireNames_data()
    {
        QTest::addColumn<QStringList>("service");
        QTest::addColumn<QStringList>("app");
        // From here on, each row puts the service's list first and the app's second. Their order
        // does not matter, because the test sorts both.
        QTest::newRow("ticket statuses") << standin::detail::ticketStatuses() << wireNames<TicketStatus>();
        QTest::newRow("roles") << standin::detail::roleNames() << wireNames<UserRole>();
        QStringList areas;
        for (const ApprovalAreaInfo &a : areasInfo())
            areas << AreaAprovacaoX::code(a.area);
        QTest::newRow("approval areas") << standin::detail::areaCodes() << areas;
        QStringList seeded;
        // demoSeed() is static, so the rooms can be read while the rows are being built, without a
        // service object.
        for (const QJsonValue &v : StandinService::demoSeed().value(QStringLiteral("rooms")).toArray())
            seeded << v[QStringLiteral("type")].toString();
        QStringList rooms;
        for (const RoomType room : RoomBooking::rooms())
            rooms << RoomBooking::code(room);
        QTest::newRow("rooms") << seeded << rooms;
    }
    void namesAreTheAppsWireNames()
    {
        QFETCH(QStringList, service);
        QFETCH(QStringList, app);
        // Two empty lists would compare equal, so an app table that came back empty has to fail
        // here on its own.
        QVERIFY(!app.isEmpty());
        // Sorting both sides lets the service and the app declare names in different orders, while
        // a missing, extra or repeated name still fails the comparison.
        service.sort();
        app.sort();
        QCOMPARE(service, app);
    }

    // Both sides end a conversation at the same statuses: the app stops offering to
    // write exactly where the service starts refusing a requester's message.
    void closedStatusesAreTheApps()
    {
        for (std::size_t i = 0; i < json::WireNames<TicketStatus>::names.size(); ++i) {
            const QString name(json::WireNames<TicketStatus>::names[i]);
            // The position in the name table is used as the enumerator's value, so this holds only
            // while the table follows the order of TicketStatus. The name is passed along so that
            // a failure says which status differs.
            QVERIFY2(standin::detail::isClosedTicket(name) == isClosed(TicketStatus(i)), qPrintable(name));
        }
    }

    // The two error columns matter for refused rows and the last two for rows with status 200; the
    // other pair is left blank. A blank errorHas matches any text, and a blank errorLacks is
    // skipped.
    void signInOutcomes_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password"); // empty: the seed's own
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorHas");
        QTest::addColumn<QString>("errorLacks");
        QTest::addColumn<QString>("accessStatus");
        QTest::addColumn<bool>("mustChange");

        QTest::newRow("approved") << "ana.admin" << "" << 200 << "" << "" << "APPROVED" << false;
        QTest::newRow("login as a whole e-mail in capitals") << "Ana.Admin@corp.example" << "" << 200 << "" << ""
                                                             << "APPROVED" << false;
        QTest::newRow("wrong password") << "ana.admin" << "Admin#2025y" << 401 << "Invalid credentials"
                                        << "pending approval" << "" << false;
        // An unknown name gets the same status and wording as a wrong password, so the reply does
        // not tell which names have an account.
        QTest::newRow("unknown user") << "nobody.here" << "Admin#2025x" << 401 << "Invalid credentials"
                                      << "Account created" << "" << false;
        QTest::newRow("pending") << "pedro.pending" << "" << 401 << "pending approval" << "Account created" << ""
                                 << false;
        // The state of an account is told only to someone who knows its password: the same login
        // with the right one, in the row before, reads "pending approval".
        QTest::newRow("pending, wrong password tells nothing") << "pedro.pending" << "Wrong#2025x" << 401
                                                               << "Invalid credentials" << "pending approval" << ""
                                                               << false;
        QTest::newRow("just created") << "nina.new" << "" << 401 << "Account created" << "" << "" << false;
        // A rejected user is let in because asking again needs a session; rejectedUserAsksAgain()
        // shows what that session can and cannot open.
        QTest::newRow("rejected gets a session") << "rita.rejected" << "" << 200 << "" << "" << "REJECTED" << false;
        QTest::newRow("must change password") << "carla.change" << "" << 200 << "" << "" << "APPROVED" << true;
        // Disabled answers 403 where the other refusals in this table answer 401: the password was
        // right, but the account may not be used.
        QTest::newRow("disabled") << "ivo.inactive" << "" << 403 << "disabled" << "" << "" << false;
    }

    // Refused rows stop after checking that nothing of a session or user leaks into the reply.
    // Rows with status 200 go on to compare the user, the token and the cookie, then use the
    // token.
    void signInOutcomes()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, errorHas);
        QFETCH(QString, errorLacks);
        QFETCH(QString, accessStatus);
        QFETCH(bool, mustChange);

        const QString pw = password.isEmpty() ? passwordOf(*service, QString(login).toLower().section(u'@', 0, 0)) : password;
        const HttpResponse r = call("POST", "/api/auth/login", {{"email", login}, {"password", pw}});
        QCOMPARE(r.status, status);
        const QJsonObject body = object(r);
        const QString cookie = QString::fromUtf8(header(r, "Set-Cookie"));
        if (status != 200) {
            QVERIFY2(body["error"].toString().contains(errorHas), qPrintable(body["error"].toString()));
            if (!errorLacks.isEmpty())
                QVERIFY(!body["error"].toString().contains(errorLacks));
            // A refused sign-in must set no cookie; otherwise a client could hold a session
            // although the body says no.
            QVERIFY(cookie.isEmpty());
            QVERIFY(!body.contains("user"));
            return;
        }
        const QJsonObject user = body["user"].toObject();
        QCOMPARE(user["accessStatus"].toString(), accessStatus);
        QCOMPARE(user["mustChangePassword"].toBool(), mustChange);
        if (accessStatus == "REJECTED")
            QVERIFY(!user["accessRejectionReason"].toString().isEmpty());
        const QString token = body["sessionCookie"][u"value"].toString();
        QCOMPARE(body["sessionCookie"][u"name"].toString(), QStringLiteral("auth_session"));
        QVERIFY(token.size() >= 32);
        // The header and the body must carry the same token. The semicolon closes the match, so a
        // longer token that merely begins with this one would not pass.
        QVERIFY(cookie.startsWith("auth_session=" + token + ";"));
        QVERIFY(cookie.contains("Path=/"));
        QVERIFY(cookie.contains("HttpOnly"));
        // Matches a date such as "Wed, 02 Jan 2030 09:00:00 GMT". A day without its leading zero,
        // or a zone other than GMT, fails.
        QVERIFY(cookie.contains(QRegularExpression("Expires=\\w{3}, \\d{2} \\w{3} \\d{4} [\\d:]{8} GMT")));
        // Proves that the token opens a session, also for a rejected user or one who must change
        // the password. The e-mail shown is the short login even when the whole address was typed.
        QCOMPARE(object(call("GET", "/api/auth/me", {}, token))["user"][u"email"].toString(),
                 login.toLower().section(u'@', 0, 0));
    }

    // Guessing is held where it happens, never the account's owner: an address that
    // failed a few times on one account is refused that account (the right password
    // too), while the owner elsewhere and the other people at that address sign in.
    // Many failures from one address, or on one account from many addresses, leave
    // each address only a couple for each account. The window passes and the held
    // pair signs in.
    void failedSignInsAreThrottled_data()
    {
        QTest::addColumn<int>("addresses"); // addresses guessing, 10.0.0.1 on
        QTest::addColumn<int>("accounts");  // accounts each of them guesses, ana.admin first
        QTest::addColumn<int>("misses");    // wrong passwords per address and account
        QTest::addColumn<QString>("then");  // who signs in next, with the right password
        QTest::addColumn<QString>("from");  // and from where
        QTest::addColumn<int>("status");
        // Five misses by one address on one account hold that pair, while the row with four still
        // signs in. The owner row uses an address that has not failed, so the count must belong to
        // the pair and not to the account alone.
        QTest::newRow("one account, its guesser held") << 1 << 1 << 5 << "ana.admin" << "10.0.0.1" << 429;
        QTest::newRow("one account, its owner elsewhere") << 1 << 1 << 5 << "ana.admin" << "10.0.0.99" << 200;
        QTest::newRow("one account, one try left") << 1 << 1 << 4 << "ana.admin" << "10.0.0.1" << 200;
        QTest::newRow("one account, the next person at that address") << 1 << 1 << 5 << "marco.manager"
                                                                        << "10.0.0.1" << 200;
        // Two misses on each of 15 accounts make 30 from one address. That holds the accounts it
        // guessed, but this user was not among them and still signs in.
        QTest::newRow("many accounts, the others at that address") << 1 << 15 << 2 << "marco.manager"
                                                                    << "10.0.0.1" << 200;
        QTest::newRow("many accounts, a guessed one held at that address") << 1 << 15 << 2 << "ana.admin"
                                                                            << "10.0.0.1" << 429;
        // 14 accounts with two misses each make 28, below the mark that 30 reaches, so two misses
        // on this account are still forgiven.
        QTest::newRow("many accounts, a guessed one below the mark") << 1 << 14 << 2 << "ana.admin"
                                                                      << "10.0.0.1" << 200;
        QTest::newRow("many accounts, another address") << 1 << 15 << 2 << "ana.admin" << "10.0.0.99" << 200;
        // Ten addresses with three misses each make 30 on one account, and each of those addresses
        // is then held for it. Nine make 27 and hold nobody.
        QTest::newRow("many addresses, the owner elsewhere") << 10 << 1 << 3 << "ana.admin" << "10.0.0.99" << 200;
        QTest::newRow("many addresses, each guesser held") << 10 << 1 << 3 << "ana.admin" << "10.0.0.1" << 429;
        QTest::newRow("many addresses, below the mark") << 9 << 1 << 3 << "ana.admin" << "10.0.0.1" << 200;
    }
    // Plays all the guesses at one frozen moment, then makes one sign-in with the right password
    // and compares its status. Rows that end in 429 go on to check the refusal and how it passes.
    void failedSignInsAreThrottled()
    {
        QFETCH(int, addresses);
        QFETCH(int, accounts);
        QFETCH(int, misses);
        QFETCH(QString, then);
        QFETCH(QString, from);
        QFETCH(int, status);
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The clock reads the local variable by reference, so assigning to now moves the service's
        // time. The service must not be used once this function has returned; init() replaces it
        // before the next test.
        service->setClock([&now] { return now; });
        for (int at = 0; at < addresses; ++at) {
            const QString address = QStringLiteral("10.0.0.%1").arg(at + 1);
            for (int a = 0; a < accounts; ++a) {
                const QString login = a == 0 ? QStringLiteral("ana.admin") : QStringLiteral("guess%1").arg(a);
                // Each miss, the last one included, must still be answered 401: reaching the limit
                // shows only on the next attempt. In the row of 15 accounts, the 30th miss is a
                // 401 and the sign-in after the loops gets the 429.
                for (int i = 0; i < misses; ++i)
                    QCOMPARE(signInFrom(address, login, "Wrong#2025x").status, 401);
            }
        }
        const HttpResponse r = signInFrom(from, then, passwordOf(*service, then));
        QCOMPARE(r.status, status);
        if (status != 429)
            return;
        QCOMPARE(object(r)["error"].toString(), QStringLiteral("Too many attempts. Wait a moment and try again."));
        QVERIFY(header(r, "Set-Cookie").isEmpty());
        // Held, the pair's guesses are not even counted: waiting is the way out.
        QCOMPARE(signInFrom(from, then, "Wrong#2025x").status, 429);
        // 16 minutes, or 960 seconds, outlast the window, and the same pair signs in with nothing
        // reset by hand.
        now = now.addSecs(16 * 60);
        QCOMPARE(signInFrom(from, then, passwordOf(*service, then)).status, 200);
    }

    // Endless one-off guesses (a new name each time) keep the throttle's memory within
    // its bounds and do not wash out the pair being held.
    void signInThrottleStaysBounded()
    {
        QDateTime now = QDateTime::currentDateTimeUtc();
        service->setClock([&now] { return now; });
        // Five misses, the number that holds a pair in the rows above, so the first address is
        // held before the flood begins.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signInFrom("10.0.0.1", "ana.admin", "Wrong#2025x").status, 401);
        // Each name is guessed once, so no pair here is held and each reply stays 401, although
        // the address itself goes far past 30 failures.
        for (int i = 0; i < 600; ++i) {
            QCOMPARE(signInFrom("10.0.0.7", QStringLiteral("nobody%1").arg(i), "Wrong#2025x").status, 401);
            // The bound is checked after each guess and not just at the end, so a table that
            // overshoots and is trimmed later also fails.
            QVERIFY2(service->throttleKeys() <= 1024, qPrintable(QString::number(service->throttleKeys())));
        }
        // If making room for the one-off names had dropped the held pair, this would sign in with
        // 200.
        QCOMPARE(signInFrom("10.0.0.1", "ana.admin", passwordOf(*service, "ana.admin")).status, 429);
        QCOMPARE(signInFrom("10.0.0.99", "ana.admin", passwordOf(*service, "ana.admin")).status, 200);
        // The flooding address is not shut as a whole: an account it did not guess still signs in
        // from there.
        QCOMPARE(signInFrom("10.0.0.7", "marco.manager", passwordOf(*service, "marco.manager")).status, 200);
    }

    // Access requests make accounts: a handful an hour from one address, whatever
    // they ask for; other addresses are not held by it.
    void accessRequestsAreThrottledPerAddress()
    {
        QDateTime now = QDateTime::currentDateTimeUtc();
        service->setClock([&now] { return now; });
        // Sets the peer address, which call() cannot do, because the limit is counted per address.
        const auto ask = [&](const QString &address, const QString &user) {
            HttpRequest r;
            r.method = "POST";
            r.target = "/api/auth/request-access";
            r.peerAddress = address;
            r.body = QJsonDocument(QJsonObject{{"username", user}, {"name", "Tara Teal"}, {"password", "Teal@2025x"}})
                         .toJson(QJsonDocument::Compact);
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            return *service->handle(r);
        };
        // Each request asks for a new name, so none of them can fail as already taken; ten at the
        // same moment are accepted and the eleventh is not.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(ask("10.0.0.1", QStringLiteral("tara.teal%1").arg(i)).status, 201);
        const HttpResponse refused = ask("10.0.0.1", "tara.teal.more");
        QCOMPARE(refused.status, 429);
        // Read by the app as a throttle, in the user's language.
        QVERIFY(object(refused)["error"].toString().toLower().contains("too many requests"));
        // The refusal must come before the account is made; a leftover account would also turn the
        // last request of this test into a conflict.
        QVERIFY(service->userByLogin("tara.teal.more").isEmpty());
        QCOMPARE(ask("10.0.0.2", "tara.teal.other").status, 201);
        // 61 minutes carry the clock past the hour, and the name refused above is still free to
        // ask for.
        now = now.addSecs(61 * 60);
        QCOMPARE(ask("10.0.0.1", "tara.teal.more").status, 201);
    }

    // The first sign-in with the right password uses up the notice, so the two attempts differ
    // although they send the same request. Both still say that approval is pending.
    void accountCreatedIsToldOnlyOnce()
    {
        auto attempt = [&] {
            return object(call("POST", "/api/auth/login", {{"email", "nina.new"}, {"password", passwordOf(*service, "nina.new")}}))["error"].toString();
        };
        const QString first = attempt();
        QVERIFY(first.contains("Account created") && first.contains("pending approval"));
        const QString second = attempt();
        QVERIFY(second.contains("pending approval") && !second.contains("Account created"));
    }

    // The upload and profile rows send no usable content, so their 401 must come from the session
    // check, before the body is looked at.
    void sessionIsRequiredAndEnds_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("me") << QByteArray("GET") << QByteArray("/api/auth/me");
        QTest::newRow("bookings") << QByteArray("GET") << QByteArray("/api/bookings");
        QTest::newRow("booking") << QByteArray("GET") << QByteArray("/api/bookings/b-review");
        QTest::newRow("notifications") << QByteArray("GET") << QByteArray("/api/notifications?limit=1&offset=0");
        QTest::newRow("mark all") << QByteArray("POST") << QByteArray("/api/notifications/mark-all-read");
        QTest::newRow("profile") << QByteArray("PATCH") << QByteArray("/api/auth/me/profile");
        QTest::newRow("switch role") << QByteArray("POST") << QByteArray("/api/auth/switch-role");
        QTest::newRow("upload") << QByteArray("POST") << QByteArray("/api/upload/attachment");
        QTest::newRow("delete account") << QByteArray("DELETE") << QByteArray("/api/auth/me");
    }

    // Tries each route with no cookie, with a made-up token and with a token that has been signed
    // out; all three must answer 401.
    void sessionIsRequiredAndEnds()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        // The empty string makes call() leave the cookie header out altogether, while the other
        // value sends a token the service did not issue.
        for (const QString &session : {QString(), QStringLiteral("forged0123456789")}) {
            const HttpResponse r = call(method, target, {}, session);
            QCOMPARE(r.status, 401);
            QVERIFY(!object(r)["error"].toString().isEmpty());
        }
        const QString token = signIn("ueli.user");
        // Shows that the token worked before the sign-out, so the 401 at the end can only be due
        // to the sign-out.
        QVERIFY(call("GET", "/api/auth/me", {}, token).status == 200);
        const HttpResponse out = call("POST", "/api/auth/logout", {}, token);
        QCOMPARE(out.status, 200);
        QVERIFY(header(out, "Set-Cookie").startsWith("auth_session=;"));
        // The old token is sent once more on purpose: emptying the browser's cookie is not enough,
        // the service must have dropped the session itself.
        QCOMPARE(call(method, target, {}, token).status, 401);
    }

    void sessionExpires()
    {
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The clock goes in before the sign-in, so the session's start and its age are measured on
        // the same time.
        service->setClock([&] { return now; });
        const QString token = signIn("ueli.user");
        now = now.addDays(6);
        QCOMPARE(call("GET", "/api/auth/me", {}, token).status, 200);
        // Six days plus two make eight, past the session's life. The request on day six must not
        // have stretched it this far.
        now = now.addDays(2);
        QCOMPARE(call("GET", "/api/auth/me", {}, token).status, 401);
    }

    // Checks who sees which bookings: a requester their own, a manager all of them, and a user
    // with several roles whatever the active one allows.
    void bookingsFollowRoles()
    {
        const QString user = signIn("ueli.user");
        const QStringList own = ids(array(call("GET", "/api/bookings", {}, user)));
        QVERIFY(own.contains("b-review"));
        QVERIFY(!own.contains("b-approved")); // Mira's
        // Another person's booking answers 404 and not 403, so the reply does not confirm that it
        // exists.
        QCOMPARE(call("GET", "/api/bookings/b-approved", {}, user).status, 404);
        QCOMPARE(call("GET", "/api/bookings/b-review", {}, user).status, 200);

        const QString manager = signIn("marco.manager");
        // Feature seeds add bookings of their own next to the seven of every status.
        const qsizetype all = array(call("GET", "/api/bookings", {}, manager)).size();
        QVERIFY(all >= 7);
        const QJsonArray approved = array(call("GET", "/api/bookings?status=APPROVED", {}, manager));
        QVERIFY(ids(approved).contains("b-approved"));
        for (const QJsonValue &b : approved)
            QCOMPARE(b[u"status"].toString(), QStringLiteral("APPROVED"));
        // Status names are matched with their letter case, and an unknown one is refused instead
        // of giving an empty list.
        QCOMPARE(call("GET", "/api/bookings?status=approved", {}, manager).status, 400);
        // Takes the month from the booking itself, as "2030-04" from "2030-04-10", so the test
        // does not depend on the dates the seed uses.
        const QString month = object(call("GET", "/api/bookings/b-review", {}, manager))["date"].toString().left(7);
        const QJsonArray inMonth = array(call("GET", "/api/bookings?month=" + month.toUtf8(), {}, manager));
        QVERIFY(ids(inMonth).contains("b-review"));
        for (const QJsonValue &b : inMonth)
            QVERIFY(b[u"date"].toString().startsWith(month));

        // Several roles: the active one decides.
        const QString multi = signIn("mira.multi");
        QCOMPARE(array(call("GET", "/api/bookings", {}, multi)).size(), all);
        // Only a role the account holds can be made active. The refused switch must leave the
        // current one in place.
        QCOMPARE(call("POST", "/api/auth/switch-role", {{"role", "ADMIN"}}, multi).status, 403);
        const HttpResponse switched = call("POST", "/api/auth/switch-role", {{"role", "USER"}}, multi);
        QCOMPARE(switched.status, 200);
        QCOMPARE(object(switched)["user"][u"role"].toString(), QStringLiteral("USER"));
        // Asks again in a separate request, since the switch has to be kept by the service and not
        // merely echoed in its reply.
        QCOMPARE(object(call("GET", "/api/auth/me", {}, multi))["user"][u"role"].toString(), QStringLiteral("USER"));
        // As a plain user the same account sees only its own three bookings, where a moment ago it
        // saw as many as the manager.
        QCOMPARE(ids(array(call("GET", "/api/bookings", {}, multi))).size(), 3);

        const QString kiosk = signIn("kiosk.lobby");
        QCOMPARE(call("POST", "/api/bookings", {{"date", "2030-01-02"}, {"startTime", "09:00"}}, kiosk).status, 403);
    }

    // A requester sends a valid booking with fields that are the service's to fill; the request
    // succeeds and those fields come back with the service's own values.
    void createBookingKeepsServerFields()
    {
        const QString user = signIn("ueli.user");
        QCOMPARE(call("POST", "/api/bookings", {{"companyName", "X"}}, user).status, 400);
        QJsonObject body = testsupport::visitBody(QDate(2030, 4, 10), "Acme", "10:00");
        // These three fields would approve the booking, hand it to somebody else and choose its
        // id. They are ignored, not refused, which is why the reply is still 201.
        body["status"] = "APPROVED";
        body["createdById"] = "u-admin";
        body["id"] = "b-mine";
        body["attendees"] = QJsonArray{QJsonObject{{"name", "Jo"}, {"email", "jo@example.com"}}};
        const HttpResponse r = call("POST", "/api/bookings", body, user);
        QCOMPARE(r.status, 201);
        const QJsonObject b = object(r);
        QVERIFY(!b["id"].toString().isEmpty() && b["id"].toString() != "b-mine");
        QCOMPARE(b["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(b["createdById"].toString(), QStringLiteral("u-user"));
        // The attendee was sent without an id, so one here shows that the service numbers the
        // nested entries too.
        QVERIFY(!b["attendees"][0][u"id"].toString().isEmpty());
        QVERIFY(ids(array(call("GET", "/api/bookings?month=2030-04", {}, user))).contains(b["id"].toString()));
    }

    // The order matters: b-review has to stay open until the approval near the middle, so the
    // refused attempts on it must change nothing, and the edit goes to a different booking.
    void patchWhitelistAndSelfApproval()
    {
        const QString user = signIn("ueli.user");
        // A requester cannot move the status, not even on their own booking.
        QCOMPARE(call("PATCH", "/api/bookings/b-review", {{"status", "APPROVED"}}, user).status, 403);
        // One field the requester may write travels with three they may not. The request succeeds,
        // the name changes and the other three are dropped without an error.
        const HttpResponse edit = call("PATCH", "/api/bookings/b-need-reschedule",
                                       {{"companyName", "Orbit Group"}, {"createdById", "u-admin"},
                                        {"id", "b-other"}, {"approvedAt", "2030-01-01T00:00:00.000Z"}},
                                       user);
        QCOMPARE(edit.status, 200);
        QJsonObject b = object(edit);
        QCOMPARE(b["companyName"].toString(), QStringLiteral("Orbit Group"));
        QCOMPARE(b["id"].toString(), QStringLiteral("b-need-reschedule"));
        QCOMPARE(b["createdById"].toString(), QStringLiteral("u-user"));
        QVERIFY(!b.contains("approvedAt"));
        // Editing the data sends a booking that was waiting for a new time back to review, and the
        // reason records why it is there.
        QCOMPARE(b["status"].toString(), QStringLiteral("UNDER_REVIEW"));
        QCOMPARE(b["reviewReason"].toString(), QStringLiteral("DATA_EDITED"));

        // A manager who asked for the booking cannot approve it.
        const QString multi = signIn("mira.multi");
        QCOMPARE(call("PATCH", "/api/bookings/b-need-edit", {{"status", "APPROVED"}}, multi).status, 403);
        // 400 and not 403: this user may move the booking, as the approval below shows, but DONE
        // is not a step it can take from here.
        QCOMPARE(call("PATCH", "/api/bookings/b-review", {{"status", "DONE"}}, multi).status, 400);

        // unreadCount covers all unread notifications and not just the one on the page. Comparing
        // before with after avoids fixing the seed's number, and exactly one more must reach the
        // requester.
        const int unreadBefore = object(call("GET", "/api/notifications?limit=1&offset=0", {}, user))["unreadCount"].toInt();
        const HttpResponse approved = call("PATCH", "/api/bookings/b-review", {{"status", "APPROVED"}}, multi);
        QCOMPARE(approved.status, 200);
        QCOMPARE(object(approved)["approvedById"].toString(), QStringLiteral("u-multi"));
        QCOMPARE(object(call("GET", "/api/notifications?limit=1&offset=0", {}, user))["unreadCount"].toInt(), unreadBefore + 1);

        // The profile takes a name; roles and access are not the user's to write.
        const HttpResponse profile = call("PATCH", "/api/auth/me/profile",
                                          {{"name", "Ueli U."}, {"roles", QJsonArray{"ADMIN"}}, {"role", "ADMIN"},
                                           {"accessStatus", "APPROVED"}, {"mustChangePassword", true}},
                                          user);
        QCOMPARE(profile.status, 200);
        const QJsonObject me = object(profile)["user"].toObject();
        QCOMPARE(me["name"].toString(), QStringLiteral("Ueli U."));
        QCOMPARE(me["roles"].toArray(), QJsonArray{"USER"});
        QCOMPARE(me["role"].toString(), QStringLiteral("USER"));
        QCOMPARE(me["mustChangePassword"].toBool(), false);
        // A picture from elsewhere is refused outright, unlike the role fields above, which are
        // dropped. The avatar's address is set by the upload route.
        QCOMPARE(call("PATCH", "/api/auth/me/profile", {{"avatarUrl", "https://evil.example/x.png"}}, user).status, 400);
    }

    // Each step builds on the one before: unread goes from 2 to 1 to 0 and the total from 4 to 3,
    // so moving or adding a step shifts the numbers that follow.
    void notificationsPageReadAndDelete()
    {
        const QString user = signIn("ueli.user");
        QJsonObject unread = object(call("GET", "/api/notifications?isRead=false&limit=1&offset=0", {}, user));
        QCOMPARE(unread["notifications"].toArray().size(), 1);
        // total counts what matches the filter and not what fits on the page: limit=1 returns one
        // entry, but both unread ones are counted. Without the filter, the total is 4.
        QCOMPARE(unread["total"].toInt(), 2);
        QCOMPARE(unread["unreadCount"].toInt(), 2);

        const QJsonObject all = object(call("GET", "/api/notifications?limit=20&offset=0", {}, user));
        QCOMPARE(ids(all["notifications"].toArray()), (QStringList{"n-1", "n-2", "n-3", "n-4"}));
        const QJsonObject page2 = object(call("GET", "/api/notifications?limit=3&offset=3", {}, user));
        QCOMPARE(ids(page2["notifications"].toArray()), QStringList{"n-4"});
        QCOMPARE(page2["total"].toInt(), 4);
        QCOMPARE(call("GET", "/api/notifications?limit=-1&offset=0", {}, user).status, 400);
        QCOMPARE(call("GET", "/api/notifications?isRead=maybe&limit=1&offset=0", {}, user).status, 400);

        const HttpResponse read = call("PATCH", "/api/notifications/n-1/read", {}, user);
        QCOMPARE(read.status, 200);
        QCOMPARE(object(read)["notification"][u"isRead"].toBool(), true);
        QCOMPARE(object(read)["unreadCount"].toInt(), 1);
        // Another user's notification is not there for this one.
        QCOMPARE(call("PATCH", "/api/notifications/n-5/read", {}, user).status, 404);
        QCOMPARE(call("DELETE", "/api/notifications/n-5", {}, user).status, 404);

        // The count is the number changed by this call: n-1 was read above, which leaves one.
        QCOMPARE(object(call("POST", "/api/notifications/mark-all-read", {}, user))["count"].toInt(), 1);
        QCOMPARE(object(call("GET", "/api/notifications?limit=1&offset=0", {}, user))["unreadCount"].toInt(), 0);
        const QString admin = signIn("ana.admin");
        // Marking all as read stops at the user's own notifications; the admin's unread one is
        // untouched.
        QCOMPARE(object(call("GET", "/api/notifications?isRead=false&limit=5&offset=0", {}, admin))["unreadCount"].toInt(), 1);

        QCOMPARE(call("DELETE", "/api/notifications/n-2", {}, user).status, 200);
        QCOMPARE(object(call("GET", "/api/notifications?limit=20&offset=0", {}, user))["total"].toInt(), 3);

        const QString pushed = service->pushNotification({{"userId", "u-user"}, {"title", "T"}, {"message", "M"}});
        const QJsonObject after = object(call("GET", "/api/notifications?isRead=false&limit=20&offset=0", {}, user));
        // Everything older is read by now, so the pushed notification must be the only one in the
        // unread list.
        QCOMPARE(ids(after["notifications"].toArray()), QStringList{pushed});
    }

    // A file of exactly the route's limit is stored and one byte more is refused with the
    // service's reply. The avatar's limit is small enough to build here; the attachment's
    // 1 GiB is held on the announced length, over a socket (tst_standin_uploads).
    void avatarLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("status");
        // 10 × 1048576 is 10485760 bytes, the largest file accepted; the next row has 10485761.
        QTest::newRow("exactly 10 MiB") << qint64(10 * 1048576) << 200;
        QTest::newRow("one byte more") << qint64(10 * 1048576 + 1) << 413;
    }

    void avatarLimit()
    {
        QFETCH(qint64, size);
        QFETCH(int, status);
        const QString user = signIn("ueli.user");
        // The file has to begin with the PNG signature, because the avatar route judges the
        // content: uploadThenFetch() shows plain text under the same name refused with 400, which
        // would hide the size check.
        QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8);
        // The filler is the wanted size less the eight bytes of the signature, so the file is
        // exactly size bytes long; the limit is on the file, not on the larger multipart body
        // around it.
        png.append(QByteArray(qsizetype(size) - png.size(), 'p'));
        const HttpResponse r = upload("/api/upload/avatar", user, "me.png", png);
        QCOMPARE(r.status, status);
        if (status == 413)
            QCOMPARE(object(r)["error"].toString(), QStringLiteral("The file is too large"));
    }

    // The body is read a piece at a time: a file is stored exactly as sent, whatever of
    // the boundary it holds and wherever the pieces break.
    void uploadIsStoredExactly_data()
    {
        QTest::addColumn<QByteArray>("file");
        // With 'b' where the delimiter has its final 'a', each near miss is 24 bytes, and 30000 of
        // them make 720000 bytes.
        const QByteArray nearly = "\r\n------orvela-test-7f3"; // the delimiter less its last letter
        // Nothing but near misses, over several of the pieces it is read in: every edge
        // between two pieces falls inside one.
        QTest::newRow("near misses across piece edges") << (nearly + 'b').repeated(30000);
        // The file's own line break and dashes run straight into those of the real delimiter, so a
        // reader that takes the first "\r\n--" for the end would lose four bytes.
        QTest::newRow("ends in a line break and dashes") << QByteArray("last line\r\n--");
        QTest::newRow("one byte") << QByteArray("x");
        // The length is given because the text holds zero bytes; without it the array would stop
        // at the first one, which is its first byte.
        QTest::newRow("zero bytes and line breaks") << QByteArray("\0\r\n\0\r\n\r\n--\0", 11);
    }

    void uploadIsStoredExactly()
    {
        QFETCH(QByteArray, file);
        const QString user = signIn("ueli.user");
        const HttpResponse up = upload("/api/upload/attachment", user, "data.bin", file);
        QCOMPARE(up.status, 200);
        QCOMPARE(object(up)["size"].toInteger(), qint64(file.size()));
        // The file is fetched with no cookie: the address from the upload's reply is enough.
        const HttpResponse got = call("GET", object(up)["url"].toString().toUtf8());
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, file);
    }

    void uploadThenFetch()
    {
        const QString user = signIn("ueli.user");
        const QByteArray pdf = "%PDF-1.4\r\n--not a boundary\r\n\x00\x01 binary";
        // The name mixes both kinds of slash. Only the part after the last one may survive, with
        // its spaces, parentheses and capitals kept.
        const HttpResponse up = upload("/api/upload/attachment", user, "..\\../secret/Q3 report (final).PDF", pdf);
        QCOMPARE(up.status, 200);
        const QJsonObject reply = object(up);
        QCOMPARE(reply["filename"].toString(), QStringLiteral("Q3 report (final).PDF"));
        // The part was sent as text/html, so this type is the service's own finding, and the
        // capital letters in ".PDF" do not get in its way.
        QCOMPARE(reply["type"].toString(), QStringLiteral("application/pdf"));
        QCOMPARE(reply["size"].toInt(), int(pdf.size()));
        const QString url = reply["url"].toString();
        QVERIFY(url.startsWith("/api/upload/files/"));

        const HttpResponse got = call("GET", url.toUtf8());
        QCOMPARE(got.status, 200);
        QCOMPARE(got.body, pdf);
        QCOMPARE(header(got, "Content-Type"), QByteArray("application/pdf"));
        // Tells browsers to keep to the declared type instead of guessing one from the content,
        // which matters for uploaded pages.
        QCOMPARE(header(got, "X-Content-Type-Options"), QByteArray("nosniff"));

        // A page uploaded as a document is never served as a page.
        const QJsonObject html = object(upload("/api/upload/attachment", user, "page.html", "<script>1</script>"));
        QCOMPARE(html["type"].toString(), QStringLiteral("application/octet-stream"));
        QCOMPARE(header(call("GET", html["url"].toString().toUtf8()), "Content-Type"), QByteArray("application/octet-stream"));

        // The file arrives under a part name the route does not look for, which counts as no file
        // at all.
        QCOMPARE(upload("/api/upload/attachment", user, "a.txt", "x", "other").status, 400);
        QCOMPARE(call("GET", "/api/upload/files/0000/none.txt").status, 404);
        QCOMPARE(call("GET", "/api/upload/files/../../etc/passwd").status, 404);

        QCOMPARE(upload("/api/upload/avatar", user, "me.png", "not an image").status, 400);
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest";
        const HttpResponse avatar = upload("/api/upload/avatar", user, "me.png", png);
        QCOMPARE(avatar.status, 200);
        const QString avatarUrl = object(avatar)["url"].toString();
        // The upload itself puts the new picture on the account; no profile request follows it.
        QCOMPARE(object(call("GET", "/api/auth/me", {}, user))["user"][u"avatarUrl"].toString(), avatarUrl);
        QCOMPARE(call("GET", avatarUrl.toUtf8()).body, png);
    }

    void accessRequestCreatesPendingUser_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("new") << "tara.teal" << "Teal@2025x" << 201;
        // Asks for the same name as the row above without a conflict, because each row has its own
        // service. The test then finds the account under the short login.
        QTest::newRow("whole e-mail") << "Tara.Teal@corp.example" << "Teal@2025x" << 201;
        QTest::newRow("taken") << "ueli.user" << "Teal@2025x" << 409;
        // The '^' is refused here, yet setPasswordClearsMustChange() has it accepted for a new
        // password: the two routes allow different symbols.
        QTest::newRow("symbol outside the set") << "tara.teal" << "Teal^2025x" << 400;
        QTest::newRow("short") << "tara.teal" << "Te@1x" << 400;
        QTest::newRow("bad user") << ".tara" << "Teal@2025x" << 400;
    }

    // Follows an accepted request through to its first session: pending at first, told so in two
    // ways, then approved. Refused rows stop after the status.
    void accessRequestCreatesPendingUser()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, status);
        const HttpResponse r = call("POST", "/api/auth/request-access",
                                    {{"username", username}, {"name", "  Tara Teal "}, {"password", password}});
        QCOMPARE(r.status, status);
        if (status != 201)
            return;
        QCOMPARE(service->userByLogin("tara.teal")["accessStatus"].toString(), QStringLiteral("PENDING"));
        // The name was sent with spaces around it and must be stored trimmed.
        QCOMPARE(service->userByLogin("tara.teal")["name"].toString(), QStringLiteral("Tara Teal"));
        // Each call is a real sign-in that moves the account's state on: the first uses up the
        // "Account created" notice, so the order of the two checks below matters.
        auto attempt = [&] { return call("POST", "/api/auth/login", {{"email", "tara.teal"}, {"password", password}}); };
        QVERIFY(object(attempt())["error"].toString().contains("Account created"));
        QVERIFY(object(attempt())["error"].toString().contains("pending approval"));
        QVERIFY(service->approveUser("tara.teal"));
        QCOMPARE(attempt().status, 200);
    }

    // A rejected user's session opens the account's own routes but not the bookings. Asking again
    // returns the account to PENDING, clears the reason and leaves the same token working.
    void rejectedUserAsksAgain()
    {
        const QString token = signIn("rita.rejected");
        QCOMPARE(call("GET", "/api/bookings", {}, token).status, 403);
        const HttpResponse again = call("POST", "/api/auth/me/request-again", {}, token);
        QCOMPARE(again.status, 200);
        const QJsonObject me = object(call("GET", "/api/auth/me", {}, token))["user"].toObject();
        QCOMPARE(me["accessStatus"].toString(), QStringLiteral("PENDING"));
        QVERIFY(!me.contains("accessRejectionReason"));
        // An approved user has nothing to ask for, which is a conflict with the account's state
        // and not a missing right.
        QCOMPARE(call("POST", "/api/auth/me/request-again", {}, signIn("ueli.user")).status, 409);
    }

    // Until the password is changed the session is valid but shut out of the bookings, hence 403
    // and not 401. The weak attempt must leave the flag set, or the good one after it would be
    // refused.
    void setPasswordClearsMustChange()
    {
        const QString token = signIn("carla.change");
        QCOMPARE(call("GET", "/api/bookings", {}, token).status, 403);
        QCOMPARE(call("POST", "/api/auth/me/set-password", {{"newPassword", "weakpass"}}, token).status, 400);
        const HttpResponse set = call("POST", "/api/auth/me/set-password", {{"newPassword", "Fresh^2025x"}}, token);
        QCOMPARE(set.status, 200);
        QCOMPARE(object(set)["user"][u"mustChangePassword"].toBool(), false);
        QCOMPARE(call("GET", "/api/bookings", {}, token).status, 200);
        // signIn() falls back on the seed's password, which is now the old one, so an empty token
        // shows that it no longer works.
        QVERIFY(signIn("carla.change").isEmpty());
        QVERIFY(!signIn("carla.change", "Fresh^2025x").isEmpty());
        // Once cleared, only the change with the current password remains.
        QCOMPARE(call("POST", "/api/auth/me/set-password", {{"newPassword", "Other^2025x"}}, token).status, 403);
    }

    // Opens two sessions on one account to show which survive: changing the password ends the
    // other one and keeps the one that asked, and deleting the account ends that too.
    void changePasswordAndDeleteAccount()
    {
        const QString token = signIn("ueli.user");
        const QString other = signIn("ueli.user");
        // A wrong current password is a refusal, not a lost session.
        QCOMPARE(call("POST", "/api/auth/me/change-password",
                      {{"currentPassword", "nope"}, {"newPassword", "Next(2025)x"}}, token).status, 400);
        QCOMPARE(call("POST", "/api/auth/me/change-password",
                      {{"currentPassword", passwordOf(*service, "ueli.user")}, {"newPassword", "Next(2025)x"}}, token).status, 200);
        QCOMPARE(call("GET", "/api/auth/me", {}, other).status, 401);
        QCOMPARE(call("GET", "/api/auth/me", {}, token).status, 200);

        QCOMPARE(call("DELETE", "/api/auth/me", {}, token).status, 200);
        QCOMPARE(call("GET", "/api/auth/me", {}, token).status, 401);
        // The new password is used on purpose, since the seed's would be refused anyway and prove
        // nothing about the deletion.
        QVERIFY(signIn("ueli.user", "Next(2025)x").isEmpty());
    }

    void malformedBodiesAndUnknownRoutes()
    {
        const QString user = signIn("ueli.user");
        HttpRequest r;
        r.method = "PATCH";
        r.target = "/api/bookings/b-review";
        r.body = "{not json";
        // The session is valid, so the 400 can only be about the body; without the cookie the
        // answer would be 401.
        r.headers = {{"Cookie", "auth_session=" + user.toUtf8()}};
        QCOMPARE(service->handle(r)->status, 400);
        r.target = "/api/version/current";
        r.method = "GET";
        // For a route it does not know, the service gives no reply at all, leaving the caller to
        // decide. This goes straight to handle() because call() would turn the empty result into a
        // 404.
        QVERIFY(!service->handle(r).has_value());
    }

    // The landing page's version document, without a session, from the demo data.
    void servesItsVersionDocument()
    {
        HttpRequest r;
        r.method = "GET";
        r.target = "/version";
        const auto reply = service->handle(r);
        QVERIFY(reply.has_value());
        QCOMPARE(reply->status, 200);
        const QJsonObject doc = QJsonDocument::fromJson(reply->body).object();
        QCOMPARE(doc.value("version").toString(), QStringLiteral("1.0.0"));
        QCOMPARE(doc.value("environment").toString(), QStringLiteral("stand-in"));
        r.method = "POST";
        // Both outcomes are allowed: the service may leave a POST to this path untaken or answer
        // it with an error, as long as it does not succeed.
        QVERIFY(!service->handle(r).has_value() || service->handle(r)->status >= 400);
    }
};

// Runs the tests on a core application, so no display is needed. The .moc include that follows is
// required because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestStandinService)
#include "tst_standin_service.moc"
