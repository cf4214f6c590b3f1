// An engagement's budget list and day agenda, with the public invite link. Each route
// checks the caller's areas itself: Marketing prices, sends and edits the agenda,
// Business decides, and an item is removed only by the area that declared it.
#include "request_checks.h"
#include "service_modules.h"

#include <QDate>
#include <QJsonArray>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <variant>

namespace standin::detail {

namespace {


// An admin passes for whatever area is asked, even one missing from their own list; for other
// callers only the areas on the user record count.
bool holds(const Caller &c, const QString &area)
{
    return c.isAdmin() || c.user->areas.contains(area);
}

// Three ways in: a reviewer, a user holding at least one area whichever it is, or the person who
// created the booking. Reading is wider than writing, so each change still asks holds() for its
// own area.
bool mayRead(const Caller &c, const QJsonObject &booking)
{
    return c.isReviewer() || !c.user->areas.isEmpty() || booking.value(QStringLiteral("createdById")).toString() == c.user->id;
}

// Gives a pointer into the service state, not a copy, and null for an unknown id. The caller
// doesn't own it and must not keep it past a change to the bookings list.
QJsonObject *budgetBooking(ServiceState &s, const QString &id)
{
    for (auto &b : s.bookings)
        if (b.value(QStringLiteral("id")).toString() == id)
            return &b;
    return nullptr;
}

// The bounds the client holds too: a unit price of at most BRL 1.000.000.000,00, a
// quantity of at most 100.000 and a list of at most 500 items keep every amount and
// the total far inside 64 bits.
constexpr qint64 kMaxCents = 100'000'000'000;
constexpr qint64 kMaxQuantity = 100'000;
constexpr qsizetype kMaxItems = 500;

// A whole number of cents or quantity; nothing for a fraction, a text, or an amount
// beyond what a double holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    // A missing field arrives as an undefined value and a quoted "5" as a string, so both end here
    // with nothing.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // 2.5 differs from its floor 2 and is refused; -3 equals its floor and passes, so callers test
    // the sign themselves. 9.0e15 sits just under 2^53 (9,007,199,254,740,992), up to which a
    // double holds each whole number exactly, and the bound also keeps the cast below in range.
    if (d != std::floor(d) || std::fabs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

// Cents of a price or an estimate, or the reason it is refused.
std::variant<qint64, HttpResponse> centsIn(const QJsonValue &v, const QString &what)
{
    const auto cents = wholeNumber(v);
    // Zero is a valid price and counts as priced later on. An absent or null value is refused
    // here, so a caller for whom the price is optional has to look for the field first.
    if (!cents || *cents < 0)
        return errorReply(400, QStringLiteral("%1 must be a whole, non-negative number of cents").arg(what));
    if (*cents > kMaxCents)
        return errorReply(400, QStringLiteral("%1 may be at most BRL 1.000.000.000,00").arg(what));
    return *cents;
}

// The booking when the caller may see it. Someone else's booking answers exactly as
// an unknown one, so identifiers cannot be probed.
QJsonObject *visibleBooking(ServiceState &s, const Caller &c, const QString &id)
{
    // An unknown id and a booking the caller may not read both come back as null, which lets the
    // routes answer the two with one and the same 404.
    QJsonObject *b = budgetBooking(s, id);
    return b && mayRead(c, *b) ? b : nullptr;
}

// ---- budget

QJsonObject &budgetOf(ServiceState &s, const QString &bookingId)
{
    // The first access stores an empty list, even when it is only a read, so the handlers need no
    // case for a booking without a budget. The result refers to the stored object: inserting into
    // it changes the state at once.
    auto it = s.budgets.find(bookingId);
    if (it == s.budgets.end())
        it = s.budgets.insert(bookingId, QJsonObject{{QStringLiteral("items"), QJsonArray{}}});
    return *it;
}

// Works out the summary, the blockers and canSubmit anew from the stored list each time and puts
// them on a copy, so they can't go stale and aren't saved. Submitting reads its blockers from here
// too, which keeps the button the client shows and the server's decision on the same rules.
QJsonObject budgetReply(const QJsonObject &stored)
{
    QJsonObject out = stored;
    const QJsonArray items = stored.value(QStringLiteral("items")).toArray();
    qint64 total = 0;
    int waiting = 0, partner = 0;
    for (const QJsonValue &v : items) {
        const QJsonObject i = v.toObject();
        // A rejected item adds nothing to the total, to the unpriced count or to the partner
        // count. With 3 × 2500 quoted, one item unpriced and one rejected, the total is 7500 and
        // one item is waiting.
        if (i.value(QStringLiteral("status")).toString() == u"REJECTED")
            continue;
        // The presence of a numeric unitCents decides, not the status: an estimate given when the
        // item was declared counts as a price before Marketing has quoted it.
        const bool priced = i.value(QStringLiteral("unitCents")).isDouble();
        if (priced)
            total += qint64(i.value(QStringLiteral("quantity")).toDouble()) * qint64(i.value(QStringLiteral("unitCents")).toDouble());
        else
            ++waiting;
        if (i.value(QStringLiteral("needsPartner")).toBool())
            ++partner;
    }
    QJsonArray blockers;
    // The order of these checks matters beyond display, since submit answers with the message of
    // the first blocker only.
    if (items.isEmpty())
        blockers.append(QJsonObject{{"codigo", "SEM_ITENS"}, {"mensagem", "The budget list is empty."}});
    if (waiting > 0)
        blockers.append(QJsonObject{{"codigo", "SEM_COTACAO"}, {"mensagem", QStringLiteral("%1 item(s) have no quote.").arg(waiting)}});
    if (stored.value(QStringLiteral("tavexAccount")).toString().isEmpty())
        blockers.append(QJsonObject{{"codigo", "SEM_TAVEX"}, {"mensagem", "No Tavex account set."}});
    out.insert(QStringLiteral("summary"), QJsonObject{{"totalCents", double(total)},
                                                       {"aguardandoCotacao", waiting},
                                                       {"comParceiro", partner}});
    out.insert(QStringLiteral("blockers"), blockers);
    // A list already sent can't be sent again until reopen takes submittedAt away, even if it has
    // no blockers.
    out.insert(QStringLiteral("canSubmit"), blockers.isEmpty() && !stored.contains(QStringLiteral("submittedAt")));
    return out;
}

// Finds the booking, applies the checks common to all writes, then tries the routes from the whole
// list down to a single item. An empty optional means that no route here matched; refusals are
// returned as full replies.
std::optional<HttpResponse> handleBudget(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    // seg: api, budget, {booking}[, {item}[, quote|decide]] or [, submit|reopen]
    if (seg.size() < 3)
        return std::nullopt;
    QJsonObject *booking = visibleBooking(s, c, seg[2]);
    if (!booking)
        return errorReply(404, QStringLiteral("Booking not found"));
    QJsonObject &budget = budgetOf(s, seg[2]);
    // The presence of submittedAt is the only mark of a sent list. It is read once, before a route
    // changes anything.
    const bool open = !budget.contains(QStringLiteral("submittedAt"));
    // Returns a copy of the array, so an edit has to be put back with budget.insert or it is lost.
    auto items = [&] { return budget.value(QStringLiteral("items")).toArray(); };
    // Captures the budget by reference and builds the reply when called, so it shows the state
    // after the change just made.
    auto ok = [&] { return HttpResponse::json(200, budgetReply(budget)); };
    const auto body = jsonBody(r);

    if (seg.size() == 3 && r.method == "GET")
        return ok();
    // Removing an item stays open on a closed booking; nothing is added or changed there.
    if (r.method != "GET" && r.method != "DELETE") {
        // From here on a POST or PATCH is known to have a body, which the routes below rely on
        // when they dereference it. This holds for reopen too, although it reads no field.
        if (!body)
            return errorReply(400, QStringLiteral("Invalid JSON body"));
        if (isClosedBooking(*booking))
            return closedBookingReply();
        using F = FieldRule;
        // One table serves all the writing routes, so a field is checked here even if the route at
        // hand ignores it. The routes still test what depends on them, such as required fields and
        // lengths after trimming.
        if (auto bad = refuseFields(*body, {{"requestedBy", F::Text, 40},
                                            {"description", F::Text, 300},
                                            {"quantity", F::Integer, kMaxQuantity, 1},
                                            {"unitCents", F::Integer, kMaxCents, 0},
                                            {"needsPartner", F::Flag},
                                            {"partnerName", F::Text, 160},
                                            {"currency", F::Text, 3},
                                            {"status", F::Text, 20},
                                            {"tavexAccount", F::Text, 120}}))
            return *bad;
    }
    if (seg.size() == 3 && r.method == "POST") {
        const QString area = body->value(QStringLiteral("requestedBy")).toString();
        // The area must be a known code as well as one the caller holds. The first test matters
        // for an admin, for whom holds() accepts any text, and a made-up area would otherwise be
        // stored as the item's owner.
        if (!areaCodes().contains(area) || !holds(c, area))
            return errorReply(403, QStringLiteral("You do not hold this area"));
        if (!open)
            return errorReply(409, QStringLiteral("The list was sent; reopen it first"));
        // Trimmed before measuring, so a description of blanks counts as empty and is refused.
        const QString description = body->value(QStringLiteral("description")).toString().trimmed();
        if (description.size() < 2 || description.size() > 300)
            return errorReply(400, QStringLiteral("The description needs 2 to 300 characters"));
        const auto quantity = wholeNumber(body->value(QStringLiteral("quantity")));
        if (!quantity || *quantity < 1 || *quantity > kMaxQuantity)
            return errorReply(400, QStringLiteral("The quantity must be a whole number from 1 to 100.000"));
        if (items().size() >= kMaxItems)
            return errorReply(409, QStringLiteral("The list holds at most 500 items"));
        QJsonObject item{{"id", s.nextId(QStringLiteral("bi"))}, {"status", "REQUESTED"}, {"description", description},
                         {"quantity", double(*quantity)}, {"currency", "BRL"}, {"requestedBy", area},
                         {"needsPartner", body->value(QStringLiteral("needsPartner")).toBool()}};
        // The estimate is optional, but once the field is there it must be valid: an explicit null
        // is refused instead of being taken as "no estimate". The item stays REQUESTED either way.
        if (body->contains(QStringLiteral("unitCents"))) {
            const auto cents = centsIn(body->value(QStringLiteral("unitCents")), QStringLiteral("The estimate"));
            if (const auto *refused = std::get_if<HttpResponse>(&cents))
                return *refused;
            item.insert(QStringLiteral("unitCents"), double(std::get<qint64>(cents)));
        }
        const QString partner = body->value(QStringLiteral("partnerName")).toString().trimmed();
        if (partner.size() > 160)
            return errorReply(400, QStringLiteral("The partner name may have at most 160 characters"));
        if (!partner.isEmpty())
            item.insert(QStringLiteral("partnerName"), partner);
        // Nothing is stored until all checks have passed, so a refused request leaves the list as
        // it was.
        QJsonArray list = items();
        list.append(item);
        budget.insert(QStringLiteral("items"), list);
        return ok();
    }
    // Matched before the item lookup, because submit and reopen stand in the same path position as
    // an item id.
    if (seg.size() == 4 && (seg[3] == u"submit" || seg[3] == u"reopen") && r.method == "POST") {
        if (!holds(c, QStringLiteral("MARKETING")))
            return errorReply(403, QStringLiteral("Only Marketing sends the proposal"));
        // Only the sent mark goes; items, decisions and the account stay. Reopening a list that
        // was not sent changes nothing and still answers 200. It comes before the account checks,
        // as it needs none.
        if (seg[3] == u"reopen") {
            budget.remove(QStringLiteral("submittedAt"));
            return ok();
        }
        if (!body)
            return errorReply(400, QStringLiteral("Invalid JSON body"));
        const QString account = body->value(QStringLiteral("tavexAccount")).toString().trimmed();
        if (account.isEmpty() || account.size() > 120)
            return errorReply(400, QStringLiteral("A Tavex account of at most 120 characters is required"));
        if (!open)
            return errorReply(409, QStringLiteral("The list was already sent"));
        // The blockers are tested on a copy holding the new account. The stored budget may not
        // have one yet and would always report SEM_TAVEX on a first submit; and if another blocker
        // remains, the account is not saved.
        QJsonObject candidate = budget;
        candidate.insert(QStringLiteral("tavexAccount"), account);
        const QJsonArray blockers = budgetReply(candidate).value(QStringLiteral("blockers")).toArray();
        if (!blockers.isEmpty())
            return errorReply(409, blockers.first().toObject().value(QStringLiteral("mensagem")).toString());
        budget.insert(QStringLiteral("tavexAccount"), account);
        // From now on adding, pricing, deciding and removing answer 409 until the list is
        // reopened.
        budget.insert(QStringLiteral("submittedAt"), s.nowText());
        return ok();
    }
    // Routes on the whole list end here; from this point seg[3] is read as an item id.
    if (seg.size() < 4)
        return std::nullopt;
    QJsonArray list = items();
    qsizetype index = -1;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].toObject().value(QStringLiteral("id")).toString() == seg[3])
            index = i;
    if (index < 0)
        return errorReply(404, QStringLiteral("Item not found"));
    // A copy again: quote and decide change it and share the write-back at the end, while a
    // removal works on the array directly.
    QJsonObject item = list[index].toObject();
    if (!open)
        return errorReply(409, QStringLiteral("The list was sent; reopen it first"));

