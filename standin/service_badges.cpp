// Guest invitations and the public guest pages: attendee badges with the image-rights
// consent, and event invitation pages. Public routes take no session and answer only
// what a guest holding the link may see.
#include "request_checks.h"
#include "service_modules.h"

#include "models/invitation.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

namespace standin::detail {

namespace {

// A larger limit is lowered to this, not refused: limit=500 returns at most 100 rows.
constexpr int kMaxPage = 100;
// The error text in handleInvitations spells out 30, so a change here must be made there too.
constexpr int kMaxExpiryDays = 30;

// Points straight into s.bookings, so that a caller can write its change back. The reference goes
// stale as soon as the list gains or loses an entry; use it within the one request and don't keep
// it.
struct AttendeeRef
{
    // Null means no attendee matched; index has no meaning then.
    QJsonObject *booking = nullptr;
    int index = -1;
};

// By attendee id or short code; codes are compared without regard to case, as guests
// type them from paper.
AttendeeRef findAttendee(ServiceState &s, const QString &code)
{
    // A missing id or shortCode reads as an empty string, so without this check an empty code
    // would match the first attendee who lacks one of them.
    if (code.isEmpty())
        return {};
    // Iterates by non-const reference because the address of the stored booking is returned; a
    // copy would leave the caller with a dangling pointer.
    for (QJsonObject &b : s.bookings) {
        const QJsonArray attendees = b.value(QStringLiteral("attendees")).toArray();
        for (int i = 0; i < attendees.size(); ++i) {
            const QJsonObject a = attendees[i].toObject();
            if (a.value(QStringLiteral("id")).toString() == code
                || a.value(QStringLiteral("shortCode")).toString().compare(code, Qt::CaseInsensitive) == 0)
                return {&b, i};
        }
    }
    return {};
}

// Decides for both guest routes whether the visit is over: cancelled, turned down, or dated before
// the venue's today.
bool visitClosed(const ServiceState &s, const QJsonObject &booking)
{
    const QString status = booking.value(QStringLiteral("status")).toString();
    if (status == u"CANCELLED" || status == u"NOT_APPROVED")
        return true;
    // A date text ending in Z is read in UTC and its day taken there, so midnight UTC on the 10th
    // stays the 10th whatever zone the server runs in.
    const QDate day = QDateTime::fromString(booking.value(QStringLiteral("date")).toString(), Qt::ISODateWithMs).date();
    // The comparison is strict, so a visit dated today is still open. A date that can't be read
    // doesn't close the visit.
    return day.isValid() && day < s.venueToday();
}

// Only what the guest's own page needs: no e-mail, no other attendees, no review data.
QJsonObject publicAttendee(const QJsonObject &booking, const QJsonObject &a)
{
    // The reply is built up field by field, not copied and trimmed, so a field added to the stored
    // attendee later stays private until it is named here.
    QJsonObject out{{QStringLiteral("id"), a.value(QStringLiteral("id"))},
                    {QStringLiteral("name"), a.value(QStringLiteral("name"))},
                    {QStringLiteral("imageRightsAccepted"), a.value(QStringLiteral("imageRightsAccepted")).toBool()}};
    // Optional fields are left out when the attendee has none, instead of being sent as null.
    for (const char *key : {"shortCode", "position", "role"})
        if (a.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), a.value(QLatin1String(key)));
    // companyName is the fallback when organizationName is absent or not a string. An
    // organizationName that is present but empty is kept as it is.
    const QString company = booking.value(QStringLiteral("organizationName")).toString(
        booking.value(QStringLiteral("companyName")).toString());
    QJsonObject visit{{QStringLiteral("id"), booking.value(QStringLiteral("id"))},
                      {QStringLiteral("companyName"), company},
                      {QStringLiteral("date"), booking.value(QStringLiteral("date"))}};
    // The visit's own end goes with it, so the guest's badge ends when the hosts' do.
    for (const char *key : {"startTime", "endTime", "duration"})
        if (booking.contains(QLatin1String(key)))
            visit.insert(QLatin1String(key), booking.value(QLatin1String(key)));
    out.insert(QStringLiteral("booking"), visit);
    return out;
}

// Serves the attendee page and the consent post. nullopt means the path isn't an attendee one and
// no answer was given; past the first check each path ends in a reply. The lookup comes before the
// method check, so an unknown code gives 404 for any method.
std::optional<HttpResponse> attendeeRoutes(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    // /api/bookings/attendee/<code>[/image-rights]; an empty code never matches.
    if (seg.size() < 3 || seg[2] != u"attendee")
        return std::nullopt;
    // A path without a code gets an empty one, which findAttendee refuses, so it ends in the same
    // 404 as a wrong code.
    const QString code = seg.size() >= 4 ? seg[3] : QString();
    const bool consent = seg.size() == 5 && seg[4] == u"image-rights";
    if (seg.size() > 5 || (seg.size() == 5 && !consent))
        return errorReply(404, QStringLiteral("Not found"));
    const AttendeeRef ref = findAttendee(s, code);
    if (!ref.booking)
        return errorReply(404, QStringLiteral("Attendee not found"));
    // Both values are copies of the stored JSON. Changing them has no effect on the booking until
    // they are written back below.
    QJsonArray attendees = ref.booking->value(QStringLiteral("attendees")).toArray();
    QJsonObject a = attendees[ref.index].toObject();

    if (!consent) {
        if (r.method != "GET")
            return errorReply(405, QStringLiteral("Method not allowed"));
        if (visitClosed(s, *ref.booking))
            return errorReply(410, QStringLiteral("This invite is no longer valid"));
        return HttpResponse::json(200, publicAttendee(*ref.booking, a));
    }
    if (r.method != "POST")
        return errorReply(405, QStringLiteral("Method not allowed"));
    // Checked before the repeat case, so once a visit is closed the answer is 409 even to a guest
    // who had already agreed.
    if (visitClosed(s, *ref.booking))
        return errorReply(409, QStringLiteral("This visit no longer takes consent"));
    // A second post keeps the time of the first consent and reports it; the stored record isn't
    // touched.
    if (a.value(QStringLiteral("imageRightsAccepted")).toBool())
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("alreadyAccepted"), true},
                                                   {QStringLiteral("acceptedAt"), a.value(QStringLiteral("imageRightsAcceptedAt"))}});
    a.insert(QStringLiteral("imageRightsAccepted"), true);
    a.insert(QStringLiteral("imageRightsAcceptedAt"), s.nowText());
    // The write goes back level by level: attendee into the array, then the array into the
    // booking. Leaving out either step would lose the consent while the reply still reported
    // success.
    attendees[ref.index] = a;
    ref.booking->insert(QStringLiteral("attendees"), attendees);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("alreadyAccepted"), false},
                                               {QStringLiteral("acceptedAt"), a.value(QStringLiteral("imageRightsAcceptedAt"))}});
}

