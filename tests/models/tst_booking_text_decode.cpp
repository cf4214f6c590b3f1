/*
 * Checks that reading bookings straight from JSON text gives the same result as parsing with Qt's
 * DOM and decoding the objects. Each text goes through both ways, and the records or the failure
 * message must match. A second table fixes which texts json::Tape takes and which it declines, and
 * a last test compares its value accessors with QJsonValue. The rule behind all three is
 * one-sided: the tape may decline text that Qt reads, but whatever it accepts must be valid for Qt
 * and mean the same.
 */
#include "models/booking.h"
#include "models/json_read.h"
#include "models/json_tape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A booking as complete as the service writes them, varied by `i`.
QJsonObject fullBooking(int i)
{
    // The number of attendees follows i: 0 gives two, 1 gives three, 2 gives four, then it
    // repeats.
    QJsonArray attendees;
    for (int n = 0; n < 2 + i % 3; ++n) {
        // Codes stay distinct because n is below 10: booking 5 with attendee 3 gives G53. The
        // names alternate between Latin and Tamil script to bring in two- and three-byte UTF-8.
        QJsonObject a{{u"id"_s, u"att-%1-%2"_s.arg(i).arg(n)},
                      {u"shortCode"_s, u"G%1"_s.arg(i * 10 + n)},
                      {u"name"_s, n % 2 ? u"Chloé Lindqvist"_s : u"நிலா ராமன்"_s},
                      {u"email"_s, u"guest%1@client.example"_s.arg(n)},
                      {u"role"_s, u"Solutions Architect"_s}};
        // Only attendees with an even index get a position, so each list holds the optional key
        // both present and absent.
        if (n % 2 == 0)
            a.insert(u"position"_s, u"Head of Digital"_s);
        attendees.append(a);
    }
    // Values are chosen for variety rather than realism: dates with Z, with an offset and without
    // a time, texts that need escaping, and lists mixing numbers, flags, null and nested lists.
    // The day is 10 + i, so i has to stay at 21 or below for a valid March date.
    QJsonObject b{
        {u"id"_s, u"clx%1"_s.arg(i)},
        {u"date"_s, u"2025-03-%1T00:00:00.000Z"_s.arg(10 + i, 2, 10, QLatin1Char('0'))},
        {u"endDate"_s, u"2025-04-01"_s},
        {u"startTime"_s, u"09:00"_s},
        {u"endTime"_s, u"11:00"_s},
        {u"duration"_s, u"TWO_HOURS"_s},
        {u"status"_s, i % 2 ? u"APPROVED"_s : u"UNDER_REVIEW"_s},
        {u"reviewReason"_s, u"NEW"_s},
        {u"kind"_s, i % 3 == 0 ? u"EVENT"_s : u"ENGAGEMENT"_s},
        {u"eventName"_s, u"Journée \"portes ouvertes\"\n2e édition"_s},
        {u"totalDays"_s, 2},
        {u"bufferBefore"_s, 30},
        {u"bufferAfter"_s, 15},
        {u"prepStartDate"_s, u"2025-03-01T08:30:00-03:00"_s},
        {u"eventDates"_s, QJsonArray{u"2025-03-10T00:00:00.000Z"_s, u"2025-03-11"_s}},
        {u"engagementType"_s, u"INNOVATION_EXCHANGE"_s},
        {u"requesterName"_s, u"Marina Costa 😀"_s},
        {u"vertical"_s, u"RETAIL_CPG"_s},
        {u"organizationName"_s, u"Northwind Holdings"_s},
        {u"organizationType"_s, u"EXISTING_CUSTOMER"_s},
        {u"targetAudience"_s, QJsonArray{u"EXECUTIVES"_s, u"TECHNICAL_TEAM"_s, 7}},
        {u"demoSelections"_s, QJsonArray{u"smart-store"_s, 12, 2.5, true, QJsonValue(), QJsonArray{1, u"x"_s}}},
        {u"techDomains"_s, QJsonArray{u"AI"_s, QJsonObject{{u"k"_s, 1}}}},
        {u"areaBrief"_s, QJsonObject{{u"goal"_s, u"grow"_s}, {u"size"_s, 4.5}, {u"list"_s, QJsonArray{1, 2}}}},
        {u"tavexAccount"_s, u"TX-1"_s},
        {u"budgetSubmittedAt"_s, u"2025-02-01T10:00:00+05:30"_s},
        {u"fitAssessments"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"fit-%1"_s.arg(i)},
                                {u"totalScore"_s, 71.9},
                                {u"verdict"_s, u"CHAMPIONSHIP"_s},
                                {u"canProceed"_s, true},
                                {u"createdAt"_s, u"2025-01-01T09:00:12.345Z"_s}}}},
        {u"questionnaireAnswers"_s, QJsonObject{{u"q1"_s, u"yes"_s}, {u"q2"_s, 3}, {u"q3"_s, QJsonValue()}}},
        {u"requiresAlignmentCall"_s, i % 2 == 0},
        {u"accountName"_s, u"Northwind"_s},
        {u"companyName"_s, u"Northwind Holdings"_s},
        {u"contactEmail"_s, u"jorge@northwind.example"_s},
        {u"expectedAttendees"_s, 12},
        {u"lastInnovationDay"_s, u"2024-11-05T14:00:00Z"_s},
        {u"eventType"_s, u"PARTNER"_s},
        {u"partnerName"_s, u"Contoso"_s},
        {u"dealStatus"_s, u"WON"_s},
        {u"attachHeadApproval"_s, true},
        {u"attachments"_s, QJsonArray{u"/uploads/agenda-%1.pdf"_s.arg(i)}},
        {u"attendees"_s, attendees},
        {u"createdById"_s, u"usr1"_s},
        {u"approvedById"_s, QJsonValue(QJsonValue::Null)},
        {u"createdAt"_s, u"2025-01-01T09:00:12.345Z"_s},
        {u"updatedAt"_s, u"2025-01-02T09:00:12.345Z"_s},
    };
    return b;
}