    if (seg.size() == 4 && r.method == "DELETE") {
        // The area is taken from the stored item, not from the request, so the caller can't name a
        // different one. An admin passes whatever the area.
        if (!holds(c, item.value(QStringLiteral("requestedBy")).toString()))
            return errorReply(403, QStringLiteral("Only the area that declared an item removes it"));
        list.removeAt(index);
        budget.insert(QStringLiteral("items"), list);
        return ok();
    }
    if (seg.size() == 5 && r.method == "PATCH" && seg[4] == u"quote") {
        if (!holds(c, QStringLiteral("MARKETING")))
            return errorReply(403, QStringLiteral("Only Marketing prices items"));
        if (!body)
            return errorReply(400, QStringLiteral("Invalid JSON body"));
        const auto cents = centsIn(body->value(QStringLiteral("unitCents")), QStringLiteral("The price"));
        if (const auto *refused = std::get_if<HttpResponse>(&cents))
            return *refused;
        // A missing or non-text currency falls back to BRL, so a new quote without the field also
        // resets an earlier currency.
        const QString currency = body->value(QStringLiteral("currency")).toString(QStringLiteral("BRL"));
        if (currency.size() != 3)
            return errorReply(400, QStringLiteral("Unknown currency"));
        const QString partner = body->value(QStringLiteral("partnerName")).toString().trimmed();
        if (partner.size() > 160)
            return errorReply(400, QStringLiteral("The partner name may have at most 160 characters"));
        item.insert(QStringLiteral("unitCents"), double(std::get<qint64>(cents)));
        item.insert(QStringLiteral("currency"), currency);
        // A quote replaces the partner name as a whole: leaving it out or sending blanks removes
        // the one stored before.
        if (partner.isEmpty())
            item.remove(QStringLiteral("partnerName"));
        else
            item.insert(QStringLiteral("partnerName"), partner);
        // Pricing an item again also undoes an earlier APPROVED or REJECTED, so Business has to
        // decide on the new price.
        item.insert(QStringLiteral("status"), QStringLiteral("QUOTED"));
    } else if (seg.size() == 5 && r.method == "PATCH" && seg[4] == u"decide") {
        if (!holds(c, QStringLiteral("BUSINESS")))
            return errorReply(403, QStringLiteral("Only Business decides what goes in"));
        const QString status = body ? body->value(QStringLiteral("status")).toString() : QString();
        if (status != u"APPROVED" && status != u"REJECTED")
            return errorReply(400, QStringLiteral("The decision must be APPROVED or REJECTED"));
        // Only approval needs a price; an unpriced item may be rejected, which also takes it out
        // of the SEM_COTACAO count.
        if (status == u"APPROVED" && !item.value(QStringLiteral("unitCents")).isDouble())
            return errorReply(409, QStringLiteral("An item without a price cannot go into the proposal"));
        item.insert(QStringLiteral("status"), status);
    } else {
        return std::nullopt;
    }
    // Reached only by a quote or a decision that passed its checks. Both the item in the array and
    // the array in the budget must be replaced, since each is a copy.
    list[index] = item;
    budget.insert(QStringLiteral("items"), list);
    return ok();
}

// ---- agenda

QList<QJsonObject> problemsOf(const QJsonObject &block)
{
    // Collects codes instead of refusing, so a half-finished block can be saved and mended later;
    // only publishing insists on an empty list.
    QList<QJsonObject> out;
    const QTime start = QTime::fromString(block.value(QStringLiteral("startTime")).toString(), QStringLiteral("HH:mm"));
    const QTime end = QTime::fromString(block.value(QStringLiteral("endTime")).toString(), QStringLiteral("HH:mm"));
    if (block.value(QStringLiteral("title")).toString().trimmed().isEmpty())
        out << QJsonObject{{"codigo", "SEM_TITULO"}};
    // Without two readable times the comparisons below mean nothing, so the check stops here,
    // keeping a missing title already noted.
    if (!start.isValid() || !end.isValid()) {
        out << QJsonObject{{"codigo", "HORA_INVALIDA"}};
        return out;
    }
    // The two codes exclude each other. 09:00 to 09:10 is 600 seconds, under the 900 required, and
    // is too short; exactly 15 minutes passes.
    if (end <= start)
        out << QJsonObject{{"codigo", "FIM_ANTES_DO_INICIO"}};
    else if (start.secsTo(end) < 15 * 60)
        out << QJsonObject{{"codigo", "MUITO_CURTO"}};
    // Tested apart from the length, so a block can get both codes. The edges belong to the day:
    // 08:00 as start and 19:00 as end are accepted.
    if (start < QTime(8, 0) || end > QTime(19, 0))
        out << QJsonObject{{"codigo", "FORA_DO_EXPEDIENTE"}};
    return out;
}

// Builds the view of the whole day that the agenda routes return and that publish uses as its
// gate. Problems are added to copies of the blocks, so the stored agenda holds none of this
// derived data.
QJsonObject agendaReply(const QJsonArray &stored)
{
    QJsonArray blocks;
    int minutes = 0, noRoom = 0;
    bool anyProblem = false;
    QJsonArray conflicts;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        QJsonObject b = stored[i].toObject();
        const auto problems = problemsOf(b);
        QJsonArray list;
        for (const auto &p : problems)
            list.append(p);
        b.insert(QStringLiteral("problems"), list);
        anyProblem = anyProblem || !problems.isEmpty();
        const QTime st = QTime::fromString(b.value(QStringLiteral("startTime")).toString(), QStringLiteral("HH:mm"));
        const QTime en = QTime::fromString(b.value(QStringLiteral("endTime")).toString(), QStringLiteral("HH:mm"));
        // Blocks with unreadable or reversed times are left out, so they can't pull the sum of
        // minutes down.
        if (st.isValid() && en.isValid() && en > st)
            minutes += st.secsTo(en) / 60;
        const QString room = b.value(QStringLiteral("room")).toString();
        if (room.isEmpty())
            ++noRoom;
        // Compares only with earlier blocks, so each clashing pair is reported once. Blocks
        // without a room are skipped, or they would all seem to share the empty one.
        for (qsizetype j = 0; j < i && !room.isEmpty(); ++j) {
            const QJsonObject o = stored[j].toObject();
            const QTime os = QTime::fromString(o.value(QStringLiteral("startTime")).toString(), QStringLiteral("HH:mm"));
            const QTime oe = QTime::fromString(o.value(QStringLiteral("endTime")).toString(), QStringLiteral("HH:mm"));
            // Touching times don't clash: for 09:00–10:00 and 10:00–11:00 the test 10:00 < 10:00
            // fails. Starting at 09:59 the second block would overlap.
            if (o.value(QStringLiteral("room")).toString() == room && o.value(QStringLiteral("date")) == b.value(QStringLiteral("date"))
                && os < en && st < oe)
                conflicts.append(QJsonObject{{"mensagem", QStringLiteral("“%1” and “%2” share the same room at the same time.")
                                                              .arg(o.value(QStringLiteral("title")).toString(),
                                                                   b.value(QStringLiteral("title")).toString())}});
        }
        blocks.append(b);
    }
    // An empty agenda can't be published. Blocks without a room are merely counted in semSala and
    // don't prevent it.
    return QJsonObject{{"blocks", blocks},
                       {"summary", QJsonObject{{"podePublicar", !blocks.isEmpty() && !anyProblem && conflicts.isEmpty()},
                                               {"minutos", minutes},
                                               {"semSala", noRoom},
                                               {"conflitos", conflicts}}}};
}

