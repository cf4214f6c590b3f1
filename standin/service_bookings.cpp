/*
 * Answers the HTTP requests that list, create, read and change bookings, which are kept as JSON
 * objects in the shared ServiceState. handleBookings picks the handler from the path length and
 * the method. create and update build a separate record, take it through the type, value and
 * calendar checks, and only then put it into s.bookings. Events and notifications go out after
 * that write, so they carry what was stored. notifyOwner and notifyReviewers stand outside the
 * unnamed namespace and turn a booking, or for reviewers also a room booking, into notifications.
 */
#include "booking_requests.h"
#include "request_checks.h"
#include "service_modules.h"
#include "service_state.h"

#include "models/booking.h"

#include <QJsonArray>

namespace standin::detail {

namespace {

// A status is compared with this set both in the list filter and in a reviewer's change. Only
// membership counts, so the order has no meaning. A status added here also needs a row in
// notifyOwner, or the owner gets the general "Booking updated" text.
constexpr std::array kBookingStatuses = {"CREATED", "UNDER_REVIEW", "NEED_EDIT", "NEED_RESCHEDULE",
                                  "APPROVED", "NOT_APPROVED", "CANCELLED"};

// What a requester may write when creating or editing a booking. Identity, status,
// review and audit fields are the service's own and never taken from a request.
const QStringList &dataFields()
{
    // applyData walks this list in order, so the order decides which field is reported when
    // several fail in its loop. A new field needs an entry here and a rule in checkDataFields:
    // with the rule alone it would be checked but not copied. update also uses the list to tell
    // whether a request edits data at all.
    static const QStringList fields = {
        QStringLiteral("date"), QStringLiteral("endDate"), QStringLiteral("startTime"), QStringLiteral("endTime"),
        QStringLiteral("duration"), QStringLiteral("totalDays"), QStringLiteral("bufferBefore"),
        QStringLiteral("bufferAfter"), QStringLiteral("prepStartDate"), QStringLiteral("kind"),
        QStringLiteral("eventName"), QStringLiteral("eventDates"), QStringLiteral("engagementType"),
        QStringLiteral("requesterName"), QStringLiteral("employeeId"), QStringLiteral("vertical"),
        QStringLiteral("organizationName"), QStringLiteral("organizationType"),
        QStringLiteral("organizationTypeOther"), QStringLiteral("organizationDescription"),
        QStringLiteral("objectiveInterest"), QStringLiteral("targetAudience"), QStringLiteral("demoSelections"),
        QStringLiteral("techDomains"), QStringLiteral("areaBrief"), QStringLiteral("questionnaireAnswers"),
        QStringLiteral("requiresAlignmentCall"), QStringLiteral("accountName"), QStringLiteral("companyName"),
        QStringLiteral("companySector"), QStringLiteral("companyVertical"), QStringLiteral("companySize"),
        QStringLiteral("contactName"), QStringLiteral("contactEmail"), QStringLiteral("contactPhone"),
        QStringLiteral("contactPosition"), QStringLiteral("venue"), QStringLiteral("expectedAttendees"),
        QStringLiteral("overallTheme"), QStringLiteral("lastInnovationDay"), QStringLiteral("eventType"),
        QStringLiteral("partnerName"), QStringLiteral("dealStatus"), QStringLiteral("attachHeadApproval"),
        QStringLiteral("attachments"), QStringLiteral("interestArea"), QStringLiteral("businessGoal"),
        QStringLiteral("additionalNotes"), QStringLiteral("attendees"), QStringLiteral("fitAssessmentId")};
    // The reference matters: update calls dataFields() once for begin() and again for end(), and
    // with a returned copy the two iterators would belong to different lists.
    return fields;
}

// Fields only a reviewer writes, next to the status.
const QStringList &reviewFields()
{
    // Naming one of these is enough to make a request a review, even when it has no status. They
    // are kept out of dataFields so that create, which takes request values only through
    // applyData, never copies them.
    static const QStringList fields = {QStringLiteral("rejectionReason"), QStringLiteral("editRequestMessage"),
                                       QStringLiteral("rescheduleRequestMessage"),
                                       QStringLiteral("cancellationReason")};
    // Returned by reference for the same reason as dataFields: update takes begin() and end() from
    // separate calls.
    return fields;
}

bool isStatus(const QString &s)
{
    // The comparison is exact and case-sensitive, so "approved" is refused where "APPROVED"
    // passes.
    return std::any_of(kBookingStatuses.begin(), kBookingStatuses.end(), [&](const char *v) { return s == QLatin1String(v); });
}

bool validDate(const QJsonValue &v)
{
    // A value that is not a string becomes empty text and fails. Only the first ten characters are
    // parsed, which lets both "2025-03-14" and "2025-03-14T00:00:00.000Z" through.
    const QString t = v.toString();
    return QDate::fromString(t.left(10), Qt::ISODate).isValid();
}

bool validTime(const QJsonValue &v)
{
    // "09:30" passes, while "09:30:00" fails because the seconds do not fit the pattern. A value
    // that is not a string reads as empty and fails too.
    return QTime::fromString(v.toString(), QStringLiteral("HH:mm")).isValid();
}

// The type and size of every writable field; the values of the enumerations and the
// rules between fields are checkBookingValues' part.
std::optional<QString> checkDataFields(const QJsonObject &in)
{
    using F = FieldRule;
    // The names match the entries of dataFields one for one. In the integer rows the larger bound
    // comes first: totalDays has 366 and then 1, the buffers 365 and then 0, so a buffer may be
    // zero days long.
    return checkFields(
        in, {{"date", F::DateTime},
             {"endDate", F::DateTime},
             {"startTime", F::Time},
             {"endTime", F::Time},
             {"duration", F::Text, 40},
             {"totalDays", F::Integer, 366, 1},
             {"bufferBefore", F::Integer, 365, 0},
             {"bufferAfter", F::Integer, 365, 0},
             {"prepStartDate", F::DateTime},
             {"kind", F::Text, 40},
             {"eventName", F::Text, 200},
             {"eventDates", F::TextList, 31},
             {"engagementType", F::Text, 40},
             {"requesterName", F::Text, 200},
             {"employeeId", F::Text, 60},
             {"vertical", F::Text, 60},
             {"organizationName", F::Text, 200},
             {"organizationType", F::Text, 60},
             {"organizationTypeOther", F::Text, 200},
             {"organizationDescription", F::Text},
             {"objectiveInterest", F::Text},
             {"targetAudience", F::TextList, 20},
             {"demoSelections", F::List},
             {"techDomains", F::TextList, 50},
             {"areaBrief", F::Map},
             {"questionnaireAnswers", F::Map},
             {"requiresAlignmentCall", F::Flag},
             {"accountName", F::Text, 200},
             {"companyName", F::Text, 200},
             {"companySector", F::Text, 200},
             {"companyVertical", F::Text, 200},
             {"companySize", F::Text, 60},
             {"contactName", F::Text, 200},
             {"contactEmail", F::Text, 254},
             {"contactPhone", F::Text, 40},
             {"contactPosition", F::Text, 200},
             {"venue", F::Text, 200},
             {"expectedAttendees", F::Integer, kMaxAttendees, 1},
             {"overallTheme", F::Text, 500},
             {"lastInnovationDay", F::DateTime},
             {"eventType", F::Text, 40},
             {"partnerName", F::Text, 200},
             {"dealStatus", F::Text, 40},
             {"attachHeadApproval", F::Flag},
             {"attachments", F::TextList, 20},
             {"interestArea", F::Text},
             {"businessGoal", F::Text},
             {"additionalNotes", F::Text, kNotesMax},
             {"attendees", F::MapList, kMaxAttendees},
             {"fitAssessmentId", F::Text, 100}});
}

// Copies the writable fields of `in` into `booking`; attendees get identifiers of ours.
std::optional<QString> applyData(ServiceState &s, QJsonObject &booking, const QJsonObject &in)
{
    // Both checks look at the request alone, before anything is copied. A failure further down can
    // leave `booking` half filled, so a caller must pass a record it can throw away: create passes
    // a new object, update a copy of the stored one.
    if (const auto problem = checkDataFields(in))
        return problem;
    if (const auto problem = checkBookingValues(in))
        return problem;
    for (const QString &key : dataFields()) {
        // A field left out of the request keeps its stored value. An explicit null is different:
        // for most fields it reaches the end of the loop and removes the key.
        if (!in.contains(key))
            continue;
        const QJsonValue v = in.value(key);
        // date and startTime may be left out of an edit but cannot be cleared: a null reads as
        // empty text, fails here and never reaches the removal below.
        if (key == u"date" && !validDate(v))
            return QStringLiteral("Invalid date");
        if (key == u"startTime" && !validTime(v))
            return QStringLiteral("Invalid start time");
        if (key == u"attendees") {
            if (!v.isArray())
                return QStringLiteral("Attendees must be a list");
            // The sent list replaces the stored one. Stored people whom no entry matches are not
            // carried over, so leaving somebody out removes them and an empty list removes
            // everybody.
            QJsonArray attendees;
            // A person already on the booking stays the same record: their id, short
            // code and image consent live on in links and badges already handed out.
            // The list comes back without ids, so a person is known by their e-mail (or
            // by the id, when a client sends it); each stored record is matched once.
            QJsonArray stored = booking.value(key).toArray();
            // Finds the stored record for a sent attendee and takes it off `stored`, which is a
            // working copy. Two entries with the same e-mail therefore cannot share a record: with
            // one stored match, the first entry keeps the old id and the second gets new
            // identifiers.
            const auto takeStored = [&stored](const QJsonObject &sent) -> std::optional<QJsonObject> {
                const QString id = sent.value(QStringLiteral("id")).toString();
                const QString email = sent.value(QStringLiteral("email")).toString().trimmed();
                const auto matches = [&](const QJsonObject &old, bool byId) {
                    return byId ? !id.isEmpty() && old.value(QStringLiteral("id")).toString() == id
                                : old.value(QStringLiteral("email")).toString().trimmed().compare(email, Qt::CaseInsensitive) == 0;
                };
                // The whole list is searched by id before any e-mail is compared, so a sent id
                // wins over an e-mail that fits another record, and a person sent with their id
                // can change their e-mail. An unknown or missing id falls through to the e-mail,
                // compared without regard to case or outer spaces.
                for (const bool byId : {true, false})
                    for (qsizetype i = 0; i < stored.size(); ++i)
                        if (matches(stored[i].toObject(), byId)) {
                            // Copied out before the removal, because removeAt shifts the later
                            // elements down to this index.
                            const QJsonObject old = stored[i].toObject();
                            stored.removeAt(i);
                            return old;
                        }
                return std::nullopt;
            };
            for (const QJsonValue &a : v.toArray()) {
                QJsonObject att = a.toObject();
                // This has to run before takeStored: a blank e-mail would compare equal to that of
                // a stored record without one.
                if (att.value(QStringLiteral("name")).toString().trimmed().isEmpty()
                    || att.value(QStringLiteral("email")).toString().trimmed().isEmpty())
                    return QStringLiteral("Every attendee needs a name and an e-mail");
                if (att.value(QStringLiteral("name")).toString().size() > kAttendeeNameMax)
                    return QStringLiteral("An attendee's name holds at most %1 characters").arg(kAttendeeNameMax);
                if (att.value(QStringLiteral("email")).toString().size() > 254)
                    return QStringLiteral("An attendee's e-mail holds at most 254 characters");
                QJsonObject clean;
                if (const auto kept = takeStored(att)) {
                    // Starting from the stored record keeps the id, the short code and whatever
                    // else it holds. role and position are taken off first, so an entry that omits
                    // them clears them instead of leaving the old text.
                    clean = *kept;
                    for (const char *opt : {"role", "position"})
                        clean.remove(QLatin1String(opt));
                } else {
                    // An id that the client sent but that matched nothing is dropped; a new person
                    // gets identifiers made here.
                    clean.insert(QStringLiteral("id"), newAttendeeId(s));
                    clean.insert(QStringLiteral("shortCode"), newAttendeeShortCode(s));
                }
                // Values are taken from the entry one by one, so other keys it carries, such as a
                // shortCode, do not reach the record. A role or position that is not a string is
                // left out without an error.
                clean.insert(QStringLiteral("name"), att.value(QStringLiteral("name")).toString());
                clean.insert(QStringLiteral("email"), att.value(QStringLiteral("email")).toString());
                for (const char *opt : {"role", "position"})
                    if (att.value(QLatin1String(opt)).isString())
                        clean.insert(QLatin1String(opt), att.value(QLatin1String(opt)));
                attendees.append(clean);
            }
            booking.insert(key, attendees);
            continue;
        }
        // Stored answers {a: 1, b: 2} and a sent {b: 3} give {a: 1, b: 3}. A null in place of the
        // object skips this branch and removes all the answers below.
        if (key == u"questionnaireAnswers" && v.isObject()) {
            // An edit answers the questions it asks; answers kept under other keys stay.
            QJsonObject answers = booking.value(key).toObject();
            const QJsonObject sent = v.toObject();
            for (auto it = sent.begin(); it != sent.end(); ++it)
                answers.insert(it.key(), it.value());
            booking.insert(key, answers);
            continue;
        }
        // A bare day gets a midnight time: "2025-03-14" is stored as "2025-03-14T00:00:00.000Z",
        // and a longer value as it was sent. Only `date` is completed this way; endDate and the
        // other dates are stored unchanged.
        if (key == u"date" && v.toString().size() == 10)
            booking.insert(key, v.toString() + QStringLiteral("T00:00:00.000Z"));
        else if (v.isNull())
            booking.remove(key);
        else
            booking.insert(key, v);
    }
    return std::nullopt;
}

// What the stored record must be after a write: readable by the clients, and no more
// attendees on a list the request sent than the people it says are coming. (An edit that
// sends no list keeps the stored one whatever count it sends, as the booking form does
// once its last card is removed.)
std::optional<QString> checkStored(const QJsonObject &b, const QJsonObject &request)
{
    // The request decides whether to count, but the numbers come from the merged record, so a list
    // sent on its own is held against the expectedAttendees already stored.
    if (request.value(QStringLiteral("attendees")).isArray()) {
        const qsizetype listed = b.value(QStringLiteral("attendees")).toArray().size();
        // Without a whole number in the record one person is expected, so a list of two with no
        // expectedAttendees is refused as two against one.
        const int expected = b.value(QStringLiteral("expectedAttendees")).toInt(1);
        if (listed > expected)
            return QStringLiteral("The booking lists %1 attendees but expects %2").arg(listed).arg(expected);
    }
    return undecodable<Booking>(b);
}

// The day as the clients' calendar counts it: the venue's.
QDate today(const ServiceState &s)
{
    return s.venueToday();
}

bool owns(const Caller &c, const QJsonObject &b)
{
    return b.value(QStringLiteral("createdById")).toString() == c.user->id;
}

// One booking as its details read it: the fit assessment it was requested with comes
// along (score, verdict and whether it may proceed), not only the assessment's id.
QJsonObject withFitAssessment(const ServiceState &s, QJsonObject b)
{
    // `b` arrives by value, so the added key goes into the answer and never into s.bookings.
    const QString id = b.value(QStringLiteral("fitAssessmentId")).toString();
    if (id.isEmpty() || b.contains(QStringLiteral("fitAssessments")))
        return b;
    for (const QJsonObject &f : s.fitAssessments) {
        if (f.value(QStringLiteral("id")).toString() != id)
            continue;
        // The stored `total` goes out as `totalScore`, inside an array with a single element. When
        // no assessment has the id, the loop runs out and the booking is returned without this
        // key.
        b.insert(QStringLiteral("fitAssessments"),
                 QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                                        {QStringLiteral("totalScore"), f.value(QStringLiteral("total")).toInt()},
                                        {QStringLiteral("verdict"), f.value(QStringLiteral("verdict"))},
                                        {QStringLiteral("canProceed"), f.value(QStringLiteral("canProceed")).toBool()},
                                        {QStringLiteral("answers"), f.value(QStringLiteral("answers"))},
                                        {QStringLiteral("createdAt"), f.value(QStringLiteral("createdAt"))}}});
        break;
    }
    return b;
}