// Indented output puts whitespace between the tokens, so the same records can test both spacings.
QByteArray reply(const QJsonArray &list, QJsonDocument::JsonFormat format = QJsonDocument::Compact)
{
    return QJsonDocument(QJsonObject{{u"data"_s, list}}).toJson(format);
}

// The least a booking needs, written by hand so that a row can add raw JSON text to it.
QByteArray minimal(const QByteArray &extra)
{
    // Text is joined by hand because a QJsonObject could not hold what the rows need, such as a
    // repeated key, the spelling 4.0 or broken syntax. The comma is added only with a non-empty
    // extra; otherwise it would trail and spoil the JSON.
    return R"({"data":[{"id":"b1","date":"2025-03-10T00:00:00.000Z","startTime":"09:00",)"
           R"("createdAt":"2025-02-01T08:00:00.000Z","updatedAt":"2025-02-02T08:00:00.000Z")"
           + (extra.isEmpty() ? QByteArray() : ',' + extra) + "}]}";
}

// What decoding ends in: the records, "no map", or the failure's key and problem.
struct Outcome
{
    // Unset together with an empty failure stands for "no map", which covers text that does not
    // parse as well as a list at top level.
    std::optional<QList<Booking>> bookings;
    // Key path and problem joined by a bar, for example "data[0].endTime | expected a text", so
    // one comparison covers both where decoding failed and why.
    QString failure;
};

// A text without a top-level map gives no list and no exception, while a map with bad content
// throws DecodeError. Keeping these apart lets the caller compare them with the DOM way.
Outcome viaText(const QByteArray &text)
{
    Outcome out;
    try {
        out.bookings = Booking::listFromJsonText(text);
    } catch (const DecodeError &e) {
        out.failure = e.key() + u" | "_s + e.problem();
    }
    return out;
}

// Today's way: Qt's DOM, then the records' fromJson.
Outcome viaDom(const QByteArray &text)
{
    // The early return leaves both members empty, the same state viaText ends in for such text.
    // Only after a map is found can a DecodeError fill in the failure.
    Outcome out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return out;
    try {
        out.bookings = json::objectList<Booking>(doc.object(), "data"_L1);
    } catch (const DecodeError &e) {
        out.failure = e.key() + u" | "_s + e.problem();
    }
    return out;
}

} // namespace