// Per client address: a guest opens their page, gives consent and looks at an event a
// handful of times, so thirty a minute leaves room for reloads, while trying codes or
// identifiers from one address stays slow.
constexpr int kGuestLookupsPerMinute = 30;
constexpr qint64 kGuestWindowMs = 60 * 1000;

// Counts this request against its address; true when the address has used its share.
bool guestLookupRefused(ServiceState &s, const HttpRequest &r)
{
    // Requests without a peer address share one allowance under this key.
    const QString address = r.peerAddress.isEmpty() ? QStringLiteral("local") : r.peerAddress;
    const QDateTime from = s.now().addMSecs(-kGuestWindowMs);
    // The sweep covers the other addresses too and drops those with no recent request, so the map
    // doesn't keep an entry for every address ever seen.
    for (auto it = s.guestLookups.begin(); it != s.guestLookups.end();) {
        it->removeIf([&](const QDateTime &t) { return t <= from; });
        it = it->isEmpty() ? s.guestLookups.erase(it) : std::next(it);
    }
    // Must come after the sweep: the lookup creates an empty entry for a new address, and the
    // sweep would erase it and leave this reference dangling.
    QList<QDateTime> &seen = s.guestLookups[address];
    // A refused request isn't recorded, so retrying doesn't prolong the block. Thirty requests at
    // second 0 block the address until second 60, when they drop out of the window together.
    if (seen.size() >= kGuestLookupsPerMinute)
        return true;
    seen << s.now();
    return false;
}

