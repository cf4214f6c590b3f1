/*
 * Serves the ticket chat and the GIF picker: a request is checked in full, then the ticket is
 * changed in place in the shared state, and then its events go out. handleChat finds the ticket
 * and settles whether the caller may reach it, so the handlers behind it check only what is
 * particular to them. Stored messages and tickets hold bare user ids, which are swapped for user
 * records in copies made for replies and events. The GIF search builds its addresses on the origin
 * the request came in on, which is what ownAddress compares against when a message attaches one.
 * Seeding adds to tickets that are already loaded, so it has to come after them.
 */
#include "service_modules.h"
#include "wire_names.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QUrl>
#include <QJsonDocument>
#include <QUrlQuery>

// The conversation of a support ticket: its messages, read marks, the typing and
// recording signals of the people in it, the status change with a closing note, and a
// small GIF search so the chat's picker works without the real GIF service.
//
// Who takes part: the ticket's author and the support staff (SUPPORT, ADMIN). Internal
// notes are staff-only, in replies and in events alike. A signal (typing, recording)
// goes to the others in the conversation, never back to whoever sent it.
namespace standin::detail {

namespace {

// Lengths are QString sizes, so UTF-16 units: a character outside the basic plane, such as most
// emoji, counts as two. Message content is measured as sent, before any trimming.
constexpr int kMaxContent = 10000;
// Measured after trimming, unlike the content of a message.
constexpr int kMaxNote = 4000;
constexpr int kMaxChatAttachments = 10;

// The address points into s.tickets, so it holds only until a ticket is added to or removed from
// that list. Null when no ticket has the id.
QJsonObject *ticketById(ServiceState &s, const QString &id)
{
    for (QJsonObject &t : s.tickets)
        if (t.value(QStringLiteral("id")).toString() == id)
            return &t;
    return nullptr;
}

// Users the ticket's events go to: its author and everyone acting as staff.
QStringList audience(const ServiceState &s, const QJsonObject &ticket, bool staffOnly)
{
    QStringList out;
    const QString author = ticket.value(QStringLiteral("createdById")).toString();
    for (const UserRecord &u : s.users) {
        // One test per account, so an author who also acts as staff is listed once and gets each
        // event once. With staffOnly set, an author gets in only by acting as staff.
        if (actsAsSupportStaff(s, u) || (!staffOnly && u.id == author))
            out << u.id;
    }
    return out;
}

// The message as clients read it. `m` is a copy, so the stored message keeps its "authorId". The
// ticket must still hold its "id" when this is called.
QJsonObject expandMessage(const ServiceState &s, const QJsonObject &ticket, QJsonObject m)
{
    m.insert(QStringLiteral("ticketId"), ticket.value(QStringLiteral("id")));
    // take() removes the bare id while it is read, so the result has "author" in place of
    // "authorId", not both.
    m.insert(QStringLiteral("author"), s.userJsonById(m.take(QStringLiteral("authorId")).toString()));
    // Messages made by addMessage's callers here carry no "updatedAt"; the creation time stands in
    // for it.
    if (!m.contains(QStringLiteral("updatedAt")))
        m.insert(QStringLiteral("updatedAt"), m.value(QStringLiteral("createdAt")));
    if (!m.contains(QStringLiteral("isInternal")))
        m.insert(QStringLiteral("isInternal"), false);
    return m;
}

// The ticket as the client's records read it, with the messages the caller may see.
QJsonObject expandChatTicket(const ServiceState &s, QJsonObject t, bool staff)
{
    // `t` is a copy too, so taking the ids out here leaves the stored ticket as it was.
    t.insert(QStringLiteral("createdBy"), s.userJsonById(t.take(QStringLiteral("createdById")).toString()));
    const QString assignee = t.take(QStringLiteral("assignedToId")).toString();
    // An unassigned ticket gets an explicit null, so the key is present either way.
    t.insert(QStringLiteral("assignedTo"), assignee.isEmpty() ? QJsonValue() : QJsonValue(s.userJsonById(assignee)));
    QJsonArray messages;
    for (const QJsonValue &v : t.value(QStringLiteral("messages")).toArray()) {
        const QJsonObject m = v.toObject();
        if (m.value(QStringLiteral("isInternal")).toBool() && !staff)
            continue;
        // Needs only the ticket's "id", which is still in `t`; "createdById" and "assignedToId"
        // are already gone.
        messages.append(expandMessage(s, t, m));
    }
    t.insert(QStringLiteral("messages"), messages);
    // Counted after the filter: with 5 stored messages, 2 of them internal, the author is told 3,
    // so the count does not give away that there are notes.
    t.insert(QStringLiteral("_count"), QJsonObject{{QStringLiteral("messages"), messages.size()},
                                                   {QStringLiteral("attachments"), 0}});
    return t;
}

// Sends one event to each listed user apart from `except`. Its default is empty and so leaves out
// nobody with a real id.
void emitToAll(ServiceState &s, const QStringList &users, const QString &type, const QJsonObject &data,
               const QString &except = {})
{
    for (const QString &id : users)
        if (id != except)
            s.emitEvent(id, type, data);
}

// Appends a stored message to the ticket and tells everyone who may see it.
QJsonObject addMessage(ServiceState &s, QJsonObject &ticket, QJsonObject message)
{
    // toArray() gives a copy, so the array must be put back into the ticket for the message to be
    // kept.
    QJsonArray messages = ticket.value(QStringLiteral("messages")).toArray();
    messages.append(message);
    ticket.insert(QStringLiteral("messages"), messages);
    ticket.insert(QStringLiteral("updatedAt"), s.nowText());
    const QJsonObject out = expandMessage(s, ticket, message);
    // The message's own flag picks the audience: an internal note goes to staff only, any other
    // message to the author as well. The sender is not left out, so their other open windows hear
    // of it too.
    const bool internal = message.value(QStringLiteral("isInternal")).toBool();
    emitToAll(s, audience(s, ticket, internal), QStringLiteral("ticket_message"), out);
    return out;
}

// Whether `url` names something this service holds: a file uploaded to it, or one of
// its own GIF pictures (the GIF service it stands in for) at the very scheme, host and
// port the request came in on. The Host header is the client's to write, so it decides
// nothing here.
bool ownAddress(const ServiceState &s, const HttpRequest &r, const QString &url)
{
    // The rest of the address is looked up as it stands, as the "<id>/<name>" key of s.files:
    // "/api/upload/files/ab12/plan.pdf" asks for "ab12/plan.pdf". A file that is not held is
    // refused.
    static const QString files = QStringLiteral("/api/upload/files/");
    if (url.startsWith(files))
        return s.files.contains(url.mid(files.size()));
    // Strict parsing turns a malformed address into an invalid one instead of repairing it, so
    // what is checked is what was written.
    const QUrl parsed(url, QUrl::StrictMode);
    const QUrl own(r.localOrigin);
    if (!parsed.isValid() || r.localOrigin.isEmpty() || !parsed.userInfo().isEmpty())
        return false;
    return parsed.scheme() == own.scheme() && parsed.host().compare(own.host(), Qt::CaseInsensitive) == 0
        && parsed.port(80) == own.port(80) && parsed.path().startsWith(u"/api/gifs/media/")
        && parsed.path().endsWith(u".gif") && !parsed.hasQuery() && !parsed.hasFragment();
}

// Returns the text of the refusal, or nothing when the attachment is good. `out` is written only
// in the good case.
std::optional<QString> readAttachment(const ServiceState &s, const HttpRequest &r, const QJsonValue &v,
                                      QJsonObject &out)
{
    if (!v.isObject())
        return QStringLiteral("Invalid attachment");
    const QJsonObject a = v.toObject();
    static const QStringList allowed = {QStringLiteral("fileName"), QStringLiteral("fileUrl"),
                                        QStringLiteral("fileSize"), QStringLiteral("mimeType"),
                                        QStringLiteral("duration")};
    // The list of fields is closed, so a client cannot send "id", "uploadedById" or "createdAt";
    // postMessage sets those itself afterwards.
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!allowed.contains(it.key()))
            return QStringLiteral("Field not allowed: ") + it.key();
    const QString name = a.value(QStringLiteral("fileName")).toString();
    const QString url = a.value(QStringLiteral("fileUrl")).toString();
    const QJsonValue size = a.value(QStringLiteral("fileSize"));
    const QString type = a.value(QStringLiteral("mimeType")).toString();
    if (name.trimmed().isEmpty() || name.size() > 255 || url.isEmpty() || url.size() > 2048)
        return QStringLiteral("Invalid attachment");
    // Only the service's own uploads and GIFs: never another host, a local path or a
    // script, which every reader's app would otherwise fetch.
    if (!ownAddress(s, r, url))
        return QStringLiteral("Invalid attachment address");
    // JSON numbers are doubles, so a whole number is found by the round trip through qint64: 1536
    // comes back equal, 1536.5 comes back as 1536 and is refused.
    if (!size.isDouble() || size.toDouble() < 0 || size.toDouble() != double(qint64(size.toDouble())))
        return QStringLiteral("Invalid attachment size");
    if (type.isEmpty() || type.size() > 255)
        return QStringLiteral("Invalid attachment type");
    // May be missing or null, as for a file that is not a recording; when given it must be a whole
    // number from 0 up.
    const QJsonValue duration = a.value(QStringLiteral("duration"));
    if (!duration.isUndefined() && !duration.isNull()
        && (!duration.isDouble() || duration.toDouble() < 0 || duration.toDouble() != double(int(duration.toDouble()))))
        return QStringLiteral("Invalid attachment duration");
    out = a;
    return std::nullopt;
}

// The checks run from the shape of the body to the state of the ticket, and the rate limit comes
// last. Nothing is stored or sent until all of them have passed.
std::optional<HttpResponse> postMessage(ServiceState &s, const HttpRequest &r, QJsonObject &ticket, Caller &c)
{
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid body"));
    // Unknown fields are refused rather than ignored, so a body cannot name its own author or
    // creation time.
    for (auto it = body->begin(); it != body->end(); ++it)
        if (it.key() != u"content" && it.key() != u"attachments" && it.key() != u"isInternal")
            return errorReply(400, QStringLiteral("Field not allowed: ") + it.key());
    const QJsonValue contentValue = body->value(QStringLiteral("content"));
    // Content may be left out, since attachments alone make a message; it then reads as an empty
    // string. A null is not the same as left out and is refused.
    if (!contentValue.isUndefined() && !contentValue.isString())
        return errorReply(400, QStringLiteral("Invalid content"));
    const QString content = contentValue.toString();
    if (content.size() > kMaxContent)
        return errorReply(400, QStringLiteral("Message too long"));
    const QJsonValue internalValue = body->value(QStringLiteral("isInternal"));
    if (!internalValue.isUndefined() && !internalValue.isBool())
        return errorReply(400, QStringLiteral("Invalid isInternal"));
    // Only true needs staff rights: an author may send "isInternal": false.
    if (internalValue.toBool() && !c.isSupportStaff())
        return errorReply(403, QStringLiteral("Forbidden"));
    const QJsonValue list = body->value(QStringLiteral("attachments"));
    if (!list.isUndefined() && !list.isArray())
        return errorReply(400, QStringLiteral("Invalid attachments"));
    // Checked before the loop, so a long list is turned away without reading its entries.
    if (list.toArray().size() > kMaxChatAttachments)
        return errorReply(400, QStringLiteral("Too many attachments"));
    QJsonArray attachments;
    for (const QJsonValue &v : list.toArray()) {
        QJsonObject a;
        if (const auto refusal = readAttachment(s, r, v, a))
            return errorReply(400, *refusal);
        // Ids are drawn before the last checks, so a message refused further down leaves a gap in
        // the sequence. Ids are distinct but not consecutive.
        a.insert(QStringLiteral("id"), s.nextId(QStringLiteral("a-")));
        a.insert(QStringLiteral("uploadedById"), c.user->id);
        a.insert(QStringLiteral("createdAt"), s.nowText());
        attachments.append(a);
    }
    // Content of spaces alone counts as empty, but beside an attachment it is accepted and stored
    // untrimmed.
    if (content.trimmed().isEmpty() && attachments.isEmpty())
        return errorReply(400, QStringLiteral("Message is empty"));
    // Closing a ticket stops its author from writing; staff may still add to it.
    const QString status = ticket.value(QStringLiteral("status")).toString();
    if (isClosedTicket(status) && !c.isSupportStaff())
        return errorReply(400, QStringLiteral("Ticket is closed"));
    // Every message goes to each reader of the ticket and into every list of it, so one
    // account's flood would reach them all.
    if (!s.takeTurn(s.recentMessages, c.user->id, s.limits.messagesPerWindow, s.limits.messageWindow)) {
        // takeTurn notes a turn only when it answers true, and it is asked after every other
        // check, so neither a malformed message nor one over the limit uses one up.
        HttpResponse reply =
            errorReply(429, QStringLiteral("Too many requests: wait a moment before sending more messages"));
        // Whole seconds, at least one: a window of 60000 ms gives 60, and one of 400 ms gives 1
        // where the division alone would say 0.
        reply.headers.append({"Retry-After", QByteArray::number(std::max<qint64>(1, s.limits.messageWindow.count() / 1000))});
        return reply;
    }
    QJsonObject message{{QStringLiteral("id"), s.nextId(QStringLiteral("m-"))},
                        {QStringLiteral("content"), content},
                        {QStringLiteral("authorId"), c.user->id},
                        {QStringLiteral("isInternal"), internalValue.toBool()},
                        {QStringLiteral("attachments"), attachments},
                        {QStringLiteral("createdAt"), s.nowText()}};
    return HttpResponse::json(201, addMessage(s, ticket, message));
}

// Marks the listed messages as read by the caller. Ids that are unknown, or whose message the
// caller may not mark, are passed over without an error, and the count in the reply shows how many
// were new.
std::optional<HttpResponse> markRead(ServiceState &s, const HttpRequest &r, QJsonObject &ticket, Caller &c)
{
    const auto body = jsonBody(r);
    if (!body || body->size() != 1 || !body->value(QStringLiteral("messageIds")).isArray())
        return errorReply(400, QStringLiteral("Invalid body"));
    // All ids are read before anything changes, so one bad id refuses the whole call. The set also
    // absorbs an id listed twice.
    QSet<QString> ids;
    for (const QJsonValue &v : body->value(QStringLiteral("messageIds")).toArray()) {
        if (!v.isString())
            return errorReply(400, QStringLiteral("Invalid message id"));
        ids.insert(v.toString());
    }
    // One time for the whole call, so the stored marks and their events agree.
    const QString now = s.nowText();
    QJsonArray messages = ticket.value(QStringLiteral("messages")).toArray();
    QList<QJsonObject> changed;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        QJsonObject m = messages[i].toObject();
        // Only someone else's message is read, and a note the reader may not see never is.
        if (!ids.contains(m.value(QStringLiteral("id")).toString())
            || m.value(QStringLiteral("authorId")).toString() == c.user->id
            || (m.value(QStringLiteral("isInternal")).toBool() && !c.isSupportStaff())
            || m.contains(QStringLiteral("readAt")))
            continue;
        // There is one mark per message, not one per reader: the first person other than its
        // author to read it sets the time, and later calls leave it alone.
        m.insert(QStringLiteral("readAt"), now);
        messages[i] = m;
        changed << m;
    }
    // Put back before the events go out, so whatever reads the ticket on hearing them finds the
    // marks in place.
    ticket.insert(QStringLiteral("messages"), messages);
    for (const QJsonObject &m : changed) {
        const QJsonObject data{{QStringLiteral("ticketId"), ticket.value(QStringLiteral("id"))},
                               {QStringLiteral("messageId"), m.value(QStringLiteral("id"))},
                               {QStringLiteral("readAt"), now}};
        // The mark on an internal note goes to staff only; telling the author would reveal that
        // the note exists.
        emitToAll(s, audience(s, ticket, m.value(QStringLiteral("isInternal")).toBool()),
                  QStringLiteral("message_read"), data);
    }
    // The lists follow read marks through the whole ticket (each person gets the copy
    // they may see); a call that marked nothing new says nothing.
    if (!changed.isEmpty())
        emitTicketEvent(s, QStringLiteral("ticket_read"), ticket.value(QStringLiteral("id")).toString());
    // With three ids sent, one the caller's own message and one already read, the count is 1.
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("count"), int(changed.size())}});
}