class TestBookingTextDecode : public QObject
{
    Q_OBJECT

private slots:
    void bothWaysAgree_data();
    void bothWaysAgree();
    void tapeDecisions_data();
    void tapeDecisions();
    void tapeValuesMatchQt();
};

// viaTape says whether the tape itself must take the text. With false the result has to come from
// Qt, and the row then guards the hand-over between the two.
void TestBookingTextDecode::bothWaysAgree_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("viaTape");
    QTest::addColumn<QString>("failure"); // empty: decodes, or is no map when also "-"

    // Six bookings cover each pairing of i % 2 and i % 3 once, so both statuses meet every
    // attendee count and both kinds.
    QJsonArray full;
    for (int i = 0; i < 6; ++i)
        full.append(fullBooking(i));
    QTest::newRow("full bookings, compact") << reply(full) << true << QString();
    QTest::newRow("full bookings, indented") << reply(full, QJsonDocument::Indented) << true << QString();
    QTest::newRow("empty list") << QByteArray(R"({"data": []})") << true << QString();
    QTest::newRow("minimal") << minimal({}) << true << QString();

    QTest::newRow("absent vs null optional")
        << minimal(R"("endTime":null,"eventName":null,"attendees":null,"totalDays":null)") << true << QString();
    // The template already has a startTime, and adding a null one would repeat the key, which the
    // tape declines. Cutting the original out keeps this a row about a null value.
    QTest::newRow("null required") << minimal(R"("startTime":null)").replace(R"("startTime":"09:00",)", "")
                                   << true << u"data[0].startTime | required value is missing"_s;
    QTest::newRow("wrong type text") << minimal(R"("endTime":5)") << true << u"data[0].endTime | expected a text"_s;
    QTest::newRow("wrong type flag") << minimal(R"("requiresAlignmentCall":"yes")") << true
                                     << u"data[0].requiresAlignmentCall | expected a flag"_s;
    QTest::newRow("bad date") << minimal(R"("approvedAt":"tomorrow")") << true
                              << u"data[0].approvedAt | not an ISO-8601 date-time"_s;
    QTest::newRow("unknown enums") << minimal(R"("status":"NOPE","vertical":"NOPE","engagementType":"NOPE")")
                                   << true << QString();
    QTest::newRow("engagementType not a text") << minimal(R"("engagementType":3)") << true
                                               << u"data[0].engagementType | expected a text"_s;
    // An integer field goes by value and not by spelling: 4, 4.0 and 4e0 all decode, while 4.5 is
    // refused as a fraction.
    QTest::newRow("integer 4") << minimal(R"("totalDays":4)") << true << QString();
    QTest::newRow("integer 4.0") << minimal(R"("totalDays":4.0)") << true << QString();
    QTest::newRow("integer 4e0") << minimal(R"("totalDays":4e0)") << true << QString();
    QTest::newRow("integer 4.5") << minimal(R"("totalDays":4.5)") << true
                                 << u"data[0].totalDays | expected an integer, got a fraction"_s;
    // The number is the largest signed 64-bit integer, so it can be read exactly and is still out
    // of range for this field.
    QTest::newRow("integer too big") << minimal(R"("totalDays":9223372036854775807)") << true
                                     << u"data[0].totalDays | integer out of range"_s;
    QTest::newRow("huge number as text form")
        << minimal(R"("demoSelections":[123456789012345678901234567890, -0, 1e-7, 0.1])") << true << QString();
    QTest::newRow("escapes") << minimal(R"("eventName":"a\"b\\c\/d\b\f\n\r\t \u00e9 \ud83d\ude00 \u20ac")")
                             << true << QString();
    QTest::newRow("raw non-ASCII") << minimal("\"eventName\":\"S\xc3\xa3o Paulo \xe0\xae\xa8 \xf0\x9f\x98\x80\"")
                                   << true << QString();
    QTest::newRow("attendee failure path")
        << minimal(R"("attendees":[{"id":"a","name":"n","email":"e"},{"id":"b","name":"n"}])") << true
        << u"data[0].attendees[1].email | required value is missing"_s;
    QTest::newRow("fit failure path") << minimal(R"("fitAssessments":[{"totalScore":3}])") << true
                                      << u"data[0].fitAssessments[0].id | required value is missing"_s;
    // Lifts the bare booking out of the template: the opening {"data":[ takes 9 characters and the
    // closing ]} takes 2, hence the offset 9 and the length minus 11. If the wrapper in minimal()
    // changes, these numbers must change too.
    QTest::newRow("second booking fails")
        << QByteArray(R"({"data":[)" + minimal({}).mid(9, minimal({}).size() - 11) + R"(,{"id":1}]})") << true
        << u"data[1].id | expected a text"_s;
    QTest::newRow("element not a map") << QByteArray(R"({"data":[3]})") << true << u"data[0] | expected a map"_s;
    QTest::newRow("data not a list") << QByteArray(R"({"data":{"id":"b1"}})") << true
                                     << u"data | expected a list"_s;
    QTest::newRow("data missing") << QByteArray(R"({"items":[]})") << true
                                  << u"data | required value is missing"_s;
    QTest::newRow("top level list") << QByteArray("[]") << true << u"-"_s;
    // These numbers sit where integer and double forms meet: 1e16 is whole but written as a
    // double, and -9223372036854775809 is one below the smallest 64-bit integer. Both ways must
    // agree on them inside nested lists and maps too.
    QTest::newRow("whole numbers in double form, nested")
        << minimal(R"("demoSelections":[[1e16,9007199254740994.0,-9223372036854775809,-0.0,1.5e2]],)"
                   R"("areaBrief":{"a":1e16,"b":-9223372036854775809,"c":9.3e18})")
        << true << QString();
    // The value has no fractional part, so the complaint must be about range and not about a
    // fraction.
    QTest::newRow("integer 1e300") << minimal(R"("totalDays":1e300)") << true
                                   << u"data[0].totalDays | integer out of range"_s;
    QTest::newRow("integer -9223372036854775809") << minimal(R"("totalDays":-9223372036854775809)") << true
                                                  << u"data[0].totalDays | integer out of range"_s;

    // Declined by the tape: Qt decides, and both ways must still agree.
    QTest::newRow("duplicate key") << minimal(R"("endTime":"10:00","endTime":"12:00")") << false << QString();
    QTest::newRow("escaped key") << minimal(R"("end\u0054ime":"10:00")") << false << QString();
    QTest::newRow("lone surrogate") << minimal(R"("eventName":"\ud83d")") << false << QString();
    QTest::newRow("trailing comma") << QByteArray(R"({"data":[],})") << false << u"-"_s;
    QTest::newRow("trailing garbage") << QByteArray(R"({"data":[]} x)") << false << u"-"_s;
    // Removes the closing ]} and leaves the list and the outer map open.
    QTest::newRow("truncated") << minimal({}).chopped(2) << false << u"-"_s;
    // The byte c3 starts a two-byte sequence, but 28 is a plain "(" and cannot continue it.
    QTest::newRow("invalid UTF-8") << minimal("\"eventName\":\"\xc3\x28\"") << false << QString();
    QTest::newRow("control character") << minimal("\"eventName\":\"a\tb\"") << false << QString();
    QTest::newRow("empty text") << QByteArray() << false << u"-"_s;
    QTest::newRow("leading zero") << minimal(R"("totalDays":01)") << false << u"-"_s;
    // Qt drops a byte-order mark that starts a key or a text, and keeps it elsewhere.
    QTest::newRow("BOM before a key") << minimal("\"\xef\xbb\xbf" "endTime\":\"10:00\"") << false << QString();
    // With its mark dropped, the second key equals the first and the map has a repeated key. The
    // literal is split after \xbf because a hex escape takes in every hex digit that follows, and
    // the e of endTime would become part of it; the next row splits before b for the same reason.
    QTest::newRow("BOM key beside the same key")
        << minimal("\"endTime\":\"10:00\",\"\xef\xbb\xbf" "endTime\":\"12:00\"") << false << QString();
    QTest::newRow("BOM inside a text") << minimal("\"eventName\":\"a\xef\xbb\xbf" "b\"") << false << QString();
    QTest::newRow("escaped BOM starts a text") << minimal(R"("eventName":"\ufeffab")") << false << QString();
}