// ---- the agenda's room bookings, kept with every other room booking so the rooms
// screen shows them and refuses a clash with them

bool holdsTime(const QJsonObject &rb)
{
    // Any other status, including one still awaiting a decision, keeps the slot taken.
    const QString st = rb.value(QStringLiteral("status")).toString();
    return st != u"CANCELLED" && st != u"REJECTED";
}

// Sends the event to the caller and to each user with a reviewer role. The id check keeps a caller
// who is also a reviewer from getting it twice.
void tellRoomWatchers(ServiceState &s, const Caller &c, const QString &type, const QJsonObject &rb)
{
    QStringList to{c.user->id};
    for (const UserRecord &u : std::as_const(s.users))
        if (u.holdsReviewerRole() && !to.contains(u.id))
            to << u.id;
    for (const QString &uid : std::as_const(to))
        s.emitEvent(uid, type, QJsonObject{{QStringLiteral("roomBooking"), rb}});
}

// Books the block's room for the engagement as every room booking is made, under the
// same rules (a free time on a bookable day, not past), but from any minute, as a block
// starts where the day's plan says; the agenda was built and published by Marketing,
// so the booking needs no further review. A refusal leaves the room to whoever holds it.
std::optional<QString> bookRoom(ServiceState &s, const Caller &c, const QJsonObject &booking, const QJsonObject &block)
{
    RoomBookingRequest request;
    request.room = block.value(QStringLiteral("room")).toString();
    request.date = block.value(QStringLiteral("date")).toString();
    request.startTime = block.value(QStringLiteral("startTime")).toString();
    request.endTime = block.value(QStringLiteral("endTime")).toString();
    request.purpose = block.value(QStringLiteral("title")).toString();
    // The head count comes from the engagement's attendee list, so a booking without one asks for
    // a room for 0 people.
    request.attendees = int(booking.value(QStringLiteral("attendees")).toArray().size());
    request.source = QStringLiteral("agenda");
    request.by = c.user;
    request.approved = true;
    // These ids let a room booking be traced back to the engagement and the block it was made for.
    request.links = QJsonObject{{QStringLiteral("engagementId"), booking.value(QStringLiteral("id"))},
                                {QStringLiteral("agendaBlockId"), block.value(QStringLiteral("id"))}};
    const auto placed = placeRoomBooking(s, request, RoomTimes::AnyMinute);
    // Only the new id is handed back, for the block to keep; releaseRoom needs it later. The
    // reason for a refusal is dropped, and the caller sees just an empty result.
    if (const auto *rb = std::get_if<QJsonObject>(&placed))
        return rb->value(QStringLiteral("id")).toString();
    return std::nullopt;
}

