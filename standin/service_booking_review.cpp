// Review of bookings and room bookings: the lists each screen reads, the reviewer's
// decisions, the requester's own reschedule and cancellation, permanent deletion, and
// the booking's calendar file. Every route checks the caller's role and ownership
// itself; what the client hides is no protection.
#include "booking_requests.h"
#include "request_checks.h"
#include "service_modules.h"

#include "models/booking.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace standin::detail {

namespace {

// A room booking's cancellation also comes from the watch, whose fixed reasons are
// short words in the user's language ("Other", "Outro"): any non-empty reason.
constexpr int kRoomReasonMin = 1;
// Lengths are counted in QString units, so a character outside the basic plane, such as most
// emoji, counts as two.
constexpr int kBookingReasonMax = 1000;
constexpr int kRoomReasonMax = 500;
constexpr int kMessageMax = 1000;

// The order carries meaning: icsFor takes an entry's position plus one as its hours, so TWO_HOURS
// at index 1 gives 2. Keep the list gapless and ascending. It also serves as the set of durations
// a reschedule accepts.
const QStringList kReviewDurations = {QStringLiteral("ONE_HOUR"),   QStringLiteral("TWO_HOURS"),
                                QStringLiteral("THREE_HOURS"), QStringLiteral("FOUR_HOURS"),
                                QStringLiteral("FIVE_HOURS"),  QStringLiteral("SIX_HOURS"),
                                QStringLiteral("SEVEN_HOURS"), QStringLiteral("EIGHT_HOURS")};

// A reason as the cancellation dialogs allow it: trimmed, `minLength` characters at least
// (10 unless the caller says otherwise) and `max` at most; an empty one only where it
// is optional.
std::optional<HttpResponse> checkReason(const QString &raw, bool required, int max, int minLength = 10)
{
    // Just the check is done on the trimmed text; the caller trims again when it stores the
    // reason.
    const QString reason = raw.trimmed();
    if (reason.isEmpty())
        return required ? std::optional(errorReply(400, QStringLiteral("A cancellation reason is required")))
                        : std::nullopt;
    // An optional reason is still held to the minimum once it is given: with the default of 10, a
    // blank one passes but "ill" is refused.
    if (reason.size() < minLength)
        return errorReply(400, QStringLiteral("The reason needs at least %1 characters").arg(minLength));
    if (reason.size() > max)
        return errorReply(400, QStringLiteral("The reason may have at most %1 characters").arg(max));
    return std::nullopt;
}

// Returns a ready 400 reply, or nullopt when the message is acceptable. Missing and null both
// count as no message; an empty string is a valid one.
std::optional<HttpResponse> checkMessage(const QJsonObject &body)
{
    const QJsonValue m = body.value(QStringLiteral("message"));
    if (!m.isUndefined() && !m.isNull() && (!m.isString() || m.toString().size() > kMessageMax))
        return errorReply(400, QStringLiteral("The message must be a text of at most %1 characters").arg(kMessageMax));
    return std::nullopt;
}

// ---- bookings

// A moved booking keeps its length: the end time moves with the start, and the last
// day and every event day move by the same number of calendar days as the first.
void moveTheRest(QJsonObject &next, const QJsonObject &old, const QDate &day, const QString &start)
{
    // Read from the old booking, because the caller has already put the new start into next.
    const QTime oldStart = QTime::fromString(str(old, "startTime"), QStringLiteral("HH:mm"));
    const QTime oldEnd = QTime::fromString(str(old, "endTime"), QStringLiteral("HH:mm"));
    if (oldStart.isValid() && oldEnd.isValid()) {
        // A slot from 22:00 to 01:00 gives -1260 minutes, and adding a day makes it 180. Moved to
        // 23:00 it ends at 02:00, as addSecs wraps round midnight. Equal start and end count as a
        // full day.
        int minutes = oldStart.secsTo(oldEnd) / 60;
        if (minutes <= 0)
            minutes += 24 * 60;
        const QTime end = QTime::fromString(start, QStringLiteral("HH:mm")).addSecs(minutes * 60);
        next.insert(QStringLiteral("endTime"), end.toString(QStringLiteral("HH:mm")));
    }
    // The first ten characters are the day in either text shape. If the old day can't be read
    // there is no distance to move by, so endDate and eventDates stay as they were.
    const QDate oldDay = QDate::fromString(str(old, "date").left(10), Qt::ISODate);
    if (!oldDay.isValid())
        return;
    // Negative when the booking moves to an earlier day.
    const qint64 shift = oldDay.daysTo(day);
    // The same text shape as before ("yyyy-MM-dd" or a midnight in UTC), one day moved.
    auto moved = [shift](const QString &text) -> QJsonValue {
        // The day part is replaced and whatever follows it is put back, so a text with a time
        // keeps that time and a bare date stays bare. Text that isn't a date comes back unchanged.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid())
            return text;
        return d.addDays(shift).toString(Qt::ISODate) + text.mid(10);
    };
    if (old.value(QStringLiteral("endDate")).isString())
        next.insert(QStringLiteral("endDate"), moved(str(old, "endDate")));
    // Entries that aren't strings are carried over as they are, so the list keeps its length and
    // order.
    if (old.value(QStringLiteral("eventDates")).isArray()) {
        QJsonArray days;
        for (const QJsonValue &v : old.value(QStringLiteral("eventDates")).toArray())
            days.append(v.isString() ? moved(v.toString()) : v);
        next.insert(QStringLiteral("eventDates"), days);
    }
}

bool ownsBooking(const Caller &c, const QJsonObject &b)
{
    return str(b, "createdById") == c.user->id;
}

// The one place where bookingAction's result becomes real: it stores next, tells the listening
// clients and, where due, the owner. b must refer to the element inside s.bookings, or the change
// is lost with the request.
void changed(ServiceState &s, QJsonObject &b, const QJsonObject &next, bool approved, const Caller *by = nullptr)
{
    // Must be read before the assignment below, which overwrites the old status.
    const QString before = str(b, "status");
    // Stored before the events go out, so that they carry the new state.
    b = next;
    s.emitBookingEvent(QStringLiteral("booking_updated"), b);
    // An approval sends this second event on top of booking_updated.
    if (approved)
        s.emitBookingEvent(QStringLiteral("booking_approved"), b);
    // A reviewer's decision reaches the requester: the bell, the drawer and a toast.
    if (by && !ownsBooking(*by, b) && str(b, "status") != before)
        notifyOwner(s, b, str(b, "status"));
}

// Carries out one action on a booking that handleBookingRoutes has already found and shown to be
// visible to the caller. Edits are made on a copy, so any error return leaves the stored booking
// as it was, and changed() commits at the end.
HttpResponse bookingAction(ServiceState &s, const HttpRequest &r, Caller &c, QJsonObject &b, const QString &action)
{
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    const QString status = str(b, "status");
    // NEED_EDIT and NEED_RESCHEDULE are neither open nor closed: such a booking can't be approved,
    // but it can still be cancelled.
    const bool open = status == u"CREATED" || status == u"UNDER_REVIEW";
    const bool closed = status == u"CANCELLED" || status == u"NOT_APPROVED";
    QJsonObject next = b;
    const QString now = s.nowText();
    next.insert(QStringLiteral("updatedAt"), now);

    if (action == u"approve") {
        if (!c.isReviewer())
            return errorReply(403, QStringLiteral("Only a manager or administrator can approve a booking"));
        // Nobody decides on their own request, whatever their role.
        if (ownsBooking(c, b))
            return errorReply(403, QStringLiteral("You cannot review your own booking"));
        // Tested after the role and ownership checks, so a caller who may not decide at all gets
        // 403 whatever the status.
        if (!open)
            return errorReply(409, QStringLiteral("Only a booking under review can be approved"));
        next.insert(QStringLiteral("status"), QStringLiteral("APPROVED"));
        next.insert(QStringLiteral("approvedAt"), now);
        next.insert(QStringLiteral("approvedById"), c.user->id);
        changed(s, b, next, true, &c);
        // Runs after changed(), when b already holds the new state. The id stands in for a missing
        // company name, so the entry still says which booking was meant.
        s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("BOOKING"), str(b, "id"),
                QStringLiteral("Approved booking \"%1\"").arg(str(b, "companyName").isEmpty() ? str(b, "id") : str(b, "companyName")));
        return HttpResponse::json(200, b);
    }
    if (action == u"request-edit" || action == u"request-reschedule") {
        if (!c.isReviewer())
            return errorReply(403, QStringLiteral("Only a manager or administrator can ask for changes"));
        // A booking already sent back is refused here: it has to return to an open state before it
        // can be sent back again.
        if (!open && status != u"APPROVED")
            return errorReply(409, QStringLiteral("This booking cannot be sent back"));
        if (auto bad = checkMessage(*body))
            return *bad;
        const bool edit = action == u"request-edit";
        next.insert(QStringLiteral("status"), edit ? QStringLiteral("NEED_EDIT") : QStringLiteral("NEED_RESCHEDULE"));
        const QString key = edit ? QStringLiteral("editRequestMessage") : QStringLiteral("rescheduleRequestMessage");
        // Without a new message the earlier one is removed, so the requester isn't shown a text
        // belonging to a previous round.
        if (body->value(QStringLiteral("message")).isString())
            next.insert(key, body->value(QStringLiteral("message")));
        else
            next.remove(key);
        changed(s, b, next, false, &c);
        return HttpResponse::json(200, b);
    }
    if (action == u"cancel") {
        const bool owner = ownsBooking(c, b);
        if (!owner && !c.isReviewer())
            return errorReply(403, QStringLiteral("Forbidden"));
        // Stops a second cancellation from overwriting who cancelled first and when.
        if (closed)
            return errorReply(409, QStringLiteral("This booking is already closed"));
        // A requester may withdraw without a reason; a reviewer's cancellation explains itself.
        const bool requester = owner && c.isRequester();
        const QJsonValue reason = body->value(QStringLiteral("cancellationReason"));
        // Checked by type first, because toString() turns a number or an object into an empty
        // string, which would then pass as no reason where one is optional.
        if (!reason.isUndefined() && !reason.isNull() && !reason.isString())
            return errorReply(400, QStringLiteral("The reason must be a text"));
        // The requester flag needs both ownership and the requester role, so a reviewer cancelling
        // their own booking must give a reason too.
        if (auto bad = checkReason(reason.toString(), !requester, kBookingReasonMax))
            return *bad;
        next.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
        next.insert(QStringLiteral("cancelledAt"), now);
        next.insert(QStringLiteral("cancelledById"), c.user->id);
        // A blank reason is not stored, so the field's presence means there is something to show.
        if (!reason.toString().trimmed().isEmpty())
            next.insert(QStringLiteral("cancellationReason"), reason.toString().trimmed());
        changed(s, b, next, false, &c);
        s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("BOOKING"), str(b, "id"),
                QStringLiteral("Cancelled booking \"%1\"").arg(str(b, "companyName").isEmpty() ? str(b, "id") : str(b, "companyName")));
        return HttpResponse::json(200, b);
    }
    if (action == u"user-reschedule") {
        if (!ownsBooking(c, b) && !c.isReviewer())
            return errorReply(403, QStringLiteral("Forbidden"));
        if (closed)
            return errorReply(409, QStringLiteral("A closed booking cannot be rescheduled"));
        // A booking sent back for corrections is fixed, not moved; a new date that was
        // asked for is the creator's to pick.
        const bool creatorMay = ownsBooking(c, b) && (open || status == u"APPROVED" || status == u"NEED_RESCHEDULE");
        // A reviewer can't move a booking in NEED_RESCHEDULE unless they created it, since the
        // choice of day was handed to the creator. NEED_EDIT satisfies neither condition and ends
        // in 409.
        const bool reviewerMay = c.isReviewer() && (open || status == u"APPROVED");
        if (!creatorMay && !reviewerMay)
            return errorReply(409, QStringLiteral("This booking cannot be rescheduled now"));
        // A missing field reads as an empty string, which fails to parse, so absent and malformed
        // values get the same 400 below.
        const QDate day = QDate::fromString(body->value(QStringLiteral("date")).toString(), Qt::ISODate);
        const QString start = body->value(QStringLiteral("startTime")).toString();
        const QString duration = body->value(QStringLiteral("duration")).toString();
        if (!day.isValid() || !QTime::fromString(start, QStringLiteral("HH:mm")).isValid()
            || !kReviewDurations.contains(duration))
            return errorReply(400, QStringLiteral("A new date (yyyy-MM-dd), start (HH:mm) and duration are required"));
        // Compared with the venue's day, not the server's. Today itself is allowed.
        if (day < s.venueToday())
            return errorReply(400, QStringLiteral("The new date cannot be in the past"));
        // The previous values come from b, which is still unchanged; next is about to lose them.
        next.insert(QStringLiteral("previousDate"), b.value(QStringLiteral("date")));
        next.insert(QStringLiteral("previousStartTime"), b.value(QStringLiteral("startTime")));
        // Stored as midnight UTC, a shape whose first ten characters are the day, which
        // moveTheRest and eventDays rely on.
        next.insert(QStringLiteral("date"), day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z"));
        next.insert(QStringLiteral("startTime"), start);
        // Needs b as it was, since both the length of the slot and the number of days to shift
        // come from the old values.
        moveTheRest(next, b, day, start);
        next.insert(QStringLiteral("duration"), duration);
        // Even an approved booking goes back to review, so the new day has to be approved afresh.
        next.insert(QStringLiteral("status"), QStringLiteral("UNDER_REVIEW"));
        next.insert(QStringLiteral("reviewReason"), QStringLiteral("RESCHEDULED"));
        // The new days are held to the calendar's rules as a new booking is.
        if (auto problem = checkBookableDays(bookingDays(next), s.bookings, str(b, "id"), s.venueToday(),
                                             c.isReviewer()))
            return errorReply(400, *problem);
        // The last check before storing: a booking that the Booking model can't read must not
        // enter the list.
        if (auto problem = undecodable<Booking>(next))
            return errorReply(400, *problem);
        // When a reviewer moves another person's booking that was already UNDER_REVIEW, the status
        // doesn't change and the owner gets the update event without a notification.
        changed(s, b, next, false, &c);
        return HttpResponse::json(200, b);
    }
    return errorReply(404, QStringLiteral("Not found"));
}

