/*
 * Sorts bookings and room bookings into the lists a requester and a reviewer see, and derives
 * their progress steps, badges and card texts. Replies are first read by bookingsFromReply or
 * roomBookingsFromReply, then divided by categorizeMine or categorizeForReview. Bookings carry a
 * typed status, while room bookings stay JSON maps whose status is read as text through
 * statusDaSala. The two kinds follow separate rules, so a new status has to be added to both the
 * list tests and the step functions.
 */
#include "services/bookings/booking_review_rules.h"

#include "models/json_read.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "services/api_exceptions.h"

#include <QJsonArray>

#include <algorithm>

namespace BookingReview {

// Decides between the open list and the history in categorizeMine and categorizeForReview; a
// status not named here counts as decided.
bool awaitsReview(BookingStatus s)
{
    return s == BookingStatus::CREATED || s == BookingStatus::UNDER_REVIEW || s == BookingStatus::NEED_EDIT
        || s == BookingStatus::NEED_RESCHEDULE;
}

bool shouldPulse(BookingStatus s)
{
    // CREATED is the one status that awaits review without pulsing.
    return s == BookingStatus::UNDER_REVIEW || s == BookingStatus::NEED_EDIT || s == BookingStatus::NEED_RESCHEDULE;
}

Steps bookingSteps(BookingStatus s)
{
    Steps st;
    st.translated = {true, true, true};
    // The middle label names what is being asked for while a booking is sent back, and the last
    // label names the outcome. The line break inside a label belongs to its translation key.
    QString second = QStringLiteral(ORV_TR_NOOP("Under Review"));
    if (s == BookingStatus::NEED_EDIT)
        second = QStringLiteral(ORV_TR_NOOP("Change\nRequest"));
    else if (s == BookingStatus::NEED_RESCHEDULE)
        second = QStringLiteral(ORV_TR_NOOP("Need\nReschedule"));
    QString third = QStringLiteral(ORV_TR_NOOP("Approved"));
    if (s == BookingStatus::CANCELLED)
        third = QStringLiteral(ORV_TR_NOOP("Cancelled"));
    else if (s == BookingStatus::NOT_APPROVED)
        third = QStringLiteral(ORV_TR_NOOP("Not Approved"));
    st.labels = {QStringLiteral(ORV_TR_NOOP("Created")), second, third};

    // There is no default case: a status without its own line would keep the starting values of
    // Steps, step 1 in slate.
    switch (s) {
    case BookingStatus::CREATED: st.current = 1; st.colour = kSlate; break;
    case BookingStatus::UNDER_REVIEW: st.current = 2; st.colour = kAccent; break;
    case BookingStatus::NEED_EDIT: st.current = 2; st.colour = kAmber; break;
    case BookingStatus::NEED_RESCHEDULE: st.current = 2; st.colour = kViolet; break;
    case BookingStatus::APPROVED: st.current = 3; st.colour = kGreen; break;
    case BookingStatus::NOT_APPROVED:
    case BookingStatus::CANCELLED: st.current = 3; st.colour = kRed; break;
    }
    st.pulses = shouldPulse(s);
    return st;
}

// Unlike bookingSteps, a room sent back for an edit or a new time stands on step 3 with the
// request as its last label. The comparison is by exact text.
Steps roomSteps(const QString &status)
{
    Steps st;
    // "Submitted" and "Pending" are the room flow's fixed words.
    st.translated = {false, false, true};
    QString third = QStringLiteral(ORV_TR_NOOP("Approved"));
    if (status == u"REJECTED")
        third = QStringLiteral(ORV_TR_NOOP("Rejected"));
    else if (status == u"CANCELLED")
        third = QStringLiteral(ORV_TR_NOOP("Cancelled"));
    else if (status == u"NEED_EDIT")
        third = QStringLiteral(ORV_TR_NOOP("Edit Needed"));
    else if (status == u"NEED_RESCHEDULE")
        third = QStringLiteral(ORV_TR_NOOP("Reschedule Needed"));
    st.labels = {QStringLiteral("Submitted"), QStringLiteral("Pending"), third};
    if (status == u"PENDING") {
        st.current = 2; st.colour = kAccent;
    } else if (status == u"APPROVED") {
        st.current = 3; st.colour = kGreen;
    } else if (status == u"REJECTED" || status == u"CANCELLED") {
        st.current = 3; st.colour = kRed;
    } else if (status == u"NEED_EDIT" || status == u"NEED_RESCHEDULE") {
        st.current = 3; st.colour = kOrangeRoom;
    } else {
        // Any other text, an empty one included, lands on the first step. The PENDING default for
        // a missing status is applied by statusDaSala, so callers pass its result.
        st.current = 1; st.colour = kSlate;
    }
    st.pulses = status == u"PENDING" || status == u"NEED_EDIT" || status == u"NEED_RESCHEDULE";
    return st;
}

Badge reviewBadge(const QString &code)
{
    if (code == u"NEW")
        return {QStringLiteral("New"), 0xFF22C55E};
    if (code == u"RESCHEDULED")
        return {L10n::tr(QStringLiteral("Rescheduled")), 0xFF3B82F6};
    if (code == u"DATA_EDITED")
        return {L10n::tr(QStringLiteral("Edited")), kOrangeRoom};
    if (code == u"EDIT_RESPONSE")
        return {L10n::tr(QStringLiteral("Edit Response")), kOrangeRoom};
    // An unknown code is shown as it came, in grey, instead of being hidden.
    return {code, 0xFF9E9E9E};
}

QString statusDaSala(const QJsonObject &r)
{
    const QJsonValue v = r.value(QLatin1String("status"));
    // A missing status, or one that is not text, counts as PENDING, so the room booking lands
    // among those awaiting action and not in the history.
    return v.isString() ? v.toString() : QStringLiteral("PENDING");
}

bool salaEsperaAcao(const QJsonObject &r)
{
    const QString s = statusDaSala(r);
    // APPROVED is absent here but present in userRoomInNewRequests: for a reviewer an approved
    // room is finished, for its owner it is still open.
    return s == u"PENDING" || s == u"NEED_EDIT" || s == u"NEED_RESCHEDULE";
}

QDateTime momentoDaSala(const QJsonObject &r)
{
    // A key that is missing, not text or not a readable date passes the turn to the next one.
    for (const char *key : {"updatedAt", "createdAt"}) {
        const QJsonValue v = r.value(QLatin1String(key));
        if (!v.isString())
            continue;
        const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (t.isValid())
            return t;
    }
    // The oldest date in practice, so an item without a readable moment sinks to the end of a list
    // sorted newest first.
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0));
}

