/*
 * Checks how bookings, attendees and day-availability replies are decoded from JSON, and what a
 * booking or attendee writes back. Most fixtures start from the smallest valid booking and overlay
 * a few keys, so a row shows just the part under test. Slots with a matching _data function run
 * once per row; the rejecting ones compare the key path carried by DecodeError, such as
 * attendees[1].email. The remaining slots compare decoded values with defaults, or compare toJson
 * output with the object that was sent.
 */
#include "models/booking.h"
#include "models/day_availability.h"

#include <QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A fixture that does not parse is a mistake in the test itself, so qFatal stops the whole run
// rather than failing one row. The text must hold a map at top level: for a list, object() gives
// an empty map and the mistake would surface later as a missing key.
QJsonObject parse(const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(err.errorString()));
    return doc.object();
}

// The overlay works on top-level keys only: an existing key is replaced whole and nested maps are
// not combined. Null is a value like any other, so {"id": null} leaves the key present with null
// instead of removing it.
QJsonObject merged(QJsonObject base, const QByteArray &extra)
{
    const QJsonObject more = parse(extra);
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// The least the service sends for a booking.
QJsonObject booking(const QByteArray &extra = "{}")
{
    return merged(parse(R"({"id": "b1", "date": "2025-03-10T00:00:00.000Z", "startTime": "09:00",
                           "createdAt": "2025-02-01T08:00:00.000Z",
                           "updatedAt": "2025-02-02T08:00:00.000Z"})"),
                  extra);
}

// Gives the key path of the failure, or a null text when decoding succeeds. Since the rows expect
// non-empty keys, a booking that wrongly decodes shows up as a mismatch. Other exception types are
// not caught here and would escape to Qt Test.
QString decodeFailure(const QJsonObject &o)
{
    try {
        Booking::fromJson(o);
    } catch (const DecodeError &e) {
        return e.key();
    }
    return QString();
}

} // namespace

// Qt Test finds the slots through the meta-object, so a test has to be a private slot, and its row
// table must carry the same name with _data appended.
class TestBooking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimalBookingTakesDefaults();
    void enums_data();
    void enums();
    void lenientKeys_data();
    void lenientKeys();
    void rejects_data();
    void rejects();
    void fitAssessment_data();
    void fitAssessment();
    void toJsonWritesRequestSubset();
    void toJsonRoundTripsRequestFields();
    void attendeeToJson();
    void dayAvailability();
    void dayAvailabilityRejects_data();
    void dayAvailabilityRejects();
};

void TestBooking::minimalBookingTakesDefaults()
{
    // The overlay swaps the full timestamp for a bare date and sets two optional keys to null.
    // Null must then read the same as absent: no end date and no attendees, without an error.
    const Booking b = Booking::fromJson(
        merged(booking(), R"({"date": "2025-03-10", "endDate": null, "attendees": null})"));
    QCOMPARE(b.id(), u"b1"_s);
    QCOMPARE(b.date().date(), QDate(2025, 3, 10));
    QCOMPARE(b.duration(), VisitDuration::ONE_HOUR);
    QCOMPARE(b.status(), BookingStatus::CREATED);
    QCOMPARE(b.kind(), u"ENGAGEMENT"_s);
    QVERIFY(!b.ehEvento());
    QCOMPARE(b.totalDays(), 1);
    QCOMPARE(b.bufferBefore(), 0);
    QCOMPARE(b.bufferAfter(), 0);
    QCOMPARE(b.expectedAttendees(), 1);
    QCOMPARE(b.accountName(), QString());
    QCOMPARE(b.companyName(), QString());
    QVERIFY(!b.engagementType());
    QVERIFY(!b.attendees()); // none, not an empty list
    QVERIFY(!b.attachments());
    QVERIFY(!b.endDate());
    QVERIFY(!b.scoreDoFit());
    QVERIFY(!b.requiresAlignmentCall());
    QVERIFY(!b.attachHeadApproval());
    QVERIFY(b.eventDates().isEmpty());
    // The trailing Z makes the expected time UTC. QDateTime compares points in time, so the check
    // does not depend on the zone of the machine.
    QCOMPARE(b.createdAt(), QDateTime(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC));

    // The kind is matched by exact case: "EVENT" counts as an event and "event" does not, although
    // both decode without an error.
    QVERIFY(Booking::fromJson(booking(R"({"kind": "EVENT"})")).ehEvento());
    QVERIFY(!Booking::fromJson(booking(R"({"kind": "event"})")).ehEvento());
}