// Handles the five decisions and permanent deletion, and returns nullopt for other booking paths.
// The booking is looked up and its visibility checked here, once, before any action runs.
std::optional<HttpResponse> handleBookingRoutes(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                                Caller &c)
{
    const QByteArray method = r.method;
    // The names are listed so that an unlisted one falls through unanswered, instead of ending in
    // a 404 from this handler. A new action needs an entry here and a branch in bookingAction.
    const bool action = seg.size() == 4 && method == "POST"
        && QStringList{QStringLiteral("approve"), QStringLiteral("request-edit"), QStringLiteral("request-reschedule"),
                       QStringLiteral("cancel"), QStringLiteral("user-reschedule")}
               .contains(seg[3]);
    const bool erase = seg.size() == 4 && method == "DELETE" && seg[3] == u"permanente";
    if (!action && !erase)
        return std::nullopt;
    auto it = std::find_if(s.bookings.begin(), s.bookings.end(),
                           [&](const QJsonObject &b) { return str(b, "id") == seg[2]; });
    // Someone else's booking answers as a missing one, so identifiers cannot be probed.
    if (it == s.bookings.end() || (!c.isReviewer() && !ownsBooking(c, *it)))
        return errorReply(404, QStringLiteral("Booking not found"));
    // A non-admin who can see the booking learns here that deletion is not theirs; one who can't
    // has already had the 404.
    if (erase) {
        if (!c.isAdmin())
            return errorReply(403, QStringLiteral("Only an administrator can delete a booking permanently"));
        // Copied before the erase, which invalidates the iterator; the id and the owner are still
        // needed afterwards.
        const QJsonObject gone = *it;
        s.bookings.erase(it);
        const QString id = str(gone, "id");
        // Notifications about the booking go with it, so none is left pointing at an id that no
        // longer exists.
        s.notifications.erase(std::remove_if(s.notifications.begin(), s.notifications.end(),
                                             [&](const QJsonObject &n) { return str(n, "bookingId") == id; }),
                              s.notifications.end());
        // The owner comes first and the reviewers follow without repeats, so an owner who is also
        // a reviewer gets a single event.
        QStringList to{str(gone, "createdById")};
        for (const UserRecord &u : std::as_const(s.users))
            if (u.holdsReviewerRole() && !to.contains(u.id))
                to << u.id;
        for (const QString &uid : std::as_const(to))
            s.emitEvent(uid, QStringLiteral("booking_deleted"), QJsonObject{{QStringLiteral("bookingId"), id}});
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
    }
    // Passes the stored element itself, not a copy, which is what lets changed() update the list.
    return bookingAction(s, r, c, *it, seg[3]);
}

