/*
 * Tickets live in `s.tickets` in a stored form that names people by id, and `expandTicket` builds
 * the form a given reader gets, at the moment of reading. Requests enter through `handleTickets`,
 * which filters on the stored form and expands last, because expansion removes the ids the filters
 * need. Creation checks the whole body before it changes the list, then stores, audits and
 * announces the ticket in that order. Seed loading turns relative ages into timestamps, which the
 * list order depends on.
 */
#include "request_checks.h"
#include "service_modules.h"
#include "wire_names.h"

#include "models/ticket.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

// Support tickets: the list (with search) and one ticket for whoever may see them, and
// the creation of a ticket with its attachments. Requesters see their own tickets;
// staff (acting as ADMIN or SUPPORT) see every ticket and the internal notes.
namespace standin::detail {

namespace {

// The text after this prefix is used whole as the key into `s.files`, so the closing slash belongs
// to it.
const QString kTicketFilesPrefix = QStringLiteral("/api/upload/files/");
constexpr int kMaxAttachments = 6;
// Title and description limits count UTF-16 units of the text as sent, including blanks at either
// end.
constexpr int kMaxTitle = 200;
constexpr int kMaxDescription = 10000;

const QStringList kCategories = {QStringLiteral("BUG"), QStringLiteral("FEATURE_REQUEST"),
                                 QStringLiteral("QUESTION"), QStringLiteral("IMPROVEMENT"),
                                 QStringLiteral("OTHER")};
const QStringList kPriorities = {QStringLiteral("LOW"), QStringLiteral("MEDIUM"), QStringLiteral("HIGH"),
                                 QStringLiteral("URGENT")};
const QStringList kPlatforms = {QStringLiteral("WINDOWS"), QStringLiteral("LINUX"), QStringLiteral("MACOS"),
                                QStringLiteral("ANDROID"), QStringLiteral("IOS"), QStringLiteral("WEB")};

// A stored ticket as the clients read it: people as full records, each message with its
// ticket id and author, internal notes only for staff, and the counts summary.
QJsonObject expandTicket(const ServiceState &s, QJsonObject t, bool staff)
{
    // `t` is a copy, so `take` can replace the id with a person record while the stored ticket
    // keeps its id.
    t.insert(QStringLiteral("createdBy"), s.userJsonById(t.take(QStringLiteral("createdById")).toString()));
    const QString assignee = t.take(QStringLiteral("assignedToId")).toString();
    // An unassigned ticket gets an explicit JSON null, so the `assignedTo` key is present either
    // way.
    t.insert(QStringLiteral("assignedTo"), assignee.isEmpty() ? QJsonValue() : QJsonValue(s.userJsonById(assignee)));
    QJsonArray messages;
    for (const QJsonValue &v : t.value(QStringLiteral("messages")).toArray()) {
        QJsonObject m = v.toObject();
        if (m.value(QStringLiteral("isInternal")).toBool() && !staff)
            continue;
        m.insert(QStringLiteral("ticketId"), t.value(QStringLiteral("id")));
        if (m.contains(QStringLiteral("authorId")))
            m.insert(QStringLiteral("author"), s.userJsonById(m.take(QStringLiteral("authorId")).toString()));
        // A message without its own change time counts as last changed when it was created.
        if (!m.contains(QStringLiteral("updatedAt")))
            m.insert(QStringLiteral("updatedAt"), m.value(QStringLiteral("createdAt")));
        messages.append(m);
    }
    t.insert(QStringLiteral("messages"), messages);
    const QJsonArray attachments = t.value(QStringLiteral("attachments")).toArray();
    // Writing the array back gives a ticket without attachments an empty list instead of a missing
    // key.
    t.insert(QStringLiteral("attachments"), attachments);
    // The message count is taken after filtering: with three messages of which one is internal,
    // staff read 3 and a requester reads 2, so the number gives no hint of hidden notes.
    t.insert(QStringLiteral("_count"), QJsonObject{{QStringLiteral("messages"), messages.size()},
                                                   {QStringLiteral("attachments"), attachments.size()}});
    // The device facts travel to staff only: they describe the requester's machine.
    if (!staff)
        t.remove(QStringLiteral("deviceInfo"));
    return t;
}

// Needs the stored form: `expandTicket` takes `createdById` away, and the ownership test would
// then fail for the requester.
bool visibleTo(const QJsonObject &t, const Caller &c)
{
    return c.isSupportStaff() || str(t, "createdById") == c.user->id;
}

bool matches(const ServiceState &s, const QJsonObject &t, const QString &search)
{
    if (search.isEmpty())
        return true;
    const auto has = [&](const QString &text) { return text.contains(search, Qt::CaseInsensitive); };
    if (has(str(t, "title")) || has(str(t, "description")) || has(str(t, "reference")))
        return true;
    // The requester's name is looked up only when the ticket's own texts did not match.
    const QJsonObject creator = s.userJsonById(str(t, "createdById"));
    return has(str(creator, "name"));
}

// Takes the later of the ticket's own `updatedAt` and its newest message, so a reply moves a
// ticket up the list even if `updatedAt` was left alone.
QDateTime lastActivity(const QJsonObject &t)
{
    QDateTime at = QDateTime::fromString(str(t, "updatedAt"), Qt::ISODateWithMs);
    for (const QJsonValue &v : t.value(QStringLiteral("messages")).toArray()) {
        const QDateTime m = QDateTime::fromString(str(v.toObject(), "createdAt"), Qt::ISODateWithMs);
        if (m > at)
            at = m;
    }
    return at;
}

// The reason an attachment description is refused, or nothing when it is sound. Only
// files this service stored are accepted, so a ticket never points anywhere else.
std::optional<QString> attachmentFault(const ServiceState &s, const QJsonValue &value)
{
    if (!value.isObject())
        return QStringLiteral("Each attachment must be an object");
    const QJsonObject a = value.toObject();
    // The object is later stored with whatever keys it has, so unknown ones are refused here; a
    // client cannot send its own `id` or `uploadedById`.
    for (auto it = a.begin(); it != a.end(); ++it)
        if (it.key() != u"fileName" && it.key() != u"fileUrl" && it.key() != u"fileSize" && it.key() != u"mimeType")
            return QStringLiteral("Field not allowed in an attachment: ") + it.key();
    if (!a.value(QStringLiteral("fileName")).isString() || str(a, "fileName").isEmpty())
        return QStringLiteral("An attachment needs a fileName");
    if (!a.value(QStringLiteral("mimeType")).isString())
        return QStringLiteral("An attachment needs a mimeType");
    const QJsonValue size = a.value(QStringLiteral("fileSize"));
    // JSON numbers arrive as doubles, so wholeness is tested by value: 2048 and 2048.0 pass, 20.5
    // and -1 do not.
    if (!size.isDouble() || size.toDouble() < 0 || size.toDouble() != std::floor(size.toDouble()))
        return QStringLiteral("An attachment needs a whole fileSize");
    const QString url = str(a, "fileUrl");
    // For "/api/upload/files/abc" the key looked up is "abc"; the prefix alone is not enough, the
    // file must be known to `s.files`.
    if (!a.value(QStringLiteral("fileUrl")).isString() || !url.startsWith(kTicketFilesPrefix)
        || !s.files.contains(url.mid(kTicketFilesPrefix.size())))
        return QStringLiteral("An attachment must be a file uploaded to this service");
    return std::nullopt;
}

// Who hears about a ticket: its requester, its assignee and every staff member.
QStringList audienceOf(const ServiceState &s, const QJsonObject &stored)
{
    QStringList to;
    // Holding a support role is not enough here: the account must be active and have a session
    // acting in such a role.
    for (const UserRecord &u : s.users)
        if (u.isActive && actsAsSupportStaff(s, u))
            to << u.id;
    // The requester or assignee may already be in the list as staff; the `contains` test keeps
    // them from getting the same event twice.
    for (const QString &id : {str(stored, "createdById"), str(stored, "assignedToId")})
        if (!id.isEmpty() && !to.contains(id))
            to << id;
    return to;
}

HttpResponse createTicket(ServiceState &s, const HttpRequest &r, Caller &c)
{
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid body"));
    static const QStringList kWritable = {QStringLiteral("title"),    QStringLiteral("description"),
                                          QStringLiteral("category"), QStringLiteral("priority"),
                                          QStringLiteral("platform"), QStringLiteral("deviceInfo"),
                                          QStringLiteral("attachments")};
    // Refusing unknown keys keeps fields the service sets itself, such as `status`, `reference` or
    // `createdById`, out of the client's hands.
    for (auto it = body->begin(); it != body->end(); ++it)
        if (!kWritable.contains(it.key()))
            return errorReply(400, QStringLiteral("Field not allowed: ") + it.key());
    const QJsonValue title = body->value(QStringLiteral("title"));
    const QJsonValue description = body->value(QStringLiteral("description"));
    // Trimming serves only the emptiness test; the title is stored as it was sent.
    if (!title.isString() || title.toString().trimmed().isEmpty() || title.toString().size() > kMaxTitle)
        return errorReply(400, QStringLiteral("A title is required"));
    if (!description.isString() || description.toString().trimmed().isEmpty()
        || description.toString().size() > kMaxDescription)
        return errorReply(400, QStringLiteral("A description is required"));
    // A missing or non-string value becomes an empty string, which is in neither list, so both
    // fields are mandatory without a separate check.
    const QString category = body->value(QStringLiteral("category")).toString();
    const QString priority = body->value(QStringLiteral("priority")).toString();
    if (!kCategories.contains(category))
        return errorReply(400, QStringLiteral("Invalid category"));
    if (!kPriorities.contains(priority))
        return errorReply(400, QStringLiteral("Invalid priority"));
    if (body->contains(QStringLiteral("platform"))
        && !kPlatforms.contains(body->value(QStringLiteral("platform")).toString()))
        return errorReply(400, QStringLiteral("Invalid platform"));
    if (body->contains(QStringLiteral("deviceInfo")) && !body->value(QStringLiteral("deviceInfo")).isObject())
        return errorReply(400, QStringLiteral("deviceInfo must be an object"));
    // The limit counts UTF-8 bytes of the compact JSON. An absent `deviceInfo` becomes an empty
    // object of two bytes and passes.
    if (QJsonDocument(body->value(QStringLiteral("deviceInfo")).toObject()).toJson(QJsonDocument::Compact).size() > 8192)
        return errorReply(400, QStringLiteral("deviceInfo is too large"));
    QJsonArray attachments;
    if (body->contains(QStringLiteral("attachments"))) {
        const QJsonValue list = body->value(QStringLiteral("attachments"));
        if (!list.isArray())
            return errorReply(400, QStringLiteral("attachments must be a list"));
        if (list.toArray().size() > kMaxAttachments)
            return errorReply(400, QStringLiteral("At most 6 attachments"));
        for (const QJsonValue &v : list.toArray()) {
            // The first bad attachment refuses the whole request, and no ticket has been stored
            // yet.
            if (auto fault = attachmentFault(s, v))
                return errorReply(400, *fault);
            QJsonObject a = v.toObject();
            a.insert(QStringLiteral("id"), s.nextId(QStringLiteral("ta-")));
            a.insert(QStringLiteral("uploadedById"), c.user->id);
            a.insert(QStringLiteral("createdAt"), s.nowText());
            attachments.append(a);
        }
    }

    // The next reference follows the highest number in use, not the list size, so gaps do no harm.
    // `mid(4)` skips "SUP-": "SUP-0041" gives 41 and the new ticket becomes "SUP-0042". An empty
    // list starts at "SUP-0001", and four digits are a minimum, so 10000 is written in full.
    int highest = 0;
    for (const QJsonObject &t : std::as_const(s.tickets))
        highest = std::max(highest, str(t, "reference").mid(4).toInt());
    // Read once so that `createdAt` and `updatedAt` of a new ticket are identical.
    const QString now = s.nowText();
    QJsonObject stored{{QStringLiteral("id"), s.nextId(QStringLiteral("t-"))},
                       {QStringLiteral("reference"), QStringLiteral("SUP-%1").arg(highest + 1, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("status"), QStringLiteral("OPEN")},
                       {QStringLiteral("priority"), priority},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("createdById"), c.user->id},
                       {QStringLiteral("attachments"), attachments},
                       {QStringLiteral("messages"), QJsonArray()},
                       {QStringLiteral("createdAt"), now},
                       {QStringLiteral("updatedAt"), now},
                       {QStringLiteral("closedAt"), QJsonValue()}};
    if (body->contains(QStringLiteral("platform")))
        stored.insert(QStringLiteral("platform"), body->value(QStringLiteral("platform")));
    if (body->contains(QStringLiteral("deviceInfo")))
        stored.insert(QStringLiteral("deviceInfo"), body->value(QStringLiteral("deviceInfo")));
    // The trial decoding uses the staff form, which leaves nothing out, and comes before storing,
    // so a ticket the `Ticket` model cannot read never enters the list.
    if (auto problem = undecodable<Ticket>(expandTicket(s, stored, true)))
        return errorReply(400, *problem);
    // Must come before `emitTicketEvent`, which finds the ticket by id in this list. Prepending
    // also puts newer tickets first when the list's stable sort meets equal times.
    s.tickets.prepend(stored);
    s.audit(c, QStringLiteral("CREATE"), QStringLiteral("TICKET"), str(stored, "id"),
            QStringLiteral("Ticket created: ") + title.toString());
    emitTicketEvent(s, QStringLiteral("ticket_created"), str(stored, "id"));
    return HttpResponse::json(201, expandTicket(s, stored, c.isSupportStaff()));
}

// An empty optional means the request is not answered here, while a reply, even an error, settles
// it. `seg` must hold at least two segments, as `seg[1]` is read unconditionally.
std::optional<HttpResponse> handleTickets(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg[1] != u"tickets" || seg.size() > 3)
        return std::nullopt;
    const bool staff = c.isSupportStaff();
    if (seg.size() == 2 && r.method == "POST") {
        if (!c.opensTickets())
            return errorReply(403, QStringLiteral("The kiosk account cannot open tickets"));
        return createTicket(s, r, c);
    }
    if (r.method != "GET")
        return std::nullopt;
    if (seg.size() == 2) {
        // Without a `search` parameter this is empty, and `matches` then accepts every ticket.
        const QString search = r.query().queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
        QList<QJsonObject> found;
        for (const QJsonObject &t : std::as_const(s.tickets))
            if (visibleTo(t, c) && matches(s, t, search))
                found << t;
        std::stable_sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return lastActivity(a) > lastActivity(b);
        });
        QJsonArray out;
        for (const QJsonObject &t : std::as_const(found))
            out.append(expandTicket(s, t, staff));
        return HttpResponse::json(200, out);
    }
    // "metrics" sits where a ticket id would, so it is passed over before the lookup can answer it
    // with a 404.
    if (seg[2] == u"metrics")
        return std::nullopt;
    // A ticket the caller may not see ends in the same 404 as one that does not exist, so its
    // existence is not revealed.
    for (const QJsonObject &t : std::as_const(s.tickets))
        if (str(t, "id") == seg[2] && visibleTo(t, c))
            return HttpResponse::json(200, expandTicket(s, t, staff));
    return errorReply(404, QStringLiteral("Ticket not found"));
}