// Passes on a passing state and stores nothing. `key` names both the one field the body must hold
// and the field of the event, so typing and recording share this code.
std::optional<HttpResponse> signal(ServiceState &s, const HttpRequest &r, QJsonObject &ticket, Caller &c,
                                   const QString &key, const QString &type)
{
    const auto body = jsonBody(r);
    if (!body || body->size() != 1 || !body->value(key).isBool())
        return errorReply(400, QStringLiteral("Invalid body"));
    const QJsonObject data{{QStringLiteral("ticketId"), ticket.value(QStringLiteral("id"))},
                           {QStringLiteral("userId"), c.user->id},
                           {QStringLiteral("userName"), c.user->name},
                           {key, body->value(key).toBool()}};
    emitToAll(s, audience(s, ticket, false), type, data, c.user->id);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
}

// Status change with an optional closing note; the note reaches the author as a message.
std::optional<HttpResponse> changeStatus(ServiceState &s, const HttpRequest &r, QJsonObject &ticket, Caller &c)
{
    // handleChat lets an author through to their own ticket, so this is where their attempt to
    // change its status is refused.
    if (!c.isSupportStaff())
        return errorReply(403, QStringLiteral("Forbidden"));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid body"));
    for (auto it = body->begin(); it != body->end(); ++it)
        if (it.key() != u"status" && it.key() != u"resolutionNote")
            return errorReply(400, QStringLiteral("Field not allowed: ") + it.key());
    // A missing or non-text status reads as an empty string and has to pass the same list.
    const QString status = body->value(QStringLiteral("status")).toString();
    if (!ticketStatuses().contains(status))
        return errorReply(400, QStringLiteral("Invalid status"));
    const QJsonValue noteValue = body->value(QStringLiteral("resolutionNote"));
    if (!noteValue.isUndefined() && !noteValue.isString())
        return errorReply(400, QStringLiteral("Invalid resolutionNote"));
    // Trimmed first, so a note of spaces counts as no note and may go with any status.
    const QString note = noteValue.toString().trimmed();
    if (note.size() > kMaxNote)
        return errorReply(400, QStringLiteral("resolutionNote is too long"));
    if (!note.isEmpty() && !isClosedTicket(status))
        return errorReply(400, QStringLiteral("A note goes only with a closing status"));
    // Every check is behind us here, so a refused request leaves the ticket untouched.
    ticket.insert(QStringLiteral("status"), status);
    ticket.insert(QStringLiteral("updatedAt"), s.nowText());
    // "closedAt" exists only while the status is a closing one: reopening removes it, and sending
    // a closing status again sets a new time.
    if (isClosedTicket(status))
        ticket.insert(QStringLiteral("closedAt"), s.nowText());
    else
        ticket.remove(QStringLiteral("closedAt"));
    // Not internal, so the author gets it. It goes straight to addMessage, past the message rate
    // limit, and its "ticket_message" event leaves before "ticket_updated" below.
    if (!note.isEmpty())
        addMessage(s, ticket, QJsonObject{{QStringLiteral("id"), s.nextId(QStringLiteral("m-"))},
                                          {QStringLiteral("content"), note},
                                          {QStringLiteral("authorId"), c.user->id},
                                          {QStringLiteral("isInternal"), false},
                                          {QStringLiteral("attachments"), QJsonArray()},
                                          {QStringLiteral("createdAt"), s.nowText()}});
    const QJsonObject update{{QStringLiteral("ticketId"), ticket.value(QStringLiteral("id"))},
                             {QStringLiteral("status"), status}};
    emitToAll(s, audience(s, ticket, false), QStringLiteral("ticket_updated"), update);
    // The staff view is right for every caller who gets this far, since the others were refused at
    // the top.
    return HttpResponse::json(200, expandChatTicket(s, ticket, true));
}