// ---- room bookings

QString roomOwner(const QJsonObject &rb)
{
    // The id inside the bookedBy object wins; the flat bookedById is used when the object is
    // missing or has no id.
    const QString byObject = rb.value(QStringLiteral("bookedBy")).toObject().value(QStringLiteral("id")).toString();
    return byObject.isEmpty() ? str(rb, "bookedById") : byObject;
}

// A room booking without a status counts as pending, so it can be approved like one that says so.
// Use this instead of reading the field directly.
QString roomStatus(const QJsonObject &rb)
{
    const QString st = str(rb, "status");
    return st.isEmpty() ? QStringLiteral("PENDING") : st;
}

// Sends the whole room booking to its owner and to the users holding a reviewer role, once per
// user even when the owner is among them.
void emitRoomEvent(ServiceState &s, const QString &type, const QJsonObject &rb)
{
    QStringList to{roomOwner(rb)};
    for (const UserRecord &u : std::as_const(s.users))
        if (u.holdsReviewerRole() && !to.contains(u.id))
            to << u.id;
    for (const QString &uid : std::as_const(to))
        s.emitEvent(uid, type, QJsonObject{{QStringLiteral("roomBooking"), rb}});
}

// Works like bookingAction: the branches edit a copy and return early on error, and the single
// assignment at the end commits. Unlike changed(), it raises an event but creates no notification
// for the owner.
HttpResponse roomAction(ServiceState &s, const HttpRequest &r, Caller &c, QJsonObject &rb, const QString &action)
{
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    // Comes before the action is looked at, so the kiosk can't cancel even a walk-in it booked
    // itself.
    if (c.isKiosk())
        return errorReply(403, QStringLiteral("The kiosk books walk-ins only"));
    const QString status = roomStatus(rb);
    const bool owner = roomOwner(rb) == c.user->id;
    QJsonObject next = rb;
    next.insert(QStringLiteral("updatedAt"), s.nowText());
    if (action == u"approve") {
        if (!c.isReviewer())
            return errorReply(403, QStringLiteral("Only a manager or administrator can approve a room booking"));
        if (owner)
            return errorReply(403, QStringLiteral("You cannot review your own booking"));
        if (status != u"PENDING")
            return errorReply(409, QStringLiteral("Only a pending room booking can be approved"));
        next.insert(QStringLiteral("status"), QStringLiteral("APPROVED"));
        // The reason for the review has no more use once the room is approved.
        next.remove(QStringLiteral("reviewReason"));
    } else if (action == u"request-edit" || action == u"request-reschedule") {
        if (!c.isReviewer())
            return errorReply(403, QStringLiteral("Only a manager or administrator can ask for changes"));
        if (status != u"PENDING" && status != u"APPROVED")
            return errorReply(409, QStringLiteral("This room booking cannot be sent back"));
        if (auto bad = checkMessage(*body))
            return *bad;
        const bool edit = action == u"request-edit";
        next.insert(QStringLiteral("status"), edit ? QStringLiteral("NEED_EDIT") : QStringLiteral("NEED_RESCHEDULE"));
        const QString key = edit ? QStringLiteral("editRequestMessage") : QStringLiteral("rescheduleRequestMessage");
        if (body->value(QStringLiteral("message")).isString())
            next.insert(key, body->value(QStringLiteral("message")));
    } else if (action == u"cancel") {
        if (!owner && !c.isReviewer())
            return errorReply(403, QStringLiteral("Forbidden"));
        if (status == u"CANCELLED" || status == u"REJECTED")
            return errorReply(409, QStringLiteral("This room booking is already closed"));
        const bool requester = owner && c.isRequester();
        const QJsonValue reason = body->value(QStringLiteral("cancellationReason"));
        if (!reason.isUndefined() && !reason.isNull() && !reason.isString())
            return errorReply(400, QStringLiteral("The reason must be a text"));
        // The room minimum of 1 lets a watch reason such as "Other" through, which the default of
        // 10 would refuse.
        if (auto bad = checkReason(reason.toString(), !requester, kRoomReasonMax, kRoomReasonMin))
            return *bad;
        next.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
        if (!reason.toString().trimmed().isEmpty())
            next.insert(QStringLiteral("cancellationReason"), reason.toString().trimmed());
    } else {
        return errorReply(404, QStringLiteral("Not found"));
    }
    // Reached just by the branches that passed their checks, so the event below never announces a
    // change that was not stored.
    rb = next;
    emitRoomEvent(s, QStringLiteral("room_booking_updated"), rb);
    return HttpResponse::json(200, rb);
}

