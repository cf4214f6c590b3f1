#pragma once

#include "models/ticket.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Rules of the ticket lists (the requester's conversations and the staff inbox): what
// counts as archived, unread and recent, the order, the rows with their archived
// separator, and how the ticket channel's events change a list in memory.
namespace TicketList {

// The last message as the ticket holds its list; none without messages.
std::optional<TicketMessage> lastMessage(const Ticket &ticket);
// The last message's creation, else the ticket's own.
QDateTime lastActivity(const Ticket &ticket);
// Closed tickets (isClosed) are archived; every other status is active.
bool isArchived(const Ticket &ticket);
// Messages of someone other than `userId` that nobody has read yet.
int unreadCount(const Ticket &ticket, const QString &userId);
// The unread pill: the count, or "99+" from 100 on.
QString unreadBadge(int count);
// Active tickets first, then archived; each part by last activity, newest first. Ties
// keep the order they had.
void sortTickets(QList<Ticket> &tickets);
int activeCount(const QList<Ticket> &tickets);

// "now", "5m", "3h", "yesterday", the weekday ("EEE") up to six days back, then "MMM d".
// A last activity in the future reads "now".
QString timeLabel(const QDateTime &lastActivity, const QDateTime &now);

// The list request: "/api/tickets", with "?search=" and the encoded text when the text
// holds at least one character (not trimmed: a lone blank is sent).
QString listPath(const QString &search);

// An avatar's absolute address: empty for none, "http..." unchanged, anything else
// appended to the service's public address.
QString _getAvatarUrl(const std::optional<QString> &value);

// One row of a list: a ticket (its index in the list) or the archived marker.
struct Row
{
    bool archivedMarker = false;
    int ticket = -1;
    bool operator==(const Row &) const = default;
};
// The requester's list: every ticket, with one separator row before the archived ones
// when both groups are present.
QList<Row> userRows(const QList<Ticket> &tickets);
// The staff inbox: the active tickets, the archived header when any ticket is archived,
// and the archived tickets only while the group is expanded.
QList<Row> adminRows(const QList<Ticket> &tickets, bool archivedExpanded);

enum class EventEffect {
    none,     // nothing in the list changed
    changed,  // the list in memory was changed (and reordered where the event asks)
    reload,   // the list must be loaded again
};
// Applies one message of the ticket channel ({"type", "data"}) to the list.
EventEffect applyEvent(QList<Ticket> &tickets, const QJsonObject &event);

// Replaces the ticket with the same id (the list is reordered); false when absent.
// Read marks the list holds already are kept (see keepReads).
bool replaceTicket(QList<Ticket> &tickets, const Ticket &ticket);

// A message, once read, stays read: a reply taken before its read receipt (a reload
// that overlapped the read, a conversation loaded just before it marked its messages)
// must not bring its unread count back. Every read time known from `known` (message id
// to time read) is put on the messages of `tickets` that lack one.
using ReadTimes = QHash<QString, QDateTime>;
ReadTimes readTimes(const QList<Ticket> &tickets);
// The read times an event of the channel tells ("message_read", "ticket_read"); empty
// for the others.
ReadTimes readsOf(const QJsonObject &event);
void keepReads(QList<Ticket> &tickets, const ReadTimes &known);

} // namespace TicketList