HttpResponse listBookings(ServiceState &s, const HttpRequest &r, const Caller &c)
{
    const QUrlQuery q = r.query();
    const QString month = q.queryItemValue(QStringLiteral("month"));
    QStringList statuses;
    for (const QString &st : q.queryItemValue(QStringLiteral("status")).split(u',', Qt::SkipEmptyParts))
        statuses << st.trimmed();
    // One unknown name refuses the whole request. Skipping it could leave the filter empty, and an
    // empty filter means bookings of every status.
    for (const QString &st : statuses)
        if (!isStatus(st))
            return errorReply(400, QStringLiteral("Unknown status: %1").arg(st));
    // "2025-03" picks a month of a year; a bare "3" the month of any year.
    if (!month.isEmpty() && !QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate).isValid()
        && !(month.toInt() >= 1 && month.toInt() <= 12))
        return errorReply(400, QStringLiteral("Invalid month"));

    // "mine=true" narrows a reviewer's view to the bookings they made themselves.
    const bool mine = q.queryItemValue(QStringLiteral("mine")) == u"true";
    QJsonArray out;
    for (const QJsonObject &b : s.bookings) {
        // For a caller who is not a reviewer `mine` makes no difference: they see only their own
        // bookings either way.
        if ((mine || !c.isReviewer()) && !owns(c, b))
            continue;
        if (!statuses.isEmpty() && !statuses.contains(b.value(QStringLiteral("status")).toString()))
            continue;
        const QString date = b.value(QStringLiteral("date")).toString();
        if (!month.isEmpty()) {
            // In "2025-03-14T00:00:00.000Z" the two characters from position 5 are "03", which
            // equals a bare "3" once both are numbers. With a hyphen the prefix test on "2025-03"
            // fixes the year as well.
            const bool match = month.contains(u'-') ? date.startsWith(month)
                                                    : date.mid(5, 2).toInt() == month.toInt();
            if (!match)
                continue;
        }
        out.append(b);
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("bookings"), out}});
}

