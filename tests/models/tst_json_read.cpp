/*
 * Checks the json:: helpers that turn JSON into typed values and write dates and enums back out.
 * Most tests come in pairs: a slot ending in _data fills a table, and Qt Test runs its partner
 * once per row. Rows hold raw JSON text that is spliced into a small object and parsed, so the
 * spelling of a number, such as 4 or 4e0, goes through the parser as well. Bad input has to
 * surface as a DecodeError, and some tests also compare the key or the problem text it carries.
 */
#include "models/json_read.h"
#include "models/user.h"

#include <QJsonDocument>
#include <functional>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A syntax error in a fixture aborts the whole run through qFatal, so it cannot pass for an
// expected decode failure. The text must be an object at top level, since object() gives an empty
// one for anything else.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(err.errorString()));
    return doc.object();
}

} // namespace

// Qt Test pairs a slot with its table by name, so a slot and its _data partner have to be renamed
// together.
class TestJsonRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void integerOr_data();
    void integerOr();
    void integer64BothPaths_data();
    void integer64BothPaths();
    void truncated_data();
    void truncated();
    void absentAndNullAlike_data();
    void absentAndNullAlike();
    void parseDateTime_data();
    void parseDateTime();
    void writeDateTimeKeepsMillisecondsAndZone_data();
    void writeDateTimeKeepsMillisecondsAndZone();
    void textForm_data();
    void textForm();
    void enumWire();
    void errorNamesNestedKey();
};

void TestJsonRead::integerOr_data()
{
    QTest::addColumn<QByteArray>("value");
    // When false, the read must throw and the 0 in the expected column is only filler.
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");

    QTest::newRow("integer") << "4"_ba << true << 4;
    // The parser keeps no trace of the ".0", so this cannot be told from 4.
    QTest::newRow("integral double") << "4.0"_ba << true << 4;
    QTest::newRow("exponent") << "4e0"_ba << true << 4;
    QTest::newRow("negative") << "-3"_ba << true << -3;
    QTest::newRow("fraction") << "4.5"_ba << false << 0;
    QTest::newRow("text") << "\"4\""_ba << false << 0;
    QTest::newRow("flag") << "true"_ba << false << 0;
    QTest::newRow("list") << "[4]"_ba << false << 0;
    // A whole number, but above the int maximum of 2147483647, so only a range check can refuse
    // it.
    QTest::newRow("beyond int") << "3000000000"_ba << false << 0;
    // The 9 is the fallback that integerOr() passes in its calls; both have to change together.
    QTest::newRow("null gives fallback") << "null"_ba << true << 9;
}

void TestJsonRead::integerOr()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, ok);
    QFETCH(int, expected);
    const QJsonObject o = parse("{\"n\": " + value + "}");
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::integerOr(o, "n"_L1, 9));
        return;
    }
    QCOMPARE(json::integerOr(o, "n"_L1, 9), expected);
    // The row data never leaves the key out, so the absent case is checked here against the same
    // fallback.
    QCOMPARE(json::integerOr(QJsonObject(), "n"_L1, 9), 9);
}

void TestJsonRead::integer64BothPaths_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("problem"); // empty: decodes to `expected`
    QTest::addColumn<qint64>("expected");

    const auto outOfRange = u"integer out of range"_s;
    QTest::newRow("1e300") << "1e300"_ba << outOfRange << qint64(0);
    QTest::newRow("-1e300") << "-1e300"_ba << outOfRange << qint64(0);
    QTest::newRow("1e19") << "1e19"_ba << outOfRange << qint64(0);
    // Just past the limit: 2^63 is about 9.223e18.
    QTest::newRow("9.3e18") << "9.3e18"_ba << outOfRange << qint64(0);
    // One more than the largest qint64. As a double, 2^63 - 1 rounds up to 2^63 too, so a range
    // check made on doubles has to exclude 2^63 itself.
    QTest::newRow("2^63 as digits") << "9223372036854775808"_ba << outOfRange << qint64(0);
    QTest::newRow("largest") << "9223372036854775807"_ba << QString() << std::numeric_limits<qint64>::max();
    // Catches a detour through double, whose values lie 1024 apart here: this number would come
    // back as 9223372036854774784.
    QTest::newRow("near the largest") << "9223372036854775000"_ba << QString() << qint64(9223372036854775000);
    // The nearest double to -2^63 - 1 is -2^63, which is the smallest qint64 and therefore in
    // range.
    QTest::newRow("below smallest rounds to it") << "-9223372036854775809"_ba << QString()
                                                 << std::numeric_limits<qint64>::min();
    QTest::newRow("1e16") << "1e16"_ba << QString() << qint64(10000000000000000);
    // The value is 2^53 + 2. It is even, so a double still holds it exactly and nothing is lost by
    // the ".0" form.
    QTest::newRow("beyond 2^53 as double") << "9007199254740994.0"_ba << QString() << qint64(9007199254740994);
    QTest::newRow("fraction") << "1.5"_ba << u"expected an integer, got a fraction"_s << qint64(0);
}

