// The stand-in's account routes and audit log, called straight: what each caller's role
// may do whatever a client shows, the one-time password of a new account, the audit
// records its own actions write, and the audit query (filters, search, paging).
#include "bookings/review_standin.h"
#include "standin_service.h"

#include <QJsonArray>
#include <QtTest>

using reviewtest::call;
using reviewtest::object;
using reviewtest::signIn;

namespace {

// Keeps the order of the reply, so comparing the result also checks how the service sorts. A reply
// without "logs" gives an empty list.
QStringList descriptions(const QJsonObject &reply)
{
    QStringList out;
    for (const QJsonValue &v : reply.value("logs").toArray())
        out << v.toObject().value("description").toString();
    return out;
}

} // namespace

// The tests send requests straight to the service object and read the outcome back in two ways:
// from the reply, and from the accounts by userByLogin. Most begin with signIn, whose session is
// passed as the last argument of call. The demo accounts and their ids, such as "u-user" for
// ueli.user, are the fixed ground that the rows build on.
class TestAdminStandin : public QObject
{
    Q_OBJECT
    std::unique_ptr<standin::StandinService> service;

private Q_SLOTS:
    // QtTest calls this before each test and each data row, so an account created or deleted in
    // one row is unknown to the next. Rows may therefore reuse the same nickname or delete the
    // same account.
    void init() { service = std::make_unique<standin::StandinService>(); }