// The room a block had booked goes back to everyone.
void releaseRoom(ServiceState &s, const Caller &c, const QJsonObject &block)
{
    // A block not yet published has no id and nothing to give back, so callers may pass any block
    // without asking first.
    const QString id = block.value(QStringLiteral("roomBookingId")).toString();
    if (id.isEmpty())
        return;
    for (QJsonObject &rb : s.roomBookings) {
        // A booking that no longer holds its time is passed over, so it keeps its status and
        // updatedAt and the watchers get no second notice.
        if (rb.value(QStringLiteral("id")).toString() != id || !holdsTime(rb))
            continue;
        // The booking is cancelled in place, not erased, so its record remains in the list.
        rb.insert(QStringLiteral("status"), QStringLiteral("CANCELLED"));
        rb.insert(QStringLiteral("updatedAt"), s.nowText());
        tellRoomWatchers(s, c, QStringLiteral("room_booking_updated"), rb);
    }
}

// Copies the request's fields into the block only after all checks have passed; a returned reply
// means the block is untouched. Times and an empty title are not refused here, as problemsOf
// reports them. Fields are replaced, not merged: a title or time left out becomes empty.
std::optional<HttpResponse> checkBlock(const ServiceState &s, const QJsonObject &body, QJsonObject &block)
{
    const QString date = body.value(QStringLiteral("date")).toString();
    if (!QDate::fromString(date, Qt::ISODate).isValid())
        return errorReply(400, QStringLiteral("The day must be a date as yyyy-MM-dd"));
    const QString title = body.value(QStringLiteral("title")).toString().trimmed();
    if (title.size() > 160)
        return errorReply(400, QStringLiteral("The title may have at most 160 characters"));
    const QJsonValue room = body.value(QStringLiteral("room"));
    // Null or an absent field means a block without a room; anything else must name a room the
    // state knows.
    if (!room.isNull() && !room.isUndefined() && !s.room(room.toString()))
        return errorReply(400, QStringLiteral("Unknown room"));
    block.insert(QStringLiteral("date"), date);
    block.insert(QStringLiteral("startTime"), body.value(QStringLiteral("startTime")).toString());
    block.insert(QStringLiteral("endTime"), body.value(QStringLiteral("endTime")).toString());
    block.insert(QStringLiteral("title"), title);
    block.insert(QStringLiteral("room"), room.isString() ? room : QJsonValue());
    // The booking belonged to the old room and time, and publish skips blocks that still carry an
    // id. A caller changing a published block must keep the old version to release its room.
    block.remove(QStringLiteral("roomBookingId"));
    return std::nullopt;
}

