/*
 * Table-driven checks of the notification rules that need no window or service: ages, tabs,
 * labels, order, paths, role choice, toast text and text cutting. QtTest runs each slot once per
 * row of the slot with the same name plus "_data", and QFETCH reads the columns by name, so names
 * and types must match on both sides. Notifications are built from JSON through
 * AppNotification::fromJson(), so the rules see decoded objects. The language is process-wide
 * state: it is set to English before the first test, and a test that changes it has to put it
 * back, because later rows expect English text.
 */
#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "utils/notification_rules.h"
#include "utils/service_text.h"

#include <QJsonDocument>
#include <QtTest>

using namespace NotificationRules;
using namespace Qt::StringLiterals;

namespace {

// All notes share type, text and createdAt, so rows built with it differ only in id, role, area
// and read state.
AppNotification note(const QString &id, const QString &forRole, const QString &forArea = {}, bool read = false)
{
    QJsonObject o{{"id", id},           {"type", "BOOKING_UPDATED"}, {"title", "T"}, {"message", "M"},
                  {"userId", "u"},      {"isRead", read},            {"createdAt", "2025-03-01T10:00:00.000Z"}};
    // An empty argument leaves the key out instead of sending an empty string, so note("2", "",
    // "BUSINESS") has an area and no role at all.
    if (!forRole.isEmpty())
        o.insert("forRole", forRole);
    if (!forArea.isEmpty())
        o.insert("forArea", forArea);
    return AppNotification::fromJson(o);
}

// Text that is not a JSON object gives an empty object here, not an error, so a typo in a literal
// shows up only in what the test then expects.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

class TestNotificationRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { L10n::setLanguage(QStringLiteral("en")); }

