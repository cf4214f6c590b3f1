/*
 * Table-driven checks of route matching, location parsing and the kiosk's room names. Qt Test runs
 * each _data slot first, then calls the slot of the same name once per row, where QFETCH reads the
 * columns by name and type. Route patterns are tried against parsed locations, queries are read
 * and written back out, and room parameters are turned into room names. The rows share no state,
 * so each can run alone.
 */
#include "services/router/route_match.h"

#include <QtTest>

class TestRouteMatching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void match_data();
    void match();
    void queryValues_data();
    void queryValues();
    void kioskRoom_data();
    void kioskRoom();
};

void TestRouteMatching::match_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QVariantMap>("params");

    QTest::newRow("root") << "/" << "/" << true << QVariantMap{};
    QTest::newRow("root is not intro") << "/" << "/intro" << false << QVariantMap{};
    QTest::newRow("literal") << "/app/book" << "/app/book" << true << QVariantMap{};
    QTest::newRow("literal is exact") << "/app/book" << "/app/book/rooms" << false << QVariantMap{};
    QTest::newRow("case matters") << "/app/book" << "/app/Book" << false << QVariantMap{};
    QTest::newRow("param") << "/app/bookings/:id" << "/app/bookings/42" << true
                           << QVariantMap{{"id", "42"}};
    // The escaped slash must not split the path: %2F is decoded only after the segments are
    // separated, so a%20b%2Fc stays one segment and gives "a b/c". Decoded earlier, it would be
    // two segments and the pattern would not match.
    QTest::newRow("param decoded") << "/b/:code" << "/b/a%20b%2Fc" << true
                                   << QVariantMap{{"code", "a b/c"}};
    QTest::newRow("param needs a segment") << "/b/:code" << "/b/" << false << QVariantMap{};
    QTest::newRow("param one segment") << "/b/:code" << "/b/x/y" << false << QVariantMap{};
    QTest::newRow("query ignored") << "/app/support/:id" << "/app/support/7?tab=chat" << true
                                   << QVariantMap{{"id", "7"}};
    // A closing slash is ignored after a literal, yet it does not count as an empty value for a
    // parameter, as "/b/" above shows.
    QTest::newRow("trailing slash") << "/kiosk" << "/kiosk/" << true << QVariantMap{};
    QTest::newRow("two params") << "/x/:a/y/:b" << "/x/1/y/2" << true
                                << QVariantMap{{"a", "1"}, {"b", "2"}};
}

void TestRouteMatching::match()
{
    QFETCH(QString, pattern);
    QFETCH(QString, location);
    QFETCH(bool, matches);
    QFETCH(QVariantMap, params);
    const auto m = matchRoute(pattern, Location::parse(location));
    QCOMPARE(m.has_value(), matches);
    // QCOMPARE leaves the function on a mismatch, so an empty result here is one the row expected,
    // and there are no parameters to read.
    if (!m)
        return;
    // Equal sizes rule out extra parameters, which the loop over the expected keys alone would
    // miss.
    QCOMPARE(m->params.size(), params.size());
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        QCOMPARE(m->param(it.key()), it.value().toString());
    QCOMPARE(m->param(QStringLiteral("absent")), QString());
}

void TestRouteMatching::queryValues_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // invalid: absent
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "/app/pending?bookingId=7" << "/app/pending" << "bookingId"
                           << QVariant("7") << "/app/pending?bookingId=7";
    QTest::newRow("absent") << "/app/pending?bookingId=7" << "/app/pending" << "roomBookingId"
                            << QVariant() << "/app/pending?bookingId=7";
    // QVariant("") is valid though its text is empty, so a key written without a value must be
    // found, unlike the absent key above.
    QTest::newRow("empty value") << "/app/pending?bookingId=" << "/app/pending" << "bookingId"
                                 << QVariant("") << "/app/pending?bookingId=";
    // %26 and %3D become & and = in the value, and must be escaped again on writing, or "a&b=c"
    // would read back as two parameters.
    QTest::newRow("encoded ampersand") << "/p?draftId=a%26b%3Dc" << "/p" << "draftId"
                                       << QVariant("a&b=c") << "/p?draftId=a%26b%3Dc";
    QTest::newRow("two parameters") << "/p?a=1&b=2" << "/p" << "b" << QVariant("2")
                                    << "/p?a=1&b=2";
    QTest::newRow("fragment dropped") << "/p?a=1#top" << "/p" << "a" << QVariant("1") << "/p?a=1";
    QTest::newRow("empty is root") << "" << "/" << "a" << QVariant() << "/";
}

void TestRouteMatching::queryValues()
{
    QFETCH(QString, location);
    QFETCH(QString, path);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    const Location loc = Location::parse(location);
    QCOMPARE(loc.path, path);
    const auto got = loc.queryValue(key);
    QCOMPARE(got.has_value(), value.isValid());
    if (got)
        QCOMPARE(*got, value.toString());
    QCOMPARE(loc.toString(), written);
}

void TestRouteMatching::kioskRoom_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("room"); // "" for no room
    QTest::newRow("lower case") << "briefing_room" << "BRIEFING_ROOM";
    QTest::newRow("upper case") << "CONFERENCE_ROOM" << "CONFERENCE_ROOM";
    QTest::newRow("mixed") << "Thinking_Space" << "THINKING_SPACE";
    QTest::newRow("agile") << "agile_space" << "AGILE_SPACE";
    QTest::newRow("near miss") << "agile_room" << "";
    QTest::newRow("no room word") << "lobby" << "";
    QTest::newRow("empty") << "" << "";
}

void TestRouteMatching::kioskRoom()
{
    QFETCH(QString, param);
    QFETCH(QString, room);
    // No room becomes an empty string here, which is how the table writes it.
    QCOMPARE(kioskRoomFor(param).value_or(QString()), room);
}

QTEST_GUILESS_MAIN(TestRouteMatching)
#include "tst_route_matching.moc"