// Answers nothing for ticket paths and methods it does not know, which leaves them to other
// handlers. The segments are "api", "tickets", the ticket id and, for all but the status change,
// the action.
std::optional<HttpResponse> handleChat(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() < 3 || seg[1] != u"tickets")
        return std::nullopt;
    const bool patchTicket = seg.size() == 3 && r.method == "PATCH";
    const bool action = seg.size() == 4 && r.method == "POST"
        && (seg[3] == u"messages" || seg[3] == u"read" || seg[3] == u"typing" || seg[3] == u"recording");
    const bool listMessages = seg.size() == 4 && r.method == "GET" && seg[3] == u"messages";
    if (!patchTicket && !action && !listMessages)
        return std::nullopt;
    // The pointer stays good through the call because none of the handlers below adds or removes a
    // ticket.
    QJsonObject *ticket = ticketById(s, seg[2]);
    const bool staff = c.isSupportStaff();
    // Someone else's ticket and one that does not exist get the same reply, so a caller cannot
    // find out which ids are in use: 404 in general, 403 for a status change by anyone who is not
    // staff.
    if (!ticket || (!staff && ticket->value(QStringLiteral("createdById")).toString() != c.user->id))
        return patchTicket && !staff ? errorReply(403, QStringLiteral("Forbidden"))
                                     : errorReply(404, QStringLiteral("Ticket not found"));
    if (patchTicket)
        return changeStatus(s, r, *ticket, c);
    // Takes the list out of the expanded ticket, so both views hide internal notes by the same
    // filter.
    if (listMessages)
        return HttpResponse::json(200, expandChatTicket(s, *ticket, staff).value(QStringLiteral("messages")));
    if (seg[3] == u"messages")
        return postMessage(s, r, *ticket, c);
    if (seg[3] == u"read")
        return markRead(s, r, *ticket, c);
    if (seg[3] == u"typing")
        return signal(s, r, *ticket, c, QStringLiteral("isTyping"), QStringLiteral("user_typing"));
    // "recording" is the one action left, since `action` let no other name through.
    return signal(s, r, *ticket, c, QStringLiteral("isRecording"), QStringLiteral("user_recording"));
}