// Rows cover two families. Status and duration have a default, so an unknown value falls back to
// it. The others are optional: absent or null gives "none", while a present but unknown value
// gives a fallback member, for example "WORKSHOP" becomes ORVELA_VISIT.
void TestBooking::enums_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // text form, or "none"

    auto row = [](const char *name, const char *extra, const char *field, const char *expected) {
        QTest::newRow(name) << QByteArray(extra) << QString::fromLatin1(field)
                            << QString::fromLatin1(expected);
    };
    row("status matched", R"({"status": "NEED_RESCHEDULE"})", "status", "BookingStatus.NEED_RESCHEDULE");
    row("status lower case", R"({"status": "approved"})", "status", "BookingStatus.CREATED");
    row("status number", R"({"status": 4})", "status", "BookingStatus.CREATED");
    row("duration", R"({"duration": "EIGHT_HOURS"})", "duration", "VisitDuration.EIGHT_HOURS");
    row("duration unknown", R"({"duration": "NINE_HOURS"})", "duration", "VisitDuration.ONE_HOUR");
    row("engagement absent", "{}", "engagementType", "none");
    row("engagement unknown", R"({"engagementType": "WORKSHOP"})", "engagementType",
        "EngagementType.ORVELA_VISIT");
    row("engagement matched", R"({"engagementType": "HACKATHON"})", "engagementType",
        "EngagementType.HACKATHON");
    // A number is taken here as an unknown value and gives OTHERS. The same mistake in
    // engagementType is an error, as a row in rejects_data shows, so the two fields cannot share
    // one reading rule.
    row("vertical number", R"({"vertical": 3})", "vertical", "ZorvikVertical.OTHERS");
    row("vertical null", R"({"vertical": null})", "vertical", "none");
    row("organization unknown", R"({"organizationType": "NGO"})", "organizationType",
        "OrganizationType.OTHER");
    row("event type unknown", R"({"eventType": "THIRD_PARTY"})", "eventType", "EventType.ZORVIK");
    row("deal status", R"({"dealStatus": "WON"})", "dealStatus", "DealStatus.WON");
    row("deal status unknown", R"({"dealStatus": "LOST"})", "dealStatus", "DealStatus.TAVEX");
}

void TestBooking::enums()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const Booking b = Booking::fromJson(booking(extra));
    // The lambda is generic because each optional holds a different enum type. An unset optional
    // turns into "none", which keeps it apart from the fallback member.
    auto form = [](const auto &opt) {
        return opt ? json::enumTextForm(*opt) : u"none"_s;
    };
    // Stays empty if a row names a field that has no branch below, so a misspelt field name fails
    // the comparison instead of passing unseen.
    QString got;
    if (field == "status"_L1)
        got = json::enumTextForm(b.status());
    else if (field == "duration"_L1)
        got = json::enumTextForm(b.duration());
    else if (field == "engagementType"_L1)
        got = form(b.engagementType());
    else if (field == "vertical"_L1)
        got = form(b.vertical());
    else if (field == "organizationType"_L1)
        got = form(b.organizationType());
    else if (field == "eventType"_L1)
        got = form(b.eventType());
    else if (field == "dealStatus"_L1)
        got = form(b.dealStatus());
    QCOMPARE(got, expected);
}

