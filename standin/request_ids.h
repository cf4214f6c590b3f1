#pragma once

#include "http_types.h"

#include <QHash>
#include <QQueue>

#include <functional>
#include <optional>

namespace standin {

// What the service remembers of the request ids ("Idempotency-Key") its callers send
// with a POST: per user and route, the body of the first request and its successful
// reply. A repeat of the id gets that reply again and the route does nothing, so a
// request that Qt or the user sends twice creates one record. Failures are not kept:
// a refused request can be corrected and sent again under the same id.
class RequestIdMemory
{
public:
    static constexpr const char *kHeader = "Idempotency-Key";
    // Ids longer than this are refused; more ids than kMaxKept forget the oldest.
    static constexpr qsizetype kMaxIdLength = 200;
    static constexpr qsizetype kMaxKept = 10'000;

    // Runs `route` for the request unless the caller's id was seen before on the same
    // route: then the first reply is given back, or 422 when the body differs.
    HttpResponse answer(const QString &userId, const HttpRequest &request,
                        const std::function<std::optional<HttpResponse>()> &route,
                        bool &handled);

    qsizetype size() const { return m_kept.size(); }

private:
    struct Kept
    {
        QByteArray body;
        HttpResponse reply;
    };
    QHash<QByteArray, Kept> m_kept;
    QQueue<QByteArray> m_order;
};

} // namespace standin
