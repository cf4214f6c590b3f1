#pragma once

#include <variant>

// Route groups of the stand-in, one per feature of the service. A feature adds its
// own file (service_<feature>.cpp) with a module, and one line to the table in
// service_modules.cpp; the dispatcher and the seed loader find it there.

#include "service_state.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace standin::detail {

// A text field of a stored record; empty when it is missing or not a text.
inline QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

struct RouteModule
{
    // The second path segment after "/api/" that this module answers.
    QStringList groups;
    // Private routes run after the session check; the handler answers nothing for a
    // path that is not its own.
    std::optional<HttpResponse> (*handle)(ServiceState &, const HttpRequest &, const QStringList &seg,
                                          Caller &) = nullptr;
    // Routes of these groups that guests reach without a session (public pages).
    QStringList publicGroups;
    std::optional<HttpResponse> (*handlePublic)(ServiceState &, const HttpRequest &, const QStringList &seg) = nullptr;
    // Reads the module's own keys of the merged seed, after users and bookings are in.
    void (*loadSeed)(ServiceState &, const QJsonObject &seed) = nullptr;
};

const QList<RouteModule> &routeModules();

// The modules, one per feature file.
const RouteModule &calendarModule();
// Guest invitations, the public guest pages and image-rights consent.
RouteModule badgesModule();
// A guest's short code for a new attendee: unique among every attendee the service
// holds and long enough (ten letters of a 32-letter alphabet) not to be guessed.
QString newAttendeeShortCode(const ServiceState &s);
// The identifier of a new attendee. It opens the guest's public page as the short code
// does, so it is as hard to guess: random, never a count.
QString newAttendeeId(const ServiceState &s);
// The longest attendee name the service keeps (a badge prints it; the QR carries it).
inline constexpr int kAttendeeNameMax = 120;
const RouteModule &areasModule();
RouteModule bookingReviewModule();
const RouteModule &fitModule();
// The booking steps' questionnaire.
const RouteModule &stepsModule();
// Budget list and day agenda of an engagement.
RouteModule budgetModule();
// Room availability, new room bookings and the owner's changes.
RouteModule roomsModule();
// Which starts and ends a new room booking may use: the rooms screen's half-hour grid
// within 08:00-20:00, or any whole minute from 08:00 running on to 21:00 at the latest
// (the watch's "Room now", and agenda blocks, which start where the day's plan says).
enum class RoomTimes { HalfHours, AnyMinute };
// A new room booking as its maker asks for it.
struct RoomBookingRequest
{
    QString room;
    QString date;
    QString startTime;
    QString endTime;
    QString purpose;
    // Kept within 1 and the room's capacity.
    int attendees = 1;
    std::optional<QString> vertical;
    // Where it was made: "watch", "kiosk", "agenda", or empty for the rooms screen.
    QString source;
    const UserRecord *by = nullptr;
    // Made by the service itself (a published agenda block): approved at once, no review.
    bool approved = false;
    // Keys that tie the booking to what made it (an engagement and its agenda block).
    QJsonObject links;
};
// The one way a room booking comes to be, whoever makes it: the room must exist and the
// times be free, bookable and not past; then it is stored, announced to its owner and
// the reviewers, and returned. A refusal is the reply the rooms route gives for it.
std::variant<QJsonObject, HttpResponse> placeRoomBooking(ServiceState &s, const RoomBookingRequest &request,
                                                         RoomTimes times);
// Per-area sign-off progress of one booking.
RouteModule areaJourneyModule();
// Ratings of each area of an engagement by the people who took part.
RouteModule areaFeedbackModule();
// The kiosk and wall TV agenda.
RouteModule kioskModule();
// The service's public media under "/uploads/<name>" (the venue film), with byte ranges.
std::optional<HttpResponse> servePublicUpload(ServiceState &s, const HttpRequest &r, const QStringList &seg);
// Dashboard statistics and the fit, ticket and area metrics.
RouteModule dashboardsModule();
// The watch companion's digest of the day.
RouteModule watchModule();
// The audit log; the account routes of administration live with "/api/auth".
RouteModule adminModule();
// Support tickets: the list with search, one ticket, and a new ticket with attachments.
RouteModule ticketsModule();
// Events follow the role a person acts in, as a GET does: an account that holds a
// support role but acts as USER in every session is no staff for them (its own tickets
// only, without the internal notes).
bool actsAsSupportStaff(const ServiceState &s, const UserRecord &u);
// Sends "ticket_created", "ticket_updated" or "ticket_read" with the ticket to its
// requester, its assignee and every staff member; nothing for an unknown ticket.
void emitTicketEvent(ServiceState &s, const QString &type, const QString &ticketId);
// Tells a booking's requester that someone else moved it to `status` (a stored
// notification, pushed live as a "notification" event).
void notifyOwner(ServiceState &s, const QJsonObject &booking, const QString &status);
// Tells every active manager and administrator but `actorId` that something waits for
// their review: a new or corrected booking (`roomBooking` false) or a room request. The
// notification addresses the role they review in and opens the item in the review queue.
void notifyReviewers(ServiceState &s, const QJsonObject &item, bool roomBooking, const QString &actorId,
                     const QString &title);
// A ticket's conversation: messages, read marks, typing and recording signals, the
// status change with a closing note, and the demo GIF search.
RouteModule ticketChatModule();

} // namespace standin::detail