// Reads seg[1] unchecked, so the caller must pass at least two path segments. nullopt hands the
// path back unanswered.
std::optional<HttpResponse> handleGuestPages(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    // Other paths below the same two groups reach this handler as well; they must not use up a
    // guest's allowance.
    const bool guestRoute = (seg[1] == u"bookings" && seg.size() >= 3 && seg[2] == u"attendee")
                            || (seg[1] == u"public" && seg.size() >= 3 && seg[2] == u"event");
    // Counted before any lookup, so wrong codes cost as much as right ones.
    if (guestRoute && guestLookupRefused(s, r))
        return errorReply(429, QStringLiteral("Too many requests from this address. Try again in a minute."));
    if (seg[1] == u"bookings")
        return attendeeRoutes(s, r, seg);
    if (seg.size() == 4 && seg[2] == u"event" && r.method == "GET") {
        // Event codes are compared exactly, case included, unlike an attendee's short code.
        for (const QJsonObject &e : std::as_const(s.publicEvents))
            if (!seg[3].isEmpty() && e.value(QStringLiteral("code")).toString() == seg[3]) {
                // Works on a copy, as removing the code from the stored event would make it
                // unreachable for the next guest. The remaining fields go out as stored, so
                // whatever is added to an event becomes public.
                QJsonObject out = e;
                out.remove(QStringLiteral("code"));
                return HttpResponse::json(200, out);
            }
        return errorReply(404, QStringLiteral("Event not found"));
    }
    return std::nullopt;
}

// Takes the invitation by value and adds the creator to that copy, so stored invitations hold just
// createdById and the name and e-mail are looked up anew for each reply. An unknown creator leaves
// createdBy out.
QJsonObject withCreator(const ServiceState &s, QJsonObject inv)
{
    const QJsonObject user = s.userJsonById(inv.value(QStringLiteral("createdById")).toString());
    if (!user.isEmpty())
        inv.insert(QStringLiteral("createdBy"), QJsonObject{{QStringLiteral("id"), user.value(QStringLiteral("id"))},
                                                            {QStringLiteral("name"), user.value(QStringLiteral("name"))},
                                                            {QStringLiteral("email"), user.value(QStringLiteral("email"))}});
    return inv;
}