void TestBookingTextDecode::bothWaysAgree()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, viaTape);
    QFETCH(QString, failure);

    // Checked first because the results could agree even if the tape stopped taking a text and Qt
    // did the work. Without this line the loss of the direct way would go unnoticed.
    QCOMPARE(json::Tape::parse(text).has_value(), viaTape);
    const Outcome tape = viaText(text);
    const Outcome dom = viaDom(text);
    // Failures are compared before the lists, so a disagreement prints the message instead of only
    // a true/false mismatch.
    QCOMPARE(tape.failure, dom.failure);
    QCOMPARE(tape.bookings.has_value(), dom.bookings.has_value());
    if (tape.bookings) {
        QCOMPARE(tape.bookings->size(), dom.bookings->size());
        for (qsizetype i = 0; i < tape.bookings->size(); ++i) {
            // toJson gives a readable difference but covers only the fields of a request. The
            // equality check after it takes in the rest of what the records compare, and its
            // message names the booking.
            QCOMPARE(tape.bookings->at(i).toJson(), dom.bookings->at(i).toJson());
            QVERIFY2(tape.bookings->at(i) == dom.bookings->at(i), qPrintable(u"booking %1"_s.arg(i)));
        }
    }
    // The branches follow the failure column: "-" wants neither list nor message, other text wants
    // that exact message, and empty wants a list. A declined text with an empty column gets no
    // further check, so it passes on agreement alone.
    if (failure == u"-"_s)
        QVERIFY(!tape.bookings && tape.failure.isEmpty());
    else if (!failure.isEmpty())
        QCOMPARE(tape.failure, failure);
    else if (viaTape)
        QVERIFY2(tape.bookings, qPrintable(tape.failure));
}