HttpResponse create(ServiceState &s, const Caller &c, const QJsonObject &body)
{
    // applyData tests only the fields a request contains, so a missing date or start time has to
    // be caught here.
    if (!validDate(body.value(QStringLiteral("date"))) || !validTime(body.value(QStringLiteral("startTime"))))
        return errorReply(400, QStringLiteral("A booking needs a date and a start time (HH:mm)"));
    // Types first, so a wrong-typed field is named as such rather than as missing.
    if (const auto problem = checkDataFields(body))
        return errorReply(400, *problem);
    if (const auto problem = checkNewBookingOfKind(body))
        return errorReply(400, *problem);
    QJsonObject b;
    if (const auto error = applyData(s, b, body))
        return errorReply(400, *error);
    const QString now = s.nowText();
    b.insert(QStringLiteral("id"), s.nextId(QStringLiteral("b-")));
    b.insert(QStringLiteral("status"), QStringLiteral("UNDER_REVIEW"));
    b.insert(QStringLiteral("reviewReason"), QStringLiteral("NEW"));
    // The defaults come after applyData, so a kind or requester name from the request wins. A null
    // that applyData removed counts as missing and gets the default too.
    if (!b.contains(QStringLiteral("kind")))
        b.insert(QStringLiteral("kind"), QStringLiteral("ENGAGEMENT"));
    if (!b.contains(QStringLiteral("requesterName")))
        b.insert(QStringLiteral("requesterName"), c.user->name);
    b.insert(QStringLiteral("createdById"), c.user->id);
    b.insert(QStringLiteral("createdAt"), now);
    b.insert(QStringLiteral("updatedAt"), now);
    // Runs once the id, status and timestamps are in place, because the whole record is judged,
    // not just the fields that were sent.
    if (const auto problem = checkStored(b, body))
        return errorReply(400, *problem);
    // The id is empty because the new booking is not in s.bookings yet; update passes the
    // booking's own id in this place.
    if (const auto problem = checkBookableDays(bookingDays(b), s.bookings, QString(), today(s), c.isReviewer()))
        return errorReply(400, *problem);
    // The booking goes to the front, and listBookings keeps the stored order, so it is listed
    // ahead of those already there.
    s.bookings.prepend(b);
    s.emitBookingEvent(QStringLiteral("booking_created"), b);
    notifyReviewers(s, b, false, c.user->id, QStringLiteral("New booking request"));
    s.audit(c, QStringLiteral("CREATE"), QStringLiteral("BOOKING"), b.value(QStringLiteral("id")).toString(),
            QStringLiteral("Requested booking \"%1\"").arg(b.value(QStringLiteral("companyName")).toString(
                b.value(QStringLiteral("title")).toString(b.value(QStringLiteral("id")).toString()))));
    return HttpResponse::json(201, b);
}