// Three outcomes: the fallback when the parameter is absent, its value when it is a whole number
// from 0 up, and nullopt when it is present but unusable, such as "abc" or "-5".
std::optional<int> intParam(const QUrlQuery &q, const QString &key, int fallback)
{
    if (!q.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int v = q.queryItemValue(key).toInt(&ok);
    return ok && v >= 0 ? std::optional<int>(v) : std::nullopt;
}

std::optional<HttpResponse> handleInvitations(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() > 3)
        return std::nullopt;
    // Placed before the method and path are looked at, so a non-admin gets 403 even for a path
    // that an admin would find unhandled.
    if (!c.isAdmin())
        return errorReply(403, QStringLiteral("Only administrators manage invitations"));
    const QByteArray method = r.method;

    if (seg.size() == 2 && method == "GET") {
        const auto limit = intParam(r.query(), QStringLiteral("limit"), 20);
        const auto offset = intParam(r.query(), QStringLiteral("offset"), 0);
        if (!limit || !offset)
            return errorReply(400, QStringLiteral("limit and offset must be whole numbers"));
        QJsonArray page;
        // With 130 invitations, offset 120 and limit 50, end is min(130, 170) = 130 and ten rows
        // are returned. An offset beyond the list gives an empty page, still with the full total.
        const int end = std::min<int>(s.invitations.size(), *offset + std::min(*limit, kMaxPage));
        for (int i = *offset; i < end; ++i)
            page.append(withCreator(s, s.invitations[i]));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("invitations"), page},
                                                   {QStringLiteral("total"), int(s.invitations.size())}});
    }
    if (seg.size() == 2 && method == "POST") {
        const auto body = jsonBody(r);
        if (!body)
            return errorReply(400, QStringLiteral("The body must be a JSON object"));
        // Unknown fields are refused rather than ignored, so a misspelt name doesn't pass
        // unnoticed.
        for (auto it = body->begin(); it != body->end(); ++it)
            if (it.key() != u"email" && it.key() != u"expiresInDays")
                return errorReply(400, QStringLiteral("Unknown field: ") + it.key());
        std::optional<QString> email;
        if (body->contains(QStringLiteral("email"))) {
            // The address may be left out, but an explicit null is refused since it isn't a
            // string.
            const QJsonValue v = body->value(QStringLiteral("email"));
            static const QRegularExpression shape(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"));
            if (!v.isString() || !shape.match(v.toString()).hasMatch() || v.toString().size() > 254)
                return errorReply(400, QStringLiteral("Invalid email address"));
            email = v.toString();
        }
        const QJsonValue days = body->value(QStringLiteral("expiresInDays"));
        // Read as a double so that fractions can be told apart: 7.0 passes as 7, 2.5 is refused. A
        // missing or non-numeric value fails the isDouble test.
        const double d = days.toDouble(-1);
        if (!days.isDouble() || d != std::floor(d) || d < 1 || d > kMaxExpiryDays)
            return errorReply(400, QStringLiteral("expiresInDays must be a whole number from 1 to 30"));
        QJsonObject inv{{QStringLiteral("id"), s.nextId(QStringLiteral("inv-"))},
                        {QStringLiteral("token"), ServiceState::randomHex(16)},
                        {QStringLiteral("expiresAt"), s.now().addDays(int(d)).toUTC().toString(Qt::ISODateWithMs)},
                        {QStringLiteral("usedAt"), QJsonValue()},
                        {QStringLiteral("isActive"), true},
                        {QStringLiteral("createdById"), c.user->id},
                        {QStringLiteral("createdAt"), s.nowText()}};
        if (email)
            inv.insert(QStringLiteral("email"), *email);
        // Tests the same form that the reply carries, creator included, and does so before the
        // list is changed, so a rejected invitation leaves nothing behind but a used id.
        if (auto problem = undecodable<Invitation>(withCreator(s, inv)))
            return errorReply(400, *problem);
        // New entries go to the front, so the first page shows them ahead of the seeded ones.
        s.invitations.prepend(inv);
        return HttpResponse::json(201, QJsonObject{{QStringLiteral("invitation"), withCreator(s, inv)}});
    }
    return std::nullopt;
}