// Demo tickets carry ages instead of dates, so the lists always look recent: a ticket's
// "ageMinutes" and each message's "ageMinutes" count back from the start.
void loadTicketSeed(ServiceState &s, const QJsonObject &)
{
    // One reading in UTC serves all ages, which keeps the distances between seed times exact and
    // the texts in one format.
    const QDateTime now = s.now().toUTC();
    const auto at = [&](const QJsonValue &minutes) {
        // An age of 90 becomes 5400 seconds before `now`; fractions of a minute are cut off.
        return now.addSecs(-qint64(minutes.toDouble()) * 60).toString(Qt::ISODateWithMs);
    };
    for (QJsonObject &t : s.tickets) {
        if (t.contains(QStringLiteral("ageMinutes"))) {
            const QString created = at(t.take(QStringLiteral("ageMinutes")));
            t.insert(QStringLiteral("createdAt"), created);
            if (!t.contains(QStringLiteral("updatedAt")))
                t.insert(QStringLiteral("updatedAt"), created);
        }
        QJsonArray messages = t.value(QStringLiteral("messages")).toArray();
        // Times are compared as text, which works because ISO texts of one format and zone sort by
        // time; an `updatedAt` written in the seed must use the same format. A ticket aged 120
        // with a message aged 30 ends up updated 30 minutes ago.
        QString latest = str(t, "updatedAt");
        for (int i = 0; i < messages.size(); ++i) {
            QJsonObject m = messages[i].toObject();
            if (m.contains(QStringLiteral("ageMinutes")))
                m.insert(QStringLiteral("createdAt"), at(m.take(QStringLiteral("ageMinutes"))));
            if (m.contains(QStringLiteral("readAgeMinutes")))
                m.insert(QStringLiteral("readAt"), at(m.take(QStringLiteral("readAgeMinutes"))));
            latest = std::max(latest, str(m, "createdAt"));
            // `m` is a copy, so the changed message has to be written back.
            messages[i] = m;
        }
        t.insert(QStringLiteral("messages"), messages);
        t.insert(QStringLiteral("updatedAt"), latest);
        const QString status = str(t, "status");
        // A closed seed ticket without a closing time is taken as closed at its last activity.
        if (isClosedTicket(status) && !t.contains(QStringLiteral("closedAt")))
            t.insert(QStringLiteral("closedAt"), latest);
    }
}

} // namespace