// Reads the same text once through Qt's parser and once through json::Tape. Both must give the
// same number or the same problem text, so a change to one path has to be matched in the other.
void TestJsonRead::integer64BothPaths()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, problem);
    QFETCH(qint64, expected);
    const QByteArray text = "{\"n\": " + value + "}";
    const std::optional<json::Tape> tape = json::Tape::parse(text);
    QVERIFY(tape);
    const auto viaQt = [&] { return json::integer64(parse(text), "n"_L1); };
    const auto viaTape = [&] { return json::integer64(tape->root().toObject(), "n"_L1); };
    // The two lambdas have different types, so std::function gives them a common one for the list.
    for (const auto &read : {std::function<qint64()>(viaQt), std::function<qint64()>(viaTape)}) {
        if (problem.isEmpty()) {
            QCOMPARE(read(), expected);
            continue;
        }
        // Caught by hand because the problem text is compared, which a check for the exception
        // type alone would not do.
        try {
            const qint64 got = read();
            QFAIL(qPrintable(u"decoded as %1"_s.arg(got)));
        } catch (const DecodeError &e) {
            QCOMPARE(e.problem(), problem);
        }
    }
}

void TestJsonRead::truncated_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("fraction cut") << "17.9"_ba << 17;
    // Rounding down would give -3; cutting the fraction gives -2.
    QTest::newRow("negative cut toward zero") << "-2.7"_ba << -2;
    QTest::newRow("integer") << "5"_ba << 5;
    QTest::newRow("absent") << "null"_ba << 0;
}

void TestJsonRead::truncated()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QCOMPARE(json::truncatedOr(parse("{\"n\": " + value + "}"), "n"_L1, 0), expected);
    // Digits inside a text are not converted: the wrong type throws instead of giving the
    // fallback.
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::truncatedOr(parse(R"({"n": "5"})"), "n"_L1, 0));
}

void TestJsonRead::absentAndNullAlike_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("absent") << "{}"_ba;
    QTest::newRow("null") << R"({"k": null})"_ba;
}

// A missing key and an explicit null must behave the same for every reader called here: the opt
// readers return empty, textOr() returns its fallback, and the required readers throw.
void TestJsonRead::absentAndNullAlike()
{
    QFETCH(QByteArray, text);
    const QJsonObject o = parse(text);
    QVERIFY(!json::optText(o, "k"_L1));
    QVERIFY(!json::optDateTime(o, "k"_L1));
    QVERIFY(!json::optArray(o, "k"_L1));
    QVERIFY(!json::optFlag(o, "k"_L1));
    QCOMPARE(json::textOr(o, "k"_L1, u"x"_s), u"x"_s);
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::text(o, "k"_L1));
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::dateTime(o, "k"_L1));
    QVERIFY_THROWS_EXCEPTION(DecodeError, json::flag(o, "k"_L1));
}

void TestJsonRead::parseDateTime_data()
{
    QTest::addColumn<QString>("text");
    // An invalid QDateTime() marks text that has to be refused.
    QTest::addColumn<QDateTime>("expected"); // invalid: must not parse

    const QDate day(2026, 3, 1);
    QTest::newRow("utc with ms") << u"2026-03-01T10:00:00.000Z"_s
                                 << QDateTime(day, QTime(10, 0), Qt::UTC);
    QTest::newRow("utc no ms") << u"2026-03-01T10:00:00Z"_s << QDateTime(day, QTime(10, 0), Qt::UTC);
    // Digits past the milliseconds are lost. Cutting and rounding both turn 123.456 ms into 123,
    // so this row does not tell them apart.
    QTest::newRow("micro seconds") << u"2026-03-01T10:00:00.123456Z"_s
                                   << QDateTime(day, QTime(10, 0, 0, 123), Qt::UTC);
    // The fraction is a decimal part of a second, so .5 means 500 ms and not 5.
    QTest::newRow("one fraction digit") << u"2026-03-01T10:00:00.5Z"_s
                                        << QDateTime(day, QTime(10, 0, 0, 500), Qt::UTC);
    QTest::newRow("no seconds") << u"2026-03-01T10:00Z"_s << QDateTime(day, QTime(10, 0), Qt::UTC);
    QTest::newRow("offset") << u"2026-03-01T10:00:00-03:00"_s
                            << QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, -3 * 3600);
    // 5 h 30 min is 5 * 3600 + 30 * 60 = 19800 seconds.
    QTest::newRow("offset no colon") << u"2026-03-01T10:00:00+0530"_s
                                     << QDateTime(day, QTime(10, 0), Qt::OffsetFromUTC, 19800);
    // Without a zone the text is local time. The expected value is built as local time too, so the
    // row holds in whatever zone the machine uses.
    QTest::newRow("local") << u"2026-03-01T10:00:00"_s << QDateTime(day, QTime(10, 0));
    QTest::newRow("date alone is local midnight") << u"2026-03-01"_s << QDateTime(day, QTime(0, 0));
    QTest::newRow("words") << u"yesterday"_s << QDateTime();
    QTest::newRow("empty") << QString() << QDateTime();
    QTest::newRow("month 13") << u"2026-13-01"_s << QDateTime();
    // The shape is right but the calendar has no such day, so matching the pattern is not enough.
    QTest::newRow("30 February") << u"2026-02-30T10:00:00Z"_s << QDateTime();
    QTest::newRow("hour 25") << u"2026-03-01T25:00:00Z"_s << QDateTime();
    QTest::newRow("trailing junk") << u"2026-03-01T10:00:00Zjunk"_s << QDateTime();
    QTest::newRow("bad separator") << u"2026-03-01X10:00:00Z"_s << QDateTime();
    QTest::newRow("dangling point") << u"2026-03-01T10:00:00.Z"_s << QDateTime();
}

