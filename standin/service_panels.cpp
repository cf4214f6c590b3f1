/*
 * Lets staff move a support ticket to another status and tells the people concerned. The handler
 * passes a request through the path, role, body and status checks in that order, and touches the
 * stored ticket only once all have passed. The change is made in place in the shared ticket list,
 * then announced through emitTicketEvent.
 */
#include "service_modules.h"

#include <QJsonArray>

// The ticket status change of the support-ticket drawer. Only staff change a ticket's
// status, and only the status: every other field of the body is refused.
namespace standin::detail {

namespace {

const QStringList kPanelStatuses = {QStringLiteral("OPEN"),          QStringLiteral("IN_PROGRESS"),
                               QStringLiteral("WAITING_USER"),  QStringLiteral("WAITING_ADMIN"),
                               QStringLiteral("RESOLVED"),      QStringLiteral("CLOSED")};

std::optional<HttpResponse> handleTicketStatus(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                               Caller &c)
{
    if (r.method != "PATCH" || seg.size() != 3 || seg[1] != u"tickets")
        return std::nullopt;
    if (c.role() != u"ADMIN" && c.role() != u"SUPPORT")
        return errorReply(403, QStringLiteral("Forbidden"));
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("Invalid body"));
    // One foreign key refuses the whole body, so no part of a mixed request is applied.
    for (auto it = body->begin(); it != body->end(); ++it)
        if (it.key() != u"status")
            return errorReply(400, QStringLiteral("Field not allowed: ") + it.key());
    // A missing or non-text status becomes an empty string, which the list below refuses.
    const QString status = body->value(QStringLiteral("status")).toString();
    if (!kPanelStatuses.contains(status))
        return errorReply(400, QStringLiteral("Invalid status"));
    for (QJsonObject &t : s.tickets) {
        if (t.value(QStringLiteral("id")).toString() != seg[2])
            continue;
        t.insert(QStringLiteral("status"), status);
        t.insert(QStringLiteral("updatedAt"), s.nowText());
        if (status == u"CLOSED" || status == u"RESOLVED")
            t.insert(QStringLiteral("closedAt"), s.nowText());
        // Sent after the writes, because the event is given just the ticket's id.
        emitTicketEvent(s, QStringLiteral("ticket_updated"), seg[2]);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), seg[2]},
                                                   {QStringLiteral("status"), status}});
    }
    return errorReply(404, QStringLiteral("Ticket not found"));
}

} // namespace

// A namespace-level const is private to its source file by default; extern gives it external
// linkage.
extern const RouteModule kPanelsModule{{QStringLiteral("tickets")}, handleTicketStatus, {}, nullptr, nullptr};

} // namespace standin::detail