std::optional<HttpResponse> handleRoomRoutes(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    const QByteArray method = r.method;
    if (seg.size() == 2 && method == "GET") {
        // The filter needs the exact text "true"; any other value is the same as leaving it out.
        // It matters to reviewers alone, since the others get just their own bookings either way.
        const bool mine = r.query().queryItemValue(QStringLiteral("mine")) == u"true";
        QJsonArray out;
        for (const QJsonObject &rb : std::as_const(s.roomBookings))
            if ((!mine && c.isReviewer()) || roomOwner(rb) == c.user->id)
                out.append(rb);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("bookings"), out}});
    }
    // "availability" stands where an id would. Without this exit, a GET for it would be searched
    // as a booking and answered with 404.
    if (seg.size() < 3 || seg[2] == u"availability")
        return std::nullopt;
    const bool get = seg.size() == 3 && method == "GET";
    const bool action = seg.size() == 4 && method == "POST"
        && QStringList{QStringLiteral("approve"), QStringLiteral("request-edit"), QStringLiteral("request-reschedule"),
                       QStringLiteral("cancel")}
               .contains(seg[3]);
    if (!get && !action)
        return std::nullopt;
    auto it = std::find_if(s.roomBookings.begin(), s.roomBookings.end(),
                           [&](const QJsonObject &rb) { return str(rb, "id") == seg[2]; });
    // Another user's room booking gives the same answer as a missing one, so the reply doesn't
    // reveal which ids exist.
    if (it == s.roomBookings.end() || (!c.isReviewer() && roomOwner(*it) != c.user->id))
        return errorReply(404, QStringLiteral("Room booking not found"));
    if (get)
        return HttpResponse::json(200, *it);
    return roomAction(s, r, c, *it, seg[3]);
}