void TestJsonRead::parseDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = json::parseDateTime(text);
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        // QDateTime equality compares instants, so 10:00-03:00 equals 13:00Z. Comparing the time
        // spec shows that UTC, offset and local are still told apart after parsing.
        QCOMPARE(got.timeSpec(), expected.timeSpec());
    }
}

void TestJsonRead::writeDateTimeKeepsMillisecondsAndZone_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    const QDate day(2026, 3, 1);
    QTest::newRow("utc") << QDateTime(day, QTime(10, 0), Qt::UTC) << u"2026-03-01T10:00:00.000Z"_s
                         << u"2026-03-01"_s;
    // In UTC this moment is already 02:30 on 2 March, so a writer that converted first would give
    // the wrong day. The 7 ms also has to be padded to .007.
    QTest::newRow("offset keeps own day")
        << QDateTime(day, QTime(23, 30, 0, 7), Qt::OffsetFromUTC, -3 * 3600)
        << u"2026-03-01T23:30:00.007-03:00"_s << u"2026-03-01"_s;
}

void TestJsonRead::writeDateTimeKeepsMillisecondsAndZone()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, text);
    QFETCH(QString, date);
    QCOMPARE(json::writeDateTime(value), text);
    QCOMPARE(json::writeDate(value), date);
    QCOMPARE(json::parseDateTime(text), value);
}

void TestJsonRead::textForm_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << "\"MARKETING\""_ba << u"MARKETING"_s;
    QTest::newRow("integer") << "7"_ba << u"7"_s;
    QTest::newRow("fraction") << "7.25"_ba << u"7.25"_s;
    QTest::newRow("flag") << "false"_ba << u"false"_s;
    // A value that is not a plain scalar comes out as compact JSON, with the inner quotes kept.
    QTest::newRow("list") << "[1,\"a\"]"_ba << u"[1,\"a\"]"_s;
}

void TestJsonRead::textForm()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(json::textForm(parse("{\"v\": " + value + "}").value("v"_L1)), expected);
}

void TestJsonRead::enumWire()
{
    QCOMPARE(json::toWire(UserRole::KIOSK), "KIOSK"_L1);
    QCOMPARE(json::enumTextForm(UserRole::ADMIN), u"UserRole.ADMIN"_s);
    QCOMPARE(json::fromWire<UserRole>(u"MANAGER"), UserRole::MANAGER);
    // Matching is case-sensitive.
    QVERIFY(!json::fromWire<UserRole>(u"manager"));
    // A number is not taken as the position of an enumerator.
    QVERIFY(!json::fromJsonValue<UserRole>(QJsonValue(3)));
    QCOMPARE(json::allValues<UserRole>().size(), 5);
}

void TestJsonRead::errorNamesNestedKey()
{
    const QJsonObject o = parse(R"({"people": [{"id": "a"}, {"id": 5}]})");
    // objectList() is given a minimal type of its own here, so the test depends on no real model.
    // The text that fromJson() reads is dropped, because only the throw matters.
    struct Person
    {
        static Person fromJson(const QJsonObject &j)
        {
            json::text(j, "id"_L1);
            return {};
        }
    };
    try {
        json::objectList<Person>(o, "people"_L1);
        QFAIL("decoded a malformed list");
    } catch (const DecodeError &e) {
        // The first element is valid, so the index shows that counting starts at 0 and that the
        // path names the element that failed. The inner key "id" is joined to the list's own key.
        QCOMPARE(e.key(), u"people[1].id"_s);
        QVERIFY(QString::fromStdString(e.what()).contains(u"people[1].id"_s));
    }
}

// Needs no display, as the guiless main creates a QCoreApplication. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_json_read.moc"