    // The rows sit at the edges between units, and units are cut, not rounded: 3599 s is 59.98
    // minutes and reads "59m ago", 61 minutes read "1h ago".
    void ages_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // A creation time 300 s ahead of now, as with clocks that disagree, must not give a
        // negative age.
        QTest::newRow("future") << qint64(-300) << "Just now";
        QTest::newRow("59 s") << qint64(59) << "Just now";
        QTest::newRow("1 min") << qint64(60) << "1m ago";
        QTest::newRow("59 min 59 s") << qint64(3599) << "59m ago";
        QTest::newRow("61 min") << qint64(61 * 60) << "1h ago";
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23h ago";
        QTest::newRow("6 d 23 h") << qint64(6 * 86400 + 23 * 3600) << "6d ago";
        // From 604800 s on, the date replaces the age. It is the day of creation, March 1, not the
        // day of reading, March 8.
        QTest::newRow("exactly 7 d") << qint64(7 * 86400) << "Mar 1, 2025";
    }
    void ages()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // Noon in local time keeps the expected calendar day the same in whatever time zone the
        // test runs.
        const QDateTime created(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime);
        QCOMPARE(relativeAge(created, created.addSecs(secondsAgo)), expected);
    }

    // expectedKeys, sizes and unread are parallel lists with one entry per tab. The key "" stands
    // for the tab that holds everything, and three empty lists mean that no tabs are shown.
    void buckets_data()
    {
        QTest::addColumn<QList<AppNotification>>("notes");
        QTest::addColumn<QList<UserRole>>("roles");
        QTest::addColumn<QStringList>("expectedKeys");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("unread");
        const QList<UserRole> manager{UserRole::MANAGER};
        const QList<UserRole> adminManager{UserRole::ADMIN, UserRole::MANAGER};
        // Both notes fall under MANAGER. A single group would only repeat the full list, so not
        // even the "" tab appears.
        QTest::newRow("one role: no tabs") << QList{note("1", "MANAGER"), note("2", "MANAGER")} << manager
                                           << QStringList{} << QList<int>{} << QList<int>{};
        // Note 2 is already read: the full tab has 2 notes with 1 unread, ADMIN 1 with 1, MANAGER
        // 1 with 0.
        QTest::newRow("two roles") << QList{note("1", "ADMIN"), note("2", "MANAGER", {}, true)} << adminManager
                                   << QStringList{"", "ADMIN", "MANAGER"} << QList{2, 1, 1} << QList{1, 1, 0};
        // Note 1 carries both a role and an area and is counted under MARKETING alone, so ADMIN
        // gets no tab although the user holds that role.
        QTest::newRow("area wins over role")
            << QList{note("1", "ADMIN", "MARKETING"), note("2", "MANAGER")} << adminManager
            << QStringList{"", "MANAGER", "MARKETING"} << QList{2, 1, 1} << QList{2, 1, 1};
        // The SUPPORT note counts in the full tab only, hence 3 against 1 + 1. ADMIN comes before
        // MANAGER although both the notes and the role list have them the other way round.
        QTest::newRow("support never a tab")
            << QList{note("1", "SUPPORT"), note("2", "MANAGER"), note("3", "ADMIN")}
            << QList<UserRole>{UserRole::SUPPORT, UserRole::MANAGER, UserRole::ADMIN}
            << QStringList{"", "ADMIN", "MANAGER"} << QList{3, 1, 1} << QList{3, 1, 1};
        // Unlike a role, an area opens a tab without the user holding anything that matches it.
        QTest::newRow("area the user lacks")
            << QList{note("1", "MANAGER"), note("2", "", "BUSINESS")} << manager
            << QStringList{"", "MANAGER", "BUSINESS"} << QList{2, 1, 1} << QList{2, 1, 1};
        // ADMIN is not among the user's roles, so its note opens no tab. That leaves MANAGER as
        // the only group, and one group means no tabs.
        QTest::newRow("role not held") << QList{note("1", "ADMIN"), note("2", "MANAGER")} << manager
                                       << QStringList{} << QList<int>{} << QList<int>{};
    }
    void buckets()
    {
        QFETCH(QList<AppNotification>, notes);
        QFETCH(QList<UserRole>, roles);
        QFETCH(QStringList, expectedKeys);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, unread);
        const auto buckets = caixasDe(notes, roles, {});
        QStringList keys;
        QList<int> gotSizes, gotUnread;
        for (const auto &b : buckets) {
            // The bucket without a key becomes an empty string, which compares equal to the "" in
            // the rows.
            keys << b.key.value_or(QString());
            gotSizes << int(b.notifications.size());
            gotUnread << b.naoLidas();
        }
        QCOMPARE(keys, expectedKeys);
        QCOMPARE(gotSizes, sizes);
        QCOMPARE(gotUnread, unread);
    }

    // A missing key names the full tab, a known key gets its translated label, and an unknown key
    // is shown as it is.
    void labels()
    {
        QCOMPARE(label(std::nullopt), QStringLiteral("All"));
        QCOMPARE(label(QStringLiteral("TECH_DESIGN")), QStringLiteral("Tech & Design"));
        QCOMPARE(label(QStringLiteral("SOMETHING")), QStringLiteral("SOMETHING"));
        L10n::setLanguage(QStringLiteral("pt"));
        QVERIFY(label(std::nullopt) != QStringLiteral("All"));
        // Later slots compare English texts such as "New Notification", so the language goes back
        // before this one ends.
        L10n::setLanguage(QStringLiteral("en"));
    }

    void sortsUnreadFirstThenNewest()
    {
        auto at = [](const QString &id, const char *when, bool read) {
            return AppNotification::fromJson({{"id", id}, {"type", "BOOKING_UPDATED"}, {"title", "T"}, {"message", "M"},
                                              {"userId", "u"}, {"isRead", read}, {"createdAt", when}});
        };
        // The newest of the three is read and still has to come last: the read state decides
        // first, and the date only orders notes within the same state.
        const auto sorted = sortNotifications({at("old-unread", "2025-01-01T00:00:00Z", false),
                                     at("new-read", "2025-06-01T00:00:00Z", true),
                                     at("new-unread", "2025-05-01T00:00:00Z", false)});
        QCOMPARE(sorted[0].id(), QStringLiteral("new-unread"));
        QCOMPARE(sorted[1].id(), QStringLiteral("old-unread"));
        QCOMPARE(sorted[2].id(), QStringLiteral("new-read"));
    }

    void normalising_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("relative") << "bookings/42" << "/app/bookings/42";
        QTest::newRow("absolute") << "/agenda" << "/app/agenda";
        QTest::newRow("already in app") << "/app/my-bookings?bookingId=7" << "/app/my-bookings?bookingId=7";
        // The schedule address with a booking leads to the pending page, and the parameter is
        // renamed from booking to bookingId.
        QTest::newRow("schedule booking") << "/app/schedule?booking=42" << "/app/pending?bookingId=42";
        QTest::newRow("schedule booking re-encoded") << "/app/schedule?booking=a%20b" << "/app/pending?bookingId=a%20b";
        // A decoded value never becomes parameters or a fragment of its own.
        QTest::newRow("schedule booking with separators")
            << "/app/schedule?booking=x%26role%3DADMIN%23frag" << "/app/pending?bookingId=x%26role%3DADMIN%23frag";
        // The test for "already in the app" has to look at a whole path segment: "/appx" merely
        // begins with the same letters and still gets the prefix.
        QTest::newRow("app as a prefix of a word") << "/appx/admin" << "/app/appx/admin";
        // Dot segments have to be resolved before the result is placed under /app. Taken as it
        // stands, this address would end at /admin, outside the app's routes.
        QTest::newRow("climbing out of a look-alike") << "/application/../admin" << "/app/admin";
        QTest::newRow("climbing out of app") << "/app/../admin" << "/app/admin";
        // There are more ".." than levels to climb. The surplus stops at the root, leaving /etc,
        // which then goes under /app.
        QTest::newRow("climbing above the root") << "/app/../../../etc" << "/app/etc";
        // Only the path is resolved: "." and "x/.." vanish, while the "../b" in the query is a
        // plain value and stays.
        QTest::newRow("dot segments inside app") << "/app/./bookings/x/../42?a=../b" << "/app/bookings/42?a=../b";
        QTest::newRow("app alone") << "/app" << "/app";
        QTest::newRow("app with query") << "/app?tab=2" << "/app?tab=2";
        // Without a booking value there is nothing to carry over, so the address is left alone and
        // no empty bookingId is made.
        QTest::newRow("schedule empty booking") << "/app/schedule?booking=" << "/app/schedule?booking=";
        // Addresses of other sites stay inside the app's own routes.
        QTest::newRow("external url") << "https://example.org/x" << "/app/https://example.org/x";
        QTest::newRow("protocol relative") << "//example.org/x" << "/app//example.org/x";
    }
    void normalising()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(normalize(in), out);
    }

    // The text is trimmed and then matched with its case, and it gives a role only if the user
    // holds that role and it is not the active one.
    void roleChoice_data()
    {
        QTest::addColumn<QList<UserRole>>("roles");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: none
        const QList<UserRole> both{UserRole::MANAGER, UserRole::ADMIN};
        QTest::newRow("held, other role, padded") << both << int(UserRole::MANAGER) << " ADMIN " << int(UserRole::ADMIN);
        QTest::newRow("already active") << both << int(UserRole::ADMIN) << "ADMIN" << -1;
        QTest::newRow("not held") << QList<UserRole>{UserRole::MANAGER} << int(UserRole::MANAGER) << "ADMIN" << -1;
        QTest::newRow("lower case") << both << int(UserRole::MANAGER) << "admin" << -1;
        QTest::newRow("empty") << both << int(UserRole::MANAGER) << "  " << -1;
        QTest::newRow("unknown") << both << int(UserRole::MANAGER) << "OWNER" << -1;
    }
    void roleChoice()
    {
        QFETCH(QList<UserRole>, roles);
        QFETCH(int, active);
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto got = papelParaAbrir(roles, UserRole(active), text);
        // The optional role is flattened to an int so that one column can also say "none". This
        // relies on -1 not being the value of a role.
        QCOMPARE(got ? int(*got) : -1, expected);
        QVERIFY(!papelParaAbrir(roles, UserRole(active), std::nullopt));
    }

    // The screen name is looked at before the booking. With "approvals" the booking becomes a
    // parameter of the pending page; without a usable screen it leads to my-bookings, and with
    // neither the list of notifications opens.
    void oldMap_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("approvals with booking") << R"({"bookingId":"b1","metadata":{"screen":" approvals "}})" << "/app/pending?bookingId=b1";
        QTest::newRow("approvals") << R"({"metadata":{"screen":"approvals"}})" << "/app/pending";
        QTest::newRow("area queue") << R"({"metadata":{"screen":"area_queue"}})" << "/app/my-area";
        QTest::newRow("schedule") << R"({"metadata":{"screen":"schedule"}})" << "/app/schedule";
        QTest::newRow("booking only") << R"({"bookingId":"b 2"})" << "/app/my-bookings?bookingId=b%202";
        QTest::newRow("booking with separators") << R"({"bookingId":"x&role=ADMIN#frag"})"
                                                 << "/app/my-bookings?bookingId=x%26role%3DADMIN%23frag";
        QTest::newRow("approvals booking with separators")
            << R"({"bookingId":"x&role=ADMIN","metadata":{"screen":"approvals"}})"
            << "/app/pending?bookingId=x%26role%3DADMIN";
        // A screen that is not a string is passed over without an error, so the booking decides
        // the path.
        QTest::newRow("screen a number") << R"({"bookingId":"b1","metadata":{"screen":3}})"
                                         << "/app/my-bookings?bookingId=b1";
        QTest::newRow("screen a map") << R"({"metadata":{"screen":{"name":"approvals"}}})" << "/app/notifications";
        QTest::newRow("nothing") << R"({})" << "/app/notifications";
    }
    void oldMap()
    {
        QFETCH(QString, json);
        QFETCH(QString, path);
        QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
        // The rows hold only the fields that matter to the path. The rest of the notification is
        // filled in here before decoding.
        o.insert("id", "n");
        o.insert("type", "BOOKING_UPDATED");
        o.insert("title", "T");
        o.insert("message", "M");
        o.insert("userId", "u");
        o.insert("isRead", false);
        o.insert("createdAt", "2025-01-01T00:00:00Z");
        QCOMPARE(pathByOldMap(AppNotification::fromJson(o)), path);
    }
    void toastContent_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("path"); // "-" for none
        QTest::addColumn<QString>("role");
        QTest::newRow("no title") << R"({"message":"m"})" << "New Notification" << "m" << "-" << "-";
        QTest::newRow("action wins over booking")
            << R"({"title":"t","actionUrl":"/app/x","bookingId":"b1","forRole":"ADMIN"})" << "t" << "" << "/app/x" << "ADMIN";
        // An actionUrl also takes precedence over a path given in the metadata.
        QTest::newRow("metadata path replaced")
            << R"({"title":"t","metadata":{"path":"/old"},"actionUrl":"/new"})" << "t" << "" << "/new" << "-";
        QTest::newRow("booking only") << R"({"title":"t","bookingId":"b1"})" << "t" << "" << "/app/my-bookings?bookingId=b1" << "-";
        QTest::newRow("empty booking") << R"({"title":"t","bookingId":""})" << "t" << "" << "-" << "-";
        QTest::newRow("booking with separators") << R"({"title":"t","bookingId":"x&role=ADMIN#f"})" << "t" << ""
                                                 << "/app/my-bookings?bookingId=x%26role%3DADMIN%23f" << "-";
        // The limits include the ellipsis: 500 letters become 119 plus one, 120 in all, and 5000
        // become 999 plus one, 1000 in all.
        QTest::newRow("long title and body cut")
            << u"{\"title\":\"%1\",\"message\":\"%2\"}"_s.arg(QString(500, u'T'), QString(5000, u'b'))
            << QString(119, u'T') + QChar(0x2026) << QString(999, u'b') + QChar(0x2026) << "-" << "-";
        // A date without a time adds no line of its own; the date line needs both values, as the
        // next row shows.
        QTest::newRow("company without time")
            << R"({"title":"t","message":"m","metadata":{"companyName":"Acme","date":"2025-03-01"}})" << "t"
            << "m\n\nCompany: Acme" << "-" << "-";
        QTest::newRow("company with date and time")
            << R"({"title":"t","message":"m","metadata":{"companyName":"Acme","date":"2025-03-01","time":"10:00"}})" << "t"
            << "m\n\nCompany: Acme\nDate: 2025-03-01 at 10:00" << "-" << "-";
    }
    void toastContent()
    {
        QFETCH(QString, json);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, path);
        QFETCH(QString, role);
        const auto c = noticeContent(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(c.title, title);
        QCOMPARE(c.body, body);
        QCOMPARE(c.path.value_or("-"), path);
        QCOMPARE(c.forRole.value_or("-"), role);
    }
    void cutting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cut");
        QTest::newRow("short enough") << "abc" << 3 << "abc";
        QTest::newRow("cut with ellipsis") << "abcdef" << 4 << u"abc\u2026"_s;
        // A limit of 5 leaves 4 units before the ellipsis, "ab" and two blanks. The blanks go too,
        // so the result is shorter than the limit.
        QTest::newRow("blank before the cut dropped") << "ab  cdef" << 5 << u"ab\u2026"_s;
        // The emoji takes two UTF-16 units. A limit of 4 leaves room for 3, which would split it,
        // so the whole pair is dropped.
        QTest::newRow("surrogate pair kept whole") << u"ab\U0001F600cd"_s << 4 << u"ab\u2026"_s;
    }
    void cutting()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cut);
        QCOMPARE(ServiceText::cut(text, limit), cut);
    }

    void desktopTextIsCutAndLeftPlain()
    {
        const QString markup = u"<a href=\"http://x.example/\">x</a> & <img src=\"http://x.example/t.png\">"_s;
        // The long run of z pushes the body over its limit, so the cut falls behind the markup and
        // the markup can be compared unchanged.
        const DesktopText t = forSystemNotice(QString(500, u'T'), markup + QString(2000, u'z'));
        QCOMPARE(t.title, QString(kTitleLimit - 1, u'T') + QChar(0x2026));
        QVERIFY(t.body.startsWith(markup)); // escaped by the layer that knows the server reads markup
        QCOMPARE(t.body.size(), kBodyLimit);
        QVERIFY(t.body.endsWith(QChar(0x2026)));
    }

    // A title or metadata of the wrong JSON kind raises DecodeError, in contrast to
    // pathByOldMap(), which ignores an odd screen value.
    void toastContentRejectsWrongKinds()
    {
        QVERIFY_THROWS_EXCEPTION(DecodeError, noticeContent(parse(R"({"title":5})")));
        QVERIFY_THROWS_EXCEPTION(DecodeError, noticeContent(parse(R"({"metadata":[1]})")));
    }
};

// No test here creates a widget, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestNotificationRules)
#include "tst_notification_rules.moc"