bool userRoomInNewRequests(const QJsonObject &r)
{
    const QString s = statusDaSala(r);
    // An approved room booking is still ahead of its owner (the room is theirs to use,
    // move or give back): it stays with the open requests; only a refused or cancelled
    // one is history.
    return s == u"PENDING" || s == u"APPROVED" || s == u"NEED_EDIT" || s == u"NEED_RESCHEDULE";
}

QString roomCardTitle(const QJsonObject &r)
{
    QString title = r.value(QLatin1String("room")).toString().replace(u'_', u' ');
    const QString purpose = r.value(QLatin1String("purpose")).toString();
    if (!purpose.isEmpty())
        title += QStringLiteral(" — ") + purpose;
    return title;
}

QString roomCardWhen(const QJsonObject &r)
{
    const QString raw = r.value(QLatin1String("date")).toString();
    // The day is taken from the first ten characters as written, with no zone conversion. A longer
    // text must also read as a full date and time: "2025-03-07T10:00:00" shows the day, while
    // "2025-03-07 soon" is shown as it came.
    QDate day = QDate::fromString(raw.left(10), Qt::ISODate);
    if (raw.size() > 10 && !QDateTime::fromString(raw, Qt::ISODateWithMs).isValid())
        day = QDate();
    const QString date = day.isValid() ? DateFormat::format(day, QStringLiteral("MMM d")) : raw;
    return date + QStringLiteral(" • ") + r.value(QLatin1String("startTime")).toString() + QStringLiteral("–")
        + r.value(QLatin1String("endTime")).toString();
}

