#pragma once

#include <QString>

// Which signed-in roles may open which page. The side menu and the command palette
// already decide which pages each role is offered; this reads the same tables, so a
// page a role is offered is a page it may open, and no third list can drift from them.
namespace RouteAccess {

// Whether `role` (its wire name) may open `path`. The menu entry or palette command of
// the page, or of the nearest page above it ("/app/book" for "/app/book/rooms"), names
// its roles; both together when both name it, and a command for every role opens it to
// all. A page neither names (a booking's details, a ticket) is open to every role: what
// the user may see there is the service's to decide.
bool mayOpen(const QString &role, const QString &path);

} // namespace RouteAccess
