// Decoding a long list of bookings must stay cheap next to parsing the JSON text itself:
// prints the best parse time, the best parse+decode time and their ratio.
#include "bench_support.h"
#include "models/booking.h"
#include "models/json_tape.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The index runs from 0 to 9999 and is the only input to each record, so every run builds the same
// list. Attendee counts cycle through 3, 4, 5 and 6, which makes 45,000 attendees in total.
constexpr int kBookings = 10000;
// Every round runs each of the three timed steps once, and only the fastest time per step
// survives.
constexpr int kRounds = 5;

// booking() picks from this table with a literal % 5, so the table must keep at least five entries
// or the lookup reads past its end.
const char *const kStatuses[] = {"CREATED", "UNDER_REVIEW", "APPROVED", "NEED_EDIT", "CANCELLED"};
// Indexed by the same i % 5 as the statuses, so the two move in step: every CREATED booking is
// also BFSI.
const char *const kVerticals[] = {"BFSI", "RETAIL_CPG", "HI_TECH", "MANUFACTURING", "CMT"};
const char *const kFirst[] = {"Ana", "Bruno", "Chloé", "Deepa", "Emeka", "Fatima", "Gustavo"};
const char *const kLast[] = {"Silva", "Martin", "Raman", "Okafor", "Haddad", "Lindqvist"};

QString iso(const QDateTime &dt)
{
    return dt.toString(Qt::ISODateWithMs);
}

// Builds guest n of a booking purely from the two numbers. Guest 0 gets the officer role and later
// guests the architect role.
QJsonObject attendee(int booking, int n)
{
    // The names need fromUtf8 because one of them is not ASCII. The two tables have different
    // lengths and strides, so the pairs vary: booking 2, guest 1 takes entry 3 (Deepa) and entry 7
    // % 6 = 1 (Martin). The moduli 7 and 6 are the table lengths and must follow them.
    const QString first = QString::fromUtf8(kFirst[(booking + n) % 7]);
    const QString last = QString::fromUtf8(kLast[(booking * 3 + n) % 6]);
    // The short code is booking * 10 + n, padded to six digits: booking 12, guest 3 gives G000123.
    // It stays unique while a booking has at most ten guests; here n never passes 5.
    QJsonObject a{
        {u"id"_s, u"att-%1-%2"_s.arg(booking).arg(n)},
        {u"shortCode"_s, u"G%1"_s.arg(booking * 10 + n, 6, 10, QLatin1Char('0'))},
        {u"name"_s, first + QLatin1Char(' ') + last},
        {u"email"_s, (first + QLatin1Char('.') + last).toLower() + u"@client.example"_s},
        {u"role"_s, n == 0 ? u"Chief Information Officer"_s : u"Solutions Architect"_s},
    };
    // Odd-numbered guests lack this key altogether, so the decoder meets records both with and
    // without it.
    if (n % 2 == 0)
        a.insert(u"position"_s, u"Head of Digital"_s);
    return a;
}

QJsonObject booking(int i)
{
    // Times are built in UTC, so the text does not depend on the machine's time zone. Booking 61
    // is created on 3 March 2025 at 09:01:12.345.
    const QDateTime created(QDate(2025, 1, 1).addDays(i % 300), QTime(9, i % 60, 12, 345), Qt::UTC);
    const QDateTime day(QDate(2025, 3, 1).addDays(i % 365), QTime(0, 0), Qt::UTC);
    QJsonArray attendees;
    for (int n = 0; n < 3 + i % 4; ++n)
        attendees.append(attendee(i, n));
    // The padded index makes the id unique and the tail only varies it: i = 2 gives
    // clx000002booking15838. Start hours cycle from 09:00 to 16:00 and the end is two hours later,
    // in line with the fixed duration.
    QJsonObject b{
        {u"id"_s, u"clx%1booking%2"_s.arg(i, 6, 10, QLatin1Char('0')).arg(i * 7919 % 100000)},
        {u"date"_s, iso(day)},
        {u"startTime"_s, u"%1:00"_s.arg(9 + i % 8, 2, 10, QLatin1Char('0'))},
        {u"endTime"_s, u"%1:00"_s.arg(11 + i % 8, 2, 10, QLatin1Char('0'))},
        {u"duration"_s, u"TWO_HOURS"_s},
        {u"status"_s, QString::fromLatin1(kStatuses[i % 5])},
        {u"reviewReason"_s, u"NEW"_s},
        {u"kind"_s, i % 9 == 0 ? u"EVENT"_s : u"ENGAGEMENT"_s},
        {u"totalDays"_s, 1},
        {u"bufferBefore"_s, 30},
        {u"bufferAfter"_s, 15},
        {u"eventDates"_s, QJsonArray{iso(day)}},
        {u"engagementType"_s, u"INNOVATION_EXCHANGE"_s},
        {u"requesterName"_s, u"Marina Costa"_s},
        {u"employeeId"_s, u"E%1"_s.arg(100000 + i)},
        {u"vertical"_s, QString::fromLatin1(kVerticals[i % 5])},
        {u"organizationName"_s, u"Northwind Holdings %1"_s.arg(i % 250)},
        {u"organizationType"_s, u"EXISTING_CUSTOMER"_s},
        {u"organizationDescription"_s,
         u"Regional retail group with 240 stores, modernising its supply chain and loyalty programme."_s},
        {u"objectiveInterest"_s, u"See the generative AI demos and the connected store."_s},
        {u"targetAudience"_s, QJsonArray{u"EXECUTIVES"_s, u"TECHNICAL_TEAM"_s}},
        {u"demoSelections"_s, QJsonArray{u"smart-store"_s, u"genai-assistant"_s, u"digital-twin"_s}},
        {u"techDomains"_s, QJsonArray{u"AI"_s, u"IoT"_s}},
        {u"fitAssessments"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"fit-%1"_s.arg(i)},
                                {u"totalScore"_s, 60 + i % 40},
                                {u"verdict"_s, u"CHAMPIONSHIP"_s},
                                {u"canProceed"_s, true},
                                {u"createdAt"_s, iso(created)}}}},
        {u"questionnaireAnswers"_s, QJsonObject{{u"q1"_s, u"yes"_s}, {u"q2"_s, 3}}},
        {u"requiresAlignmentCall"_s, i % 2 == 0},
        {u"accountName"_s, u"Northwind"_s},
        {u"companyName"_s, u"Northwind Holdings"_s},
        {u"companySector"_s, u"Retail"_s},
        {u"companySize"_s, u"5000+"_s},
        {u"contactName"_s, u"Jorge Almeida"_s},
        {u"contactEmail"_s, u"jorge.almeida@northwind.example"_s},
        {u"contactPhone"_s, u"+55 11 99999-0000"_s},
        {u"contactPosition"_s, u"CIO"_s},
        {u"venue"_s, u"Innovation Hub, 3rd floor"_s},
        {u"expectedAttendees"_s, 12},
        {u"overallTheme"_s, u"Retail of the future"_s},
        {u"eventType"_s, u"ZORVIK"_s},
        {u"dealStatus"_s, u"WON"_s},
        {u"attachHeadApproval"_s, true},
        {u"attachments"_s, QJsonArray{u"/uploads/agenda-%1.pdf"_s.arg(i)}},
        {u"businessGoal"_s, u"Expand the account"_s},
        {u"attendees"_s, attendees},
        {u"createdById"_s, u"usr%1"_s.arg(i % 50)},
        {u"approvedById"_s, QJsonValue(QJsonValue::Null)},
        {u"createdAt"_s, iso(created)},
        {u"updatedAt"_s, iso(created.addSecs(3600))},
    };
    // Three bookings in four omit this key, whereas approvedById is present in all of them with a
    // null value.
    if (i % 4 == 0)
        b.insert(u"approvedAt"_s, iso(created.addDays(1)));
    return b;
}