HttpResponse update(ServiceState &s, const Caller &c, QJsonObject &b, const QJsonObject &body)
{
    const bool owner = owns(c, b);
    const bool touchesData = std::any_of(dataFields().begin(), dataFields().end(),
                                         [&](const QString &k) { return body.contains(k); });
    // A requester who corrects their own booking sends it back to review; that is the
    // only status a requester may name, and only together with the correction.
    const bool resubmission = owner && touchesData
        && body.value(QStringLiteral("status")).toString() == u"UNDER_REVIEW"
        && std::none_of(reviewFields().begin(), reviewFields().end(), [&](const QString &k) { return body.contains(k); });
    // Any other request with a status counts as a review. An owner who sends UNDER_REVIEW without
    // a data field, or together with a rejectionReason, therefore meets the two checks below and
    // is refused.
    const bool touchesReview = (body.contains(QStringLiteral("status")) && !resubmission)
        || std::any_of(reviewFields().begin(), reviewFields().end(), [&](const QString &k) { return body.contains(k); });

    if (touchesReview) {
        if (!c.isReviewer())
            return errorReply(403, QStringLiteral("Only a manager or administrator can change the status of a booking"));
        // This also stops a manager or administrator who made the booking. Past this point a
        // status that is not a resubmission comes from a reviewer who is not the owner, and the
        // status branch below relies on that.
        if (owner)
            return errorReply(403, QStringLiteral("You cannot review your own booking"));
    }
    if (touchesData && !owner && !c.isReviewer())
        return errorReply(403, QStringLiteral("Forbidden"));
    const QString oldStatus = b.value(QStringLiteral("status")).toString();
    // Only data edits are stopped. A reviewer who sends a status without data fields can still
    // move a closed booking, for instance from CANCELLED to UNDER_REVIEW.
    if (touchesData && (oldStatus == u"CANCELLED" || oldStatus == u"NOT_APPROVED"))
        return errorReply(409, QStringLiteral("A closed booking cannot be edited"));

    // `b` refers to the record inside s.bookings, so every change goes into this copy first. An
    // early return below then leaves the stored booking as it was.
    QJsonObject next = b;
    if (const auto error = applyData(s, next, body))
        return errorReply(400, *error);
    for (const QString &key : reviewFields())
        if (body.contains(key))
            next.insert(key, body.value(key));

    // Stays at the old status when a reviewer edits data without naming one. The review reason is
    // then left alone as well, and the owner gets no notification.
    QString status = oldStatus;
    if (body.contains(QStringLiteral("status")) && !resubmission) {
        status = body.value(QStringLiteral("status")).toString();
        if (!isStatus(status))
            return errorReply(400, QStringLiteral("Unknown status"));
        const QString now = s.nowText();
        next.insert(QStringLiteral("status"), status);
        // Stamps from earlier decisions stay in the record: a booking approved and later cancelled
        // carries both approvedAt and cancelledAt. The remaining statuses add no stamp of their
        // own besides updatedAt.
        if (status == u"APPROVED") {
            next.insert(QStringLiteral("approvedAt"), now);
            next.insert(QStringLiteral("approvedById"), c.user->id);
        } else if (status == u"NOT_APPROVED") {
            next.insert(QStringLiteral("rejectedAt"), now);
            next.insert(QStringLiteral("rejectedById"), c.user->id);
        } else if (status == u"CANCELLED") {
            next.insert(QStringLiteral("cancelledAt"), now);
            next.insert(QStringLiteral("cancelledById"), c.user->id);
        }
    } else if (touchesData && owner) {
        // A requester's edit goes back to the reviewers.
        status = QStringLiteral("UNDER_REVIEW");
        // Even an approved booking returns to review when its owner edits it. The reason set next
        // to the status also picks the title that the reviewers are sent further down.
        next.insert(QStringLiteral("status"), status);
        next.insert(QStringLiteral("reviewReason"),
                    oldStatus == u"NEED_EDIT" ? QStringLiteral("EDIT_RESPONSE") : QStringLiteral("DATA_EDITED"));
    }
    next.insert(QStringLiteral("updatedAt"), s.nowText());
    if (const auto problem = checkStored(next, body))
        return errorReply(400, *problem);
    // A booking that moves goes to days the calendar offers; one that keeps its days
    // keeps them, however close they have come.
    const QList<QDate> days = bookingDays(next);
    // Has to come before `b = next`: afterwards both sides would be equal and the calendar check
    // would never run. The booking's own id goes along because its old days are still in
    // s.bookings.
    if (days != bookingDays(b))
        if (const auto problem = checkBookableDays(days, s.bookings, b.value(QStringLiteral("id")).toString(),
                                                   today(s), c.isReviewer()))
            return errorReply(400, *problem);
    b = next;
    // A separate copy, so the calls below do not depend on a reference into s.bookings while they
    // work on the shared state.
    const QJsonObject changed = b;
    s.emitBookingEvent(QStringLiteral("booking_updated"), changed);
    // An approval sends two events, booking_updated and then booking_approved. Sending APPROVED
    // again for an approved booking renews approvedAt but emits only the first and does not notify
    // the owner.
    if (status != oldStatus && status == u"APPROVED")
        s.emitBookingEvent(QStringLiteral("booking_approved"), changed);
    if (status != oldStatus && !owner)
        notifyOwner(s, changed, status);
    // A requester's correction (an answer to "changes requested" or an edit of their own)
    // waits for the reviewers again.
    if (owner && touchesData && status == u"UNDER_REVIEW")
        notifyReviewers(s, changed, false, c.user->id,
                        changed.value(QStringLiteral("reviewReason")).toString() == u"EDIT_RESPONSE"
                            ? QStringLiteral("Changes sent for review")
                            : QStringLiteral("Booking edited"));
    return HttpResponse::json(200, changed);
}

} // namespace