// For these keys a value of the wrong JSON type counts as absent instead of failing the booking.
// The leniency stops at the container: a real list with a bad element is refused, as the
// eventDates[1] and fitAssessments[0] rows in rejects_data show.
void TestBooking::lenientKeys_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::newRow("eventDates as a text") << R"({"eventDates": "2025-03-10"})"_ba;
    QTest::newRow("techDomains as a text") << R"({"techDomains": "AI"})"_ba;
    QTest::newRow("areaBrief as a list") << R"({"areaBrief": [1]})"_ba;
    QTest::newRow("fitAssessments as a map") << R"({"fitAssessments": {"id": "f"}})"_ba;
    QTest::newRow("dropped ids absent") << R"({"approvedById": null, "rescheduledToId": null})"_ba;
}

// Every check runs for every row. That holds because the base booking has none of these keys and
// each row adds at most one of them, so all four must come out empty.
void TestBooking::lenientKeys()
{
    QFETCH(QByteArray, extra);
    const Booking b = Booking::fromJson(booking(extra));
    QVERIFY(b.eventDates().isEmpty());
    QVERIFY(!b.techDomains());
    QVERIFY(!b.areaBrief());
    QVERIFY(!b.scoreDoFit());
}

// Each row spoils a single key, so the expected path does not depend on the order in which fields
// are read. Rows called "missing" use null, because the overlay can replace a key but not remove
// it.
void TestBooking::rejects_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("key");

    QTest::newRow("id missing") << R"({"id": null})"_ba << u"id"_s;
    QTest::newRow("date not a date") << R"({"date": "soon"})"_ba << u"date"_s;
    QTest::newRow("date as number") << R"({"date": 20250310})"_ba << u"date"_s;
    QTest::newRow("startTime missing") << R"({"startTime": null})"_ba << u"startTime"_s;
    QTest::newRow("updatedAt missing") << R"({"updatedAt": null})"_ba << u"updatedAt"_s;
    // The text has the right shape but names a day that does not exist. An optional date may be
    // null, yet a value that is present must be a real date.
    QTest::newRow("optional date bad") << R"({"endDate": "2025-02-30"})"_ba << u"endDate"_s;
    QTest::newRow("optional text wrong type") << R"({"venue": 12})"_ba << u"venue"_s;
    QTest::newRow("kind as number") << R"({"kind": 1})"_ba << u"kind"_s;
    QTest::newRow("engagementType as number") << R"({"engagementType": 1})"_ba << u"engagementType"_s;
    // A fraction in an integer field is refused, not cut. The score of a fit assessment behaves
    // differently: 17.9 there becomes 17.
    QTest::newRow("totalDays fraction") << R"({"totalDays": 2.5})"_ba << u"totalDays"_s;
    QTest::newRow("expectedAttendees as text") << R"({"expectedAttendees": "12"})"_ba
                                               << u"expectedAttendees"_s;
    QTest::newRow("flag as text") << R"({"attachHeadApproval": "yes"})"_ba << u"attachHeadApproval"_s;
    QTest::newRow("eventDates element") << R"({"eventDates": ["2025-03-10", "later"]})"_ba
                                        << u"eventDates[1]"_s;
    QTest::newRow("demoSelections not a list") << R"({"demoSelections": "a"})"_ba << u"demoSelections"_s;
    QTest::newRow("attachments element") << R"({"attachments": ["a.pdf", 3]})"_ba << u"attachments[1]"_s;
    QTest::newRow("targetAudience not a list") << R"({"targetAudience": "EXECUTIVES"})"_ba
                                               << u"targetAudience"_s;
    QTest::newRow("questionnaire not a map") << R"({"questionnaireAnswers": []})"_ba
                                             << u"questionnaireAnswers"_s;
    // The first attendee is complete and the second lacks its email, so the path must carry the
    // zero-based index of the failing element, here 1.
    QTest::newRow("attendee without email")
        << R"({"attendees": [{"id": "a", "name": "A", "email": "a@x"}, {"id": "b", "name": "B"}]})"_ba
        << u"attendees[1].email"_s;
    QTest::newRow("attendee not a map") << R"({"attendees": ["Ana"]})"_ba << u"attendees[0]"_s;
    QTest::newRow("fit without id") << R"({"fitAssessments": [{"totalScore": 4}]})"_ba
                                    << u"fitAssessments[0].id"_s;
    QTest::newRow("fit not a map") << R"({"fitAssessments": [3]})"_ba << u"fitAssessments[0]"_s;
    // The key may be absent, as it is in the base booking, but a value that is present still has
    // its type checked.
    QTest::newRow("dropped id as number") << R"({"cancelledById": 9})"_ba << u"cancelledById"_s;
}

