// Room bookings made and changed by their users: the day's availability of every room,
// new bookings, the owner's edit and reschedule. Times must lie inside the bookable day
// in whole half hours, the attendees inside the room's capacity; only the person who
// booked may edit or move a booking.
#include "request_checks.h"
#include "service_modules.h"
#include "services/rooms/room_rules.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace standin::detail {

namespace {

// The bookable day is the clients' own (08:00 to 20:00, half hours), so what their
// screens offer is what this service takes.
constexpr int kDayStart = Rooms::kDayStart;
constexpr int kDayEnd = Rooms::kDayEnd;
// Counted in characters before trimming. The shape check and checkDetails refuse a longer text,
// while placeRoomBooking cuts it to this length.
constexpr int kPurposeMax = 500;

// The nested bookedBy object wins over the flat bookedById key, so records that carry just one of
// them still have an owner. The result is empty when neither is there.
QString ownerOf(const QJsonObject &rb)
{
    const QString byObject = rb.value(QStringLiteral("bookedBy")).toObject().value(QStringLiteral("id")).toString();
    return byObject.isEmpty() ? str(rb, "bookedById") : byObject;
}

// Minutes since midnight, so times can be compared as numbers: "09:30" gives 570. Text that is not
// a time gives -1, which callers must test before they calculate with it.
int minutes(const QString &hhmm)
{
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

// Goes to the owner and to the holders of a reviewer role, each once even when the owner is a
// reviewer too. A booking without an owner still reaches the reviewers.
void emitRoom(ServiceState &s, const QString &type, const QJsonObject &rb)
{
    QStringList to;
    if (!ownerOf(rb).isEmpty())
        to << ownerOf(rb);
    for (const UserRecord &u : std::as_const(s.users))
        if (u.holdsReviewerRole() && !to.contains(u.id))
            to << u.id;
    for (const QString &uid : std::as_const(to))
        s.emitEvent(uid, type, QJsonObject{{QStringLiteral("roomBooking"), rb}});
}

// A waiting request holds its time just as an approved one does, and so does a record without a
// status. Cancelling or rejecting a booking frees the time.
bool blocksTime(const QJsonObject &rb)
{
    const QString st = str(rb, "status");
    return st != u"CANCELLED" && st != u"REJECTED";
}

// The date and times of a request, as the bookable day allows them.
std::optional<HttpResponse> checkWhen(ServiceState &s, const QJsonObject &body, const QString &ignoreId)
{
    const QDate day = QDate::fromString(str(body, "date"), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return errorReply(400, QStringLiteral("The date must be written as yyyy-MM-dd"));
    // Qt numbers the days from Monday = 1, so 6 and 7 are the weekend.
    if (day.dayOfWeek() > 5)
        return errorReply(400, QStringLiteral("Rooms can be booked Monday to Friday only"));
    const int start = minutes(str(body, "startTime"));
    const int end = minutes(str(body, "endTime"));
    // Tested before the grid check, since -1 is no multiple of the cell and would be reported as
    // an off-grid time.
    if (start < 0 || end < 0)
        return errorReply(400, QStringLiteral("Times must be written as HH:mm"));
    if (start % Rooms::kCell || end % Rooms::kCell)
        return errorReply(400, QStringLiteral("Rooms are booked in whole half hours"));
    if (start < kDayStart || end > kDayEnd)
        return errorReply(400, QStringLiteral("Rooms can be booked between 08:00 and 20:00 only"));
    if (end <= start)
        return errorReply(400, QStringLiteral("The end time must be after the start time"));
    if (VenueClock::hasPassed(day, start, s.venueNow()))
        return errorReply(400, QStringLiteral("Rooms cannot be booked in the past"));
    const QString room = str(body, "room");
    // Two bookings clash when each starts before the other ends, so they may touch: with
    // 10:00-11:00 taken, 11:00-12:00 passes because 660 < 660 is false. The booking named by
    // ignoreId is skipped so that a move does not clash with its own old time. Stored dates are
    // cut to ten characters because they may carry a time of day.
    for (const QJsonObject &rb : std::as_const(s.roomBookings))
        if (str(rb, "id") != ignoreId && str(rb, "room") == room && str(rb, "date").left(10) == str(body, "date")
            && blocksTime(rb) && minutes(str(rb, "startTime")) < end && start < minutes(str(rb, "endTime")))
            return errorReply(409, QStringLiteral("The room is already booked at that time"));
    return std::nullopt;
}

// The watch books from the current minute ("Room now" starts at once), in any whole
// minute, and may run a booking on to 21:00; its starts still lie within 08:00-20:00.
constexpr int kWatchLastStart = Rooms::kDayEnd;
constexpr int kWatchLastEnd = Rooms::kLatestEnd;
// In minutes.
constexpr int kWatchShortest = 10;

// The same touching-allowed test as in checkWhen, with times already turned into minutes. The date
// must be a plain yyyy-MM-dd, as it is compared with the first ten characters of the stored one.
std::optional<HttpResponse> overlaps(ServiceState &s, const QString &room, const QString &date, int start, int end,
                                     const QString &ignoreId)
{
    for (const QJsonObject &rb : std::as_const(s.roomBookings))
        if (str(rb, "id") != ignoreId && str(rb, "room") == room && str(rb, "date").left(10) == date
            && blocksTime(rb) && minutes(str(rb, "startTime")) < end && start < minutes(str(rb, "endTime")))
            return errorReply(409, QStringLiteral("The room is already booked at that time|Room taken"));
    return std::nullopt;
}

// Takes the place of checkWhen for times off the half-hour grid. A start at 20:00 is still allowed
// here, so 20:00-21:00 passes, while checkWhen would refuse its end.
std::optional<HttpResponse> checkWatchWhen(ServiceState &s, const QJsonObject &body, const QString &ignoreId = {})
{
    const QDate day = QDate::fromString(str(body, "date"), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return errorReply(400, QStringLiteral("The date must be written as yyyy-MM-dd"));
    if (day.dayOfWeek() > 5)
        return errorReply(400, QStringLiteral("Rooms can be booked Monday to Friday only|Closed that day"));
    const int start = minutes(str(body, "startTime"));
    const int end = minutes(str(body, "endTime"));
    if (start < 0 || end < 0)
        return errorReply(400, QStringLiteral("Times must be written as HH:mm"));
    if (start < kDayStart || start > kWatchLastStart || end > kWatchLastEnd)
        return errorReply(400, QStringLiteral("Rooms can be booked from 08:00, until 21:00 at the latest|Closed now"));
    // This also catches an end before the start, whose length is negative.
    if (end - start < kWatchShortest)
        return errorReply(400, QStringLiteral("A booking lasts at least 10 minutes"));
    if (VenueClock::hasPassed(day, start, s.venueNow()))
        return errorReply(400, QStringLiteral("Rooms cannot be booked in the past"));
    return overlaps(s, str(body, "room"), str(body, "date"), start, end, ignoreId);
}

// Only the end of a booking moves: its owner frees the room early or runs on into the
// free time after it. It may not end before now, nor after 21:00.
std::optional<HttpResponse> checkNewEnd(ServiceState &s, const QJsonObject &rb, const QJsonObject &body)
{
    // The start comes from the stored booking, not from the body, and may lie in the past: a
    // running meeting can still be shortened or extended. Neither the half-hour grid nor the
    // ten-minute minimum applies to the new end.
    const int start = minutes(str(rb, "startTime"));
    const int end = minutes(str(body, "endTime"));
    if (end < 0)
        return errorReply(400, QStringLiteral("Times must be written as HH:mm"));
    if (end <= start || end > kWatchLastEnd)
        return errorReply(400, QStringLiteral("The end must lie after the start and by 21:00"));
    const QDate day = QDate::fromString(str(rb, "date").left(10), QStringLiteral("yyyy-MM-dd"));
    // The end is tested here, not the start. At 10:15 a 10:00-11:00 booking can be cut to 10:30
    // but not to 10:10.
    if (VenueClock::hasPassed(day, end, s.venueNow()))
        return errorReply(409, QStringLiteral("A booking cannot end in the past|Already over"));
    // The whole stretch from the old start to the new end is tested, leaving out the booking
    // itself, which would otherwise clash with its own time.
    return overlaps(s, str(rb, "room"), str(rb, "date").left(10), start, end, str(rb, "id"));
}

// With partial set, as for an edit, purpose and attendees may be left out, but a value that is
// sent must still be valid. A new booking needs both.
std::optional<HttpResponse> checkDetails(const QJsonObject &body, const RoomRecord &room, bool partial)
{
    const QJsonValue purpose = body.value(QStringLiteral("purpose"));
    // A purpose of blanks alone is refused, though the length limit counts the blanks around the
    // text.
    if (!(partial && purpose.isUndefined())
        && (!purpose.isString() || purpose.toString().trimmed().isEmpty() || purpose.toString().size() > kPurposeMax))
        return errorReply(400, QStringLiteral("The purpose must be a text of 1 to %1 characters").arg(kPurposeMax));
    const QJsonValue attendees = body.value(QStringLiteral("attendees"));
    if (!(partial && attendees.isUndefined())) {
        // JSON numbers arrive as doubles, so 2.5 has to be refused by comparing it with its floor.
        // Once this passes, a later toInt() reads the value without loss.
        const double n = attendees.toDouble(-1);
        if (!attendees.isDouble() || n != std::floor(n) || n < 1)
            return errorReply(400, QStringLiteral("The number of attendees must be a whole number of 1 or more"));
        if (n > room.capacity)
            return errorReply(400, QStringLiteral("The room holds at most %1 people").arg(room.capacity));
    }
    // Null is accepted like an absent key.
    const QJsonValue vertical = body.value(QStringLiteral("vertical"));
    if (!vertical.isUndefined() && !vertical.isNull() && !vertical.isString())
        return errorReply(400, QStringLiteral("The vertical must be a text"));
    return std::nullopt;
}

QString hhmm(int m)
{
    return Rooms::fromMinutes(m);
}

// The free stretches of the bookable day between the booked windows, in day order,
// so a client can offer starts and extensions without working them out itself.
QJsonArray openSlots(const QJsonArray &booked)
{
    // Sorted by start so that one pass finds the gaps. With 09:00-10:00 and 09:30-11:00 booked,
    // the result is 08:00-09:00 and 11:00-20:00: the second window starts before 10:00, so it
    // opens no gap and just moves the free start on to 11:00.
    QList<std::pair<int, int>> taken;
    for (const QJsonValue &v : booked)
        taken.append({minutes(str(v.toObject(), "startTime")), minutes(str(v.toObject(), "endTime"))});
    std::sort(taken.begin(), taken.end());
    QJsonArray out;
    int from = kDayStart;
    for (const auto &[start, end] : std::as_const(taken)) {
        // A watch booking may run past the bookable day, so the gap before it is closed at 20:00
        // at the latest.
        if (start > from)
            out.append(QJsonObject{{QStringLiteral("startTime"), hhmm(from)}, {QStringLiteral("endTime"), hhmm(std::min(start, kDayEnd))}});
        // The maximum matters when a short booking lies inside a longer one: its earlier end must
        // not move the free start back.
        from = std::max(from, end);
        if (from >= kDayEnd)
            break;
    }
    // A day without bookings comes through here as one slot from 08:00 to 20:00.
    if (from < kDayEnd)
        out.append(QJsonObject{{QStringLiteral("startTime"), hhmm(from)}, {QStringLiteral("endTime"), hhmm(kDayEnd)}});
    return out;
}

HttpResponse availability(ServiceState &s, const QString &date, const Caller &c)
{
    if (!QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid())
        return errorReply(400, QStringLiteral("The date must be written as yyyy-MM-dd"));
    // The lobby's shared account sees today's free and taken times, never who booked
    // or why, and no other day.
    const bool kiosk = c.isKiosk();
    // Today is taken from the venue's clock, not from the caller's.
    if (kiosk && date != s.venueToday().toString(QStringLiteral("yyyy-MM-dd")))
        return errorReply(403, QStringLiteral("The kiosk sees today's rooms only"));
    // Grouped by room first, so the list of bookings is walked once instead of once for each room.
    QHash<QString, QJsonArray> byRoom;
    for (const QJsonObject &rb : std::as_const(s.roomBookings)) {
        if (str(rb, "date").left(10) != date || !blocksTime(rb))
            continue;
        // Older or seeded shapes aside, a booking with no status is shown as PENDING, the same
        // reading that change() uses.
        const QString st = str(rb, "status").isEmpty() ? QStringLiteral("PENDING") : str(rb, "status");
        // Who booked and why is shown to every signed-in user on the timeline.
        QJsonObject slot{{QStringLiteral("status"), st},
                         {QStringLiteral("startTime"), str(rb, "startTime")},
                         {QStringLiteral("endTime"), str(rb, "endTime")},
                         {QStringLiteral("purpose"), str(rb, "purpose")}};
        const QString name = rb.value(QStringLiteral("bookedBy")).toObject().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            slot.insert(QStringLiteral("bookedByName"), name);
        // Both keys are taken out again before the slot is stored, so the lobby's reply holds just
        // times and status.
        if (kiosk) {
            slot.remove(QStringLiteral("purpose"));
            slot.remove(QStringLiteral("bookedByName"));
        }
        byRoom[str(rb, "room")].append(slot);
    }
    QJsonArray out;
    // Built from the rooms on offer, so a room without bookings is listed too, with its whole day
    // open, and bookings of a room no longer on offer are left out.
    for (const RoomRecord &room : std::as_const(s.rooms))
        out.append(QJsonObject{{QStringLiteral("room"), room.type},
                               {QStringLiteral("bookedSlots"), byRoom.value(room.type)},
                               {QStringLiteral("openSlots"), openSlots(byRoom.value(room.type))}});
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("date"), date}, {QStringLiteral("availability"), out}});
}

// Rooms are booked by the roles that book; support staff take no bookings of any kind.
// The lobby kiosk books rooms only for walk-ins: today, never a later day.
bool mayBook(const ServiceState &s, const Caller &c, const QJsonObject &body)
{
    // The kiosk is judged by the date alone; canBook() is not asked for it. An unreadable date is
    // refused here as a 403, before the date checks could name the fault.
    if (c.isKiosk()) {
        const QDate day = QDate::fromString(str(body, "date").left(10), QStringLiteral("yyyy-MM-dd"));
        return day.isValid() && day == s.venueToday();
    }
    return c.canBook();
}

// The lobby kiosk's walk-ins: the lengths its screen offers, in the day's half-hour
// grid, and one waiting walk-in per room and start. A walk-in booked early for the
// evening leaves the room's other starts to the next visitor, as the kiosk offers them.
constexpr int kWalkInLengths[] = {30, 60, 90, 120};

// These rules come on top of the ordinary ones: the room, the grid and clashes with other bookings
// are still checked in placeRoomBooking.
std::optional<HttpResponse> checkWalkIn(ServiceState &s, const QJsonObject &body)
{
    // The source is set to "kiosk" by create(), so even a body that sends that very value is
    // refused.
    if (body.contains(QStringLiteral("source")))
        return errorReply(403, QStringLiteral("The kiosk books walk-ins only"));
    // 14:00 to 15:30 is 930 - 840 = 90 and passes; 14:00 to 16:30 is 150 and does not.
    const int length = minutes(str(body, "endTime")) - minutes(str(body, "startTime"));
    if (std::find(std::begin(kWalkInLengths), std::end(kWalkInLengths), length) == std::end(kWalkInLengths))
        return errorReply(400, QStringLiteral("A walk-in lasts 30 minutes, 1 hour, 1.5 hours or 2 hours"));
    const QDateTime now = s.venueNow();
    const int nowMin = VenueClock::minuteOfDay(now);
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    // Just walk-ins that have yet to start count here. If one waits for 14:00, another request for
    // 14:00 gets this reply, while one for 16:00 goes on to the general clash test.
    for (const QJsonObject &rb : std::as_const(s.roomBookings))
        if (str(rb, "source") == u"kiosk" && str(rb, "room") == str(body, "room") && str(rb, "date").left(10) == today
            && blocksTime(rb) && minutes(str(rb, "startTime")) > nowMin
            && minutes(str(rb, "startTime")) == minutes(str(body, "startTime")))
            return errorReply(409, QStringLiteral("This room already has a walk-in waiting to start at this time"));
    return std::nullopt;
}

// The checks run from the account to the room to the details, and the first refusal is the reply.
// Times and clashes are left to placeRoomBooking, which every maker of a booking shares.
HttpResponse create(ServiceState &s, const QJsonObject &body, Caller &c)
{
    if (!mayBook(s, c, body))
        return errorReply(403, QStringLiteral("This account cannot book rooms"));
    const bool walkIn = c.isKiosk();
    if (walkIn)
        if (auto bad = checkWalkIn(s, body))
            return *bad;
    const RoomRecord *facts = s.room(str(body, "room"));
    if (!facts)
        return errorReply(400, QStringLiteral("Unknown room"));
    if (auto bad = checkDetails(body, *facts, false))
        return *bad;
    // "watch" is the one source a caller can claim, and it also opens the any-minute times. Other
    // values are dropped, and the booking is stored without a source.
    const bool fromWatch = str(body, "source") == u"watch";
    // Only these keys are the caller's to write.
    RoomBookingRequest request;
    request.room = str(body, "room");
    request.date = str(body, "date");
    request.startTime = str(body, "startTime");
    request.endTime = str(body, "endTime");
    request.purpose = str(body, "purpose");
    // checkDetails has made sure this is a whole number within the capacity, so the clamp in
    // placeRoomBooking leaves it as it is.
    request.attendees = body.value(QStringLiteral("attendees")).toInt();
    if (body.value(QStringLiteral("vertical")).isString())
        request.vertical = str(body, "vertical");
    request.source = walkIn ? QStringLiteral("kiosk") : fromWatch ? QStringLiteral("watch") : QString();
    request.by = c.user;
    // The variant holds either the stored booking or the finished refusal, which is passed on
    // unchanged.
    auto placed = placeRoomBooking(s, request, fromWatch ? RoomTimes::AnyMinute : RoomTimes::HalfHours);
    if (auto *refused = std::get_if<HttpResponse>(&placed))
        return *refused;
    return HttpResponse::json(201, std::get<QJsonObject>(placed));
}

// Handles three changes: a new end alone, a move to another time, and an edit of the details. A
// new end keeps the status; the other two set it back to PENDING. The reference rb points into the
// stored list, so assigning to it saves the change.
HttpResponse change(ServiceState &s, QJsonObject &rb, const QJsonObject &body, Caller &c, bool reschedule)
{
    // A reviewer gets as far as this line for someone else's booking, because handleRooms lets
    // reviewers find it, and is refused here.
    if (ownerOf(rb) != c.user->id)
        return errorReply(403, QStringLiteral("Only the person who booked the room can change it"));
    const QString status = str(rb, "status").isEmpty() ? QStringLiteral("PENDING") : str(rb, "status");
    if (status == u"CANCELLED" || status == u"REJECTED")
        return errorReply(409, QStringLiteral("This room booking is already closed"));
    // The work is done on a copy, so a refusal further down leaves the stored booking untouched.
    QJsonObject next = rb;
    // A reschedule that repeats the stored date and start is a change of the end. It must be
    // caught before the move below, whose checks would refuse a meeting that has already started.
    const bool endOnly = reschedule && str(body, "date") == str(rb, "date").left(10)
        && str(body, "startTime") == str(rb, "startTime");
    if (endOnly) {
        if (auto bad = checkNewEnd(s, rb, body))
            return *bad;
        // The room was already granted for this stretch; a shorter or longer end keeps
        // the booking's standing.
        next.insert(QStringLiteral("previousEndTime"), str(rb, "endTime"));
        next.insert(QStringLiteral("endTime"), str(body, "endTime"));
        next.insert(QStringLiteral("updatedAt"), s.nowText());
        rb = next;
        emitRoom(s, QStringLiteral("room_booking_updated"), rb);
        return HttpResponse::json(200, rb);
    }
    if (reschedule) {
        QJsonObject when = body;
        // Replaces whatever room the body names: a move changes the time, never the room.
        when.insert(QStringLiteral("room"), str(rb, "room"));
        // A move may land wherever a new booking may start: in the half-hour grid, or
        // on any minute the watch books from (a room freed early frees it at 09:40).
        const int start = minutes(str(body, "startTime"));
        const int end = minutes(str(body, "endTime"));
        // 09:30-10:00 is 570 and 600, both multiples of 30, so checkWhen judges it. 09:40 is 580
        // with a remainder of 10 and goes to checkWatchWhen. Unreadable times count as off the
        // grid and are refused there.
        const bool onGrid = start >= 0 && end >= 0 && start % 30 == 0 && end % 30 == 0;
        if (auto bad = onGrid ? checkWhen(s, when, str(rb, "id")) : checkWatchWhen(s, when, str(rb, "id")))
            return *bad;
        // The old times are copied from rb before the new ones go in, so a reader of the booking
        // can see what it was moved from.
        next.insert(QStringLiteral("previousDate"), str(rb, "date").left(10));
        next.insert(QStringLiteral("previousStartTime"), str(rb, "startTime"));
        next.insert(QStringLiteral("previousEndTime"), str(rb, "endTime"));
        for (const char *k : {"date", "startTime", "endTime"})
            next.insert(QLatin1String(k), str(body, k));
        next.insert(QStringLiteral("reviewReason"), QStringLiteral("RESCHEDULED"));
        // The move answers the request, so its message goes.
        next.remove(QStringLiteral("rescheduleRequestMessage"));
    } else {
        const RoomRecord *facts = s.room(str(rb, "room"));
        // A 409 rather than the 400 of a new booking: the request is well formed, but the stored
        // booking's room has gone since.
        if (!facts)
            return errorReply(409, QStringLiteral("This room is no longer offered"));
        if (auto bad = checkDetails(body, *facts, true))
            return *bad;
        // Keys left out of the body keep their stored values; the other keys of the body are not
        // copied.
        if (body.contains(QStringLiteral("purpose")))
            next.insert(QStringLiteral("purpose"), str(body, "purpose").trimmed());
        if (body.contains(QStringLiteral("attendees")))
            next.insert(QStringLiteral("attendees"), body.value(QStringLiteral("attendees")).toInt());
        // Tells the reviewers whether the owner is answering their request for an edit or changed
        // the booking unasked. It reads the status from before the reset to PENDING below.
        next.insert(QStringLiteral("reviewReason"),
                    status == u"NEED_EDIT" ? QStringLiteral("EDIT_RESPONSE") : QStringLiteral("DATA_EDITED"));
        next.remove(QStringLiteral("editRequestMessage"));
    }
    // A changed booking goes back to the reviewers.
    next.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
    next.insert(QStringLiteral("updatedAt"), s.nowText());
    rb = next;
    emitRoom(s, QStringLiteral("room_booking_updated"), rb);
    return HttpResponse::json(200, rb);
}

// Sorts the requests by path and method: GET for one day's availability, POST for a new booking,
// PATCH on an id for an edit, and POST on its reschedule path for a move. Any other shape gives
// nullopt.
std::optional<HttpResponse> handleRooms(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() == 4 && seg[2] == u"availability" && r.method == "GET")
        return availability(s, seg[3], c);
    const bool create_ = seg.size() == 2 && r.method == "POST";
    const bool edit = seg.size() == 3 && r.method == "PATCH";
    const bool reschedule = seg.size() == 4 && seg[3] == u"reschedule" && r.method == "POST";
    if (!create_ && !edit && !reschedule)
        return std::nullopt;
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    // The shapes first; the day, the times and the room's capacity are checked below.
    if (auto bad = refuseFields(*body, {{"room", FieldRule::Text, 40},
                                        {"date", FieldRule::Day},
                                        {"startTime", FieldRule::Time},
                                        {"endTime", FieldRule::Time},
                                        {"purpose", FieldRule::Text, kPurposeMax},
                                        {"vertical", FieldRule::Text, 60},
                                        {"source", FieldRule::Text, 20}}))
        return *bad;
    if (create_)
        return create(s, *body, c);
    // The lobby's shared account only books walk-ins; it never moves or edits one.
    if (c.isKiosk())
        return errorReply(403, QStringLiteral("The kiosk books walk-ins only"));
    auto it = std::find_if(s.roomBookings.begin(), s.roomBookings.end(),
                           [&](const QJsonObject &rb) { return str(rb, "id") == seg[2]; });
    // To a caller who is neither the owner nor a reviewer, a booking of someone else looks the
    // same as one that does not exist.
    if (it == s.roomBookings.end() || (!c.isReviewer() && ownerOf(*it) != c.user->id))
        return errorReply(404, QStringLiteral("Room booking not found"));
    return change(s, *it, *body, c, reschedule);
}

} // namespace