std::optional<HttpResponse> handleBookings(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                           Caller &c)
{
    const QString method = QString::fromLatin1(r.method);
    // Two path segments address the collection, three a single booking whose id is seg[2].
    if (seg.size() == 2 && method == u"GET")
        return listBookings(s, r, c);
    if (seg.size() == 2 && method == u"POST") {
        // The body is parsed before the role is checked, so malformed JSON gets a 400 even from a
        // caller who may not book.
        const auto body = jsonBody(r);
        if (!body)
            return errorReply(400, QStringLiteral("Invalid JSON body"));
        // Booking is for the roles whose menu offers it.
        if (!c.canBook())
            return errorReply(403, QStringLiteral("Forbidden"));
        return create(s, c, *body);
    }
    // An empty result means that the path or method is none of those handled here, unlike the 404
    // below, which is a final answer about one booking.
    if (seg.size() != 3 || (method != u"GET" && method != u"PATCH"))
        return std::nullopt;

    // The search uses mutable iterators because update writes its result back through `*it`.
    auto it = std::find_if(s.bookings.begin(), s.bookings.end(),
                           [&](const QJsonObject &b) { return b.value(QStringLiteral("id")).toString() == seg[2]; });
    // Someone else's booking answers as a missing one, so identifiers cannot be probed.
    if (it == s.bookings.end() || (!c.isReviewer() && !owns(c, *it)))
        return errorReply(404, QStringLiteral("Booking not found"));
    if (method == u"GET")
        return HttpResponse::json(200, withFitAssessment(s, *it));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    return update(s, c, *it, *body);
}