void TestBooking::rejects()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, key);
    QCOMPARE(decodeFailure(booking(extra)), key);
}

// The rows fix three lenient rules: a fractional score is cut to its whole part (17.9 gives 17),
// missing keys take defaults, and an unreadable createdAt is left unset. A bad endDate on the
// booking itself is an error instead.
void TestBooking::fitAssessment_data()
{
    QTest::addColumn<QByteArray>("fit");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<bool>("canProceed");
    QTest::addColumn<bool>("hasCreatedAt");

    QTest::newRow("score cut") << R"({"id": "f", "totalScore": 17.9, "verdict": "CHAMPIONSHIP",
                                      "canProceed": true, "createdAt": "2025-01-01T00:00:00Z"})"_ba
                               << 17 << u"CHAMPIONSHIP"_s << true << true;
    QTest::newRow("defaults") << R"({"id": "f"})"_ba << 0 << u"NOT_READY"_s << false << false;
    QTest::newRow("bad date dropped") << R"({"id": "f", "createdAt": "whenever"})"_ba << 0
                                      << u"NOT_READY"_s << false << false;
}

void TestBooking::fitAssessment()
{
    QFETCH(QByteArray, fit);
    QFETCH(int, score);
    QFETCH(QString, verdict);
    QFETCH(bool, canProceed);
    QFETCH(bool, hasCreatedAt);
    // Only the first assessment counts; a malformed later one is never looked at.
    const QJsonObject o = booking("{\"fitAssessments\": [" + fit + ", {\"id\": 5}]}");
    const Booking b = Booking::fromJson(o);
    QVERIFY(b.scoreDoFit());
    QCOMPARE(b.scoreDoFit()->totalScore(), score);
    QCOMPARE(b.scoreDoFit()->verdict(), verdict);
    QCOMPARE(b.scoreDoFit()->canProceed(), canProceed);
    QCOMPARE(b.scoreDoFit()->createdAt().has_value(), hasCreatedAt);

    // An empty list means there is no assessment at all, which differs from an assessment filled
    // with defaults such as the one {"id": "f"} gives.
    QVERIFY(!Booking::fromJson(booking(R"({"fitAssessments": []})")).scoreDoFit());
}

// The input sets keys that a request must not carry, so their absence from the output shows that
// toJson leaves them out, not that they were never there.
void TestBooking::toJsonWritesRequestSubset()
{
    const QJsonObject o = Booking::fromJson(booking(R"({"status": "APPROVED", "kind": "EVENT",
        "eventName": "Expo", "endTime": "10:00", "reviewReason": "NEW", "techDomains": ["AI"],
        "approvedAt": "2025-03-01T00:00:00Z", "createdById": "u1",
        "lastInnovationDay": "2024-11-05T15:00:00-03:00"})")).toJson();

    // The list mixes two cases. Keys up to updatedAt are set in the input and must be left out
    // anyway. From endDate on they are optional request fields that were never set, and they must
    // be missing rather than written as null.
    for (const char *key : {"id", "status", "kind", "eventName", "endTime", "reviewReason",
                            "techDomains", "approvedAt", "createdById", "createdAt", "updatedAt",
                            "endDate", "engagementType", "attendees", "attachments",
                            "targetAudience", "requiresAlignmentCall", "questionnaireAnswers"})
        QVERIFY2(!o.contains(QLatin1StringView(key)), key);

    // Midnight UTC stays that day whatever the machine's zone; an offset keeps its own day.
    QCOMPARE(o.value("date"_L1).toString(), u"2025-03-10"_s);
    QCOMPARE(o.value("lastInnovationDay"_L1).toString(), u"2024-11-05"_s);
    QCOMPARE(o.value("startTime"_L1).toString(), u"09:00"_s);
    // From here on the values are defaults the input did not contain, and they are written all the
    // same. Compare the two flags: attachHeadApproval goes out as false, while an unset
    // requiresAlignmentCall is left out.
    QCOMPARE(o.value("duration"_L1).toString(), u"ONE_HOUR"_s);
    QCOMPARE(o.value("totalDays"_L1), QJsonValue(1));
    QCOMPARE(o.value("bufferBefore"_L1), QJsonValue(0));
    QCOMPARE(o.value("expectedAttendees"_L1), QJsonValue(1));
    QCOMPARE(o.value("accountName"_L1), QJsonValue(QString()));
    QCOMPARE(o.value("attachHeadApproval"_L1), QJsonValue(false));
}