// ---- the booking's calendar file

// A TEXT value: backslash, semicolon and comma escaped, every line break (CR LF, LF or
// a lone CR) written as "\n", and every other control character dropped, so no value
// can end its line or start a property of its own.
QString icsText(const QString &raw)
{
    QString t;
    t.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // The backslash has to be escaped as well, or a reader would take one in the text as the
        // start of an escape. "A, B; C" becomes "A\, B\; C".
        if (c == u'\\' || c == u';' || c == u',') {
            t += u'\\';
            t += c;
        } else if (c == u'\r' || c == u'\n') {
            // Skips the LF of a CR LF pair, which would otherwise come out as two line breaks.
            if (c == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n')
                ++i;
            t += QStringLiteral("\\n");
        } else if (c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7F
                                   && !(c.unicode() >= 0x80 && c.unicode() < 0xA0)
                                   && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)) {
            t += c;
        }
    }
    return t;
}

// Content lines longer than 75 octets continue on lines that start with a blank.
QByteArray fold(const QString &line)
{
    // The limit applies to octets, not characters, so the cutting is done on the UTF-8 bytes.
    const QByteArray utf8 = line.toUtf8();
    QByteArray out;
    int taken = 0, limit = 75;
    while (utf8.size() - taken > limit) {
        int cut = taken + limit;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the byte that
        // starts one. A character has at most four bytes, so the cut stays well ahead of taken and
        // the loop advances.
        while (cut > taken && (uchar(utf8[cut]) & 0xC0) == 0x80)
            --cut; // never split a character
        out += utf8.mid(taken, cut - taken) + "\r\n ";
        taken = cut;
        // The leading blank counts towards the 75, which leaves 74 for text. A line of 160 ASCII
        // characters is split into 75, 74 and 11.
        limit = 74;
    }
    return out + utf8.mid(taken) + "\r\n";
}