void notifyOwner(ServiceState &s, const QJsonObject &b, const QString &status)
{
    // Each row gives the notification type and then the text that serves both as the title and as
    // the start of the message.
    static const QHash<QString, std::pair<QString, QString>> kinds = {
        {QStringLiteral("APPROVED"), {QStringLiteral("BOOKING_APPROVED"), QStringLiteral("Booking approved")}},
        {QStringLiteral("NOT_APPROVED"), {QStringLiteral("BOOKING_NOT_APPROVED"), QStringLiteral("Booking not approved")}},
        {QStringLiteral("NEED_EDIT"), {QStringLiteral("BOOKING_NEED_EDIT"), QStringLiteral("Changes requested")}},
        {QStringLiteral("NEED_RESCHEDULE"), {QStringLiteral("BOOKING_NEED_RESCHEDULE"), QStringLiteral("Please pick another date")}},
        {QStringLiteral("CANCELLED"), {QStringLiteral("BOOKING_CANCELLED"), QStringLiteral("Booking cancelled")}},
        {QStringLiteral("UNDER_REVIEW"), {QStringLiteral("BOOKING_UNDER_REVIEW"), QStringLiteral("Booking under review")}},
    };
    const auto kind = kinds.value(status, {QStringLiteral("BOOKING_UPDATED"), QStringLiteral("Booking updated")});
    const QString id = b.value(QStringLiteral("id")).toString();
    // The two-argument arg fills both places in one pass, so a "%1" or "%2" inside a company name
    // is kept as plain text.
    s.addNotification(QJsonObject{
        {QStringLiteral("id"), s.nextId(QStringLiteral("n-"))},
        {QStringLiteral("type"), kind.first},
        {QStringLiteral("title"), kind.second},
        {QStringLiteral("message"), QStringLiteral("%1: %2").arg(kind.second, b.value(QStringLiteral("companyName")).toString())},
        {QStringLiteral("userId"), b.value(QStringLiteral("createdById")).toString()},
        {QStringLiteral("bookingId"), id},
        {QStringLiteral("isRead"), false},
        {QStringLiteral("forRole"), QStringLiteral("USER")},
        {QStringLiteral("actionUrl"), QStringLiteral("/app/my-bookings?bookingId=") + id},
        {QStringLiteral("createdAt"), s.nowText()}});
}

