/*
 * Fetches the ticket list or a single ticket and creates new ones. The two reads wait for the
 * reply and decode it into Ticket, while creation passes the raw JSON reply on.
 */
#include "models/decode_error.h"
#include "models/json_read.h"
#include "models/ticket.h"
#include "services/api_service.h"
#include "services/tickets/ticket_list.h"
#include "utils/url_encoding.h"

#include <QJsonArray>

QCoro::Task<QList<Ticket>> ApiService::getTickets(const QString &search)
{
    auto request = get(TicketList::listPath(search));
    const QJsonObject reply = co_await std::move(request);
    const QJsonValue data = reply.value(QStringLiteral("data"));
    // A missing "data" fails here too, so a malformed reply is not mistaken for an empty list.
    if (!data.isArray())
        throw DecodeError(QStringLiteral("data"), QStringLiteral("expected a list of tickets"));
    // One ticket that does not decode is left out (and logged); the others show.
    co_return json::recordList<Ticket>(data.toArray(), QLatin1StringView("data"));
}

// The reply itself is the ticket, with no "data" around it.
QCoro::Task<Ticket> ApiService::getTicket(const QString &id)
{
    auto request = get(QStringLiteral("/api/tickets/") + UrlEncoding::component(id));
    const QJsonObject reply = co_await std::move(request);
    co_return Ticket::fromJson(reply);
}

QCoro::Task<QJsonObject> ApiService::createTicket(const QJsonObject &body, const QString &requestId)
{
    return post(QStringLiteral("/api/tickets"), body, requestId);
}