// The calendar days of a booking: its event days when it lists them, else every day
// from its date to its end date.
QList<QDate> eventDays(const QJsonObject &b)
{
    QList<QDate> days;
    for (const QJsonValue &v : b.value(QStringLiteral("eventDates")).toArray()) {
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        // Unreadable entries and repeats are skipped; icsFor's test for consecutive days depends
        // on the days being distinct.
        if (d.isValid() && !days.contains(d))
            days << d;
    }
    // Sorted because icsFor takes the first entry as the start and the last as the end.
    std::sort(days.begin(), days.end());
    if (!days.isEmpty())
        return days;
    const QDate first = QDate::fromString(str(b, "date").left(10), Qt::ISODate);
    const QDate last = QDate::fromString(str(b, "endDate").left(10), Qt::ISODate);
    // Without a readable date the list is empty, and callers have to expect that.
    if (!first.isValid())
        return days;
    // The first day is added apart from the loop, so a missing or unreadable end date still leaves
    // a one-day booking. An end before the start does the same.
    days << first;
    // A run of more than a year is not a booking; it is cut rather than written out.
    for (QDate d = first.addDays(1); last.isValid() && d <= last && days.size() < 366; d = d.addDays(1))
        days << d;
    return days;
}

// Whole-day engagements block their days entirely, as the calendar screens show them.
bool wholeDays(const QJsonObject &b)
{
    const QString type = str(b, "engagementType");
    return str(b, "kind") == u"EVENT" || type == u"INNOVATION_EXCHANGE" || type == u"HACKATHON";
}

