#include "models/user.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(err.errorString()));
    return doc.object();
}

// The three keys every user must carry, with `extra` merged over them.
QJsonObject user(const QByteArray &extra = "{}")
{
    QJsonObject o = parse(R"({"id": "u1", "email": "ana", "name": "Ana"})");
    const QJsonObject more = parse(extra);
    for (auto it = more.begin(); it != more.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

Q_DECLARE_METATYPE(QList<UserRole>)

class TestUser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimalUserTakesDefaults();
    void roles_data();
    void roles();
    void areasTakeTextForm();
    void badCreatedAtIsNow();
    void rejects_data();
    void rejects();
    void access_data();
    void access();
    void areaGetters_data();
    void areaGetters();
    void toJsonOmitsAbsentOptionals();
    void roundTrip_data();
    void roundTrip();
};

void TestUser::minimalUserTakesDefaults()
{
    const QDateTime before = QDateTime::currentDateTime();
    const User u = User::fromJson(user());
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(u.id(), u"u1"_s);
    QCOMPARE(u.email(), u"ana"_s);
    QCOMPARE(u.name(), u"Ana"_s);
    QCOMPARE(u.role(), UserRole::USER);
    QCOMPARE(u.roles(), QList<UserRole>{UserRole::USER});
    QVERIFY(u.areas().isEmpty());
    QVERIFY(u.createdAt() >= before && u.createdAt() <= after);
    QVERIFY(!u.avatarUrl());
    QVERIFY(!u.mustChangePassword());
    QCOMPARE(u.accessStatus(), u"APPROVED"_s);
    QVERIFY(u.hasAppAccess());
    QVERIFY(!u.accessRejectionReason());
    QVERIFY(u.isActive());
}

void TestUser::roles_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<UserRole>("role");
    QTest::addColumn<QList<UserRole>>("roles");

    QTest::newRow("role is case sensitive") << R"({"role": "admin"})"_ba << UserRole::USER
                                            << QList<UserRole>{UserRole::USER};
    QTest::newRow("role not a text") << R"({"role": 0})"_ba << UserRole::USER
                                     << QList<UserRole>{UserRole::USER};
    QTest::newRow("absent roles hold the role") << R"({"role": "KIOSK"})"_ba << UserRole::KIOSK
                                                << QList<UserRole>{UserRole::KIOSK};
    QTest::newRow("null roles hold the role") << R"({"role": "SUPPORT", "roles": null})"_ba
                                              << UserRole::SUPPORT
                                              << QList<UserRole>{UserRole::SUPPORT};
    QTest::newRow("unknown role in list")
        << R"({"role": "ADMIN", "roles": ["ADMIN", "OWNER", 3]})"_ba << UserRole::ADMIN
        << QList<UserRole>{UserRole::ADMIN, UserRole::USER, UserRole::USER};
    QTest::newRow("empty list stays empty") << R"({"role": "MANAGER", "roles": []})"_ba
                                            << UserRole::MANAGER << QList<UserRole>{};
}

void TestUser::roles()
{
    QFETCH(QByteArray, extra);
    QFETCH(UserRole, role);
    QFETCH(QList<UserRole>, roles);
    const User u = User::fromJson(user(extra));
    QCOMPARE(u.role(), role);
    QCOMPARE(u.roles(), roles);
}

void TestUser::areasTakeTextForm()
{
    const User u = User::fromJson(user(R"({"areas": ["MARKETING", 7, true]})"));
    QCOMPARE(u.areas(), (QStringList{u"MARKETING"_s, u"7"_s, u"true"_s}));
}

void TestUser::badCreatedAtIsNow()
{
    for (const QByteArray &value : {"\"not a date\""_ba, "12"_ba, "null"_ba}) {
        const QDateTime before = QDateTime::currentDateTime();
        const User u = User::fromJson(user("{\"createdAt\": " + value + "}"));
        QVERIFY2(u.createdAt() >= before && u.createdAt() <= QDateTime::currentDateTime(),
                 value.constData());
    }
    const User dated = User::fromJson(user(R"({"createdAt": "2025-01-02T03:04:05.006Z"})"));
    QCOMPARE(dated.createdAt(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 6), Qt::UTC));
}

