#pragma once

// The fixed sets of names the service shares with the app, each kept once: the ticket
// statuses, the roles with what each may do, and the approval areas. The rooms are the
// seed's (ServiceState::rooms). A test holds every set to the app's own.

#include <QString>
#include <QStringList>

namespace standin::detail {

// OPEN, IN_PROGRESS, WAITING_USER, WAITING_ADMIN, RESOLVED, CLOSED.
const QStringList &ticketStatuses();
// A resolved or closed ticket's conversation is over: only staff still write in it,
// and the ticket carries when it closed.
bool isClosedTicket(const QString &status);

// ADMIN, MANAGER, SUPPORT, USER, KIOSK.
const QStringList &roleNames();
// What a role may do, by its name. A caller is judged by the one role it acts in now
// (Caller), an account by every role it holds (UserRecord).
bool isAdminRole(const QString &role);
// Managers and administrators review, approve and cancel what others booked.
bool reviewsBookings(const QString &role);
// Support staff and administrators work every ticket and read its internal notes.
bool worksTickets(const QString &role);
// Requesters, managers and administrators book engagements, events and rooms.
bool booksForClients(const QString &role);
// A requester may withdraw a booking of their own without giving a reason.
bool isRequesterRole(const QString &role);
// The lobby's shared device account.
bool isKioskRole(const QString &role);
// People upload files (their picture, their tickets' attachments) and open support
// tickets; the lobby's device shows the agenda and books walk-in rooms, nothing more.
bool uploadsFiles(const QString &role);
bool opensTickets(const QString &role);
// The role an account is told of reviews in: managers review as managers, an
// administrator without that role as administrator; empty for one who reviews nothing.
QString reviewingRole(const QStringList &held);

// BUSINESS, MARKETING, TECH_DESIGN, in their fixed order.
const QStringList &areaCodes();
// "Business", "Marketing", "Tech & Design"; empty for an unknown code.
QString areaLabel(const QString &code);

} // namespace standin::detail
