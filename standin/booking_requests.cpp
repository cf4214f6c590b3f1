/*
 * Checks the JSON of booking requests and the days they would take, giving the first problem found
 * as a text, or nothing when there is none. checkBookingValues judges the form of values that are
 * present, while checkNewBookingOfKind judges whether the needed ones are there, so a new booking
 * needs both. bookingDays turns a body into a sorted list of days, the form checkBookableDays
 * takes to weigh against the calendar rules and the other bookings. The functions keep no state
 * and change none of their input.
 */
#include "booking_requests.h"

#include "models/booking.h"
#include "models/json_read.h"
#include "services/booking/booking_rules.h"
#include "services/booking/occupancy.h"
#include "services/calendar/calendar_occupancy.h"

#include <QDate>
#include <QJsonArray>
#include <QStringList>
#include <QTime>

namespace standin::detail {

namespace {

const QStringList kKinds = {QStringLiteral("ENGAGEMENT"), QStringLiteral("EVENT")};
const QStringList kEngagementTypes = {QStringLiteral("ORVELA_VISIT"), QStringLiteral("INNOVATION_EXCHANGE"),
                                      QStringLiteral("HACKATHON")};
const QStringList kRequestDurations = {QStringLiteral("ONE_HOUR"),  QStringLiteral("TWO_HOURS"),  QStringLiteral("THREE_HOURS"),
                                QStringLiteral("FOUR_HOURS"), QStringLiteral("FIVE_HOURS"), QStringLiteral("SIX_HOURS"),
                                QStringLiteral("SEVEN_HOURS"), QStringLiteral("EIGHT_HOURS")};
const QStringList kVerticals = {QStringLiteral("BFSI"), QStringLiteral("RETAIL_CPG"),
                                QStringLiteral("LIFE_SCIENCES_HEALTHCARE"), QStringLiteral("MANUFACTURING"),
                                QStringLiteral("HI_TECH"), QStringLiteral("CMT"), QStringLiteral("ERU"),
                                QStringLiteral("TRAVEL_HOSPITALITY"), QStringLiteral("PUBLIC_SERVICES"),
                                QStringLiteral("BUSINESS_SERVICES"), QStringLiteral("OTHERS")};
const QStringList kOrganizationTypes = {QStringLiteral("GOVERNMENTAL_INSTITUTION"), QStringLiteral("PARTNER"),
                                        QStringLiteral("EXISTING_CUSTOMER"), QStringLiteral("PROSPECT"),
                                        QStringLiteral("OTHER")};
const QStringList kAudiences = {QStringLiteral("EXECUTIVES"), QStringLiteral("MIDDLE_MANAGEMENT"),
                                QStringLiteral("TECHNICAL_TEAM"), QStringLiteral("TRAINEES"), QStringLiteral("STUDENTS"),
                                QStringLiteral("CELEBRITIES"), QStringLiteral("PARTNERS"), QStringLiteral("OTHER")};

// The match is exact and case-sensitive: "event" fails where "EVENT" is listed, and so does a
// number.
bool oneOf(const QJsonValue &v, const QStringList &allowed)
{
    return v.isString() && allowed.contains(v.toString());
}

// A value that is not a string reads as empty text and so gives an invalid time, just as "25:00"
// does. Callers have to test isValid.
QTime timeOf(const QJsonValue &v)
{
    return QTime::fromString(v.toString(), QStringLiteral("HH:mm"));
}

// Text made of blanks alone counts as not filled, and so does a number or a null.
bool filled(const QJsonObject &b, const char *key)
{
    const QJsonValue v = b.value(QLatin1String(key));
    return v.isString() && !v.toString().trimmed().isEmpty();
}

} // namespace

std::optional<QString> checkBookingValues(const QJsonObject &b)
{
    // An explicit null counts as absent, so the checks below pass over it.
    const auto has = [&](const char *key) { return b.contains(QLatin1String(key)) && !b.value(QLatin1String(key)).isNull(); };
    const auto v = [&](const char *key) { return b.value(QLatin1String(key)); };
    if (has("kind") && !oneOf(v("kind"), kKinds))
        return QStringLiteral("Unknown kind");
    if (has("engagementType") && !oneOf(v("engagementType"), kEngagementTypes))
        return QStringLiteral("Unknown engagement type");
    if (has("duration") && !oneOf(v("duration"), kRequestDurations))
        return QStringLiteral("Unknown duration");
    if (has("vertical") && !oneOf(v("vertical"), kVerticals))
        return QStringLiteral("Unknown vertical");
    if (has("organizationType") && !oneOf(v("organizationType"), kOrganizationTypes))
        return QStringLiteral("Unknown organization type");
    if (has("targetAudience")) {
        if (!v("targetAudience").isArray())
            return QStringLiteral("Target audience must be a list");
        // An empty list passes here; checkNewBookingOfKind is where an engagement is required to
        // name an audience.
        for (const QJsonValue &a : v("targetAudience").toArray())
            if (!oneOf(a, kAudiences))
                return QStringLiteral("Unknown target audience");
    }
    for (const char *key : {"techDomains"}) {
        if (!has(key))
            continue;
        if (!v(key).isArray())
            return QStringLiteral("Tech domains must be a list");
        for (const QJsonValue &a : v(key).toArray())
            if (!a.isString() || a.toString().isEmpty())
                return QStringLiteral("Tech domains must be texts");
    }
    if (has("eventDates")) {
        if (!v("eventDates").isArray())
            return QStringLiteral("Event dates must be a list");
        // Only the first ten characters are read, so "2025-03-04T09:00:00Z" is accepted like
        // "2025-03-04". An entry that is not a string reads as empty and is refused.
        for (const QJsonValue &d : v("eventDates").toArray())
            if (!QDate::fromString(d.toString().left(10), Qt::ISODate).isValid())
                return QStringLiteral("Invalid event date");
    }
    if (has("endTime")) {
        const QTime end = timeOf(v("endTime"));
        if (!end.isValid())
            return QStringLiteral("Invalid end time");
        const QTime start = timeOf(v("startTime"));
        // The order is tested when the body also has a readable start, so an end sent alone
        // passes. Equal times, such as 09:00 and 09:00, are refused.
        if (start.isValid() && end <= start)
            return QStringLiteral("The end has to come after the start");
    }
    if (has("expectedAttendees")) {
        const QJsonValue n = v("expectedAttendees");
        // toInt gives 0 for a number that is not whole, so 2.5 is compared with 0 and refused. A
        // plain 0 passes that comparison but falls below the lower bound.
        if (!n.isDouble() || n.toDouble() != double(n.toInt()) || n.toInt() < 1 || n.toInt() > 50)
            return QStringLiteral("Expected attendees must be a whole number from 1 to 50");
    }
    if (has("questionnaireAnswers")) {
        if (!v("questionnaireAnswers").isObject())
            return QStringLiteral("Questionnaire answers must be a map");
        const QJsonObject answers = v("questionnaireAnswers").toObject();
        for (auto it = answers.begin(); it != answers.end(); ++it)
            if (!it.value().isString())
                return QStringLiteral("Questionnaire answers must be texts");
    }
    if (has("requiresAlignmentCall") && !v("requiresAlignmentCall").isBool())
        return QStringLiteral("requiresAlignmentCall must be true or false");
    if (has("areaBrief") && !v("areaBrief").isObject())
        return QStringLiteral("The area brief must be a map");
    if (has("fitAssessmentId") && (!v("fitAssessmentId").isString() || v("fitAssessmentId").toString().isEmpty()))
        return QStringLiteral("Invalid fit assessment");
    // Empty texts pass here, since this loop looks at the type alone. The message names the
    // offending key.
    for (const char *key : {"requesterName", "employeeId", "organizationName", "organizationTypeOther",
                            "organizationDescription", "objectiveInterest", "eventName", "companyName", "accountName"})
        if (has(key) && !v(key).isString())
            return QStringLiteral("%1 must be a text").arg(QLatin1String(key));
    return std::nullopt;
}

std::optional<QString> checkNewBookingOfKind(const QJsonObject &b)
{
    // Anything but the exact text "EVENT" takes the engagement branch, unknown kinds included; it
    // is checkBookingValues that refuses those.
    const bool event = b.value(QStringLiteral("kind")).toString() == u"EVENT";
    // Gathers the names of the missing fields, so that one reply lists them together instead of
    // stopping at the first.
    QStringList missing;
    const auto need = [&](const char *key) {
        if (!filled(b, key))
            missing << QLatin1String(key);
    };
    for (const char *key : {"engagementType", "duration", "date", "startTime", "endTime", "requesterName",
                            "employeeId", "organizationName"})
        need(key);
    // toArray gives an empty array for an absent value or one that is not a list, so those count
    // as missing too.
    if (b.value(QStringLiteral("eventDates")).toArray().isEmpty())
        missing << QStringLiteral("eventDates");
    if (!b.contains(QStringLiteral("expectedAttendees")))
        missing << QStringLiteral("expectedAttendees");
    if (event) {
        need("eventName");
    } else {
        need("vertical");
        need("organizationType");
        // "OTHER" says nothing by itself, so it brings a further required text with it.
        if (b.value(QStringLiteral("organizationType")).toString() == u"OTHER")
            need("organizationTypeOther");
        if (b.value(QStringLiteral("targetAudience")).toArray().isEmpty())
            missing << QStringLiteral("targetAudience");
        const QString type = b.value(QStringLiteral("engagementType")).toString();
        // The other engagement type, ORVELA_VISIT, may come without answers. An empty map counts
        // as no answers.
        if ((type == u"INNOVATION_EXCHANGE" || type == u"HACKATHON")
            && b.value(QStringLiteral("questionnaireAnswers")).toObject().isEmpty())
            missing << QStringLiteral("questionnaireAnswers");
    }
    // This return must stay ahead of days.first() below, which needs a non-empty array: an empty
    // eventDates is already among the missing fields by now.
    if (!missing.isEmpty())
        return QStringLiteral("Missing required fields: %1").arg(missing.join(QStringLiteral(", ")));
    // The first day is the booking's date.
    const QJsonArray days = b.value(QStringLiteral("eventDates")).toArray();
    // Compares the date part as text, so "2025-03-04T09:00:00Z" and "2025-03-04" agree whatever
    // time follows.
    if (days.first().toString().left(10) != b.value(QStringLiteral("date")).toString().left(10))
        return QStringLiteral("The date must be the first of the event dates");
    return std::nullopt;
}

QList<QDate> bookingDays(const QJsonObject &b)
{
    QList<QDate> days;
    // Drops values that cannot be read and days already in the list, so two entries on the same
    // day yield one.
    const auto add = [&](const QJsonValue &v) {
        const QDateTime dt = json::parseDateTime(v.toString());
        const QDate day = dt.isValid() ? bookingDay(dt) : QDate();
        if (day.isValid() && !days.contains(day))
            days << day;
    };
    for (const QJsonValue &v : b.value(QStringLiteral("eventDates")).toArray())
        add(v);
    // The fallback also applies when eventDates has entries but none of them could be read. With
    // no readable date either, the result is empty.
    if (days.isEmpty())
        add(b.value(QStringLiteral("date")));
    // The listed order is not relied on; callers get the earliest day first.
    std::sort(days.begin(), days.end());
    return days;
}

std::optional<QString> checkBookableDays(const QList<QDate> &days, const QList<QJsonObject> &others,
                                         const QString &ownId, const QDate &today, bool reviewer)
{
    // The date rules run over the whole list before any booking is decoded, so a date problem on a
    // later day is reported ahead of a full earlier one. An empty list passes.
    for (const QDate &day : days) {
        const QString text = day.toString(Qt::ISODate);
        // The order of the tests picks the message: a Saturday last week is reported as past, not
        // as a weekend. Whatever isDateBookable still refuses after these two gets the
        // notice-period text.
        if (day < today)
            return QStringLiteral("%1 is in the past").arg(text);
        if (isWeekend(day))
            return QStringLiteral("%1 falls on a weekend; bookings are for Monday to Friday").arg(text);
        if (!CalendarOccupancy::isDateBookable(day, today, reviewer))
            return QStringLiteral("%1 is too soon: bookings are made at least %2 business days ahead, from %3")
                .arg(text)
                .arg(BookingRules::kNoticeBusinessDays)
                .arg(BookingRules::firstBookableDate(today).toString(Qt::ISODate));
    }
    // The occupancy the calendar shows, from every stored booking the clients can read
    // (a record none of them can read takes no half of a day on their screens either).
    QList<Booking> decoded;
    decoded.reserve(others.size());
    for (const QJsonObject &o : others) {
        if (o.value(QStringLiteral("id")).toString() == ownId)
            continue;
        // The try sits inside the loop so that an unreadable record drops out alone and the rest
        // still count.
        try {
            decoded << Booking::fromJson(o);
        } catch (const DecodeError &) {
        }
    }
    // Built once and then asked about each day, since it covers the decoded bookings as a whole.
    const CalendarOccupancy occupancy(decoded);
    for (const QDate &day : days) {
        const CalendarOccupancy::Halves taken = occupancy.halvesTaken(day);
        // Both halves must be taken: a day with just its morning gone passes, whatever hours the
        // request wants.
        if (taken.morning && taken.afternoon)
            return QStringLiteral("%1 is fully booked").arg(day.toString(Qt::ISODate));
    }
    return std::nullopt;
}

} // namespace standin::detail