void TestBooking::toJsonRoundTripsRequestFields()
{
    // Dates are given as plain days because that is the form toJson writes; a full timestamp would
    // come back shortened and break the equality below. requiresAlignmentCall is false on purpose:
    // a set false must survive, unlike an unset one.
    const QJsonObject sent = parse(R"({
        "date": "2025-06-02", "endDate": "2025-06-03", "startTime": "14:00",
        "duration": "THREE_HOURS", "totalDays": 2, "bufferBefore": 30, "bufferAfter": 15,
        "prepStartDate": "2025-06-01", "engagementType": "INNOVATION_EXCHANGE",
        "requesterName": "Marina", "employeeId": "E1", "vertical": "HI_TECH",
        "organizationName": "Northwind", "organizationType": "OTHER",
        "organizationTypeOther": "Cooperative", "organizationDescription": "Grocers",
        "objectiveInterest": "AI", "targetAudience": ["EXECUTIVES", "OTHER"],
        "demoSelections": ["twin"], "questionnaireAnswers": {"q1": [1, 2]},
        "requiresAlignmentCall": false, "accountName": "NW", "companyName": "Northwind",
        "companySector": "Retail", "companyVertical": "Grocery", "companySize": "500",
        "contactName": "Jo", "contactEmail": "jo@nw.example", "contactPhone": "+1 555",
        "contactPosition": "CIO", "venue": "Hub", "expectedAttendees": 20,
        "overallTheme": "Future", "lastInnovationDay": "2024-01-15", "eventType": "PARTNER",
        "partnerName": "Acme", "dealStatus": "TAVEX", "attachHeadApproval": true,
        "attachments": ["/f/a.pdf"], "interestArea": "Data", "businessGoal": "Grow",
        "additionalNotes": "Vegetarian lunch",
        "attendees": [{"name": "Ana", "email": "ana@nw.example", "role": "CTO"}]})");
    QJsonObject received = sent;
    received.insert(u"id"_s, u"b9"_s);
    received.insert(u"createdAt"_s, u"2025-05-01T00:00:00.000Z"_s);
    received.insert(u"updatedAt"_s, u"2025-05-01T00:00:00.000Z"_s);
    // Qt's JSON types are values, so toArray() and at() give copies. The changed attendee has to
    // go back into the list and the list back into the map, or the added id and shortCode would be
    // lost.
    QJsonArray attendees = received.value("attendees"_L1).toArray();
    QJsonObject first = attendees.at(0).toObject();
    first.insert(u"id"_s, u"att1"_s);
    first.insert(u"shortCode"_s, u"G7"_s);
    attendees.replace(0, first);
    received.insert(u"attendees"_s, attendees);

    // Equality covers the whole map, so it fails both when a request field gets lost and when an
    // added key such as id or shortCode leaks into the output. Key order plays no part in
    // comparing QJsonObject values.
    QCOMPARE(Booking::fromJson(received).toJson(), sent);
}

void TestBooking::attendeeToJson()
{
    // The id and shortCode are read but not written back, and a null position is left out instead
    // of being written as null.
    const Attendee a = Attendee::fromJson(
        parse(R"({"id": "a1", "shortCode": "X1", "name": "Ana", "email": "a@x", "position": null})"));
    QCOMPARE(a.shortCode(), std::optional<QString>(u"X1"_s));
    QCOMPARE(a.toJson(), parse(R"({"name": "Ana", "email": "a@x"})"));
}