void TestBookingTextDecode::tapeDecisions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("object") << QByteArray(R"( {"a": [1, -2.5e3, true, false, null, "x", {}]} )") << true;
    QTest::newRow("array") << QByteArray("[]") << true;
    // A map that closes before any key has been seen, at top of a list and again as a value, is
    // the smallest case for the key bookkeeping.
    QTest::newRow("empty map before any key") << QByteArray("[{},{\"a\":{}}]") << true;
    QTest::newRow("scalar at top") << QByteArray("\"x\"") << false;
    QTest::newRow("number at top") << QByteArray("1") << false;
    QTest::newRow("BOM") << QByteArray("\xef\xbb\xbf{}") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("only spaces") << QByteArray("  ") << false;
    QTest::newRow("garbage after") << QByteArray("{}}") << false;
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})") << false;
    QTest::newRow("single quotes") << QByteArray("{'a':1}") << false;
    QTest::newRow("bare word") << QByteArray("[nul]") << false;
    QTest::newRow("surrogate pair") << QByteArray(R"(["\ud83d\ude00"])") << true;
    QTest::newRow("low surrogate alone") << QByteArray(R"(["\ude00"])") << false;
    QTest::newRow("high then not low") << QByteArray(R"(["\ud83d\u0041"])") << false;
    QTest::newRow("escaped NUL") << QByteArray(R"(["\u0000"])") << false;
    QTest::newRow("bad escape") << QByteArray(R"(["\x"])") << false;
    QTest::newRow("short unicode escape") << QByteArray(R"(["\u12"])") << false;
    QTest::newRow("raw newline in text") << QByteArray("[\"a\nb\"]") << false;
    // Four kinds of bad UTF-8 follow: c0 af spells "/" in two bytes instead of one, ed a0 80
    // encodes the surrogate U+D800, f4 90 80 80 would be U+110000, and e2 82 lacks its third byte.
    QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]") << false;
    QTest::newRow("UTF-8 surrogate") << QByteArray("[\"\xed\xa0\x80\"]") << false;
    QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xf4\x90\x80\x80\"]") << false;
    QTest::newRow("cut UTF-8") << QByteArray("[\"\xe2\x82\"]") << false;
    // Another key stands between the two equal ones, so comparing neighbours only would miss the
    // repeat. The next row shows the limit of the rule: the same key in different maps is fine.
    QTest::newRow("duplicate key") << QByteArray(R"({"a":1,"b":2,"a":3})") << false;
    QTest::newRow("same key, other maps") << QByteArray(R"({"a":{"a":1},"b":[{"a":2}]})") << true;
    QTest::newRow("plus sign") << QByteArray("[+1]") << false;
    QTest::newRow("bare fraction") << QByteArray("[.5]") << false;
    QTest::newRow("dot without digits") << QByteArray("[1.]") << false;
    QTest::newRow("exponent without digits") << QByteArray("[1e]") << false;
    // A double ends near 1.8e308, so 1e400 has no finite value, and 1e-400 lies below the smallest
    // one above zero. The 30-digit integer two rows down does fit a double, with rounding, and is
    // accepted.
    QTest::newRow("overflowing double") << QByteArray("[1e400]") << false;
    QTest::newRow("underflowing double") << QByteArray("[1e-400]") << false;
    QTest::newRow("big integer as double") << QByteArray("[123456789012345678901234567890]") << true;
    QTest::newRow("trailing comma in list") << QByteArray("[1,]") << false;
    // The two nesting rows bracket the depth limit without fixing it: 100 levels must pass and 300
    // must be declined.
    QTest::newRow("deep nesting") << QByteArray(300, '[') + QByteArray(300, ']') << false;
    QTest::newRow("moderate nesting") << QByteArray(100, '[') + QByteArray(100, ']') << true;
}