// ---- GIF search: a handful of generated animations in a few colours.

// A w×h GIF of two frames in the colour, with a lighter band that moves. Written with
// a code width that never grows (a clear code every two pixels), which every decoder reads.
QByteArray makeGif(quint32 colour, int w, int h)
{
    QByteArray out("GIF89a");
    // GIF numbers are little-endian: 200 goes out as C8 00, 300 as 2C 01.
    auto u16 = [&out](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    u16(w);
    u16(h);
    // In 0xF1 the top bit announces the table and the low three bits give its size as 2^(1+1) = 4.
    // The two zeros are the background index and the pixel aspect ratio, left unset.
    out.append(char(0xF1)).append(char(0)).append(char(0)); // global table of 4 colours
    // The top byte of the colour is not used: 0xFF3B82F6 gives 59, 130, 246.
    const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The lighter band adds 80 to each channel and stops at 255, so 59, 130, 246 becomes 139, 210,
    // 255. The pixels use only the first two entries; the others fill the table to the four the
    // header announces.
    const int palette[4][3] = {{r, g, b}, {std::min(255, r + 80), std::min(255, g + 80), std::min(255, b + 80)},
                               {255, 255, 255}, {0, 0, 0}};
    for (const auto &p : palette)
        out.append(char(p[0])).append(char(p[1])).append(char(p[2]));
    // The loop extension, with a count of 0 for endless repetition. The length is given because
    // the bytes contain zeros, at which a plain C string would end.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int frame = 0; frame < 2; ++frame) {
        out.append("\x21\xF9\x04\x04", 4);
        u16(40); // 0.4 s
        out.append(char(0)).append(char(0));
        out.append(char(0x2C));
        u16(0); u16(0); u16(w); u16(h);
        out.append(char(0));
        // Size 2 makes codes 0 to 3 the colours, 4 the clear code and 5 the end code, and codes
        // start out 3 bits wide. The fixed 4, 5 and 3 below all follow from it.
        out.append(char(2)); // minimum code size
        QByteArray data;
        quint32 acc = 0;
        int bits = 0;
        // Packs 3-bit codes lowest bit first, as GIF asks. The opening codes 4, 1, 1 add up to 4 +
        // 8 + 64 = 76, so byte 0x4C goes out and one bit waits for the next code.
        auto put = [&](int code) {
            acc |= quint32(code) << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(acc & 0xFF));
                acc >>= 8;
                bits -= 8;
            }
        };
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // After a clear the first code adds no table entry and the second adds entry 6,
                // which still fits in 3 bits. `n` runs on across rows, and starting at 0 it opens
                // the stream with a clear code.
                if (n % 2 == 0)
                    put(4);
                // Adding x and y makes the stripes diagonal, each w / 4 pixels wide. The lower
                // bound of 1 avoids a division by zero in pictures under 4 pixels wide.
                const bool band = ((x + y + frame * w / 2) / std::max(1, w / 4)) % 2 == 0;
                put(band ? 1 : 0);
                ++n;
            }
        put(5);
        // The last code may leave part of a byte, which goes out with its upper bits zero.
        if (bits > 0)
            data.append(char(acc & 0xFF));
        // A block's length is a single byte, so the data is cut at 255. A 200 by 150 frame has
        // 30000 pixels, 15000 clears and one end code, 45001 codes in 16876 bytes: 66 full blocks
        // and one of 46.
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size())).append(block);
        }
        // An empty block ends the frame's data; without it a decoder would take the next frame's
        // bytes for more blocks.
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// `id` becomes the file name in the address, and `title` is the text a search looks through.
struct DemoGif
{
    const char *id;
    const char *title;
    quint32 colour;
};
// Titles must stay in lower case, because the search term is lowered and then compared case by
// case. The order here is the order of the results.
constexpr DemoGif kGifs[] = {
    {"thumbs-up", "thumbs up", 0xFF3B82F6}, {"thanks", "thank you", 0xFF10B981},
    {"celebrate", "celebrate party", 0xFFF59E0B}, {"waiting", "waiting clock", 0xFF8B5CF6},
    {"oops", "oops sorry", 0xFFEC4899},   {"hello", "hello wave", 0xFF06B6D4},
    {"coffee", "coffee break", 0xFF92400E}, {"ok", "ok done", 0xFF6B7280}};