QString bookingCardWhen(const Booking &b)
{
    return DateFormat::format(b.date().date(), QStringLiteral("MMM d")) + QStringLiteral(" • ") + b.startTime();
}

namespace {
bool newerFirst(const Booking &a, const Booking &b)
{
    // Strictly later, because a sort needs equal items to compare false both ways; with
    // stable_sort, bookings of the same moment then keep their incoming order.
    return a.updatedAt() > b.updatedAt();
}
} // namespace

MyLists categorizeMine(const QList<Booking> &bookings)
{
    MyLists out;
    for (const Booking &b : bookings)
        (awaitsReview(b.status()) ? out.newRequests : out.history) << b;
    std::stable_sort(out.newRequests.begin(), out.newRequests.end(), newerFirst);
    std::stable_sort(out.history.begin(), out.history.end(), newerFirst);
    return out;
}

// Rooms awaiting action keep the order they arrived in and are not sorted. Decided items of both
// kinds go into one history, each stored with its moment so the sort can compare a booking with a
// room without opening the variant.
ApprovalLists categorizeForReview(const QList<Booking> &bookings, const QList<QJsonObject> &roomBookings)
{
    ApprovalLists out;
    for (const Booking &b : bookings) {
        if (awaitsReview(b.status()))
            out.newRequests << b;
        else
            out.history << HistoryItem{b.updatedAt(), b};
    }
    std::stable_sort(out.newRequests.begin(), out.newRequests.end(), newerFirst);
    for (const QJsonObject &r : roomBookings) {
        if (salaEsperaAcao(r))
            out.roomsAwaiting << r;
        else
            out.history << HistoryItem{momentoDaSala(r), r};
    }
    std::stable_sort(out.history.begin(), out.history.end(),
                     [](const HistoryItem &a, const HistoryItem &b) { return a.moment > b.moment; });
    return out;
}

bool isDroppedConnection(const std::exception_ptr &failure)
{
    // Rethrowing a null pointer is undefined behaviour, so no failure has to answer false before
    // the try.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ConnectionFailedException &) {
        return true;
    } catch (const RequestTimeoutException &) {
        return true;
    } catch (...) {
        // Catches whatever else was rethrown, so asking about a failure never throws.
        return false;
    }
}

QList<Booking> bookingsFromReply(const QJsonObject &reply, bool required)
{
    const QJsonValue v = reply.value(QLatin1String("bookings"));
    // A missing or null list is an error only when required; otherwise it means no bookings. A
    // value of another kind, such as text, throws in both cases.
    if (v.isNull() || v.isUndefined()) {
        if (required)
            throw DecodeError(QStringLiteral("bookings"), QStringLiteral("required value is missing"));
        return {};
    }
    if (!v.isArray())
        throw DecodeError(QStringLiteral("bookings"), QStringLiteral("expected a list"));
    // One booking that does not decode is left out (and logged); the others show.
    return json::recordList<Booking>(v.toArray(), QLatin1StringView("bookings"));
}

QList<QJsonObject> roomBookingsFromReply(const QJsonObject &reply)
{
    QList<QJsonObject> out;
    // More lenient than bookingsFromReply: toArray() gives an empty list for a missing or wrong
    // value, and entries that are not objects are skipped.
    for (const QJsonValue &item : reply.value(QLatin1String("bookings")).toArray())
        if (item.isObject())
            out << item.toObject();
    return out;
}

QString engagementLabel(const std::optional<EngagementType> &type)
{
    if (!type)
        return QStringLiteral("ORVELA_VISIT");
    switch (*type) {
    case EngagementType::ORVELA_VISIT: return L10n::tr(QStringLiteral("Orvela Visit (2-4h)"));
    case EngagementType::INNOVATION_EXCHANGE: return L10n::tr(QStringLiteral("Innovation Exchange (7h)"));
    case EngagementType::HACKATHON: return L10n::tr(QStringLiteral("Hackathon (full day)"));
    }
    // Reached only by a type without a case above, which then shows its wire name untranslated.
    return QString(json::toWire(*type));
}

} // namespace BookingReview