void TestUser::rejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");

    QTest::newRow("no id") << R"({"email": "a", "name": "A"})"_ba << u"id"_s;
    QTest::newRow("null email") << R"({"id": "1", "email": null, "name": "A"})"_ba << u"email"_s;
    QTest::newRow("numeric name") << R"({"id": "1", "email": "a", "name": 5})"_ba << u"name"_s;
    QTest::newRow("id as number") << R"({"id": 1, "email": "a", "name": "A"})"_ba << u"id"_s;
    const QByteArray base = R"("id": "1", "email": "a", "name": "A", )";
    QTest::newRow("roles not a list") << "{" + base + R"("roles": "ADMIN"})" << u"roles"_s;
    QTest::newRow("areas not a list") << "{" + base + R"("areas": "TECH_DESIGN"})" << u"areas"_s;
    QTest::newRow("flag as text") << "{" + base + R"("mustChangePassword": "true"})"
                                  << u"mustChangePassword"_s;
    QTest::newRow("isActive as number") << "{" + base + R"("isActive": 1})" << u"isActive"_s;
    QTest::newRow("avatar as map") << "{" + base + R"("avatarUrl": {}})" << u"avatarUrl"_s;
    QTest::newRow("status as number") << "{" + base + R"("accessStatus": 2})" << u"accessStatus"_s;
    QTest::newRow("reason as flag") << "{" + base + R"("accessRejectionReason": false})"
                                    << u"accessRejectionReason"_s;
}

void TestUser::rejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    try {
        User::fromJson(parse(text));
        QFAIL("decoded");
    } catch (const DecodeError &e) {
        QCOMPARE(e.key(), key);
    }
}

void TestUser::access_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("hasAppAccess");
    QTest::addColumn<bool>("isRejected");
    QTest::newRow("approved") << R"({"accessStatus": "APPROVED"})"_ba << true << false;
    QTest::newRow("rejected") << R"({"accessStatus": "REJECTED"})"_ba << false << true;
    QTest::newRow("pending") << R"({"accessStatus": "PENDING"})"_ba << false << false;
    QTest::newRow("lower case is not approved") << R"({"accessStatus": "approved"})"_ba << false
                                                << false;
    QTest::newRow("null means approved") << R"({"accessStatus": null})"_ba << true << false;
}

void TestUser::access()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, hasAppAccess);
    QFETCH(bool, isRejected);
    const User u = User::fromJson(user(extra));
    QCOMPARE(u.hasAppAccess(), hasAppAccess);
    QCOMPARE(u.isRejected(), isRejected);
}

void TestUser::areaGetters_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("temAreas");
    QTest::addColumn<bool>("canTech");
    QTest::addColumn<bool>("canBusiness");

    QTest::newRow("admin without areas") << R"({"role": "ADMIN"})"_ba << true << true << true;
    QTest::newRow("manager holding admin, acting as manager")
        << R"({"role": "MANAGER", "roles": ["ADMIN", "MANAGER"]})"_ba << false << false << false;
    QTest::newRow("user with one area") << R"({"areas": ["TECH_DESIGN"]})"_ba << true << true
                                        << false;
    QTest::newRow("area match is exact") << R"({"areas": ["tech_design"]})"_ba << true << false
                                         << false;
}

void TestUser::areaGetters()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, temAreas);
    QFETCH(bool, canTech);
    QFETCH(bool, canBusiness);
    const User u = User::fromJson(user(extra));
    QCOMPARE(u.temAreas(), temAreas);
    QCOMPARE(u.podeAceitar(u"TECH_DESIGN"_s), canTech);
    QCOMPARE(u.podeAceitar(u"BUSINESS"_s), canBusiness);
}

void TestUser::toJsonOmitsAbsentOptionals()
{
    const QJsonObject o = User::fromJson(user()).toJson();
    QVERIFY(!o.contains("avatarUrl"_L1));
    QVERIFY(!o.contains("accessRejectionReason"_L1));
    QCOMPARE(o.value("role"_L1).toString(), u"USER"_s);
    QCOMPARE(o.value("roles"_L1).toArray(), QJsonArray{u"USER"_s});
    QCOMPARE(o.value("isActive"_L1), QJsonValue(true));
    QVERIFY(o.value("createdAt"_L1).toString().contains(QLatin1Char('.')));
}

void TestUser::roundTrip_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::newRow("minimal") << "{}"_ba;
    QTest::newRow("full") << R"({"role": "SUPPORT", "roles": ["USER", "SUPPORT"],
        "areas": ["BUSINESS", "ELSEWHERE"], "createdAt": "2024-06-30T12:00:00.250Z",
        "avatarUrl": "/uploads/a.png", "mustChangePassword": true,
        "accessStatus": "REJECTED", "accessRejectionReason": "unknown person",
        "isActive": false})"_ba;
    QTest::newRow("empty roles") << R"({"role": "MANAGER", "roles": []})"_ba;
}

void TestUser::roundTrip()
{
    QFETCH(QByteArray, extra);
    const User u = User::fromJson(user(extra));
    QCOMPARE(User::fromJson(u.toJson()), u);

    // A changed copy of the map decodes to the changed user.
    QJsonObject changed = u.toJson();
    changed.insert(u"avatarUrl"_s, u"https://cdn.example/b.png"_s);
    const User v = User::fromJson(changed);
    QCOMPARE(v.avatarUrl(), std::optional<QString>(u"https://cdn.example/b.png"_s));
    QCOMPARE(v.roles(), u.roles());
}

QTEST_GUILESS_MAIN(TestUser)
#include "tst_user.moc"