void TestBookingTextDecode::tapeDecisions()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);

    const std::optional<json::Tape> tape = json::Tape::parse(text);
    QCOMPARE(tape.has_value(), accepted);
    // Whatever the tape takes, Qt must take too, as the same value.
    if (tape) {
        // Only accepted texts are compared with Qt. A declined one needs no check, since declining
        // text that Qt can read is allowed.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonValue mine = tape->root().toQJsonValue();
        // QJsonDocument gives its top level as a list or a map, so the matching kind is wrapped in
        // a QJsonValue before comparing.
        QCOMPARE(mine, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    }
}

void TestBookingTextDecode::tapeValuesMatchQt()
{
    // "big" is the largest signed 64-bit integer, and "huge" is 2 to the power 64, which only a
    // double can hold. "f" and "e" are whole numbers (4 and 150) in double form.
    const QByteArray text = R"({"i":42,"neg":-7,"f":4.0,"e":1.5e2,"big":9223372036854775807,)"
                            R"("huge":18446744073709551616,"s":"caf\u00e9 \ud83d\ude00","t":true,"n":null})";
    const std::optional<json::Tape> tape = json::Tape::parse(text);
    QVERIFY(tape);
    const json::TapeObject mine = tape->root().toObject();
    const QJsonObject qt = QJsonDocument::fromJson(text).object();
    // "absent" is not in the text: a missing key must read as undefined, which is different from
    // the null stored under "n".
    for (const char *key : {"i", "neg", "f", "e", "big", "huge", "s", "t", "n", "absent"}) {
        const QLatin1StringView k(key);
        const json::TapeValue a = mine.value(k);
        const QJsonValue b = qt.value(k);
        QCOMPARE(a.isUndefined(), b.isUndefined());
        QCOMPARE(a.isNull(), b.isNull());
        QCOMPARE(a.isDouble(), b.isDouble());
        // QCOMPARE allows a small relative difference between doubles, and "big" loses its last
        // digits as a double anyway. The exact check of that value is the toInteger comparison
        // that follows.
        QCOMPARE(a.toDouble(), b.toDouble());
        // The default of -1 shows where no integer can be given, as for a text or for "huge"; none
        // of the integers in the text is -1.
        QCOMPARE(a.toInteger(-1), b.toInteger(-1));
        QCOMPARE(a.toString(), b.toString());
        QCOMPARE(a.toBool(), b.toBool());
        QCOMPARE(json::textForm(a), json::textForm(b));
    }
}

// Defines main(), as the other test source does, so each of the two has to be built as its own
// program.
QTEST_GUILESS_MAIN(TestBookingTextDecode)
#include "tst_booking_text_decode.moc"