// Reading is answered first, for whoever may see the booking; the area, body and closed-booking
// checks that follow apply to the remaining methods. The routes change the stored array and answer
// with a freshly computed agendaReply.
std::optional<HttpResponse> handleAgenda(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() < 3)
        return std::nullopt;
    QJsonObject *booking = visibleBooking(s, c, seg[2]);
    if (!booking)
        return errorReply(404, QStringLiteral("Booking not found"));
    // A booking without an agenda gets an empty one on first access. As this is a reference,
    // assigning to blocks below changes the stored agenda.
    QJsonArray &blocks = s.agendas[seg[2]];
    if (seg.size() == 3 && r.method == "GET")
        return HttpResponse::json(200, agendaReply(blocks));
    // Only Marketing builds the day; everybody else reads it.
    if (!holds(c, QStringLiteral("MARKETING")))
        return errorReply(403, QStringLiteral("Only Marketing edits the agenda"));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    // A closed booking's blocks may still be removed (their rooms go back to everyone);
    // none is added, changed, suggested or published.
    if (isClosedBooking(*booking) && r.method != "DELETE")
        return closedBookingReply();
    if (auto bad = refuseFields(*body, {{"date", FieldRule::Day},
                                        {"startTime", FieldRule::Time},
                                        {"endTime", FieldRule::Time},
                                        {"title", FieldRule::Text, 160},
                                        {"room", FieldRule::Text, 40},
                                        {"replace", FieldRule::Flag}}))
        return *bad;
    if (seg.size() == 3 && r.method == "POST") {
        QJsonObject block{{"id", s.nextId(QStringLiteral("ab"))}};
        if (auto e = checkBlock(s, *body, block))
            return e;
        blocks.append(block);
        return HttpResponse::json(200, agendaReply(blocks));
    }
    if (seg.size() == 4 && r.method == "POST" && seg[3] == u"suggest") {
        const bool replace = body && body->value(QStringLiteral("replace")).toBool();
        if (!blocks.isEmpty() && !replace)
            return errorReply(409, QStringLiteral("The agenda already has blocks"));
        // Must run before the blocks are replaced: the room booking ids are kept in the old
        // blocks, and once those are gone the rooms would stay booked with no block to release
        // them.
        for (const QJsonValue &v : std::as_const(blocks))
            releaseRoom(s, c, v.toObject());
        // Keeps the yyyy-MM-dd part if the booking's date also carries a time: "2030-05-14T09:00"
        // gives "2030-05-14".
        const QString day = booking->value(QStringLiteral("date")).toString().left(10);
        auto add = [&](const char *st, const char *en, const char *title, const QJsonValue &room) {
            return QJsonObject{{"id", s.nextId(QStringLiteral("ab"))}, {"date", day}, {"startTime", st},
                               {"endTime", en}, {"title", title}, {"room", room}};
        };
        // The plan passes the checks of agendaReply as it stands: 30 + 90 + 90 + 150 + 60 = 420
        // minutes, no room used twice, and 12:30 to 13:30 left free. No room is booked until
        // publish.
        blocks = QJsonArray{add("09:00", "09:30", "Welcome and coffee", QJsonValue()),
                            add("09:30", "11:00", "Problem framing", "BRIEFING_ROOM"),
                            add("11:00", "12:30", "Experience tour", "AGILE_SPACE"),
                            add("13:30", "16:00", "Co-creation", "THINKING_SPACE"),
                            add("16:00", "17:00", "Wrap-up and next steps", "CONFERENCE_ROOM")};
        return HttpResponse::json(200, agendaReply(blocks));
    }
    if (seg.size() == 4 && r.method == "POST" && seg[3] == u"publish") {
        // Problems are settled before the first room is booked, so an agenda that fails its checks
        // books nothing.
        QJsonObject reply = agendaReply(blocks);
        if (!reply.value(QStringLiteral("summary")).toObject().value(QStringLiteral("podePublicar")).toBool())
            return errorReply(409, QStringLiteral("Fix the agenda's problems before publishing"));
        int published = 0;
        QJsonArray rejected;
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            QJsonObject b = blocks[i].toObject();
            // Blocks already booked are skipped, so publishing again is harmless and tries only
            // those added, changed or rejected since.
            if (!b.value(QStringLiteral("room")).isString() || b.contains(QStringLiteral("roomBookingId")))
                continue;
            // A room someone else holds at that time is not taken from them.
            const std::optional<QString> booked = bookRoom(s, c, *booking, b);
            // One refusal doesn't undo or stop the others. The block stays without a booking id,
            // so the next publish tries it again, and the reply is 200 with the refused blocks
            // listed.
            if (!booked) {
                rejected.append(QJsonObject{{"id", b.value(QStringLiteral("id"))},
                                            {"title", b.value(QStringLiteral("title"))},
                                            {"room", b.value(QStringLiteral("room"))}});
                continue;
            }
            b.insert(QStringLiteral("roomBookingId"), *booked);
            ++published;
            // b is a copy; without this line the booking id would be lost and a second publish
            // would try to book the same room again.
            blocks[i] = b;
        }
        // Computed again because the first reply was made before the blocks received their booking
        // ids.
        reply = agendaReply(blocks);
        reply.insert(QStringLiteral("published"), published);
        reply.insert(QStringLiteral("rejected"), rejected);
        return HttpResponse::json(200, reply);
    }
    if (seg.size() != 4)
        return std::nullopt;
    qsizetype index = -1;
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (blocks[i].toObject().value(QStringLiteral("id")).toString() == seg[3])
            index = i;
    if (index < 0)
        return errorReply(404, QStringLiteral("Block not found"));
    if (r.method == "DELETE") {
        // Released first, while the block and its booking id can still be read.
        releaseRoom(s, c, blocks[index].toObject());
        blocks.removeAt(index);
        return HttpResponse::json(200, agendaReply(blocks));
    }
    if (r.method == "PATCH") {
        if (!body)
            return errorReply(400, QStringLiteral("Invalid JSON body"));
        QJsonObject block = blocks[index].toObject();
        // checkBlock drops roomBookingId from the block it edits, so this copy is what still knows
        // the booked room. The release waits until the check has passed: a refused edit keeps its
        // room.
        const QJsonObject before = block;
        if (auto e = checkBlock(s, *body, block))
            return e;
        // A changed block gives its room back; the next publish books it again.
        releaseRoom(s, c, before);
        blocks[index] = block;
        return HttpResponse::json(200, agendaReply(blocks));
    }
    return std::nullopt;
}