// Nothing is stored or announced until the room and the times have passed. Account rights,
// attendee numbers and an empty purpose are not refused here; a caller that needs those rules
// checks them first, as create() does.
std::variant<QJsonObject, HttpResponse> placeRoomBooking(ServiceState &s, const RoomBookingRequest &request,
                                                         RoomTimes times)
{
    const RoomRecord *facts = s.room(request.room);
    if (!facts)
        return errorReply(400, QStringLiteral("Unknown room"));
    // The same shortened date is checked and stored, so a date with a time of day behind it is
    // accepted and kept as ten characters.
    const QString date = request.date.left(10);
    const QJsonObject when{{QStringLiteral("room"), request.room},
                           {QStringLiteral("date"), date},
                           {QStringLiteral("startTime"), request.startTime},
                           {QStringLiteral("endTime"), request.endTime}};
    if (auto bad = times == RoomTimes::AnyMinute ? checkWatchWhen(s, when) : checkWhen(s, when, {}))
        return *bad;
    // Attendees are pulled into range rather than refused: in a room for 12, 0 becomes 1 and 40
    // becomes 12. std::clamp needs its upper bound to be no lower than its lower one, so a room's
    // capacity must be at least 1.
    QJsonObject rb{{QStringLiteral("id"), s.nextId(QStringLiteral("rb-"))},
                   {QStringLiteral("room"), request.room},
                   {QStringLiteral("date"), date},
                   {QStringLiteral("startTime"), request.startTime},
                   {QStringLiteral("endTime"), request.endTime},
                   {QStringLiteral("purpose"), request.purpose.trimmed().left(kPurposeMax)},
                   {QStringLiteral("attendees"), std::clamp(request.attendees, 1, facts->capacity)},
                   {QStringLiteral("capacity"), facts->capacity},
                   {QStringLiteral("createdAt"), s.nowText()},
                   {QStringLiteral("updatedAt"), s.nowText()}};
    if (request.approved) {
        rb.insert(QStringLiteral("status"), QStringLiteral("APPROVED"));
    } else {
        // The status and reason together mark the booking as new for the reviewers; an approved
        // one gets no reason because no review follows.
        rb.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
        rb.insert(QStringLiteral("reviewReason"), QStringLiteral("NEW"));
    }
    if (request.vertical)
        rb.insert(QStringLiteral("vertical"), *request.vertical);
    if (!request.source.isEmpty())
        rb.insert(QStringLiteral("source"), request.source);
    // The id is stored in both places that ownerOf reads. Without a maker neither is set here.
    if (request.by) {
        rb.insert(QStringLiteral("bookedById"), request.by->id);
        rb.insert(QStringLiteral("bookedBy"),
                  QJsonObject{{QStringLiteral("id"), request.by->id}, {QStringLiteral("name"), request.by->name}});
    }
    // Added last, so a link with the name of a key above would replace its value; link names must
    // stay distinct from the booking's own keys.
    for (auto it = request.links.begin(); it != request.links.end(); ++it)
        rb.insert(it.key(), it.value());
    // Stored first, so whoever reacts to the event or the notification can already find the
    // booking.
    s.roomBookings << rb;
    emitRoom(s, QStringLiteral("room_booking_created"), rb);
    // The maker's id is passed along so that a reviewer who books a room is not told to review
    // their own request.
    if (!request.approved)
        notifyReviewers(s, rb, true, request.by ? request.by->id : QString(), QStringLiteral("New room request"));
    return rb;
}

// Sets no public groups and no seed loader, so these routes are reached through the session check
// alone.
RouteModule roomsModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("rooms")};
    m.handle = &handleRooms;
    return m;
}

} // namespace standin::detail