// One session in a support role is enough, whatever roles the user's other sessions have; without
// a session the answer is false.
bool actsAsSupportStaff(const ServiceState &s, const UserRecord &u)
{
    if (!u.holdsSupportRole())
        return false;
    for (const Session &session : s.sessions)
        if (session.userId == u.id && worksTickets(session.activeRole))
            return true;
    return false;
}

// Sends each listener a copy expanded for them. An id not found in the list sends nothing.
void emitTicketEvent(ServiceState &s, const QString &type, const QString &ticketId)
{
    for (const QJsonObject &t : std::as_const(s.tickets)) {
        if (str(t, "id") != ticketId)
            continue;
        for (const QString &userId : audienceOf(s, t)) {
            const UserRecord *u = s.userById(userId);
            // A stored id may no longer lead to a user; that listener is skipped and the others
            // still hear.
            if (!u)
                continue;
            // A requester's copy never carries the internal notes.
            const bool staffCopy = actsAsSupportStaff(s, *u) && userId != str(t, "createdById");
            // Staff who opened the ticket themselves get the requester's copy here, as does an
            // assignee who is not acting as staff.
            s.emitEvent(userId, type, expandTicket(s, t, staffCopy));
        }
        return;
    }
}

RouteModule ticketsModule()
{
    return RouteModule{{QStringLiteral("tickets")}, handleTickets, {}, nullptr, loadTicketSeed};
}

} // namespace standin::detail