// Builds the calendar file in three steps: fixed lines first, then the description and the time
// lines inserted at their places, and finally folding into bytes. The first day of eventDays
// supplies the start; further days widen the run or are listed as repeats.
HttpResponse icsFor(ServiceState &s, const QJsonObject &b)
{
    const QList<QDate> days = eventDays(b);
    const QDate day = days.value(0);
    QTime start = QTime::fromString(str(b, "startTime"), QStringLiteral("HH:mm"));
    if (!start.isValid())
        start = QTime(9, 0);
    QTime end = QTime::fromString(str(b, "endTime"), QStringLiteral("HH:mm"));
    if (!end.isValid() || end <= start) {
        // An unknown or missing duration has index -1, which gives 0 hours and is raised to 1.
        // Three hours from 22:00 would wrap to 01:00, which is before the start, so the end
        // becomes 23:59.
        const int hours = std::max(1, int(kReviewDurations.indexOf(str(b, "duration"))) + 1);
        end = start.addSecs(hours * 3600);
        // A slot that runs past midnight ends at the day's last minute.
        if (end <= start)
            end = QTime(23, 59);
    }
    // The event name goes first and the company name is the fallback; with neither, the summary
    // below uses a plain word.
    const QString name = !str(b, "eventName").isEmpty() ? str(b, "eventName") : str(b, "companyName");
    const QString summary = QStringLiteral("Orvela — ") + (name.isEmpty() ? QStringLiteral("Booking") : name);
    const QString fmt = QStringLiteral("yyyyMMdd'T'HHmmss");
    QStringList lines = {
        QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Orvela//Scheduling service//EN"), QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),
        // The venue keeps three hours behind UTC all year.
        QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:Orvela/Venue"), QStringLiteral("BEGIN:STANDARD"),
        QStringLiteral("DTSTART:19700101T000000"), QStringLiteral("TZOFFSETFROM:-0300"),
        QStringLiteral("TZOFFSETTO:-0300"), QStringLiteral("TZNAME:-03"), QStringLiteral("END:STANDARD"),
        QStringLiteral("END:VTIMEZONE"), QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:") + icsText(str(b, "id")) + QStringLiteral("@orvela"),
        QStringLiteral("DTSTAMP:") + s.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")),
        QStringLiteral("SUMMARY:") + icsText(summary),
        QStringLiteral("LOCATION:Orvela"),
        QStringLiteral("STATUS:CONFIRMED"),
        QStringLiteral("END:VEVENT"), QStringLiteral("END:VCALENDAR")};
    // Three lines from the end is the place just before STATUS, still inside the event. Adding or
    // removing lines after LOCATION in the list above means adjusting this offset.
    if (!str(b, "additionalNotes").isEmpty())
        lines.insert(lines.size() - 3, QStringLiteral("DESCRIPTION:") + icsText(str(b, "additionalNotes")));
    // When: whole days as dates (one run when they follow each other), a timed slot in
    // the venue's zone; the other days of a multi-day event repeat the first.
    const qsizetype at = lines.indexOf(QStringLiteral("SUMMARY:") + icsText(summary));
    QStringList when;
    const QString dateFmt = QStringLiteral("yyyyMMdd");
    // Distinct, sorted days have no gap when the span equals the count less one: the 10th to the
    // 12th span 2 with three days, while the 10th and 12th alone span 2 with two.
    const bool consecutive = !days.isEmpty() && days.first().daysTo(days.last()) == days.size() - 1;
    if (wholeDays(b)) {
        // With gaps, the main entry covers just the first day and the others follow as RDATE
        // values.
        const QDate last = consecutive ? days.last() : day;
        // In iCalendar the end date is exclusive, hence the added day: a run from the 10th to the
        // 12th is written with an end of the 13th.
        when << QStringLiteral("DTSTART;VALUE=DATE:") + day.toString(dateFmt)
             << QStringLiteral("DTEND;VALUE=DATE:") + last.addDays(1).toString(dateFmt);
        if (!consecutive) {
            QStringList more;
            for (qsizetype i = 1; i < days.size(); ++i)
                more << days[i].toString(dateFmt);
            when << QStringLiteral("RDATE;VALUE=DATE:") + more.join(u',');
        }
    } else {
        // The times are written as the venue's wall clock without conversion; TZID names the zone
        // defined in the VTIMEZONE block and must match its text there.
        when << QStringLiteral("DTSTART;TZID=Orvela/Venue:") + QDateTime(day, start).toString(fmt)
             << QStringLiteral("DTEND;TZID=Orvela/Venue:") + QDateTime(day, end).toString(fmt);
        // Timed days are listed one by one even when they follow each other, because one long
        // entry would also cover the nights between them.
        if (days.size() > 1) {
            QStringList more;
            for (qsizetype i = 1; i < days.size(); ++i)
                more << QDateTime(days[i], start).toString(fmt);
            when << QStringLiteral("RDATE;TZID=Orvela/Venue:") + more.join(u',');
        }
    }
    // Inserting at a rising index keeps the start, end and repeats in that order, ahead of the
    // summary.
    for (qsizetype i = 0; i < when.size(); ++i)
        lines.insert(at + i, when[i]);
    QByteArray body;
    // fold() also adds the line ending, so the lines themselves must not contain one; icsText sees
    // to that for the values taken from the booking.
    for (const QString &l : std::as_const(lines))
        body += fold(l);
    HttpResponse reply;
    reply.status = 200;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/calendar; charset=utf-8")));
    reply.headers.append(qMakePair(QByteArray("Content-Disposition"),
                                   "attachment; filename=\"orvela-" + safeBaseName(str(b, "id")).toUtf8() + ".ics\""));
    reply.body = body;
    return reply;
}

