#pragma once

#include "http_types.h"

#include <QHash>
#include <QQueue>

#include <functional>
#include <optional>

namespace standin {

// What the service remembers of the request ids ("Idempotency-Key") its callers send
// with a POST: per user and route, a digest of the body of the first request and, when
// it succeeded, its reply. A repeat of the id gets that reply again and the route does
// nothing, so a request that Qt or the user sends twice creates one record. A refused
// request may be sent again unchanged under its id; the id with another body, after a
// success or a refusal alike, is answered 422, as services that know these ids do.
// Bodies are kept only as digests, since some carry passwords; a reply that carries a
// secret is kept only as long as a retry can need it.
class RequestIdMemory
{
public:
    static constexpr const char *kHeader = "Idempotency-Key";
    // Ids longer than this are refused; more ids than kMaxKept forget the oldest.
    static constexpr qsizetype kMaxIdLength = 200;
    static constexpr qsizetype kMaxKept = 10'000;

    // Milliseconds of a steady clock; tests move it by hand.
    using Clock = std::function<qint64()>;
    explicit RequestIdMemory(Clock clock = {});

    // Runs `route` for the request unless the caller's id was seen before on the same
    // route: then the first successful reply is given back, or 422 when the body differs.
    // A route whose reply carries a secret (a one-time password) passes
    // `secretKeptForMs`: the reply is given again only that long after the first answer,
    // then forgotten.
    HttpResponse answer(const QString &userId, const HttpRequest &request,
                        const std::function<std::optional<HttpResponse>()> &route,
                        bool &handled, qint64 secretKeptForMs = 0);

    qsizetype size() const { return m_kept.size(); }
    // Every reply body held now, for the tests that check what stays in memory.
    QList<QByteArray> keptBodies() const;

private:
    struct Kept
    {
        QByteArray bodyDigest;
        HttpResponse reply;
        qint64 forgetSecretAt = 0; // 0: the reply holds no secret
        bool succeeded = false;
    };
    void forgetExpiredSecrets();

    Clock m_clock;
    QHash<QByteArray, Kept> m_kept;
    QQueue<QByteArray> m_order;
    QList<QByteArray> m_withSecrets;
};

} // namespace standin