void notifyReviewers(ServiceState &s, const QJsonObject &item, bool roomBooking, const QString &actorId,
                     const QString &title)
{
    const QString id = item.value(QStringLiteral("id")).toString();
    // The second choice is used only when the first value is not a string. If the subject ends up
    // empty, the message is the title alone, without a dangling colon.
    const QString subject = roomBooking
        ? item.value(QStringLiteral("purpose")).toString(item.value(QStringLiteral("room")).toString())
        : item.value(QStringLiteral("companyName")).toString(item.value(QStringLiteral("eventName")).toString());
    for (const UserRecord &u : std::as_const(s.users)) {
        // Whoever caused the notification is left out, so a reviewer who requests a booking is not
        // told about their own request.
        if (!u.isActive || u.id == actorId)
            continue;
        // An empty role marks a user who does not review. Otherwise the role goes into forRole, so
        // each recipient's notification names the role they review under.
        const QString role = reviewingRole(u.roles);
        if (role.isEmpty())
            continue;
        QJsonObject n{{QStringLiteral("id"), s.nextId(QStringLiteral("n-"))},
                      {QStringLiteral("type"), QStringLiteral("BOOKING_UNDER_REVIEW")},
                      {QStringLiteral("title"), title},
                      {QStringLiteral("message"), subject.isEmpty() ? title : QStringLiteral("%1: %2").arg(title, subject)},
                      {QStringLiteral("userId"), u.id},
                      {QStringLiteral("isRead"), false},
                      {QStringLiteral("forRole"), role},
                      {QStringLiteral("actionUrl"),
                       (roomBooking ? QStringLiteral("/app/pending?roomBookingId=") : QStringLiteral("/app/pending?bookingId="))
                           + id},
                      {QStringLiteral("createdAt"), s.nowText()}};
        // A room booking's id appears only in the actionUrl, so that bookingId always refers to an
        // entry of s.bookings.
        if (!roomBooking)
            n.insert(QStringLiteral("bookingId"), id);
        s.addNotification(n);
    }
}

} // namespace standin::detail
