#include "request_ids.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QIODevice>
#include <QJsonObject>

namespace standin {

namespace {

QByteArray digestOf(const HttpRequest &request)
{
    if (request.bodyFile.isEmpty())
        return QCryptographicHash::hash(request.body, QCryptographicHash::Sha256);
    // A large body is read from its file a piece at a time.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (const std::unique_ptr<QIODevice> body = request.openBody())
        digest.addData(body.get());
    return digest.result();
}

HttpResponse errorJson(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), message}});
}

} // namespace

RequestIdMemory::RequestIdMemory(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        m_clock = [started] { return started->elapsed(); };
    }
}

bool RequestIdMemory::changes(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

qsizetype RequestIdMemory::size() const
{
    qsizetype n = 0;
    for (const Account &a : m_accounts)
        n += a.kept.size();
    return n;
}

qsizetype RequestIdMemory::sizeFor(const QString &userId) const
{
    const auto it = m_accounts.constFind(userId);
    return it == m_accounts.cend() ? 0 : it->kept.size();
}

QList<QByteArray> RequestIdMemory::keptBodies() const
{
    QList<QByteArray> out;
    for (const Account &a : m_accounts)
        for (const Kept &k : a.kept)
            out << k.reply.body;
    return out;
}

void RequestIdMemory::forgetExpiredSecrets()
{
    const qint64 now = m_clock();
    for (auto it = m_withSecrets.begin(); it != m_withSecrets.end();) {
        const auto account = m_accounts.find(it->first);
        Kept *kept = nullptr;
        if (account != m_accounts.end())
            if (const auto found = account->kept.find(it->second); found != account->kept.end())
                kept = &found.value();
        if (!kept) {
            it = m_withSecrets.erase(it);
            continue;
        }
        if (kept->forgetSecretAt > now) {
            ++it;
            continue;
        }
        // The request was carried out; only its secret is gone. A repeat still must not
        // run the route again, so it learns that instead.
        kept->reply = errorJson(409, QStringLiteral("This request was already carried out; its reply is no longer kept"));
        kept->forgetSecretAt = 0;
        it = m_withSecrets.erase(it);
    }
}

HttpResponse RequestIdMemory::answer(const QString &userId, const HttpRequest &request,
                                     const std::function<std::optional<HttpResponse>()> &route,
                                     bool &handled, qint64 secretKeptForMs)
{
    handled = true;
    forgetExpiredSecrets();
    const QByteArray id = request.header(kHeader).trimmed();
    if (id.isEmpty() || !changes(request.method)) {
        std::optional<HttpResponse> reply = route();
        handled = reply.has_value();
        return reply.value_or(HttpResponse());
    }
    if (id.size() > kMaxIdLength)
        return errorJson(400, QStringLiteral("Request id is too long"));

    // A caller not signed in is known only by its address.
    const QString account = userId.isEmpty() ? QStringLiteral("peer:") + request.peerAddress : userId;
    Account &mine = m_accounts[account];
    // The path as sent: the same route with another record in it is another request.
    const QByteArray key = request.method + ' ' + request.target + '\n' + id;
    const auto it = mine.kept.constFind(key);
    if (it != mine.kept.cend()) {
        // An id names one request, whatever became of it: another body under it is a
        // client's mistake, refused before the route sees it.
        if (it->bodyDigest != digestOf(request))
            return errorJson(422, QStringLiteral("This request id was already used for a different request"));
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
    // A refusal keeps the body's digest only: the same request may be tried again (the
    // day it asked for may have freed up), a changed one needs an id of its own.
    const bool succeeded = reply->status >= 200 && reply->status <= 299;
    // The route may have run for a while: look the account up again.
    Account &after = m_accounts[account];
    if (!after.kept.contains(key))
        after.order.enqueue(key);
    Kept kept{digestOf(request), succeeded ? *reply : HttpResponse(), 0, succeeded};
    if (succeeded && secretKeptForMs > 0) {
        kept.forgetSecretAt = m_clock() + secretKeptForMs;
        m_withSecrets << qMakePair(account, key);
    }
    after.kept.insert(key, kept);
    while (after.order.size() > kMaxKeptPerAccount)
        after.kept.remove(after.order.dequeue());
    return *reply;
}

} // namespace standin
