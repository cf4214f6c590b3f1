#include "request_ids.h"

#include <QJsonObject>

namespace standin {

HttpResponse RequestIdMemory::answer(const QString &userId, const HttpRequest &request,
                                     const std::function<std::optional<HttpResponse>()> &route,
                                     bool &handled)
{
    handled = true;
    const QByteArray id = request.header(kHeader).trimmed();
    if (id.isEmpty() || request.method != "POST") {
        std::optional<HttpResponse> reply = route();
        handled = reply.has_value();
        return reply.value_or(HttpResponse());
    }
    if (id.size() > kMaxIdLength)
        return HttpResponse::json(400, QJsonObject{{QStringLiteral("error"),
                                                    QStringLiteral("Request id is too long")}});

    // The path as sent: the same route with another record in it is another request.
    const QByteArray key = userId.toUtf8() + '\n' + request.method + ' ' + request.target + '\n' + id;
    const auto it = m_kept.constFind(key);
    if (it != m_kept.cend()) {
        // An id names one request, whatever became of it: another body under it is a
        // client's mistake, refused before the route sees it.
        if (it->body != request.body)
            return HttpResponse::json(
                422, QJsonObject{{QStringLiteral("error"),
                                  QStringLiteral("This request id was already used for a different request")}});
        if (it->succeeded) {
            HttpResponse again = it->reply;
            again.headers.append({QByteArrayLiteral("Idempotent-Replayed"), QByteArrayLiteral("true")});
            return again;
        }
    }

    std::optional<HttpResponse> reply = route();
    if (!reply) {
        handled = false;
        return HttpResponse();
    }
    // A refusal keeps the body only: the same request may be tried again (the day it
    // asked for may have freed up), a changed one needs an id of its own.
    const bool succeeded = reply->status >= 200 && reply->status <= 299;
    if (it == m_kept.cend())
        m_order.enqueue(key);
    m_kept.insert(key, Kept{request.body, succeeded ? *reply : HttpResponse(), succeeded});
    while (m_order.size() > kMaxKept)
        m_kept.remove(m_order.dequeue());
    return *reply;
}

} // namespace standin
