#pragma once

#include "http_types.h"

#include <QHash>
#include <QQueue>

#include <functional>
#include <optional>

namespace standin {

// What the service remembers of the request ids ("Idempotency-Key") its callers send
// with a POST: per user and route, the body of the first request and, when it
// succeeded, its reply. A repeat of the id gets that reply again and the route does
// nothing, so a request that Qt or the user sends twice creates one record. A refused
// request may be sent again unchanged under its id; the id with another body, after a
// success or a refusal alike, is answered 422, as services that know these ids do.
class RequestIdMemory
{
public:
    static constexpr const char *kHeader = "Idempotency-Key";
    // Ids longer than this are refused; more ids than kMaxKept forget the oldest.
    static constexpr qsizetype kMaxIdLength = 200;
    static constexpr qsizetype kMaxKept = 10'000;

    // Runs `route` for the request unless the caller's id was seen before on the same
    // route: then the first successful reply is given back, or 422 when the body differs.
    HttpResponse answer(const QString &userId, const HttpRequest &request,
                        const std::function<std::optional<HttpResponse>()> &route,
                        bool &handled);

    qsizetype size() const { return m_kept.size(); }

private:
    struct Kept
    {
        QByteArray body;
        HttpResponse reply;
        bool succeeded = false;
    };
    QHash<QByteArray, Kept> m_kept;
    QQueue<QByteArray> m_order;
};

} // namespace standin