// Seed times are offsets from now, so the demo always has live and expired entries.
void loadBadgeSeed(ServiceState &s, const QJsonObject &seed)
{
    // Read once, so that the times derived below are consistent with each other.
    const QDateTime now = s.now().toUTC();
    for (const QJsonValue &v : seed.value(QStringLiteral("invitations")).toArray()) {
        QJsonObject inv = v.toObject();
        // take() reads the helper field and removes it, so the stored entry has absolute times and
        // no offsets.
        const int created = inv.take(QStringLiteral("createdDaysAgo")).toInt(1);
        const int expires = inv.take(QStringLiteral("expiresInDays")).toInt(7);
        const QJsonValue used = inv.take(QStringLiteral("usedDaysAgo"));
        inv.insert(QStringLiteral("createdAt"), now.addDays(-created).toString(Qt::ISODateWithMs));
        // Expiry counts from creation, not from now: created 10 days ago with 7 days to run gives
        // 7 - 10 = -3, expired three days ago. The defaults 1 and 7 leave six days.
        inv.insert(QStringLiteral("expiresAt"), now.addDays(expires - created).toString(Qt::ISODateWithMs));
        inv.insert(QStringLiteral("usedAt"), used.isDouble() ? QJsonValue(now.addDays(-used.toInt()).toString(Qt::ISODateWithMs))
                                                             : QJsonValue());
        s.invitations << inv;
    }
    for (const QJsonValue &v : seed.value(QStringLiteral("publicEvents")).toArray()) {
        QJsonObject e = v.toObject();
        const QDate first = now.date().addDays(e.take(QStringLiteral("dayOffset")).toInt(14));
        const int days = e.take(QStringLiteral("days")).toInt(1);
        e.insert(QStringLiteral("date"), first.toString(Qt::ISODate));
        // endDate is the last day itself: three days from the 10th end on the 12th. A one-day
        // event has none.
        if (days > 1)
            e.insert(QStringLiteral("endDate"), first.addDays(days - 1).toString(Qt::ISODate));
        QJsonArray agenda;
        for (const QJsonValue &b : e.value(QStringLiteral("agenda")).toArray()) {
            QJsonObject block = b.toObject();
            // The block's day counts from 0, so 0 or a missing value is the first day and 1 the
            // day after.
            block.insert(QStringLiteral("date"), first.addDays(block.take(QStringLiteral("day")).toInt()).toString(Qt::ISODate));
            agenda.append(block);
        }
        e.insert(QStringLiteral("agenda"), agenda);
        s.publicEvents << e;
    }
}

} // namespace

// Draws until it finds a code no stored attendee has. Codes handed out but not yet saved are
// unknown here, so save one before relying on the next to differ from it.
QString newAttendeeShortCode(const ServiceState &s)
{
    // No 0/O, 1/I/L or U: guests type the code from paper.
    static const QString kAlphabet = QStringLiteral("23456789ABCDEFGHJKMNPQRSTVWXYZ");
    // Collected in upper case because findAttendee ignores case: two codes differing just in case
    // would lead to the same guest.
    QSet<QString> taken;
    for (const QJsonObject &b : s.bookings)
        for (const QJsonValue &a : b.value(QStringLiteral("attendees")).toArray())
            taken.insert(a.toObject().value(QStringLiteral("shortCode")).toString().toUpper());
    for (;;) {
        QString code;
        // Ten draws from 30 characters allow about 5.9 × 10^14 codes, so the outer loop seldom
        // runs twice. The system generator is used because knowing a code is what opens a guest's
        // page.
        for (int i = 0; i < 10; ++i)
            code += kAlphabet[int(QRandomGenerator::system()->bounded(quint32(kAlphabet.size())))];
        if (!taken.contains(code))
            return code;
    }
}

QString newAttendeeId(const ServiceState &s)
{
    // Compared exactly, without upper-casing, as findAttendee does for ids.
    QSet<QString> taken;
    for (const QJsonObject &b : s.bookings)
        for (const QJsonValue &a : b.value(QStringLiteral("attendees")).toArray())
            taken.insert(a.toObject().value(QStringLiteral("id")).toString());
    for (;;) {
        // 96 random bits: well beyond the short code's, and no order to walk.
        const QString id = QStringLiteral("a-") + ServiceState::randomHex(12);
        if (!taken.contains(id))
            return id;
    }
}

// Connects the two handlers: invitations go to handleInvitations with a caller, guest paths to
// handleGuestPages without one. "bookings" is also a group of bookingReviewModule; the guest
// handler answers just the attendee paths in it and returns nullopt for the rest.
RouteModule badgesModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("invitations")};
    m.handle = &handleInvitations;
    m.publicGroups = {QStringLiteral("bookings"), QStringLiteral("public")};
    m.handlePublic = &handleGuestPages;
    m.loadSeed = &loadBadgeSeed;
    return m;
}

} // namespace standin::detail