// Times a single call on the wall clock, in milliseconds. The callable's return value is dropped,
// so its work has to show up through captured state such as sink.
template <typename F>
double timed(F &&run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    QJsonArray list;
    for (int i = 0; i < kBookings; ++i)
        list.append(booking(i));
    // The text is built once, before any clock starts, and both timed parses read these same
    // bytes.
    const QByteArray text = QJsonDocument(QJsonObject{{u"data"_s, list}}).toJson(QJsonDocument::Compact);

    // Each lambda adds its record count here, which gives the results a use outside the lambda and
    // keeps the work from being optimised away.
    qsizetype sink = 0;
    auto parseOnly = [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        sink += doc.object().value("data"_L1).toArray().size();
    };
    auto parseAndDecode = [&] {
        const std::optional<QList<Booking>> bookings = Booking::listFromJsonText(text);
        sink += bookings ? bookings->size() : 0;
    };
    // The same decision listFromJsonText makes: the tape, or Qt's DOM when it declines.
    const bool viaTape = json::Tape::parse(text).has_value();
    // Parsed ahead of the rounds, so decodeOnly times the conversion of ready JSON objects and
    // includes no text parsing.
    const QJsonArray parsed =
        QJsonDocument::fromJson(text).object().value("data"_L1).toArray();
    auto decodeOnly = [&] {
        QList<Booking> bookings;
        bookings.reserve(parsed.size());
        for (const QJsonValue &v : parsed)
            bookings.append(Booking::fromJson(v.toObject()));
        sink += bookings.size();
    };
    // Rounds alternate so that a busy machine weighs on both figures alike.
    double parseMs = std::numeric_limits<double>::max();
    // Starting from the largest double lets the first round replace the value without a special
    // case.
    double decodeMs = std::numeric_limits<double>::max();
    double decodeOnlyMs = std::numeric_limits<double>::max();
    for (int r = 0; r < kRounds; ++r) {
        parseMs = std::min(parseMs, timed(parseOnly));
        decodeMs = std::min(decodeMs, timed(parseAndDecode));
        decodeOnlyMs = std::min(decodeOnlyMs, timed(decodeOnly));
    }

    std::printf("bookings: %d, JSON text: %.1f MB\n", kBookings, text.size() / 1e6);
    std::printf("decoded via:      %s\n", viaTape ? "text tape" : "QJsonDocument (tape declined)");
    std::printf("parse only:       %8.1f ms\n", parseMs);
    std::printf("parse and decode: %8.1f ms\n", decodeMs);
    std::printf("decode alone:     %8.1f ms\n", decodeOnlyMs);
    // The numerator already contains the parsing, so a limit of 1.5 lets decoding add half the
    // parse time: 40 ms of parsing allows 60 ms in all. The decode-alone figure is printed but not
    // judged.
    std::printf("ratio:            %8.2f (target at most 1.5)\n", decodeMs / parseMs);
    BenchSupport::Verdict verdict;
    if (sink <= 0)
        verdict.notMeasured("no bookings decoded");
    verdict.atMost("decode ratio", decodeMs / parseMs, 1.5);
    return verdict.finish();
}