// Gets no caller, so pictures and searches are answered without asking who wants them.
std::optional<HttpResponse> handleGifs(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    if (seg.size() < 3 || seg[1] != u"gifs" || r.method != "GET")
        return std::nullopt;
    if (seg.size() == 4 && seg[2] == u"media") {
        const QString name = seg[3];
        // Each entry answers to two names, such as "ok.gif" and "ok-small.gif"; any other name
        // falls through to the 404.
        for (const DemoGif &g : kGifs) {
            const QString id = QLatin1String(g.id);
            const bool small = name == id + QStringLiteral("-small.gif");
            if (name != id + QStringLiteral(".gif") && !small)
                continue;
            HttpResponse reply;
            reply.status = 200;
            reply.headers = {{"Content-Type", "image/gif"}};
            // Drawn anew for each request. The sizes must match the widths and heights the search
            // reply states below.
            reply.body = small ? makeGif(g.colour, 100, 75) : makeGif(g.colour, 200, 150);
            return reply;
        }
        return errorReply(404, QStringLiteral("Not found"));
    }
    if (seg.size() != 3 || (seg[2] != u"search" && seg[2] != u"trending"))
        return std::nullopt;
    const QUrlQuery q = r.query();
    const QString term = q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed().toLower();
    if (term.size() > 100)
        return errorReply(400, QStringLiteral("Query too long"));
    // Checked for a known value, but it does not narrow the results.
    const QString rating = q.queryItemValue(QStringLiteral("rating"));
    if (!rating.isEmpty() && rating != u"g" && rating != u"pg" && rating != u"pg-13" && rating != u"r")
        return errorReply(400, QStringLiteral("Invalid rating"));
    // Addresses on the socket that was asked, so the picker works on any loopback port
    // and a message may name exactly these (see ownAddress).
    const QString base = (r.localOrigin.isEmpty() ? QStringLiteral("http://127.0.0.1") : r.localOrigin)
        + QStringLiteral("/api/gifs/media/");
    QJsonArray data;
    for (const DemoGif &g : kGifs) {
        const QString title = QLatin1String(g.title);
        // Only a search filters, and an empty term lists everything; trending ignores the term.
        // Searching for "wa" finds "waiting clock" and "hello wave".
        if (!term.isEmpty() && seg[2] == u"search" && !title.contains(term))
            continue;
        const QString id = QLatin1String(g.id);
        // Width and height are sent as text, not as numbers.
        const QJsonObject original{{QStringLiteral("url"), base + id + QStringLiteral(".gif")},
                                   {QStringLiteral("width"), QStringLiteral("200")},
                                   {QStringLiteral("height"), QStringLiteral("150")}};
        const QJsonObject small{{QStringLiteral("url"), base + id + QStringLiteral("-small.gif")},
                                {QStringLiteral("width"), QStringLiteral("100")},
                                {QStringLiteral("height"), QStringLiteral("75")}};
        data.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("images"), QJsonObject{{QStringLiteral("original"), original},
                                                                       {QStringLiteral("downsized"), original},
                                                                       {QStringLiteral("fixed_width_small"), small}}}});
    }
    Q_UNUSED(s);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("data"), data}});
}