// Picks the handler by the second path segment. Paths under bookings other than the share link,
// and unmatched budget or agenda paths, give an empty result instead of an error.
std::optional<HttpResponse> routeBudget(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() >= 2 && seg[1] == u"budget")
        return handleBudget(s, r, seg, c);
    if (seg.size() >= 2 && seg[1] == u"agenda")
        return handleAgenda(s, r, seg, c);
    // The public invite link of an engagement: a path on the public site.
    if (seg.size() == 4 && seg[1] == u"bookings" && seg[3] == u"share" && r.method == "POST") {
        QJsonObject *booking = visibleBooking(s, c, seg[2]);
        if (!booking)
            return errorReply(404, QStringLiteral("Booking not found"));
        QString &code = s.inviteCodes[seg[2]];
        // The code is made on the first request and kept, so sharing again returns the same path
        // and links already handed out stay valid.
        if (code.isEmpty())
            code = ServiceState::randomHex(6);
        return HttpResponse::json(200, QJsonObject{{"path", QStringLiteral("/convite/") + code}});
    }
    return std::nullopt;
}

// Fills budgets and agendas keyed by booking id, replacing an entry that has the same id. A
// missing section reads as an empty object and adds nothing. Entries are stored as given, so they
// must already have the shape the handlers use, with the budget's list under "items".
void loadBudgetSeed(ServiceState &s, const QJsonObject &seed)
{
    const QJsonObject budgets = seed.value(QStringLiteral("budgets")).toObject();
    for (auto it = budgets.begin(); it != budgets.end(); ++it)
        s.budgets.insert(it.key(), it.value().toObject());
    const QJsonObject agendas = seed.value(QStringLiteral("agendas")).toObject();
    for (auto it = agendas.begin(); it != agendas.end(); ++it)
        s.agendas.insert(it.key(), it.value().toArray());
}

} // namespace

// The groups are the three second path segments that routeBudget tests for; a route added there
// under another segment needs its name here as well.
RouteModule budgetModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("budget"), QStringLiteral("agenda"), QStringLiteral("bookings")};
    m.handle = &routeBudget;
    m.loadSeed = &loadBudgetSeed;
    return m;
}

} // namespace standin::detail
