#pragma once

#include "http_types.h"

#include <QHash>
#include <QQueue>

#include <functional>
#include <optional>

namespace standin {

// What the service remembers of the request ids ("Idempotency-Key") its callers send
// with a change (POST, PUT, PATCH, DELETE): per user and route, a digest of the body of
// the first request and, when it succeeded, its reply. A repeat of the id gets that
// reply again and the route does nothing, so a request that Qt or the user sends twice
// changes things once (one record, one closing note, one deletion answered as done). A refused
// request may be sent again unchanged under its id; the id with another body, after a
// success or a refusal alike, is answered 422, as services that know these ids do.
// Bodies are kept only as digests, since some carry passwords; a reply that carries a
// secret is kept only as long as a retry can need it.
class RequestIdMemory
{
public:
    static constexpr const char *kHeader = "Idempotency-Key";
    // Ids longer than this are refused. Each account has a memory of its own: more ids
    // than kMaxKeptPerAccount forget that account's oldest, so no caller can push
    // another account's ids out (and with them the protection of its retries).
    static constexpr qsizetype kMaxIdLength = 200;
    static constexpr qsizetype kMaxKeptPerAccount = 1'000;

    // Whether a request of this method is a change that carries a request id.
    static bool changes(const QByteArray &method);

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

    // Ids kept over all accounts, and for one.
    qsizetype size() const;
    qsizetype sizeFor(const QString &userId) const;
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
    struct Account
    {
        QHash<QByteArray, Kept> kept;
        QQueue<QByteArray> order;
    };
    void forgetExpiredSecrets();

    Clock m_clock;
    QHash<QString, Account> m_accounts;
    QList<QPair<QString, QByteArray>> m_withSecrets;
};

} // namespace standin
