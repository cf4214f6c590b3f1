/*
 * Keeps ticket lists ordered and current in memory, and derives the rows, counts and labels shown
 * for them. Rows hold indexes into the list, so they go stale as soon as it is reordered; userRows
 * also needs the order made by sortTickets, while adminRows separates the groups itself. Channel
 * events enter through applyEvent, which picks a handler by type and reports whether the list
 * changed or must be loaded again. Messages are changed by a round trip through JSON, and
 * withMessages puts them back into their ticket. readTimes and readsOf collect read marks that
 * keepReads restores after tickets were replaced.
 */
#include "services/tickets/ticket_list.h"

#include "l10n/date_format.h"
#include "models/decode_error.h"
#include "utils/absolute_url.h"
#include "utils/url_encoding.h"

#include <QJsonArray>

#include <algorithm>

namespace TicketList {

std::optional<TicketMessage> lastMessage(const Ticket &ticket)
{
    if (ticket.messages().isEmpty())
        return std::nullopt;
    return ticket.messages().last();
}

QDateTime lastActivity(const Ticket &ticket)
{
    // This takes the end of the message list and not the latest time, so it depends on messages
    // standing oldest first; addMessage sorts them for that reason.
    if (const auto last = lastMessage(ticket))
        return last->createdAt();
    return ticket.createdAt();
}

bool isArchived(const Ticket &ticket)
{
    return isClosed(ticket.status());
}

int unreadCount(const Ticket &ticket, const QString &userId)
{
    return int(std::count_if(ticket.messages().begin(), ticket.messages().end(), [&](const TicketMessage &m) {
        // The user's own messages are left out even while the other side has not read them.
        return m.author().id() != userId && !m.readAt();
    }));
}

QString unreadBadge(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

void sortTickets(QList<Ticket> &tickets)
{
    std::stable_sort(tickets.begin(), tickets.end(), [](const Ticket &a, const Ticket &b) {
        const bool aa = isArchived(a);
        const bool ba = isArchived(b);
        // When just one of the two is archived, the active one goes first whatever the times are.
        if (aa != ba)
            return !aa;
        // The comparison is strict, so equal times put neither first, as std::stable_sort
        // requires, and ties keep their order.
        return lastActivity(a) > lastActivity(b);
    });
}

int activeCount(const QList<Ticket> &tickets)
{
    return int(std::count_if(tickets.begin(), tickets.end(), [](const Ticket &t) { return !isArchived(t); }));
}

QString timeLabel(const QDateTime &lastActivity, const QDateTime &now)
{
    // Negative when the activity lies ahead of `now`, which the first test then catches.
    const qint64 seconds = lastActivity.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QLatin1Char('m');
    // Days are full spans of 24 hours and not calendar days: 23 hours ago reads "23h" even across
    // midnight, and 24 to just under 48 hours reads "yesterday".
    const qint64 days = seconds / 86400;
    if (days < 1)
        return QString::number(seconds / 3600) + QLatin1Char('h');
    if (days == 1)
        return QStringLiteral("yesterday");
    // Local time matters only for the weekday and the date; the elapsed seconds above are the same
    // in every time zone.
    const QDateTime local = lastActivity.toLocalTime();
    if (days < 7)
        return DateFormat::format(local, QStringLiteral("EEE"));
    return DateFormat::format(local, QStringLiteral("MMM d"));
}

QString listPath(const QString &search)
{
    QString path = QStringLiteral("/api/tickets");
    // Encoding keeps characters such as "&" or "#" in the typed text from ending the search value
    // early.
    if (!search.isEmpty())
        path += QStringLiteral("?search=") + UrlEncoding::component(search);
    return path;
}

QString _getAvatarUrl(const std::optional<QString> &value)
{
    return getAbsoluteUrl(value);
}

QList<Row> userRows(const QList<Ticket> &tickets)
{
    const int n = int(tickets.size());
    const int a = activeCount(tickets);
    QList<Row> rows;
    for (int i = 0; i < n; ++i) {
        // In a sorted list the count of active tickets is also the index of the first archived
        // one. With 5 tickets of which 3 are active, the marker goes in before index 3, making 6
        // rows; with 0 or 5 active there is none.
        if (i == a && a >= 1 && a < n)
            rows << Row{true, -1};
        rows << Row{false, i};
    }
    return rows;
}

QList<Row> adminRows(const QList<Ticket> &tickets, bool archivedExpanded)
{
    QList<Row> rows;
    // Archived indexes are set aside during the one pass, so the list need not be sorted, and each
    // group keeps the order it has there.
    QList<int> archived;
    for (int i = 0; i < tickets.size(); ++i) {
        if (isArchived(tickets[i]))
            archived << i;
        else
            rows << Row{false, i};
    }
    if (!archived.isEmpty()) {
        // The header is added while the group is collapsed too; only the tickets under it depend
        // on `archivedExpanded`.
        rows << Row{true, -1};
        if (archivedExpanded)
            for (int i : std::as_const(archived))
                rows << Row{false, i};
    }
    return rows;
}

namespace {

// Gives -1 for an unknown id, which callers must test before indexing; the event handlers then
// leave the list as it is.
int indexOf(const QList<Ticket> &tickets, const QString &id)
{
    for (int i = 0; i < tickets.size(); ++i)
        if (tickets[i].id() == id)
            return i;
    return -1;
}

// The ticket again with other messages: records are immutable, so the copy goes through
// the ticket's own writer and reader.
Ticket withMessages(const Ticket &ticket, const QList<TicketMessage> &messages)
{
    QJsonObject json = ticket.toJson();
    QJsonArray list;
    for (const TicketMessage &m : messages)
        list.append(m.toJson());
    json.insert(QStringLiteral("messages"), list);
    // The counts are carried over as the ticket held them and not recounted from `messages`. A
    // count the ticket lacks is left out.
    QJsonObject count;
    if (ticket.messageCount())
        count.insert(QStringLiteral("messages"), *ticket.messageCount());
    if (ticket.attachmentCount())
        count.insert(QStringLiteral("attachments"), *ticket.attachmentCount());
    if (!count.isEmpty())
        json.insert(QStringLiteral("_count"), count);
    return Ticket::fromJson(json);
}

EventEffect addMessage(QList<Ticket> &tickets, const QJsonValue &data)
{
    std::optional<TicketMessage> message;
    try {
        message = TicketMessage::fromJson(data.toObject());
    } catch (const std::exception &) {
        // A message that cannot be read may belong to a listed ticket, so the caller is told to
        // load the list afresh.
        return EventEffect::reload;
    }
    const int i = indexOf(tickets, message->ticketId());
    if (i < 0)
        return EventEffect::none;
    QList<TicketMessage> messages = tickets[i].messages();
    // A message already held, by id, is not added twice, so the same event may arrive again
    // without effect.
    for (const TicketMessage &m : std::as_const(messages))
        if (m.id() == message->id())
            return EventEffect::none;
    messages << *message;
    // Events may come out of order, and lastMessage relies on the newest standing last. The new
    // message was appended, so on equal times the stable sort leaves it after those already held.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TicketMessage &a, const TicketMessage &b) { return a.createdAt() < b.createdAt(); });
    tickets[i] = withMessages(tickets[i], messages);
    // The new message can move its ticket up, so the index `i` must not be used after this.
    sortTickets(tickets);
    return EventEffect::changed;
}

std::optional<std::pair<QString, QDateTime>> readMarkOf(const QJsonObject &data)
{
    const QJsonValue ticketId = data.value(QStringLiteral("ticketId"));
    const QJsonValue messageId = data.value(QStringLiteral("messageId"));
    const QJsonValue readAt = data.value(QStringLiteral("readAt"));
    // The ticket id is required though it is not returned: markRead reads it again from the same
    // data and counts on this check.
    if (!ticketId.isString() || !messageId.isString() || !readAt.isString())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(readAt.toString(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return std::make_pair(messageId.toString(), at);
}

EventEffect markRead(QList<Ticket> &tickets, const QJsonObject &data)
{
    const auto read = readMarkOf(data);
    if (!read)
        return EventEffect::none;
    const QJsonValue ticketId = data.value(QStringLiteral("ticketId"));
    const QJsonValue messageId = data.value(QStringLiteral("messageId"));
    const QDateTime at = read->second;
    const int i = indexOf(tickets, ticketId.toString());
    if (i < 0)
        return EventEffect::none;
    QList<TicketMessage> messages = tickets[i].messages();
    for (TicketMessage &m : messages) {
        if (m.id() != messageId.toString())
            continue;
        QJsonObject json = m.toJson();
        // Written in UTC with milliseconds, replacing a read time the message may already have.
        json.insert(QStringLiteral("readAt"), at.toUTC().toString(Qt::ISODateWithMs));
        m = TicketMessage::fromJson(json);
        // `m` refers into the local copy, so the change reaches the list only through this
        // assignment. No sorting follows, since a read time does not enter into lastActivity.
        tickets[i] = withMessages(tickets[i], messages);
        return EventEffect::changed;
    }
    return EventEffect::none;
}

EventEffect ticketRead(QList<Ticket> &tickets, const QJsonValue &data)
{
    std::optional<Ticket> received;
    try {
        if (!data.isObject())
            return EventEffect::none;
        received = Ticket::fromJson(data.toObject());
    } catch (const std::exception &) {
        // Unlike in addMessage, data that cannot be read is ignored here and asks for no reload.
        return EventEffect::none;
    }
    const int i = indexOf(tickets, received->id());
    if (i < 0)
        return EventEffect::none;
    QList<TicketMessage> messages = tickets[i].messages();
    bool changed = false;
    for (TicketMessage &m : messages) {
        for (const TicketMessage &r : received->messages()) {
            // Only messages already held are replaced, and only when they differ. Messages new to
            // the list and the other fields of the received ticket are not taken over.
            if (r.id() == m.id() && !(r == m)) {
                m = r;
                changed = true;
            }
        }
    }
    if (!changed)
        return EventEffect::none;
    tickets[i] = withMessages(tickets[i], messages);
    return EventEffect::changed;
}

} // namespace

EventEffect applyEvent(QList<Ticket> &tickets, const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    const QJsonValue data = event.value(QStringLiteral("data"));
    if (type == u"ticket_message")
        return addMessage(tickets, data);
    // The data of these events is not used; the caller has to fetch the list again.
    if (type == u"ticket_created" || type == u"ticket_updated")
        return EventEffect::reload;
    if (type == u"message_read")
        return markRead(tickets, data.toObject());
    if (type == u"ticket_read")
        return ticketRead(tickets, data);
    return EventEffect::none;
}

bool replaceTicket(QList<Ticket> &tickets, const Ticket &ticket)
{
    const int i = indexOf(tickets, ticket.id());
    if (i < 0)
        return false;
    // Read marks must be taken before the next line overwrites the ticket that holds them. Sorting
    // comes last because the new status or messages can change its place.
    const ReadTimes known = readTimes({tickets[i]});
    tickets[i] = ticket;
    keepReads(tickets, known);
    sortTickets(tickets);
    return true;
}

ReadTimes readTimes(const QList<Ticket> &tickets)
{
    ReadTimes out;
    for (const Ticket &t : tickets)
        for (const TicketMessage &m : t.messages())
            if (m.readAt())
                out.insert(m.id(), *m.readAt());
    return out;
}

ReadTimes readsOf(const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("type")).toString();
    const QJsonValue data = event.value(QStringLiteral("data"));
    if (type == u"message_read") {
        const auto read = readMarkOf(data.toObject());
        return read ? ReadTimes{{read->first, read->second}} : ReadTimes{};
    }
    if (type == u"ticket_read" && data.isObject()) {
        try {
            return readTimes({Ticket::fromJson(data.toObject())});
        } catch (const std::exception &) {
        }
    }
    return {};
}

void keepReads(QList<Ticket> &tickets, const ReadTimes &known)
{
    if (known.isEmpty())
        return;
    for (Ticket &t : tickets) {
        QList<TicketMessage> messages = t.messages();
        bool changed = false;
        for (TicketMessage &m : messages) {
            const auto at = known.constFind(m.id());
            // A read time the message already has wins over the known one.
            if (m.readAt() || at == known.cend())
                continue;
            QJsonObject json = m.toJson();
            json.insert(QStringLiteral("readAt"), at->toUTC().toString(Qt::ISODateWithMs));
            m = TicketMessage::fromJson(json);
            changed = true;
        }
        // The JSON round trip of the whole ticket is made only when a message gained a read time.
        if (changed)
            t = withMessages(t, messages);
    }
}

} // namespace TicketList
