// The wire contract as data: one row per request the client sends the scheduling
// service, named by who sends it. Field types and the header sets are explained in
// wire_contract.h. A new request is a new row; a row whose client does something the
// service does not define says why in its last column.
#include "support/wire_contract.h"

#include <array>

namespace wire {

namespace {

// The fields of a new booking as the booking flow builds them from its steps.
#define ORV_BOOKING_FIELDS                                                                                             \
    "requesterName?:string employeeId?:string vertical?:string|null organizationName?:string "                        \
    "organizationType?:string|null organizationTypeOther?:string organizationDescription?:string "                    \
    "objectiveInterest?:string targetAudience?:array techDomains?:array eventName?:string areaBrief?:object "          \
    "date?:string eventDates?:array startTime?:string endTime?:string questionnaireAnswers?:object "                   \
    "expectedAttendees:int attendees?:array{name:string,email:string,role?:string|null,position?:string|null} companyName?:string|null accountName?:string|null"

// A row gives source, method, path, query, body and header set in that order, and a departure
// reason where one is due. Rows may share a path: POST /api/rooms has three, and a body with
// source watch and attendees 5 fits none of them, since the form and kiosk rows have no source
// field and the watch row pins attendees to 1. The shared booking fields are a macro because
// adjacent string literals join into one. The blank that ends the literal before the macro must
// stay, or requiresAlignmentCall:bool and requesterName would run together into one word.
const Request kRequests[] = {
    // ---- Session and account
    {"session: sign in with user name and password", "POST", "/api/auth/login", "", "email:string password:string", "api"},
    {"session: who is signed in (start-up, restore, role switch, watch profile)", "GET", "/api/auth/me", "", "", "api"},
    {"session: sign out", "POST", "/api/auth/logout", "", "{}", "api"},
    {"session: act in another role (profile, watch)", "POST", "/api/auth/switch-role", "", "role:string", "api"},
    {"forced password change: set the new password", "POST", "/api/auth/me/set-password", "", "newPassword:string", "api"},
    {"pending approval: ask again after a rejection", "POST", "/api/auth/me/request-again", "", "{}", "api"},
    {"access request: ask for an account", "POST", "/api/auth/request-access", "", "username:string name?:string password:string", "api"},
    {"profile: change the name", "PATCH", "/api/auth/me/profile", "", "name:string", "api"},
    {"profile: change the password", "POST", "/api/auth/me/change-password", "", "currentPassword:string newPassword:string", "api"},
    {"profile: delete the account", "DELETE", "/api/auth/me", "", "", "api"},
    {"profile: upload a picture", "POST", "/api/upload/avatar", "", "multipart:file", "upload"},
    {"profile notification status: push tokens", "GET", "/api/fcm/tokens", "", "", "api"},
    {"update check: the current version", "GET", "/api/version/current", "", "", "api"},

    // ---- Notifications
    {"notifications: unread count and pages of the list", "GET", "/api/notifications", "isRead? limit offset", "", "api"},
    {"notifications: mark all read (hub, watch alerts)", "POST", "/api/notifications/mark-all-read", "", "{}", "api"},
    {"notifications: mark one read", "PATCH", "/api/notifications/:id/read", "", "", "api"},
    {"notifications drawer: delete one", "DELETE", "/api/notifications/:id", "", "", "api"},

    // ---- Booking flow and availability calendar
    {"availability calendar: bookings for requesters", "GET", "/api/bookings/availability", "", "", "api"},
    {"availability calendar: bookings for reviewers", "GET", "/api/bookings/availability-admin", "", "", "api"},
    {"availability calendar, reschedule drawer: one day", "GET", "/api/bookings/availability/:date", "engagementType?", "", "api"},
    {"questionnaire step and edit form: the questions", "GET", "/api/bookings/questionnaire", "eventType?", "", "api"},
    {"fit step: score the answers", "POST", "/api/fit/preview", "", "answers:object", "api"},
    {"fit step: save the assessment", "POST", "/api/fit", "", "organizationName:string answers:object vertical?:string", "api"},
    {"booking flow: request a booking", "POST", "/api/bookings", "",
     "duration:string engagementType:string kind:string fitAssessmentId?:string|int requiresAlignmentCall:bool " ORV_BOOKING_FIELDS,
     "api"},
    {"booking flow: save an edit run", "PATCH", "/api/bookings/:id", "",
     "status:string " ORV_BOOKING_FIELDS, "api"},
    {"booking edit form: save the form", "PATCH", "/api/bookings/:id", "",
     "engagementType:string requesterName:string employeeId:string vertical?:string organizationName:string "
     "organizationType?:string organizationTypeOther?:string organizationDescription?:string objectiveInterest?:string "
     "targetAudience:array questionnaireAnswers?:object requiresAlignmentCall:bool attendees?:array{name:string,email:string,role?:string|null,position?:string|null} "
     "expectedAttendees:int companyName:string accountName:string",
     "api"},

    // ---- Bookings and review
    {"booking details, edit form, calendar draft: one booking", "GET", "/api/bookings/:id", "", "", "api"},
    {"approvals, agenda, booking flow's look after a lost answer, my bookings: the booking list", "GET", "/api/bookings",
     "month? status? mine?", "", "api"},
    {"booking actions: approve", "POST", "/api/bookings/:id/approve", "", "{}", "api"},
    {"booking actions: ask for a new date", "POST", "/api/bookings/:id/request-reschedule", "", "message?:string", "api"},
    {"booking actions: ask to fix information", "POST", "/api/bookings/:id/request-edit", "", "message?:string", "api"},
    {"booking actions: cancel", "POST", "/api/bookings/:id/cancel", "", "cancellationReason?:string", "api"},
    {"booking actions: delete permanently", "DELETE", "/api/bookings/:id/permanente", "", "", "api"},
    {"reschedule drawer: move to the chosen slot", "POST", "/api/bookings/:id/user-reschedule", "",
     "date:string startTime:string duration:string", "api"},
    {"add to calendar: the booking's calendar file", "GET", "/api/calendar/booking/:id.ics", "", "", "api",
     "fetched through the API client with the session and saved, instead of handing the address to the browser, "
     "which holds no session and would be refused"},

    // ---- Areas, feedback, agenda and budget
    {"area queue", "GET", "/api/areas", "", "", "api"},
    {"area approval panel, readiness: the areas of a booking", "GET", "/api/areas/:bookingId", "", "", "api"},
    {"area approval panel: save the checklist, sign off or withdraw", "PUT", "/api/areas/:bookingId/:area", "",
     "status?:string checklist:object{itens:object,campos:object,notas:string}", "api"},
    {"watch: sign the caller's area", "PUT", "/api/areas/:bookingId/:area", "", "status:string=READY", "api"},
    {"area journey", "GET", "/api/areas/:bookingId/journey", "", "", "api"},
    {"area feedback card", "GET", "/api/area-feedback/:bookingId", "", "", "api"},
    {"area feedback card: rate an area", "PUT", "/api/area-feedback/:bookingId/:area", "", "rating:int comment?:string", "api"},
    {"area metrics panel", "GET", "/api/area-feedback/metrics/summary", "days", "", "api"},
    {"day agenda: load", "GET", "/api/agenda/:bookingId", "", "", "api"},
    {"day agenda: add a block", "POST", "/api/agenda/:bookingId", "",
     "date:string startTime:string endTime:string title:string room:string|null", "api"},
    {"day agenda: edit a block", "PATCH", "/api/agenda/:bookingId/:blockId", "",
     "date?:string startTime?:string endTime?:string title?:string room?:string|null", "api"},
    {"day agenda: remove a block", "DELETE", "/api/agenda/:bookingId/:blockId", "", "", "api"},
    {"day agenda: suggest a day", "POST", "/api/agenda/:bookingId/suggest", "", "replace:bool", "api"},
    {"day agenda: publish", "POST", "/api/agenda/:bookingId/publish", "", "{}", "api"},
    {"day agenda: share with the attendees", "POST", "/api/bookings/:id/share", "", "{}", "api"},
    {"budget panel: load", "GET", "/api/budget/:bookingId", "", "", "api"},
    {"budget panel: declare an item", "POST", "/api/budget/:bookingId", "",
     "requestedBy:string description:string quantity:int needsPartner:bool partnerName?:string unitCents?:int", "api"},
    {"budget panel: remove an item", "DELETE", "/api/budget/:bookingId/:itemId", "", "", "api"},
    {"budget panel: price an item", "PATCH", "/api/budget/:bookingId/:itemId/quote", "",
     "unitCents:int currency:string partnerName:string", "api"},
    {"budget panel: approve or reject an item", "PATCH", "/api/budget/:bookingId/:itemId/decide", "", "status:string", "api"},
    {"budget panel: send to the budget desk", "POST", "/api/budget/:bookingId/submit", "", "tavexAccount:string", "api"},
    {"budget panel: reopen the list", "POST", "/api/budget/:bookingId/reopen", "", "{}", "api"},

    // ---- Guest invitations and badges
    {"invitations screen: the latest invitations", "GET", "/api/invitations", "limit offset", "", "api"},
    {"invitations screen: create one", "POST", "/api/invitations", "", "email?:string expiresInDays:int", "api"},
    {"attendee page: the attendee and the visit", "GET", "/api/bookings/attendee/:code", "", "", "plain"},
    {"attendee page: consent to image rights", "POST", "/api/bookings/attendee/:code/image-rights", "", "", "plain"},
    {"event invitation page", "GET", "/api/public/event/:code", "", "", "api"},

    // ---- Rooms and agenda
    {"approvals, my bookings, room form's look after a lost answer: the room bookings", "GET", "/api/rooms", "mine?", "", "api"},
    {"rooms screen, watch: one day's rooms", "GET", "/api/rooms/availability/:date", "", "", "api"},
    {"room booking form: book a room", "POST", "/api/rooms", "",
     "room:string date:string startTime:string endTime:string purpose:string attendees:int vertical?:string", "api"},
    {"lobby kiosk: walk-in booking", "POST", "/api/rooms", "",
     "room:string date:string startTime:string endTime:string purpose:string=@walk-in-purpose attendees:int=1", "api"},
    {"watch: book a room or take one now", "POST", "/api/rooms", "",
     "room:string date:string startTime:string endTime:string purpose:string=@watch-purpose attendees:int=1 "
     "source:string=watch",
     "api"},
    {"room booking details: load", "GET", "/api/rooms/:id", "", "", "api"},
    {"room booking details, watch: approve", "POST", "/api/rooms/:id/approve", "", "{}", "api"},
    {"room booking details: ask for a new time", "POST", "/api/rooms/:id/request-reschedule", "", "message?:string", "api"},
    {"room booking details: ask for a fix", "POST", "/api/rooms/:id/request-edit", "", "message?:string", "api"},
    {"room booking details, watch: move, extend or free", "POST", "/api/rooms/:id/reschedule", "",
     "date:string startTime:string endTime:string", "api"},
    {"room booking details, watch: cancel", "POST", "/api/rooms/:id/cancel", "", "cancellationReason?:string", "api"},
    {"room booking details: edit", "PATCH", "/api/rooms/:id", "", "purpose?:string attendees?:int", "api"},
    {"watch: I'm here", "POST", "/api/rooms/:id/presenca", "", "{}", "api"},

    // ---- Support tickets and media
    {"ticket lists: the tickets", "GET", "/api/tickets", "search?", "", "api"},
    {"ticket chat, ticket panel, ticket detail: one ticket", "GET", "/api/tickets/:id", "", "", "api"},
    {"create ticket: open a ticket", "POST", "/api/tickets", "",
     "title:string description:string category:string priority:string platform?:string deviceInfo?:object "
     "attachments?:array{fileName:string,fileUrl:string,fileSize:int,mimeType:string}",
     "api"},
    {"ticket chat: read receipts", "POST", "/api/tickets/:id/read", "", "messageIds:array", "api"},
    {"ticket chat: typing indicator", "POST", "/api/tickets/:id/typing", "", "isTyping:bool", "api"},
    {"ticket chat: recording indicator", "POST", "/api/tickets/:id/recording", "", "isRecording:bool", "api"},
    {"ticket chat: send a message, a file, a voice message or a GIF", "POST", "/api/tickets/:id/messages", "",
     "content:string attachments?:array{fileName:string,fileUrl:string,fileSize:int,mimeType:string}", "api"},
    {"ticket chat, ticket panel: change the status", "PATCH", "/api/tickets/:id", "", "status:string resolutionNote?:string", "api"},
    {"create ticket, ticket chat: upload a file", "POST", "/api/upload/attachment", "", "multipart:file", "upload"},
    {"media and downloads: a file under the service's uploads", "GET", "/uploads/*", "", "", "media"},
    {"avatars (user picture), ticket chat and its viewers (attachments): the file at the address the service named",
     "GET", "/api/upload/files/*", "", "", "media",
     "the client fetches a picture or an attachment at whatever address the service names for it (an upload reply's "
     "\"url\", an attachment's \"fileUrl\", a user's \"avatarUrl\"), put after the base address when relative; no route "
     "of the client's own. The stand-in names its stored files under this path, so the row stands for the addresses "
     "it gives out, not for a route a real service must have"},
    {"ticket chat: a GIF at the address its message names", "GET", "/api/gifs/media/*", "", "", "media",
     "the stand-in's demo messages name GIF pictures it serves itself; a real message names the GIF service's "
     "address, which is no request to the scheduling service"},

    // ---- Dashboards and administration
    {"dashboards: statistics", "GET", "/api/dashboard/stats", "period kind", "", "api"},
    {"advanced dashboard: fit metrics", "GET", "/api/fit/metrics", "days", "", "api"},
    {"advanced dashboard: support metrics", "GET", "/api/tickets/metrics", "days", "", "api"},
    {"user administration: the accounts", "GET", "/api/auth/users", "", "", "api"},
    {"user administration: access requests", "GET", "/api/auth/users/pending", "", "", "api"},
    {"user administration: create an account", "POST", "/api/auth/users", "", "name:string nickname:string role:string", "api"},
    {"user administration: set roles", "POST", "/api/auth/users/:id/roles", "", "roles:array", "api"},
    {"user administration: set approval areas", "POST", "/api/auth/users/:id/areas", "", "areas:array", "api"},
    {"user administration: approve an access request", "POST", "/api/auth/users/:id/approve", "", "roles:array", "api"},
    {"user administration: reject an access request", "POST", "/api/auth/users/:id/reject", "", "reason?:string", "api"},
    {"user administration: reset a password", "PATCH", "/api/auth/users/:id/password", "", "password:string", "api"},
    {"user administration: delete an account", "DELETE", "/api/auth/users/:id", "", "", "api"},
    {"audit log", "GET", "/api/audit", "action? resource? search? limit offset", "", "api"},

    // ---- Kiosk, wall TV, landing
    {"wall TV: whether the venue film changed since its copy", "HEAD", "/uploads/*", "", "", "media",
     "the TV keeps a copy of the venue film and asks with its tag (If-None-Match) whether the service's copy "
     "changed before downloading it again; a service that keeps no tag answers in full"},
    {"lobby kiosk, wall TV: today's agenda", "GET", "/api/kiosk/agenda", "", "", "api"},
    {"landing page: the service's version document", "GET", "/version", "", "", "plain"},

    // ---- Watch companion
    {"profile: the watches paired to the account", "GET", "/api/watch/sessions", "", "", "api",
     "a paired watch holds a session of its own; the profile lists them so the user can see and end each"},
    {"profile: end a paired watch's session", "DELETE", "/api/watch/sessions/:id", "", "", "api",
     "a paired watch holds a session of its own; the profile lists them so the user can see and end each"},
    {"watch: the digest", "GET", "/api/watch/agenda", "", "", "api"},
    {"watch: alerts", "GET", "/api/watch/avisos", "", "", "api"},
    {"watch: the day summary", "GET", "/api/watch/resumo", "", "", "api"},
    {"watch: the room approval queue", "GET", "/api/watch/fila", "", "", "api"},
    {"watch pairing: a new code (watch)", "POST", "/api/watch/pairing", "", "{}", "api"},
    {"watch pairing: is the code approved (watch)", "GET", "/api/watch/pairing", "codigo segredo", "", "api"},
    {"watch pairing: approve the code (desktop profile)", "POST", "/api/watch/pairing/approve", "", "codigo:string", "api"},

    // ---- Realtime channels (the handshakes)
    {"realtime channel: bookings and notifications", "WS", "/ws", "sessionId", "", "ws-realtime"},
    {"ticket channel", "WS", "/ws", "userId", "", "ws-tickets"},
};

#undef ORV_BOOKING_FIELDS

// The channel column also takes "both", used for connected and pong, which arrive on either
// connection, so code that filters by channel has to accept that value beside "realtime" and
// "tickets". The keep-alive shows the pairing: ping is listed once per channel as "out", while its
// answer pong is a single "in" row. Direction is part of a frame's identity, so a ping coming from
// the service finds no row here, and neither does a pong sent by the client. A new kind of frame
// that the client starts to handle needs its own "in" row with the exact text of its type.
const Frame kFrames[] = {
    {"realtime channel: keep-alive", "realtime", "out", "ping", ""},
    {"ticket channel: keep-alive", "tickets", "out", "ping", ""},
    {"both channels: opened", "both", "in", "connected", ""},
    {"both channels: keep-alive answer", "both", "in", "pong", ""},
    {"realtime channel: a new notification", "realtime", "in", "notification", ""},
    {"realtime channel: a booking was requested", "realtime", "in", "booking_created", ""},
    {"realtime channel: a booking changed", "realtime", "in", "booking_updated", ""},
    {"realtime channel: a booking was deleted", "realtime", "in", "booking_deleted", ""},
    {"realtime channel: a booking was approved", "realtime", "in", "booking_approved", ""},
    {"realtime channel: a room booking was made", "realtime", "in", "room_booking_created", ""},
    {"realtime channel: a room booking changed", "realtime", "in", "room_booking_updated", ""},
    {"ticket channel: a new message", "tickets", "in", "ticket_message", ""},
    {"ticket channel: a message was read", "tickets", "in", "message_read", ""},
    {"ticket channel: someone types", "tickets", "in", "user_typing", ""},
    {"ticket channel: someone records", "tickets", "in", "user_recording", ""},
    {"ticket channel: a ticket changed", "tickets", "in", "ticket_updated", ""},
    {"ticket channel: a ticket was opened", "tickets", "in", "ticket_created", ""},
    {"ticket channel: a ticket was read", "tickets", "in", "ticket_read", ""},
};

// Shared by the PUT, PATCH and DELETE rows below, so one edit changes the reason of all three; it
// stands before that table because the table's initialisers use it. The words "every other change"
// count from POST, whose row comes first with a reason of its own, so keep that order or reword
// the text. Take DELETE /api/bookings/:id/permanente, repeated after the connection closed: the
// first request has already removed the booking, so a plain second one would find nothing. With
// the same request id on both, a service that knows the header can repeat its first answer.
constexpr const char *kChangeCarriesAnId =
    "every other change carries the action's request id too: Qt sends a request again by itself when a kept-alive "
    "connection closes before the answer, and a status change or deletion done twice must be answered as the first "
    "(one closing note, no \"not found\" for what was just deleted)";

// Departures are keyed by header and method, not by path, so one row covers each route that uses
// the method. The four methods are those in the request table that change something; GET, HEAD and
// the websocket handshake have no row, so a request id on one of them is not declared here.
// Because a row holds a single method, a further method means a further row even when the reason
// is the same. PATCH /api/rooms/:id and PATCH /api/tickets/:id, for example, both rest on the one
// PATCH row.
const HeaderDeparture kHeaderDepartures[] = {
    {"Idempotency-Key", "POST",
     "every POST of the API client carries a request id, so a create whose answer was lost can be sent again without "
     "a second record where the service knows the header; a service that does not know it ignores it"},
    {"Idempotency-Key", "PUT", kChangeCarriesAnId},
    {"Idempotency-Key", "PATCH", kChangeCarriesAnId},
    {"Idempotency-Key", "DELETE", kChangeCarriesAnId},
};

// Where rows share a route with different bodies, what a pinned field of each holds.
const ValueRule kValueRules[] = {
    {"watch-purpose", "one of the watch's purposes (Meeting, Client visit, Focus time, Call) in a language of the app",
     "", "Meeting|Client visit|Focus time|Call", "Meeting"},
    {"walk-in-purpose", "a walk-in's purpose and name joined by \" · \"", ".* · .*", "", "Walk-in · Ana"},
};

// These rows are prose and hold no method, path or type that a received request could be compared
// with, so they must be kept in step with the client by hand. The first does not remove the GET
// /api/auth/me row from the request table, because that request is still sent in the other cases
// its row names. The second concerns how reply bytes become text: é is the two bytes C3 A9 in
// UTF-8, and read as Latin-1 they would show as the two characters Ã©. A charset that the reply
// does name is outside this departure.
const ClientDeparture kClientDepartures[] = {
    {"start-up without a stored session cookie sends no GET /api/auth/me",
     "with no cookie there is no session to ask about: the service could only answer 401, so the client goes "
     "straight to the signed-out state and the service sees one request fewer"},
    {"a reply whose Content-Type names no charset is read as UTF-8",
     "JSON text is UTF-8 by its own standard and the service writes it so; reading such a reply as Latin-1 would "
     "garble every accented name, Tamil and Malayalam text the service sends"},
};

} // namespace

// A request field refers to a rule by its name after the "@", so a rule and the fields that use it
// must be renamed together: @watch-purpose and @walk-in-purpose each occur in one POST /api/rooms
// row. The walk-in pattern has to match the whole value, so "Walk-in · Ana" passes while "Walk-in
// Ana", without the dot between blanks, does not. The watch rule works by a list of texts instead,
// split at "|", so a purpose that itself contained that sign would be read as two.
std::span<const ValueRule> valueRules()
{
    // The array turns into a span that takes its length from the array's type, so a row added to
    // the table is seen by callers with no count to update. The same holds for the other four
    // accessors.
    return kValueRules;
}

// The tables sit in an unnamed namespace and cannot be named from another source file, so this
// accessor and its siblings are the way to reach them. What comes back is a view and not a copy:
// it points at the table itself, which lives as long as the program, so a caller may keep the span
// or a pointer to one of its rows. The elements are const, so a test cannot adjust a row for its
// own needs and must use OffContract for requests that are off the contract on purpose.
std::span<const ClientDeparture> clientDepartures()
{
    return kClientDepartures;
}

// Rows come in table order, which groups them by feature and does not put the most specific path
// first. A reader must therefore not settle on the first row whose path fits. GET
// /api/bookings/availability fits its own row and also /api/bookings/:id, since ":id" stands for
// one segment of whatever text. PUT /api/areas/:bookingId/:area has two rows with the same path: a
// body holding just status READY fits the watch row, while the panel's row requires a checklist.
// The rest of the row has to be compared before a request is called unknown.
std::span<const Request> requests()
{
    return kRequests;
}

// Frames of both directions come in one list, so a reader compares the direction as well as the
// type. For a frame the client sent, the candidates are the two "out" rows; the remaining rows
// describe what the service sends. The source text is there for people and its wording can change
// freely, whereas the type has to equal the one on the wire letter for letter: booking_updated and
// room_booking_updated are separate events with a row each.
std::span<const Frame> frames()
{
    return kFrames;
}

// These rows complement the header set named in each request row: the set says which headers a
// kind of request carries, and this list explains the ones the service does not define. A reader
// looks up header and method together. Idempotency-Key on a PUT finds its reason, while the same
// header on a GET finds no entry. Removing a row withdraws the declared reason for that method on
// each of its routes at once.
std::span<const HeaderDeparture> headerDepartures()
{
    // The rows hold plain pointers to string literals and need no code to run at start-up, so the
    // table is already filled when constructors of static objects in other source files call this.
    return kHeaderDepartures;
}

} // namespace wire
