#pragma once

// The fixed sets of names the service shares with the app, each kept once.

#include <QString>
#include <QStringList>

namespace standin::detail {

// OPEN, IN_PROGRESS, WAITING_USER, WAITING_ADMIN, RESOLVED, CLOSED.
const QStringList &ticketStatuses();
// A resolved or closed ticket's conversation is over: only staff still write in it,
// and the ticket carries when it closed.
bool isClosedTicket(const QString &status);

} // namespace standin::detail
