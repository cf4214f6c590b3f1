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
// A room booking the service makes itself (a published agenda block): approved at once,
// refused (an error text) when the room is taken then or the times do not fit the day.
// The rooms' availability shows it and new bookings of that time are refused.
std::variant<QJsonObject, QString> placeRoomBooking(ServiceState &s, const QString &room, const QString &date,
                                                    const QString &startTime, const QString &endTime,
                                                    const QString &purpose, const QString &source,
                                                    const UserRecord *by);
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
// Sends "ticket_created", "ticket_updated" or "ticket_read" with the ticket to its
// requester, its assignee and every staff member; nothing for an unknown ticket.
void emitTicketEvent(ServiceState &s, const QString &type, const QString &ticketId);
// Tells a booking's requester that someone else moved it to `status` (a stored
// notification, pushed live as a "notification" event).
void notifyOwner(ServiceState &s, const QJsonObject &booking, const QString &status);
// A ticket's conversation: messages, read marks, typing and recording signals, the
// status change with a closing note, and the demo GIF search.
RouteModule ticketChatModule();

} // namespace standin::detail