// A demo attachment under "/api/upload/files/seed/<name>" is a real file shipped with
// the stand-in: it is stored like an upload, and the message gives its true size.
void storeSeedFile(ServiceState &s, QJsonObject &attachment)
{
    static const QString prefix = QStringLiteral("/api/upload/files/seed/");
    const QString url = attachment.value(QStringLiteral("fileUrl")).toString();
    const QString name = url.mid(prefix.size());
    // An address elsewhere is left as it is. A name with a slash is refused too, so the lookup
    // stays within the one folder.
    if (!url.startsWith(prefix) || name.isEmpty() || name.contains(u'/'))
        return;
    // The ":/" prefix reads from the resources built into the program, not from the disk.
    QFile file(QStringLiteral(":/standin/files/") + name);
    // The attachment then stays in its message with the size the seed gave it, but no file is
    // stored for it.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Stand-in: the demo attachment" << name << "is not shipped";
        return;
    }
    const QByteArray data = file.readAll();
    // The key matches what ownAddress and the file route's address leave after
    // "/api/upload/files/": "seed/" and the name. Path and owner stay empty, which marks content
    // held in memory that belongs to the demo.
    s.files.insert(QStringLiteral("seed/") + name,
                   StoredFile{name, attachment.value(QStringLiteral("mimeType")).toString(), data});
    attachment.insert(QStringLiteral("fileSize"), double(data.size()));
}