    // Every right the service keeps, by who asks: refused with its status and message,
    // and nothing changed.
    void rightsAreKeptByTheService_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        // The caller is signed in, so the answer is 403 for lacking the right and not the 401 of a
        // session that has ended.
        QTest::newRow("user lists accounts") << "ueli.user" << QByteArray("GET") << QByteArray("/api/auth/users")
                                             << QJsonObject() << 403 << "Forbidden";
        QTest::newRow("support creates an account")
            << "sofia.support" << QByteArray("POST") << QByteArray("/api/auth/users")
            << QJsonObject{{"name", "New One"}, {"nickname", "new.one"}, {"role", "USER"}} << 403 << "Forbidden";
        QTest::newRow("manager changes roles")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users/u-user/roles")
            << QJsonObject{{"roles", QJsonArray{"USER", "SUPPORT"}}} << 403 << "Only an administrator can change roles";
        QTest::newRow("manager changes areas")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users/u-user/areas")
            << QJsonObject{{"areas", QJsonArray{"BUSINESS"}}} << 403 << "Only an administrator can change approval areas";
        // The password itself would pass the length check, which leaves the target's role as the
        // reason for the refusal.
        QTest::newRow("manager resets an administrator")
            << "marco.manager" << QByteArray("PATCH") << QByteArray("/api/auth/users/u-admin/password")
            << QJsonObject{{"password", "Another#2025"}} << 403
            << "Only an administrator can reset an administrator's password";
        QTest::newRow("manager deletes an administrator")
            << "marco.manager" << QByteArray("DELETE") << QByteArray("/api/auth/users/u-admin") << QJsonObject() << 403
            << "Only an administrator can delete an administrator";
        QTest::newRow("manager creates an administrator")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users")
            << QJsonObject{{"name", "Boss"}, {"nickname", "boss"}, {"role", "ADMIN"}} << 403
            << "Only an administrator can grant ADMIN";
        QTest::newRow("manager creates a kiosk")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users")
            << QJsonObject{{"name", "Hall"}, {"nickname", "hall"}, {"role", "KIOSK"}} << 403
            << "Only an administrator can grant KIOSK";
        QTest::newRow("manager creates support staff")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users")
            << QJsonObject{{"name", "Help Desk"}, {"nickname", "help.desk"}, {"role", "SUPPORT"}} << 403
            << "Only an administrator can grant SUPPORT";
        // MANAGER alone could be granted by a manager. One role beyond that refuses the whole
        // request, and the account must stay pending instead of receiving the permitted part.
        QTest::newRow("manager approves as support")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users/u-pending/approve")
            << QJsonObject{{"roles", QJsonArray{"MANAGER", "SUPPORT"}}} << 403 << "Only an administrator can grant SUPPORT";
        QTest::newRow("manager resets support staff")
            << "marco.manager" << QByteArray("PATCH") << QByteArray("/api/auth/users/u-support/password")
            << QJsonObject{{"password", "Another#2025"}} << 403
            << "Only an administrator can reset the password of this account";
        QTest::newRow("manager resets the kiosk")
            << "marco.manager" << QByteArray("PATCH") << QByteArray("/api/auth/users/u-kiosk/password")
            << QJsonObject{{"password", "Another#2025"}} << 403
            << "Only an administrator can reset the password of this account";
        // This account is kept from managers for the approval area it holds, with the same message
        // as support staff and the kiosk.
        QTest::newRow("manager resets an area approver")
            << "marco.manager" << QByteArray("PATCH") << QByteArray("/api/auth/users/u-tech/password")
            << QJsonObject{{"password", "Another#2025"}} << 403
            << "Only an administrator can reset the password of this account";
        QTest::newRow("manager deletes the kiosk")
            << "marco.manager" << QByteArray("DELETE") << QByteArray("/api/auth/users/u-kiosk") << QJsonObject() << 403
            << "Only an administrator can delete this account";
        QTest::newRow("manager deletes support staff")
            << "marco.manager" << QByteArray("DELETE") << QByteArray("/api/auth/users/u-support") << QJsonObject() << 403
            << "Only an administrator can delete this account";
        QTest::newRow("the kiosk deletes itself")
            << "kiosk.lobby" << QByteArray("DELETE") << QByteArray("/api/auth/me") << QJsonObject() << 403
            << "A kiosk account cannot delete itself";
        // Deleting oneself through "me" is open to ordinary users, so here the rule about the last
        // administrator has to refuse. The same person deleting u-admin by id, further down, meets
        // a different rule and message.
        QTest::newRow("the only administrator deletes herself")
            << "ana.admin" << QByteArray("DELETE") << QByteArray("/api/auth/me") << QJsonObject() << 403
            << "The last administrator cannot be deleted";
        // The permitted role comes first here, so a check that looked only at the first entry
        // would let ADMIN through.
        QTest::newRow("manager approves as administrator")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users/u-pending/approve")
            << QJsonObject{{"roles", QJsonArray{"USER", "ADMIN"}}} << 403 << "Only an administrator can grant ADMIN";
        // 409 and not 403: managers may approve requests, but this account is no longer one.
        // Letting it pass would replace the administrator's roles with USER.
        QTest::newRow("re-approving an approved account would re-role it")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users/u-admin/approve")
            << QJsonObject{{"roles", QJsonArray{"USER"}}} << 409 << "This account is already approved";
        QTest::newRow("rejecting an approved account would lock it out")
            << "marco.manager" << QByteArray("POST") << QByteArray("/api/auth/users/u-admin/reject") << QJsonObject()
            << 409 << "This account is already approved";
        // The rule is about the caller's own id. It answers before the last-administrator rule,
        // whose message would differ.
        QTest::newRow("admin deletes themselves")
            << "ana.admin" << QByteArray("DELETE") << QByteArray("/api/auth/users/u-admin") << QJsonObject() << 403
            << "You cannot delete your own account";
        QTest::newRow("admin re-roles themselves")
            << "ana.admin" << QByteArray("POST") << QByteArray("/api/auth/users/u-admin/roles")
            << QJsonObject{{"roles", QJsonArray{"USER"}}} << 403 << "You cannot change your own roles";
        // From here to the unknown account the caller is an administrator, so the rights checks
        // pass and the answer comes from the checks of the input.
        QTest::newRow("no role at all") << "ana.admin" << QByteArray("POST") << QByteArray("/api/auth/users/u-user/roles")
                                        << QJsonObject{{"roles", QJsonArray{}}} << 400 << "Choose at least one role";
        QTest::newRow("unknown role") << "ana.admin" << QByteArray("POST") << QByteArray("/api/auth/users/u-user/roles")
                                      << QJsonObject{{"roles", QJsonArray{"OWNER"}}} << 400 << "Unknown role";
        QTest::newRow("new unknown area") << "ana.admin" << QByteArray("POST")
                                          << QByteArray("/api/auth/users/u-user/areas")
                                          << QJsonObject{{"areas", QJsonArray{"LEGAL"}}} << 400 << "Unknown approval area";
        // Seven characters, one under the limit, with the same wording that the dialog uses for
        // its own check.
        QTest::newRow("short reset password")
            << "ana.admin" << QByteArray("PATCH") << QByteArray("/api/auth/users/u-user/password")
            << QJsonObject{{"password", "1234567"}} << 400 << "Password must be at least 8 characters";
        QTest::newRow("nickname with a hyphen")
            << "ana.admin" << QByteArray("POST") << QByteArray("/api/auth/users")
            << QJsonObject{{"name", "Ann"}, {"nickname", "ann-b"}, {"role", "USER"}} << 400
            << "Only letters, numbers, dots and underscores";
        // The stored login is "ueli.user". The capitals show that nicknames are compared without
        // regard to case; otherwise a second account differing only in capitals could be made.
        QTest::newRow("taken nickname")
            << "ana.admin" << QByteArray("POST") << QByteArray("/api/auth/users")
            << QJsonObject{{"name", "Ueli"}, {"nickname", "Ueli.User"}, {"role", "USER"}} << 409
            << "A user with this nickname already exists";
        // One character over the limit of 500.
        QTest::newRow("reason over 500")
            << "ana.admin" << QByteArray("POST") << QByteArray("/api/auth/users/u-pending/reject")
            << QJsonObject{{"reason", QString(501, 'x')}} << 400 << "The reason can have at most 500 characters";
        QTest::newRow("unknown account") << "ana.admin" << QByteArray("DELETE") << QByteArray("/api/auth/users/u-none")
                                         << QJsonObject() << 404 << "User not found";
    }
    void rightsAreKeptByTheService()
    {
        QFETCH(QString, caller);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Taken before the sign-in. The comparison below covers the whole record, so for the rows
        // called by ana.admin the sign-in must leave that record unchanged too.
        const QJsonObject before = service->userByLogin("ana.admin");
        const qsizetype accounts = service->demoAccounts().size();
        // signIn is evaluated as an argument, so the caller's session is opened just before the
        // request.
        const auto reply = call(*service, method, path, body, signIn(*service, caller));
        QCOMPARE(reply.status, status);
        QCOMPARE(object(reply).value("error").toString(), error);
        // The status alone would not show a change made before the refusal. These lines look at
        // the accounts that most rows aim at: the administrator's record, the user's roles, the
        // request still pending and the number of accounts.
        QCOMPARE(service->userByLogin("ana.admin"), before);
        QCOMPARE(service->userByLogin("ueli.user").value("roles").toArray(), QJsonArray{"USER"});
        QCOMPARE(service->userByLogin("pedro.pending").value("accessStatus").toString(), QStringLiteral("PENDING"));
        QCOMPARE(service->demoAccounts().size(), accounts);
    }

    // The other side of the refusals above: a manager may reset, approve and delete where the
    // account and the roles are ordinary ones.
    void theRestManagerMay()
    {
        const QString manager = signIn(*service, "marco.manager");
        QCOMPARE(call(*service, "PATCH", "/api/auth/users/u-user/password", {{"password", "Temp#pass1"}}, manager).status, 200);
        // A password set by someone else is temporary, so the account is marked to choose its own.
        QCOMPARE(service->userByLogin("ueli.user").value("mustChangePassword").toBool(), true);
        QCOMPARE(call(*service, "POST", "/api/auth/users/u-pending/approve", {{"roles", QJsonArray{"USER", "MANAGER"}}},
                      manager).status, 200);
        // The roles are stored in the order in which they were sent.
        QCOMPARE(service->userByLogin("pedro.pending").value("roles").toArray(), (QJsonArray{"USER", "MANAGER"}));
        QCOMPARE(call(*service, "DELETE", "/api/auth/users/u-inactive", {}, manager).status, 200);
        // An unknown login gives an empty object, which is how these tests see that an account is
        // gone.
        QVERIFY(service->userByLogin("ivo.inactive").isEmpty());
    }

    // Every role against the account, audit, ticket and kiosk routes: granted exactly
    // where a row names the role. A refusal is 403, or 404 where the service does not
    // tell a stranger that a record exists.
    void eachRoleGetsExactlyItsRights_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("granted");

        // One demo account stands for each role. The first text must match the names used in
        // grantedTo, and the second is the login.
        const QList<QPair<QString, QString>> accounts{{"ADMIN", "ana.admin"},
                                                      {"MANAGER", "marco.manager"},
                                                      {"SUPPORT", "sofia.support"},
                                                      {"USER", "ueli.user"},
                                                      {"KIOSK", "kiosk.lobby"}};
        // grantedTo lists the roles that get through; a role left out is expected to be refused. A
        // new route therefore needs its full list, or the rows for the roles left out will fail.
        struct Route
        {
            const char *what;
            QByteArray method;
            QByteArray path;
            QJsonObject body;
            QStringList grantedTo;
        };
        // The nickname is the same for each route. That works because a row has its own service,
        // so it is not yet taken.
        const auto create = [](const char *role) {
            return QJsonObject{{"name", "New Person"}, {"nickname", "new.person"}, {"role", role}};
        };
        // The bodies are valid throughout, so a refusal can come only from the caller's role.
        // Where the target's role matters too, as with resets and deletions, there is one route
        // for each kind of account.
        const QList<Route> routes{
            {"lists accounts", "GET", "/api/auth/users", {}, {"ADMIN", "MANAGER"}},
            {"lists access requests", "GET", "/api/auth/users/pending", {}, {"ADMIN", "MANAGER"}},
            {"creates a USER", "POST", "/api/auth/users", create("USER"), {"ADMIN", "MANAGER"}},
            {"creates a MANAGER", "POST", "/api/auth/users", create("MANAGER"), {"ADMIN", "MANAGER"}},
            {"creates a SUPPORT", "POST", "/api/auth/users", create("SUPPORT"), {"ADMIN"}},
            {"creates a KIOSK", "POST", "/api/auth/users", create("KIOSK"), {"ADMIN"}},
            {"creates an ADMIN", "POST", "/api/auth/users", create("ADMIN"), {"ADMIN"}},
            {"approves as MANAGER and USER", "POST", "/api/auth/users/u-pending/approve",
             {{"roles", QJsonArray{"MANAGER", "USER"}}}, {"ADMIN", "MANAGER"}},
            {"approves as SUPPORT", "POST", "/api/auth/users/u-pending/approve", {{"roles", QJsonArray{"SUPPORT"}}},
             {"ADMIN"}},
            {"rejects a request", "POST", "/api/auth/users/u-pending/reject", {}, {"ADMIN", "MANAGER"}},
            {"sets roles", "POST", "/api/auth/users/u-user/roles", {{"roles", QJsonArray{"USER"}}}, {"ADMIN"}},
            {"sets areas", "POST", "/api/auth/users/u-user/areas", {{"areas", QJsonArray{}}}, {"ADMIN"}},
            {"resets a USER", "PATCH", "/api/auth/users/u-change/password", {{"password", "Another#2025"}},
             {"ADMIN", "MANAGER"}},
            {"resets a SUPPORT", "PATCH", "/api/auth/users/u-support/password", {{"password", "Another#2025"}},
             {"ADMIN"}},
            {"resets the KIOSK", "PATCH", "/api/auth/users/u-kiosk/password", {{"password", "Another#2025"}},
             {"ADMIN"}},
            {"resets an area approver", "PATCH", "/api/auth/users/u-tech/password", {{"password", "Another#2025"}},
             {"ADMIN"}},
            {"deletes a USER", "DELETE", "/api/auth/users/u-inactive", {}, {"ADMIN", "MANAGER"}},
            {"deletes a SUPPORT", "DELETE", "/api/auth/users/u-support", {}, {"ADMIN"}},
            {"deletes the KIOSK", "DELETE", "/api/auth/users/u-kiosk", {}, {"ADMIN"}},
            {"deletes an area approver", "DELETE", "/api/auth/users/u-tech", {}, {"ADMIN"}},
            {"reads the audit log", "GET", "/api/audit", {}, {"ADMIN"}},
            {"reads another user's ticket", "GET", "/api/tickets/t-2", {}, {"ADMIN", "SUPPORT"}},
            {"reads the kiosk agenda", "GET", "/api/kiosk/agenda", {}, {"ADMIN", "MANAGER", "KIOSK"}},
        };
        // 23 routes by 5 accounts make 115 rows, named like "MANAGER creates a KIOSK", so a
        // failure says who and what.
        for (const Route &route : routes)
            for (const auto &[role, login] : accounts)
                QTest::addRow("%s %s", qPrintable(role), route.what)
                    << login << route.method << route.path << route.body << route.grantedTo.contains(role);
    }
    void eachRoleGetsExactlyItsRights()
    {
        QFETCH(QString, caller);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, granted);
        const QString session = signIn(*service, caller);
        // Without a session both branches below would fail on a 401; this line shows that the
        // sign-in was the cause.
        QVERIFY(!session.isEmpty());
        const auto reply = call(*service, method, path, body, session);
        // Any 2xx counts as granted, since creating answers 201 and the other routes 200. On
        // failure the reply's body is printed, which holds the service's own message.
        if (granted)
            QVERIFY2(reply.status >= 200 && reply.status < 300, reply.body.constData());
        else
            QVERIFY2(reply.status == 403 || reply.status == 404, reply.body.constData());
    }

    // The last administrator stays, whoever asks; every deletion, one's own included,
    // is in the audit log.
    void lastAdministratorStaysAndDeletionsAreAudited()
    {
        // The session stays in use to the end: the refused deletion of the last administrator must
        // not end it.
        const QString ana = signIn(*service, "ana.admin");
        QCOMPARE(call(*service, "POST", "/api/auth/users", {{"name", "Bea Boss"}, {"nickname", "bea"}, {"role", "ADMIN"}},
                      ana).status, 201);
        // The service chooses the id of a new account, so it is looked up by login and put into
        // the paths below.
        const QString beaId = service->userByLogin("bea").value("id").toString();
        // A second administrator may leave, and may be removed; the one left may not.
        QCOMPARE(call(*service, "POST", "/api/auth/users/" + beaId.toUtf8() + "/roles", {{"roles", QJsonArray{"USER"}}},
                      ana).status, 200);
        // Bea becomes an administrator again, so that the deletion below removes one of two. Had
        // she stayed a USER, it would say nothing about the rule.
        QCOMPARE(call(*service, "POST", "/api/auth/users/" + beaId.toUtf8() + "/roles", {{"roles", QJsonArray{"ADMIN"}}},
                      ana).status, 200);
        QCOMPARE(call(*service, "DELETE", "/api/auth/users/" + beaId.toUtf8(), {}, ana).status, 200);
        // With Bea gone, Ana is the only administrator left and the same kind of request is
        // refused.
        QCOMPARE(call(*service, "DELETE", "/api/auth/me", {}, ana).status, 403);
        QVERIFY(!service->userByLogin("ana.admin").isEmpty());

        // An ordinary user deletes the account with its own session, through the route that has
        // just refused the administrator.
        QCOMPARE(call(*service, "DELETE", "/api/auth/me", {}, signIn(*service, "ueli.user")).status, 200);
        QVERIFY(service->userByLogin("ueli.user").isEmpty());
        const QJsonObject page = object(call(*service, "GET", "/api/audit?action=DELETE", {}, ana));
        // Newest first: Ueli left after Bea was removed. There are exactly two entries, so the
        // refused attempt by Ana has written none.
        QCOMPARE(descriptions(page), (QStringList{"Deleted own account Ueli User (ueli.user)",
                                                  "Deleted user Bea Boss (bea)"}));
        // The record keeps the id "u-user" although the account no longer exists, so a reader can
        // still tell whose it was.
        const QJsonObject own = page.value("logs").toArray().first().toObject();
        QCOMPARE(own.value("resource").toString(), QStringLiteral("USER"));
        QCOMPARE(own.value("resourceId").toString(), QStringLiteral("u-user"));
    }

    // The log holds only the resources its readers know: a new ticket is not recorded
    // as some other kind of record.
    void auditWritesOnlyKnownResources()
    {
        const QString ueli = signIn(*service, "ueli.user");
        // The ticket must really be created, or the check of the log below would prove nothing
        // about tickets.
        QCOMPARE(call(*service, "POST", "/api/tickets",
                      {{"title", "Export"}, {"description", "The export does nothing"}, {"category", "BUG"},
                       {"priority", "LOW"}}, ueli).status, 201);
        // Only an administrator may read the log, so it is fetched in a second session. The limit
        // of 100 asks for a long page, so that the demo's older entries are checked along with the
        // new ones.
        const QJsonObject page = object(call(*service, "GET", "/api/audit?limit=100", {}, signIn(*service, "ana.admin")));
        // A new kind of record fails here until it is added to these four names, which should
        // happen together with the code that reads the log.
        for (const QJsonValue &v : page.value("logs").toArray())
            QVERIFY2(QStringList({"BOOKING", "INVITATION", "USER", "SESSION"}).contains(v["resource"].toString()),
                     qPrintable(v["resource"].toString()));
    }

    void aNewAccountGetsAOneTimePassword()
    {
        // The name and nickname carry outer spaces and capitals to be cleaned up. "roles" and
        // "accessStatus" are fields that a caller might add in the hope of getting more than
        // "role" grants.
        const auto reply = call(*service, "POST", "/api/auth/users",
                                {{"name", "  Lia Lopes "}, {"nickname", " Lia.Lopes "}, {"role", "MANAGER"}, {"roles", "ADMIN"},
                                 {"accessStatus", "APPROVED"}},
                                signIn(*service, "ana.admin"));
        QCOMPARE(reply.status, 201);
        const QJsonObject o = object(reply);
        // The password sits beside the user and not inside it. This reply is where the test gets
        // it from, since it is not shown again.
        const QString password = o.value("temporaryPassword").toString();
        QCOMPARE(password.size(), 12);
        const QJsonObject user = o.value("user").toObject();
        QCOMPARE(user.value("name").toString(), QStringLiteral("Lia Lopes"));
        // " Lia.Lopes " is trimmed and put in lower case, and the result is the login, which the
        // service keeps in the email field.
        QCOMPARE(user.value("email").toString(), QStringLiteral("lia.lopes"));
        QCOMPARE(user.value("roles").toArray(), QJsonArray{"MANAGER"});   // the extra field is not taken
        QVERIFY(!user.contains("temporaryPassword"));
        // The password signs in once, and the person must choose their own.
        const auto login = call(*service, "POST", "/api/auth/login", {{"email", "lia.lopes"}, {"password", password}});
        QCOMPARE(login.status, 200);
        // Signing in succeeds, but the mark tells the client to ask for a new password.
        QVERIFY(object(login).value("user").toObject().value("mustChangePassword").toBool());
        // It is never listed again.
        const auto list = call(*service, "GET", "/api/auth/users", {}, signIn(*service, "ana.admin"));
        // The raw text of the reply is searched, so the password would be found under whatever key
        // it appeared.
        QVERIFY(!list.body.contains(password.toUtf8()));
    }

    void resetEndsTheSessionsOfTheAccount()
    {
        // This session is opened before the reset and used again after it.
        const QString user = signIn(*service, "ueli.user");
        // Shows that the session worked, so the 401 further down can only come from the reset.
        QCOMPARE(call(*service, "GET", "/api/auth/me", {}, user).status, 200);
        // Eight spaces count as eight characters. Trimming them on either side would make the
        // reset or the later sign-in fail.
        QCOMPARE(call(*service, "PATCH", "/api/auth/users/u-user/password", {{"password", "        "}},
                      signIn(*service, "ana.admin")).status, 200);
        // The reset ends sessions opened with the old password, so whoever still held one has to
        // sign in again.
        QCOMPARE(call(*service, "GET", "/api/auth/me", {}, user).status, 401);
        QCOMPARE(call(*service, "POST", "/api/auth/login", {{"email", "ueli.user"}, {"password", "        "}}).status, 200);
    }

    // A session kept while an administrator decides acts in the roles the account holds
    // afterwards, never in one it no longer has.
    void aKeptSessionActsInTheRolesHeldNow_data()
    {
        // The rows take the two routes by which roles change. Both accept the same body, so the
        // test differs only in path and account.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("userId");
        // This account was refused earlier and can still sign in. Approving works on a rejected
        // account too, not just on a pending one.
        QTest::newRow("approved as manager") << "rita.rejected" << QByteArray("POST")
                                             << QByteArray("/api/auth/users/u-rejected/approve") << "u-rejected";
        QTest::newRow("roles set to manager") << "ueli.user" << QByteArray("POST")
                                              << QByteArray("/api/auth/users/u-user/roles") << "u-user";
    }
    void aKeptSessionActsInTheRolesHeldNow()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, userId);
        const QString kept = signIn(*service, login);
        QVERIFY(!kept.isEmpty());
        // The starting point: the session acts as USER, so the MANAGER seen later must come from
        // the change.
        QCOMPARE(object(call(*service, "GET", "/api/auth/me", {}, kept)).value("user").toObject().value("role").toString(),
                 QStringLiteral("USER"));
        // The administrator uses a session of their own. The kept one is not opened again, and
        // that is the case under test.
        QCOMPARE(call(*service, method, path, {{"roles", QJsonArray{"MANAGER"}}}, signIn(*service, "ana.admin")).status, 200);
        // The same session is asked again. A role remembered from the sign-in would still read
        // USER here, although the account now holds only MANAGER.
        const QJsonObject me = object(call(*service, "GET", "/api/auth/me", {}, kept)).value("user").toObject();
        // The session must still belong to the same account, not just show the expected role.
        QCOMPARE(me.value("id").toString(), userId);
        QCOMPARE(me.value("role").toString(), QStringLiteral("MANAGER"));
    }

    // The account list grows and shrinks under a route while it runs (forty new
    // accounts move it in memory; a deletion shifts every account after the one
    // removed): each record still names who acted, in the role they acted in.
    void auditNamesTheActorWhileTheAccountListChanges_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("change");
        QTest::newRow("administrator creates forty accounts") << "ana.admin" << "ADMIN" << "create";
        // She stands after the deleted account, so she moves up one place while the route runs. A
        // position or reference taken before the deletion would then name someone else. She also
        // holds several roles, and the record must give the one she acts in.
        QTest::newRow("manager listed after the account she deletes") << "mira.multi" << "MANAGER" << "delete";
    }
    void auditNamesTheActorWhileTheAccountListChanges()
    {
        QFETCH(QString, actor);
        QFETCH(QString, role);
        QFETCH(QString, change);
        const QString session = signIn(*service, actor);
        int expected = 0;
        if (change == u"create") {
            for (int i = 0; i < 40; ++i) {
                // The numbers give new.person0 to new.person39. A repeated nickname would be
                // refused with 409.
                const QString nick = QStringLiteral("new.person%1").arg(i);
                QCOMPARE(call(*service, "POST", "/api/auth/users",
                              {{"name", "New Person"}, {"nickname", nick}, {"role", "USER"}}, session).status, 201);
            }
            expected = 40;
        } else {
            // The deleted account stands before the actor in the list, which is what makes the row
            // meaningful.
            QCOMPARE(call(*service, "DELETE", "/api/auth/users/u-user", {}, session).status, 200);
            expected = 1;
        }
        const QByteArray action = change == u"create" ? "CREATE" : "DELETE";
        // The limit of 100 leaves room for the forty entries besides older ones. The resource
        // filter keeps out the sign-ins, the one made for this request included.
        const QJsonObject page = object(call(*service, "GET", "/api/audit?limit=100&resource=USER&action=" + action, {},
                                             signIn(*service, "ana.admin")));
        // The demo's own older entries are left aside.
        const QString changed = change == u"create" ? QStringLiteral("(new.person") : QStringLiteral("(ueli.user)");
        // Descriptions end with the login in brackets, so the opening bracket ties the match to
        // the login and not to a name.
        QJsonArray logs;
        for (const QJsonValue &v : page.value("logs").toArray())
            if (v.toObject().value("description").toString().contains(changed))
                logs.append(v);
        // An exact count, so that neither a lost record nor one written twice gets by.
        QCOMPARE(logs.size(), expected);
        for (const QJsonValue &v : std::as_const(logs)) {
            const QJsonObject entry = v.toObject();
            // For these accounts the email field holds the login, which is why it can be compared
            // with the name used to sign in.
            QCOMPARE(entry.value("user").toObject().value("email").toString(), actor);
            // The role is kept in the record itself, so a later change of the account's roles does
            // not alter what the entry says.
            QCOMPARE(entry.value("metadata").toObject().value("activeRole").toString(), role);
        }
    }

    void auditRecordsTheServicesOwnActions()
    {
        // The order matters: Ana signs in first, so the three newest entries are Marco's sign-in,
        // the approval and the sign-out. Signing her in later would put her entry on top.
        const QString admin = signIn(*service, "ana.admin");
        const QString manager = signIn(*service, "marco.manager");
        // The reply is not looked at here; the entry expected below appears only if the approval
        // went through.
        call(*service, "POST", "/api/auth/users/u-pending/approve", {{"roles", QJsonArray{"USER"}}}, manager);
        // Signing out ends the manager's session, so the last line of the test has to sign him in
        // again.
        call(*service, "POST", "/api/auth/logout", {}, manager);
        const QJsonObject page = object(call(*service, "GET", "/api/audit?limit=3", {}, admin));
        const QJsonArray logs = page.value("logs").toArray();
        QCOMPARE(logs.size(), 3);
        // Newest first. The approval names the person, the login and the roles granted, so the
        // entry can be read without looking up the account.
        QCOMPARE(descriptions(page), (QStringList{"Signed out", "Approved access for Pedro Pending (pedro.pending) as USER",
                                                  "Signed in"}));
        // Index 1 is the approval, between the sign-out and the sign-in. It is filed as an UPDATE
        // of the approved USER, while "user" names the one who acted.
        const QJsonObject approval = logs.at(1).toObject();
        QCOMPARE(approval.value("action").toString(), QStringLiteral("UPDATE"));
        QCOMPARE(approval.value("resource").toString(), QStringLiteral("USER"));
        QCOMPARE(approval.value("resourceId").toString(), QStringLiteral("u-pending"));
        QCOMPARE(approval.value("user").toObject().value("email").toString(), QStringLiteral("marco.manager"));
        QCOMPARE(approval.value("metadata").toObject().value("activeRole").toString(), QStringLiteral("MANAGER"));
        // The total counts the matching records and not the page: with a limit of 3 it must still
        // include at least Ana's sign-in.
        QVERIFY(page.value("total").toInt() > 3);
        // Only administrators read it.
        QCOMPARE(call(*service, "GET", "/api/audit", {}, signIn(*service, "marco.manager")).status, 403);
    }

    void auditQuery_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("found");
        // Both filters have to match. The account that the test creates is logged as CREATE and
        // stays out, which leaves the demo's own two entries.
        QTest::newRow("action and resource")
            << QByteArray("?action=UPDATE&resource=USER&limit=20&offset=0") << 200
            << QStringList{"Rejected the access request of Rita Rejected (rita.rejected)",
                           "Set the roles of Mira Multi (mira.multi) to MANAGER, SUPPORT, USER"};
        // "%20" stands for a space, so the text looked for is "rita REJECTED", and it matches
        // "Rita Rejected" whatever the case.
        QTest::newRow("search is case-blind and decoded")
            << QByteArray("?search=rita%20REJECTED&limit=20&offset=0") << 200
            << QStringList{"Rejected the access request of Rita Rejected (rita.rejected)"};
        // "a%26b%3Dc" decodes to "a&b=c". The query must be split before it is decoded; the other
        // way round the value would break at "&" into "a" and a second parameter.
        QTest::newRow("search with & and = stays one value")
            << QByteArray("?search=a%26b%3Dc&limit=20&offset=0") << 200 << QStringList{"Created user Ann a&b=c (ann)"};
        // The newest LOGIN is the sign-in made by this test. Offset 1 skips it and limit 1 takes
        // the next, which comes from the demo's entries.
        QTest::newRow("paging") << QByteArray("?action=LOGIN&limit=1&offset=1") << 200
                                << QStringList{"Signed in"};
        // Past the end is an ordinary empty page, unlike the negative offset below, which is an
        // error.
        QTest::newRow("offset past the end") << QByteArray("?limit=20&offset=500") << 200 << QStringList{};
        // A filter value that the service does not know is refused; an empty page would look as if
        // nothing had happened.
        QTest::newRow("unknown action") << QByteArray("?action=HACK") << 400 << QStringList{};
        // The limit is refused and not cut down, so a caller cannot take a shorter page for the
        // one it asked for.
        QTest::newRow("limit too large") << QByteArray("?limit=1000") << 400 << QStringList{};
        QTest::newRow("negative offset") << QByteArray("?offset=-1") << 400 << QStringList{};
    }
    void auditQuery()
    {
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QStringList, found);
        const QString admin = signIn(*service, "ana.admin");
        // One record whose description holds the characters a query could split on.
        QCOMPARE(call(*service, "POST", "/api/auth/users", {{"name", "Ann a&b=c"}, {"nickname", "ann"}, {"role", "USER"}},
                      admin).status, 201);
        // The query is appended as it stands, so the rows must hold it already percent-encoded.
        const auto reply = call(*service, "GET", "/api/audit" + query, {}, admin);
        QCOMPARE(reply.status, status);
        // The error rows expect no page; their empty lists are only there to fill the column.
        if (status != 200)
            return;
        const QStringList got = descriptions(object(reply));
        QCOMPARE(got, found);
    }
};

QTEST_GUILESS_MAIN(TestAdminStandin)
#include "tst_admin_standin.moc"
