// ApiService calls of area sign-off, area feedback, the day agenda and the budget.
// `area` is the wire code ("BUSINESS", "MARKETING", "TECH_DESIGN"). Their transport
// (cookies, time-outs, failures) is in services/api_service.cpp.

#include "services/api_service.h"
#include "services/api_service_detail.h"

#include "l10n/l10n.h"
#include "services/areas/feedback_rules.h"

using ApiDetail::present;
using ApiDetail::seg;

// Hands on the task that get() returns without awaiting it here, as most calls below do, so the
// reply object reaches the caller unchanged.
QCoro::Task<QJsonObject> ApiService::getMyAreaQueue()
{
    return get(QStringLiteral("/api/areas"));
}

// Unwraps the list under "data", so this call awaits the reply itself. The id is read while the
// path is built, before the wait begins.
QCoro::Task<QJsonArray> ApiService::getAreaApprovals(const QString &bookingId)
{
    const QJsonObject reply = co_await get(QStringLiteral("/api/areas/") + seg(bookingId));
    const QJsonValue data = reply.value(QLatin1String("data"));
    // A missing or null "data" counts as no approvals yet, and AreaApprovalSession::loadAll() then
    // applies an empty record. Another type, such as an object, is an error and not an empty list.
    if (!present(data))
        co_return QJsonArray();
    if (!data.isArray())
        throw ApiException(L10n::tr("Server returned an invalid response."));
    co_return data.toArray();
}

// Sends the whole checklist on each call, with its three keys present even when they are empty.
// The "status" key is left out when no status is given, which lets a caller save the checklist
// without naming a new status.
QCoro::Task<QJsonObject> ApiService::updateAreaApproval(const QString &bookingId,
                                                        const QString &area,
                                                        std::optional<QString> status,
                                                        const QJsonObject &items,
                                                        const QJsonObject &fieldValues,
                                                        const QString &scores)
{
    QJsonObject body;
    if (status)
        body.insert(QStringLiteral("status"), *status);
    body.insert(QStringLiteral("checklist"), QJsonObject{{QStringLiteral("itens"), items},
                                                         {QStringLiteral("campos"), fieldValues},
                                                         {QStringLiteral("notas"), scores}});
    // Both segments go into one arg() call because encoded ids can hold text that looks like a
    // place marker. If the first id encodes to "a%2Fb", a second chained arg() would also replace
    // the "%2" inside it and break the path.
    return put(QStringLiteral("/api/areas/%1/%2").arg(seg(bookingId), seg(area)), body);
}

QCoro::Task<QJsonObject> ApiService::getAreaJourney(const QString &bookingId)
{
    return get(QStringLiteral("/api/areas/%1/journey").arg(seg(bookingId)));
}

QCoro::Task<QJsonObject> ApiService::getAreaFeedback(const QString &bookingId)
{
    return get(QStringLiteral("/api/area-feedback/") + seg(bookingId));
}

// A missing comment and an empty one are the same here, since both reach
// FeedbackRules::assessmentBody() as an empty string. The rating is not range-checked at this
// point.
QCoro::Task<QJsonObject> ApiService::rateArea(const QString &bookingId, const QString &area,
                                              int rating, std::optional<QString> comment)
{
    const QJsonObject body = FeedbackRules::assessmentBody(rating, comment.value_or(QString()));
    return put(QStringLiteral("/api/area-feedback/%1/%2").arg(seg(bookingId), seg(area)), body);
}

// The number of days goes into the query as given, with no limit applied here.
QCoro::Task<QJsonObject> ApiService::getAreaMetrics(int days)
{
    return get(QStringLiteral("/api/area-feedback/metrics/summary?days=%1").arg(days));
}

QCoro::Task<QJsonObject> ApiService::getAgenda(const QString &bookingId)
{
    return get(QStringLiteral("/api/agenda/") + seg(bookingId));
}

// All five fields are sent, even when empty, and none is checked here: hours, clashes and lengths
// are judged by the service. The request id is passed to post() beside the body, not as a field of
// it.
QCoro::Task<QJsonObject> ApiService::addAgendaBlock(const QString &bookingId, const QString &date,
                                                    const QString &startTime,
                                                    const QString &endTime, const QString &title,
                                                    const QString &room,
                                                    const QString &requestId)
{
    return post(QStringLiteral("/api/agenda/") + seg(bookingId),
                {{QStringLiteral("date"), date},
                 {QStringLiteral("startTime"), startTime},
                 {QStringLiteral("endTime"), endTime},
                 {QStringLiteral("title"), title},
                 {QStringLiteral("room"), room}},
                requestId);
}

