// Area sign-off: the queue of the areas a user holds, the per-area records of one
// booking and the save of one area's checklist. Only a holder of an area writes its
// record; the fields a save may carry are fixed here, whatever the client sends.
#include "area_records.h"
#include "request_checks.h"
#include "service_modules.h"

#include <QJsonArray>

namespace standin::detail {

// Keeps the sign-off of each area of a booking in s.areaRecords and serves it as a queue, as the
// records of one booking, or as the reply to a save. The functions outside the unnamed namespace
// are shared helpers that name a record, read it, and decide who counts as a holder and who may
// look. Status is worked out from the signers on each read, so readers go through statusOf and not
// the stored status field. For a single booking, handleAreas finds it and checks maySee first;
// save then answers with recordJson, so writers and readers get the same shape.
QString recordKey(const QString &bookingId, const QString &area)
{
    return bookingId + u'/' + area;
}

// The pointer is writable and leads into s.bookings: save uses it to stamp the booking in place,
// so the list must not change while it is held.
QJsonObject *bookingById(ServiceState &s, const QString &id)
{
    for (QJsonObject &b : s.bookings)
        if (b.value(QStringLiteral("id")).toString() == id)
            return &b;
    return nullptr;
}

QList<const UserRecord *> holdersOf(const ServiceState &s, const QString &area)
{
    QList<const UserRecord *> out;
    // An inactive or unapproved account is left out even if it still lists the area, so it is
    // neither counted in the total nor shown as missing.
    for (const UserRecord &u : s.users)
        if (u.isActive && u.accessStatus == u"APPROVED" && u.areas.contains(area))
            out << &u;
    return out;
}

QStringList signersOf(const ServiceState &s, const QString &key)
{
    QStringList out;
    // The order is that of signing, because save appends; readers take the first entry as the one
    // who confirmed. A missing record gives an empty list.
    for (const QJsonValue &v : s.areaRecords.value(key).value(QStringLiteral("signers")).toArray())
        out << v.toString();
    return out;
}

QString statusOf(const ServiceState &s, const QString &key)
{
    // One signature of a holder signs the area; a request for changes stays until then.
    if (!signersOf(s, key).isEmpty())
        return QStringLiteral("READY");
    // Reached only with no signers; without a stored status, or without any record, the area
    // counts as PENDING.
    return s.areaRecords.value(key).value(QStringLiteral("status")).toString(QStringLiteral("PENDING"));
}

bool maySee(const Caller &c, const QJsonObject &booking)
{
    return c.isReviewer() || !c.user->areas.isEmpty()
        || booking.value(QStringLiteral("createdById")).toString() == c.user->id;
}

namespace {

// Engagements still on their way to the venue's calendar or on it.
bool inQueue(const QJsonObject &b)
{
    const QString status = b.value(QStringLiteral("status")).toString();
    return b.value(QStringLiteral("kind")).toString(QStringLiteral("ENGAGEMENT")) == u"ENGAGEMENT"
        && status != u"NOT_APPROVED" && status != u"CANCELLED";
}

// The record of one area of a booking, as every reader gets it.
QJsonObject recordJson(ServiceState &s, const QJsonObject &booking, const QString &area)
{
    const QString id = booking.value(QStringLiteral("id")).toString();
    const QString key = recordKey(id, area);
    const QJsonObject stored = s.areaRecords.value(key);
    const QStringList signers = signersOf(s, key);
    QJsonArray signedOffUsers;
    QJsonArray missing;
    const QList<const UserRecord *> holders = holdersOf(s, area);
    for (const QString &sid : signers)
        if (const UserRecord *u = s.userById(sid))
            signedOffUsers.append(QJsonObject{{QStringLiteral("id"), u->id}, {QStringLiteral("name"), u->name}});
    // Signers are read from the record and holders from the users, so the lists need not add up to
    // total: with holders A and B and signers A and C, who no longer holds the area, two have
    // signed, B is missing and total is 2.
    for (const UserRecord *u : holders)
        if (!signers.contains(u->id))
            missing.append(QJsonObject{{QStringLiteral("name"), u->name}});
    QJsonObject record{
        {QStringLiteral("area"), area},
        {QStringLiteral("status"), statusOf(s, key)},
        {QStringLiteral("required"), true},
        {QStringLiteral("progresso"),
         QJsonObject{{QStringLiteral("assinaram"), signedOffUsers},
                     {QStringLiteral("faltam"), missing},
                     {QStringLiteral("total"), int(holders.size())},
                     {QStringLiteral("semResponsavel"), holders.isEmpty()}}},
    };
    if (stored.contains(QStringLiteral("checklist")))
        record.insert(QStringLiteral("checklist"), stored.value(QStringLiteral("checklist")));
    // The brief comes from the booking, not from the area's record, so saving a checklist cannot
    // alter it.
    const QJsonValue brief = booking.value(QStringLiteral("areaBrief")).toObject().value(area);
    if (brief.isObject())
        record.insert(QStringLiteral("brief"), brief);
    if (!signers.isEmpty())
        if (const UserRecord *u = s.userById(signers.first()))
            record.insert(QStringLiteral("confirmedBy"), QJsonObject{{QStringLiteral("name"), u->name}});
    const QString requester = booking.value(QStringLiteral("requesterName")).toString();
    if (!requester.isEmpty())
        record.insert(QStringLiteral("requester"), QJsonObject{{QStringLiteral("name"), requester}});
    return record;
}

HttpResponse queue(ServiceState &s, const Caller &c)
{
    QStringList held;
    for (const QString &a : areaCodes())
        if (c.user->areas.contains(a))
            held << a;
    QJsonArray bookings;
    int waitingOnMe = 0, waitingOnRequester = 0, signedOff = 0;
    // Without a held area nothing would clear allSigned, and each booking in the queue would be
    // counted as signed off.
    if (!held.isEmpty()) {
        for (const QJsonObject &b : std::as_const(s.bookings)) {
            if (!inQueue(b))
                continue;
            const QString id = b.value(QStringLiteral("id")).toString();
            QJsonArray approvals;
            bool waits = false, asked = false, allSigned = true;
            for (const QString &a : areaCodes()) {
                const QJsonObject r = recordJson(s, b, a);
                // Lists every area, also those the caller does not hold; the flags below look at
                // held areas only. Where no checklist is stored the value is undefined, and
                // QJsonObject leaves the key out.
                approvals.append(QJsonObject{{QStringLiteral("area"), a},
                                             {QStringLiteral("status"), r.value(QStringLiteral("status"))},
                                             {QStringLiteral("checklist"), r.value(QStringLiteral("checklist"))}});
                if (!held.contains(a))
                    continue;
                const QString st = r.value(QStringLiteral("status")).toString();
                if (st != u"READY")
                    allSigned = false;
                // A request for changes waits on the requester, not on the caller. A booking can
                // count in both totals: with one held area at CHANGES_REQUESTED and another at
                // PENDING, asked and waits are both true.
                if (st == u"CHANGES_REQUESTED")
                    asked = true;
                else if (st != u"READY")
                    waits = true;
            }
            waitingOnMe += waits ? 1 : 0;
            waitingOnRequester += asked ? 1 : 0;
            signedOff += allSigned ? 1 : 0;
            QJsonObject entry;
            for (const char *k : {"id", "date", "startTime", "organizationName", "companyName"})
                if (b.contains(QLatin1String(k)))
                    entry.insert(QLatin1String(k), b.value(QLatin1String(k)));
            entry.insert(QStringLiteral("esperandoMim"), waits);
            entry.insert(QStringLiteral("areaApprovals"), approvals);
            Q_UNUSED(id);
            bookings.append(entry);
        }
    }
    return HttpResponse::json(
        200, QJsonObject{{QStringLiteral("areas"), QJsonArray::fromStringList(held)},
                         {QStringLiteral("bookings"), bookings},
                         {QStringLiteral("resumo"), QJsonObject{{QStringLiteral("esperandoMim"), waitingOnMe},
                                                                {QStringLiteral("esperandoSolicitante"), waitingOnRequester},
                                                                {QStringLiteral("assinados"), signedOff}}}});
}

// The checklist a save carries, or the reason it is refused.
std::variant<QJsonObject, QString> readChecklist(const QJsonValue &value)
{
    // An absent checklist is no error; save tests for the key itself and then leaves the stored
    // one alone.
    if (value.isUndefined())
        return QJsonObject();
    if (!value.isObject())
        return QStringLiteral("The checklist must be a map");
    const QJsonObject in = value.toObject();
    QJsonObject items;
    const QJsonValue iv = in.value(QStringLiteral("itens"));
    if (!iv.isUndefined() && !iv.isObject())
        return QStringLiteral("The checklist items must be a map");
    const QJsonObject io = iv.toObject();
    for (auto it = io.begin(); it != io.end(); ++it) {
        if (!it->isBool())
            return QStringLiteral("Checklist items must be true or false");
        items.insert(it.key(), *it);
    }
    QJsonObject fieldValues;
    const QJsonValue cv = in.value(QStringLiteral("campos"));
    if (!cv.isUndefined() && !cv.isObject())
        return QStringLiteral("The checklist fields must be a map");
    const QJsonObject co = cv.toObject();
    for (auto it = co.begin(); it != co.end(); ++it) {
        if (!it->isString() || it->toString().size() > 2000)
            return QStringLiteral("Checklist fields must be texts");
        fieldValues.insert(it.key(), *it);
    }
    const QJsonValue nv = in.value(QStringLiteral("notas"));
    if (!nv.isUndefined() && !nv.isString())
        return QStringLiteral("The notes must be a text");
    if (nv.toString().size() > 2000)
        return QStringLiteral("The notes are too long");
    // All three keys are set even when the client left them out, and unknown ones are dropped.
    // save relies on this: an absent campos arrives as an empty map and clears the stored fields.
    return QJsonObject{{QStringLiteral("itens"), items},
                       {QStringLiteral("campos"), fieldValues},
                       {QStringLiteral("notas"), nv.toString()}};
}

HttpResponse save(ServiceState &s, const HttpRequest &r, Caller &c, QJsonObject &booking, const QString &area)
{
    if (!c.user->areas.contains(area))
        return errorReply(403, QStringLiteral("Only the people who hold this area may sign it"));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("The body must be a JSON object"));
    if (isClosedBooking(booking))
        return closedBookingReply();
    if (auto bad = refuseFields(*body, {{"status", FieldRule::Text, 20}, {"checklist", FieldRule::Map}}))
        return *bad;
    const QJsonValue status = body->value(QStringLiteral("status"));
    // CHANGES_REQUESTED cannot be set through a save. Leaving the status out is allowed and
    // updates the checklist without touching the signatures.
    if (!status.isUndefined() && status.toString() != u"READY" && status.toString() != u"PENDING")
        return errorReply(400, QStringLiteral("The status must be READY or PENDING"));
    auto checklist = readChecklist(body->value(QStringLiteral("checklist")));
    if (auto *reason = std::get_if<QString>(&checklist))
        return errorReply(400, *reason);
    const QString key = recordKey(booking.value(QStringLiteral("id")).toString(), area);
    // All refusals come before this line, so a refused save changes nothing; the edits below go to
    // a copy that replaces the record in one step.
    QJsonObject stored = s.areaRecords.value(key);
    if (body->contains(QStringLiteral("checklist"))) {
        const QJsonObject in = std::get<QJsonObject>(checklist);
        QJsonObject kept = stored.value(QStringLiteral("checklist")).toObject();
        QJsonObject items = kept.value(QStringLiteral("itens")).toObject();
        const QJsonObject newItems = in.value(QStringLiteral("itens")).toObject();
        // Items are merged, so an omitted one keeps its value: stored a and b true with b false
        // sent gives a true, b false. Unticking therefore needs an explicit false.
        for (auto it = newItems.begin(); it != newItems.end(); ++it)
            items.insert(it.key(), *it);
        kept.insert(QStringLiteral("itens"), items);
        // The fields sent replace the stored ones: a field left out was cleared.
        kept.insert(QStringLiteral("campos"), in.value(QStringLiteral("campos")));
        kept.insert(QStringLiteral("notas"), in.value(QStringLiteral("notas")));
        stored.insert(QStringLiteral("checklist"), kept);
    }
    QStringList signers = signersOf(s, key);
    if (status.toString() == u"READY" && !signers.contains(c.user->id))
        signers << c.user->id;
    if (status.toString() == u"PENDING") {
        // Withdraws the caller's signature only. With signers A and B, B sending PENDING leaves A,
        // and statusOf still says READY; the PENDING stored next shows once no signer is left, in
        // place of any earlier request for changes.
        signers.removeAll(c.user->id);
        stored.insert(QStringLiteral("status"), QStringLiteral("PENDING"));
    }
    stored.insert(QStringLiteral("signers"), QJsonArray::fromStringList(signers));
    s.areaRecords.insert(key, stored);
    booking.insert(QStringLiteral("updatedAt"), s.nowText());
    return HttpResponse::json(200, recordJson(s, booking, area));
}

std::optional<HttpResponse> handleAreas(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() == 2 && r.method == "GET")
        return queue(s, c);
    if (seg.size() < 3 || seg.size() > 4)
        return std::nullopt;
    // The journey module shares the areas group. Without this test a PUT on that path would be
    // answered here as an unknown area.
    if (seg.size() == 4 && seg[3] == u"journey")
        return std::nullopt;
    // Someone else's booking answers exactly as an unknown one, so identifiers cannot
    // be probed.
    QJsonObject *booking = bookingById(s, seg[2]);
    if (booking && !maySee(c, *booking))
        booking = nullptr;
    if (seg.size() == 3 && r.method == "GET") {
        if (!booking)
            return errorReply(404, QStringLiteral("Booking not found"));
        QJsonArray data;
        for (const QString &a : areaCodes())
            data.append(recordJson(s, *booking, a));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("data"), data}});
    }
    if (seg.size() == 4 && r.method == "PUT") {
        // Tested before the booking, so a wrong area gets the same answer whether or not the
        // booking exists.
        if (!areaCodes().contains(seg[3]))
            return errorReply(404, QStringLiteral("Unknown area"));
        if (!booking)
            return errorReply(404, QStringLiteral("Booking not found"));
        return save(s, r, c, *booking, seg[3]);
    }
    return std::nullopt;
}

// "areaRecords": "<booking>/<AREA>" to {"status", "checklist", "signers": [user ids]}.
void loadAreasSeed(ServiceState &s, const QJsonObject &seed)
{
    const QJsonObject records = seed.value(QStringLiteral("areaRecords")).toObject();
    // Keys are taken as they stand and must have the form recordKey builds, or the record is never
    // found. A value that is no object becomes an empty record, which reads as PENDING.
    for (auto it = records.begin(); it != records.end(); ++it)
        s.areaRecords.insert(it.key(), it->toObject());
}

} // namespace

const RouteModule &areasModule()
{
    // Built once, on the first call; the reference stays valid until the program ends.
    static const RouteModule module{{QStringLiteral("areas")}, &handleAreas, {}, nullptr, &loadAreasSeed};
    return module;
}

} // namespace standin::detail