void TestBooking::dayAvailability()
{
    // This reply describes the day by periods and the next one by time slots. Without its key the
    // slot list is empty, whereas allPeriods is an unset optional.
    const DayAvailability d = DayAvailability::fromJson(parse(R"({
        "date": "2025-03-10", "isFull": false, "existingBookings": [],
        "availablePeriods": [{"period": "MORNING", "label": "Morning", "startTime": "08:00",
                              "available": true}],
        "allPeriods": [
          {"period": "MORNING", "label": "Morning", "startTime": "08:00", "available": false,
           "blockedBy": "Expo", "willBlock": [{"date": "2025-03-11", "period": "AFTERNOON"}]},
          {"period": "AFTERNOON", "label": "Afternoon", "startTime": "13:00", "available": true}]})"));
    QVERIFY(d.availableTimeSlots().isEmpty());
    QVERIFY(d.allPeriods());
    QCOMPARE(d.allPeriods()->size(), 2);
    QVERIFY(d.allPeriods()->at(0).isMorning());
    QVERIFY(!d.allPeriods()->at(1).isMorning());
    QCOMPARE(d.allPeriods()->at(0).blockedBy(), std::optional<QString>(u"Expo"_s));

    const DayAvailability withSlots = DayAvailability::fromJson(parse(R"({
        "date": "2025-03-10", "isFull": false,
        "availableTimeSlots": [{"time": "09:00", "maxDuration": 4}, {"time": "10:00", "maxDuration": 3}],
        "existingBookings": [{"id": "b1", "date": "2025-03-10", "startTime": "14:00",
                              "createdAt": "2025-02-01T08:00:00Z", "updatedAt": "2025-02-01T08:00:00Z"}]})"));
    QCOMPARE(withSlots.availableTimeSlots().size(), 2);
    QVERIFY(!withSlots.allPeriods());
}

// Every row keeps "d" as the date yet expects another key, so a row would fail if that text were
// refused as a date before the expected key is reached.
void TestBooking::dayAvailabilityRejects_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::newRow("no existingBookings") << R"({"date": "d", "isFull": true})"_ba
                                         << u"existingBookings"_s;
    // The inner booking also lacks startTime and both timestamps, so this row relies on date being
    // checked before them. Reordering the reads in the booking decoder would change the reported
    // key.
    QTest::newRow("malformed booking fails the day")
        << R"({"date": "d", "isFull": true, "existingBookings": [{"id": "b1"}]})"_ba
        << u"existingBookings[0].date"_s;
    QTest::newRow("isFull missing") << R"({"date": "d", "existingBookings": []})"_ba << u"isFull"_s;
    QTest::newRow("slot duration fraction")
        << R"({"date": "d", "isFull": false, "existingBookings": [],
               "availableTimeSlots": [{"time": "09:00", "maxDuration": 1.5}]})"_ba
        << u"availableTimeSlots[0].maxDuration"_s;
    QTest::newRow("unkept periods still checked")
        << R"({"date": "d", "isFull": false, "existingBookings": [],
               "availablePeriods": [{"period": "MORNING", "label": "M", "startTime": "08:00"}]})"_ba
        << u"availablePeriods[0].available"_s;
    // The entry in willBlock has a date but no period. The expected path joins both list indexes,
    // which shows that errors keep their full position through nested lists.
    QTest::newRow("blocked period checked")
        << R"({"date": "d", "isFull": false, "existingBookings": [],
               "allPeriods": [{"period": "MORNING", "label": "M", "startTime": "08:00",
                               "available": true, "willBlock": [{"date": "d"}]}]})"_ba
        << u"allPeriods[0].willBlock[0].period"_s;
}

void TestBooking::dayAvailabilityRejects()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    try {
        DayAvailability::fromJson(parse(text));
        // Reached only when nothing was thrown. Without it a row that wrongly decodes would pass,
        // since the comparison sits in the catch block.
        QFAIL("decoded");
    } catch (const DecodeError &e) {
        QCOMPARE(e.key(), key);
    }
}

// Defines main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBooking)
#include "tst_booking.moc"