// The object given becomes the body as it stands, so the caller decides which keys the change
// contains.
QCoro::Task<QJsonObject> ApiService::updateAgendaBlock(const QString &bookingId,
                                                       const QString &blockId,
                                                       const QJsonObject &data)
{
    return patch(QStringLiteral("/api/agenda/%1/%2").arg(seg(bookingId), seg(blockId)), data);
}

// Needs both ids, because a block is addressed beneath its booking.
QCoro::Task<QJsonObject> ApiService::deleteAgendaBlock(const QString &bookingId,
                                                       const QString &blockId)
{
    return deleteResource(QStringLiteral("/api/agenda/%1/%2").arg(seg(bookingId), seg(blockId)));
}

// The flag is sent when false as well, so the service gets an explicit choice each time. No
// request id goes with this call, unlike adding a block or publishing.
QCoro::Task<QJsonObject> ApiService::suggestAgenda(const QString &bookingId, bool replace)
{
    return post(QStringLiteral("/api/agenda/%1/suggest").arg(seg(bookingId)),
                {{QStringLiteral("replace"), replace}});
}

// Publishing has no fields of its own: the body is empty and only the request id goes along.
QCoro::Task<QJsonObject> ApiService::publishAgenda(const QString &bookingId, const QString &requestId)
{
    return post(QStringLiteral("/api/agenda/%1/publish").arg(seg(bookingId)), {}, requestId);
}

QCoro::Task<QJsonObject> ApiService::getBudget(const QString &bookingId)
{
    return get(QStringLiteral("/api/budget/") + seg(bookingId));
}

// The two optional values follow different rules. An empty partner name is dropped just like a
// missing one, but a unit price of 0 is sent as 0, because only an absent price leaves the key
// out. A test on the amount itself would make a free item look like one with no price.
QCoro::Task<QJsonObject> ApiService::addBudgetItem(const QString &bookingId,
                                                   const QString &requestedBy,
                                                   const QString &description, int quantity,
                                                   bool needsPartner,
                                                   std::optional<QString> partnerName,
                                                   std::optional<qint64> unitCents,
                                                   const QString &requestId)
{
    QJsonObject body{{QStringLiteral("requestedBy"), requestedBy},
                     {QStringLiteral("description"), description},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("needsPartner"), needsPartner}};
    if (partnerName && !partnerName->isEmpty())
        body.insert(QStringLiteral("partnerName"), *partnerName);
    if (unitCents)
        body.insert(QStringLiteral("unitCents"), *unitCents);
    return post(QStringLiteral("/api/budget/") + seg(bookingId), body, requestId);
}

QCoro::Task<QJsonObject> ApiService::deleteBudgetItem(const QString &bookingId,
                                                      const QString &itemId)
{
    return deleteResource(QStringLiteral("/api/budget/%1/%2").arg(seg(bookingId), seg(itemId)));
}

// The partner name is sent even when empty, whereas addBudgetItem() leaves an empty one out. The
// amount stays an integer, so 1250 is sent as 1250.
QCoro::Task<QJsonObject> ApiService::quoteBudgetItem(const QString &bookingId,
                                                     const QString &itemId, qint64 unitCents,
                                                     const QString &currency,
                                                     const QString &partnerName)
{
    return patch(QStringLiteral("/api/budget/%1/%2/quote").arg(seg(bookingId), seg(itemId)),
                 {{QStringLiteral("unitCents"), unitCents},
                  {QStringLiteral("currency"), currency},
                  {QStringLiteral("partnerName"), partnerName}});
}

// Turns the yes or no into one of two status words; this call cannot express an undecided item.
QCoro::Task<QJsonObject> ApiService::decideBudgetItem(const QString &bookingId,
                                                      const QString &itemId, bool approved)
{
    return patch(QStringLiteral("/api/budget/%1/%2/decide").arg(seg(bookingId), seg(itemId)),
                 {{QStringLiteral("status"),
                   approved ? QStringLiteral("APPROVED") : QStringLiteral("REJECTED")}});
}

// The account text is sent as given, even when empty.
QCoro::Task<QJsonObject> ApiService::submitBudget(const QString &bookingId,
                                                  const QString &tavexAccount,
                                                  const QString &requestId)
{
    return post(QStringLiteral("/api/budget/%1/submit").arg(seg(bookingId)),
                {{QStringLiteral("tavexAccount"), tavexAccount}}, requestId);
}

// Posts an empty body and passes no request id.
QCoro::Task<QJsonObject> ApiService::reopenBudget(const QString &bookingId)
{
    return post(QStringLiteral("/api/budget/%1/reopen").arg(seg(bookingId)), {});
}