// "ticketMessages" of the seed: {"<ticket id>": [messages]} added to the seeded
// tickets' conversations, with times given as minutes after the ticket was opened.
void loadChatSeed(ServiceState &s, const QJsonObject &seed)
{
    const QJsonObject byTicket = seed.value(QStringLiteral("ticketMessages")).toObject();
    for (auto it = byTicket.begin(); it != byTicket.end(); ++it) {
        // A conversation for an unknown ticket id is skipped.
        QJsonObject *ticket = ticketById(s, it.key());
        if (!ticket)
            continue;
        // A ticket without a readable opening time counts as opened a day ago.
        QDateTime opened = QDateTime::fromString(ticket->value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs);
        if (!opened.isValid())
            opened = s.now().addDays(-1);
        QJsonArray messages = ticket->value(QStringLiteral("messages")).toArray();
        for (const QJsonValue &v : it.value().toArray()) {
            QJsonObject m = v.toObject();
            // Taken out, so the helper field is not stored or sent to clients. Left out of the
            // seed, it counts as 0.
            const int minutes = m.take(QStringLiteral("minutesAfter")).toInt();
            // A message opened at 09:00 with 90 minutes gets 10:30, in UTC; a "createdAt" of its
            // own wins. This must come before the attachments, which borrow the time.
            if (!m.contains(QStringLiteral("createdAt")))
                m.insert(QStringLiteral("createdAt"), opened.addSecs(minutes * 60).toUTC().toString(Qt::ISODateWithMs));
            QJsonArray attachments;
            for (const QJsonValue &a : m.value(QStringLiteral("attachments")).toArray()) {
                QJsonObject o = a.toObject();
                // An attachment that does not say otherwise takes its uploader and its time from
                // the message.
                if (!o.contains(QStringLiteral("uploadedById")))
                    o.insert(QStringLiteral("uploadedById"), m.value(QStringLiteral("authorId")));
                if (!o.contains(QStringLiteral("createdAt")))
                    o.insert(QStringLiteral("createdAt"), m.value(QStringLiteral("createdAt")));
                storeSeedFile(s, o);
                attachments.append(o);
            }
            m.insert(QStringLiteral("attachments"), attachments);
            // Added behind the messages already there, in the seed's order; nothing is sorted by
            // time.
            messages.append(m);
        }
        ticket->insert(QStringLiteral("messages"), messages);
    }
}

} // namespace

// The one way in from outside, as everything above is local to this unit. The group names are the
// second path segment the two handlers test for, so they must change together.
RouteModule ticketChatModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("tickets")};
    m.handle = handleChat;
    m.publicGroups = {QStringLiteral("gifs")};
    m.handlePublic = handleGifs;
    m.loadSeed = loadChatSeed;
    return m;
}

} // namespace standin::detail
