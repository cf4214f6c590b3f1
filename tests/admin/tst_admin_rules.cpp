// Rules of user administration and the audit log that need no window: the checks of
// the dialogs, the role ticks, what the approve dialog sends, how lists and pages come
// out of the replies, and the audit log's paging and times.
#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "services/admin/admin_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace AdminRules;

namespace {

// Holds the fields that decoding a user needs; the row "user without email" shows that a map
// lacking one is refused. user("b") has email "b@corp" and name "N b", so an id is enough to tell
// users apart.
QJsonObject user(const QString &id)
{
    return {{"id", id}, {"email", id + "@corp"}, {"name", "N " + id}};
}

// A complete audit entry that logPageOf accepts. The failing rows below start from it and spoil
// the total, so the entry itself cannot be the cause.
QJsonObject log(const QString &id)
{
    return {{"id", id}, {"action", "LOGIN"}, {"resource", "SESSION"}, {"description", "Signed in"},
            {"createdAt", "2026-03-01T10:00:00.000Z"}};
}

// Text that is not a JSON object gives an empty object here, without an error, so a typing mistake
// in a row would look like an empty reply.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// QtTest runs a slot once for each row of its "_data" partner. Adding a case therefore mostly
// means adding a row, and the columns must keep the names and types that the QFETCH lines ask for.
class TestAdminRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Problems, the count line and month names are compared as English text, so the language is
    // fixed before the first test runs.
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        // Three spaces trim to nothing, and the "required" message then wins over the one about
        // length.
        QTest::newRow("name empty") << "name" << "   " << "Name is required";
        // Five characters as typed but one after trimming: the length is measured on the trimmed
        // text.
        QTest::newRow("name one letter after trim") << "name" << "  A  " << "Name must be at least 2 characters";
        QTest::newRow("name two letters") << "name" << "Al" << "";
        QTest::newRow("nickname empty") << "nickname" << "" << "Nickname is required";
        QTest::newRow("nickname one letter") << "nickname" << " a " << "Nickname must be at least 2 characters";
        QTest::newRow("nickname two letters") << "nickname" << "ab" << "";
        QTest::newRow("nickname trimmed before the pattern") << "nickname" << "  ana.b_2  " << "";
        QTest::newRow("nickname inner space") << "nickname" << "ana b" << "Only letters, numbers, dots and underscores";
        QTest::newRow("nickname hyphen") << "nickname" << "ana-b" << "Only letters, numbers, dots and underscores";
        // "é" is a letter in Unicode but is refused, so the pattern must not be widened to a
        // general letter class.
        QTest::newRow("nickname accent") << "nickname" << "josé" << "Only letters, numbers, dots and underscores";
        QTest::newRow("password empty") << "password" << "" << "Password is required";
        QTest::newRow("password of 7") << "password" << "Abc#123" << "Password must be at least 8 characters";
        QTest::newRow("password of 8 spaces is not trimmed") << "password" << "        " << "";
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        // Whatever is neither "name" nor "nickname" goes to the password check, so a misspelt
        // field in a row would test the wrong rule.
        const QString got = field == "name" ? nameProblem(value)
                            : field == "nickname" ? nicknameProblem(value)
                                                  : passwordProblem(value);
        QCOMPARE(got, problem);
    }

    void lastRoleStaysTicked()
    {
        RoleSet chosen{UserRole::USER};
        // The result tells whether the tick was taken. A refusal has to leave the set as it was,
        // which the next line checks.
        QVERIFY(!toggleRole(chosen, UserRole::USER, false));
        QCOMPARE(chosen, RoleSet{UserRole::USER});
        QVERIFY(toggleRole(chosen, UserRole::ADMIN, true));
        // USER can go now because ADMIN is still ticked. The set is then ADMIN alone, and ticking
        // USER again gives ADMIN, USER.
        QVERIFY(toggleRole(chosen, UserRole::USER, false));
        QVERIFY(toggleRole(chosen, UserRole::USER, true));   // goes back to the end
        QCOMPARE(wireNames(chosen), (QStringList{"ADMIN", "USER"}));
        QCOMPARE(mainRoleOf(chosen), QStringLiteral("ADMIN"));
        // MANAGER stands second in this list and still wins, so the main role goes by rank and not
        // by position.
        QCOMPARE(mainRoleOf(QStringList{"USER", "MANAGER"}), QStringLiteral("MANAGER"));
        QCOMPARE(mainRoleOf(QStringList{"USER"}), QStringLiteral("USER"));
    }

    void offeredRoles_data()
    {
        QTest::addColumn<UserRole>("viewer");
        QTest::addColumn<QStringList>("create");
        QTest::addColumn<QStringList>("approve");
        // The two dialogs offer different lists: SUPPORT can be given when approving but is not
        // offered when creating. The order is compared too.
        QTest::newRow("admin") << UserRole::ADMIN << QStringList{"ADMIN", "MANAGER", "USER"}
                               << QStringList{"ADMIN", "MANAGER", "SUPPORT", "USER"};
        QTest::newRow("manager") << UserRole::MANAGER << QStringList{"USER"} << QStringList{"MANAGER", "USER"};
        QTest::newRow("support") << UserRole::SUPPORT << QStringList{"USER"} << QStringList{"USER"};
    }
    void offeredRoles()
    {
        QFETCH(UserRole, viewer);
        QFETCH(QStringList, create);
        QFETCH(QStringList, approve);
        QCOMPARE(wireNames(createRolesOffered(viewer)), create);
        QCOMPARE(wireNames(approveRolesOffered(viewer)), approve);
    }

    // Areas belong to managers and administrators. Ticks made before such a role was unticked must
    // not travel with the request.
    void hiddenAreasAreNotSent_data()
    {
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("manager ticked") << QStringList{"USER", "MANAGER"} << QStringList{"BUSINESS", "MARKETING"};
        QTest::newRow("admin ticked") << QStringList{"ADMIN"} << QStringList{"BUSINESS", "MARKETING"};
        QTest::newRow("both unticked: section hidden") << QStringList{"USER", "SUPPORT"} << QStringList{};
    }
    void hiddenAreasAreNotSent()
    {
        QFETCH(QStringList, roles);
        QFETCH(QStringList, sent);
        RoleSet set;
        // The result of fromWire is dereferenced unchecked, so the rows may hold only role names
        // that it knows.
        for (const QString &r : roles)
            set << *json::fromWire<UserRole>(r);
        // Both areas are passed in for each row, which leaves the roles as the one thing that
        // decides the result.
        QCOMPARE(areasToSend(set, {"BUSINESS", "MARKETING"}), sent);
    }

    void usersComeOutOfEveryShape_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("ids");
        const QJsonArray list{user("a"), user("b")};
        QTest::newRow("bare list (wrapped by the client)") << QJsonObject{{"data", list}} << QStringList{"a", "b"};
        // Both keys hold a list here. Getting "x" instead of "a" and "b" would mean that "data"
        // was preferred to "users".
        QTest::newRow("under users") << QJsonObject{{"users", list}, {"data", QJsonArray{user("x")}}}
                                     << QStringList{"a", "b"};
        QTest::newRow("users not a list: data") << QJsonObject{{"users", 3}, {"data", list}} << QStringList{"a", "b"};
        // A reply with no known list reads as no users; it does not throw.
        QTest::newRow("neither") << QJsonObject{{"items", list}} << QStringList{};
    }
    void usersComeOutOfEveryShape()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, ids);
        QStringList got;
        for (const User &u : usersOf(reply))
            got << u.id();
        QCOMPARE(got, ids);
    }

    // One bad entry fails the whole reply instead of being dropped, so a list is not shown shorter
    // than it is without notice.
    void aBadEntryFailsTheList_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("entry not a map") << QJsonObject{{"data", QJsonArray{user("a"), 7}}};
        QTest::newRow("user without email") << QJsonObject{{"data", QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}}}}};
        QTest::newRow("log without description")
            << QJsonObject{{"logs", QJsonArray{QJsonObject{{"id", "l"}, {"createdAt", "2026-03-01T10:00:00Z"}}}}};
        // The text "45" is not converted to a number.
        QTest::newRow("total not a number") << QJsonObject{{"logs", QJsonArray{log("l")}}, {"total", "45"}};
        QTest::newRow("total negative") << QJsonObject{{"logs", QJsonArray{log("l")}}, {"total", -1}};
    }
    void aBadEntryFailsTheList()
    {
        QFETCH(QJsonObject, reply);
        // The key picks the decoder: rows for audit pages must use "logs", and rows for users must
        // not.
        const bool logs = reply.contains("logs");
        // Both branches are cast to void because the two functions return different types and the
        // conditional needs a common one.
        QVERIFY_THROWS_EXCEPTION(DecodeError, logs ? (void)logPageOf(reply) : (void)usersOf(reply));
    }

    // The create reply: the account exists whatever it says, so odd fields read as absent.
    void createdAccounts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("account"); // "id name email password", "-" for absent
        QTest::newRow("whole")
            << QByteArray(R"({"user":{"id":"u9","name":"Ana","email":"ana@corp"},"temporaryPassword":"Xy12"})")
            << "u9 Ana ana@corp Xy12";
        // The id is a plain string and not an optional, so an absent one is empty and shows no
        // dash. Joining "", "-", "-" and "Xy12" with spaces gives the leading space in " - -
        // Xy12".
        QTest::newRow("no user") << QByteArray(R"({"temporaryPassword":"Xy12"})") << " - - Xy12";
        QTest::newRow("user not a map") << QByteArray(R"({"user":"u9"})") << " - - -";
        QTest::newRow("fields not texts") << QByteArray(R"({"user":{"id":9,"name":null,"email":false}})") << " - - -";
        QTest::newRow("empty password: none to show") << QByteArray(R"({"user":{"id":"u9"},"temporaryPassword":""})")
                                                     << "u9 - - -";
        QTest::newRow("password not a text") << QByteArray(R"({"user":{"id":"u9"},"temporaryPassword":1234})")
                                            << "u9 - - -";
    }
    void createdAccounts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, account);
        const CreatedAccount a = CreatedAccount::fromJson(QJsonDocument::fromJson(reply).object());
        const auto shown = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("-")); };
        QCOMPARE(QStringList({a.id, shown(a.name), shown(a.email), shown(a.temporaryPassword)}).join(u' '), account);
    }

    void logPages_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("total");
        QJsonArray twenty;
        for (int i = 0; i < 20; ++i)
            twenty.append(log(QString::number(i)));
        QTest::newRow("bare list: total is its length") << QJsonObject{{"data", QJsonArray{log("a"), log("b")}}} << 2 << 2;
        // The page holds 20 records while the service counts 45; this difference is what makes
        // nextPageDue ask for more.
        QTest::newRow("logs and total") << QJsonObject{{"logs", twenty}, {"total", 45}} << 20 << 45;
        // Without a total the length stands in for it, so loaded and total are both 20 and no
        // further page is due.
        QTest::newRow("data without total") << QJsonObject{{"data", twenty}} << 20 << 20;
        QTest::newRow("no list at all") << parse(R"({"message": "none"})") << 0 << 0;
    }
    void logPages()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, records);
        QFETCH(int, total);
        const LogPage page = logPageOf(reply);
        QCOMPARE(page.logs.size(), records);
        QCOMPARE(page.total, total);
    }

    void paging()
    {
        QCOMPARE(countLine(20, 45), QStringLiteral("Showing 20 of 45 logs"));
        // Records removed between two pages: the line never claims more than the total.
        QCOMPARE(countLine(40, 38), QStringLiteral("Showing 38 of 38 logs"));
        // The arguments are records loaded, total, first page loading and next page loading. 20 of
        // 45 with nothing under way is the one case here that asks for a page.
        QVERIFY(nextPageDue(20, 45, false, false));
        QVERIFY(!nextPageDue(20, 45, false, true));   // a next page is already on its way
        QVERIFY(!nextPageDue(20, 45, true, false));   // a first page is on its way
        QVERIFY(!nextPageDue(45, 45, false, false));
    }

    void auditTimesAreShownAsWritten_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        // A machine east of UTC must not move a late entry to the next day.
        QTest::newRow("utc") << "2026-03-01T22:45:09.000Z" << "Mar 1, 2026 22:45:09";
        // The clock time is kept in the offset it was written with. Turned into UTC it would read
        // 01:45:09 on Mar 2.
        QTest::newRow("offset") << "2026-03-01T22:45:09.000-03:00" << "Mar 1, 2026 22:45:09";
    }

    void auditTimesAreShownAsWritten()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        const QByteArray tz = qgetenv("TZ");
        // This zone is 5:30 ahead of UTC, so a conversion to local time would turn 22:45:09 UTC
        // into 04:15:09 on Mar 2 and fail the row.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        const QDateTime written = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
        // The text is made while the zone is changed but compared at the very end, because a
        // failing QCOMPARE returns at once and would skip the lines between.
        const QString text = auditTime(written);
        qputenv("TZ", tz);
        tzset();
        QCOMPARE(text, shown);
    }

    void cards()
    {
        QCOMPARE(initialOf(""), QStringLiteral("U"));
        QCOMPARE(initialOf("élodie"), QStringLiteral("É"));
        // This letter lies outside the basic plane and takes two QChars. Cutting after one would
        // leave half a surrogate pair.
        QCOMPARE(initialOf(QString::fromUtf8("\U0001D400bc")), QString::fromUtf8("\U0001D400"));
        QCOMPARE(handleOf("ana@corp.example"), QStringLiteral("ana"));
        QCOMPARE(handleOf("ana.admin"), QStringLiteral("ana.admin"));

        const User other = User::fromJson(user("b"));
        const auto admin = actionsFor(other, "a", UserRole::ADMIN);
        QVERIFY(admin.roles && admin.areas && admin.resetPassword && admin.remove);
        const auto manager = actionsFor(other, "a", UserRole::MANAGER);
        QVERIFY(!manager.roles && !manager.areas && manager.resetPassword && manager.remove);
        // Viewer and account share the id "b" here, and that takes away all four actions even from
        // an administrator.
        const auto own = actionsFor(other, "b", UserRole::ADMIN);
        QVERIFY(!own.roles && !own.areas && !own.resetPassword && !own.remove);
    }
};

QTEST_GUILESS_MAIN(TestAdminRules)
#include "tst_admin_rules.moc"