// Answers GET calendar/booking/<id>.ics and leaves other calendar paths unanswered with nullopt.
std::optional<HttpResponse> handleReviewCalendar(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() != 4 || seg[2] != u"booking" || r.method != "GET" || !seg[3].endsWith(QStringLiteral(".ics")))
        return std::nullopt;
    // Removes the four characters of ".ics", which the check above has made certain are there:
    // "b-1.ics" gives "b-1".
    const QString id = seg[3].chopped(4);
    auto it = std::find_if(s.bookings.begin(), s.bookings.end(),
                           [&](const QJsonObject &b) { return str(b, "id") == id; });
    // The same 404 for missing and for someone else's, and it precedes the status check so that a
    // stranger can't learn from a 409 that the booking exists.
    if (it == s.bookings.end() || (!c.isReviewer() && !ownsBooking(c, *it)))
        return errorReply(404, QStringLiteral("Booking not found"));
    // Only a confirmed visit belongs in a calendar.
    if (str(*it, "status") != u"APPROVED")
        return errorReply(409, QStringLiteral("Only an approved booking can be added to a calendar"));
    return icsFor(s, *it);
}

// Picks the handler by the first path part. Whatever is neither bookings nor rooms is taken for
// calendar, so a group added in bookingReviewModule needs its own branch before the last return.
// seg must hold at least two parts.
std::optional<HttpResponse> handleBookingReview(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg[1] == u"bookings")
        return handleBookingRoutes(s, r, seg, c);
    if (seg[1] == u"rooms")
        return handleRoomRoutes(s, r, seg, c);
    return handleReviewCalendar(s, r, seg, c);
}

// Room bookings of the seed sit a number of days from today, like the bookings.
void loadRoomBookingSeed(ServiceState &s, const QJsonObject &seed)
{
    const QDate today = s.venueToday();
    for (const QJsonValue &v : seed.value(QStringLiteral("roomBookings")).toArray()) {
        QJsonObject rb = v.toObject();
        // Taken out even when the entry has its own date, so the helper field doesn't reach a
        // client. A fixed date in the seed wins over the offset.
        const int offset = rb.take(QStringLiteral("dayOffset")).toInt();
        if (!rb.contains(QStringLiteral("date")))
            rb.insert(QStringLiteral("date"), today.addDays(offset).toString(Qt::ISODate));
        // An entry of age 5 was last updated 5 hours ago and created 29 hours ago, so creation
        // always lies a day before the update when both are derived.
        const int age = rb.take(QStringLiteral("ageHours")).toInt();
        if (!rb.contains(QStringLiteral("createdAt")))
            rb.insert(QStringLiteral("createdAt"),
                      s.now().addSecs(-qint64(age + 24) * 3600).toUTC().toString(Qt::ISODateWithMs));
        if (!rb.contains(QStringLiteral("updatedAt")))
            rb.insert(QStringLiteral("updatedAt"), s.now().addSecs(-qint64(age) * 3600).toUTC().toString(Qt::ISODateWithMs));
        // Fills in the object that roomOwner reads first. If the user isn't known, the entry keeps
        // bookedById alone and ownership still works through it.
        if (const UserRecord *u = s.userById(rb.value(QStringLiteral("bookedById")).toString()))
            rb.insert(QStringLiteral("bookedBy"), QJsonObject{{QStringLiteral("id"), u->id}, {QStringLiteral("name"), u->name}});
        s.roomBookings << rb;
    }
}

} // namespace

// Registers no public handler, so each route here runs with a caller. The guest pages under
// "bookings" are supplied by badgesModule.
RouteModule bookingReviewModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("bookings"), QStringLiteral("rooms"), QStringLiteral("calendar")};
    m.handle = &handleBookingReview;
    m.loadSeed = &loadRoomBookingSeed;
    return m;
}

} // namespace standin::detail
