// The user's devices: registered push tokens and the approval of watch pairing codes.

#include "service_state.h"
#include "standin_service.h"

namespace standin::detail {

namespace {

HttpResponse listTokens(ServiceState &s, const Caller &c)
{
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("tokens"), s.fcmTokens.value(c.user->id)}});
}

HttpResponse approvePairing(ServiceState &s, const HttpRequest &r, const Caller &c)
{
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("The request body must be a JSON object."));
    const QJsonValue value = body->value(QStringLiteral("codigo"));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return errorReply(400, QStringLiteral("A pairing code is required."));
    const QString code = value.toString().trimmed().toUpper();
    if (!s.pendingPairingCodes.removeOne(code))
        return errorReply(404, QStringLiteral("This code was not found or has expired. Check the code on the watch."));
    s.approvedPairings.insert(code, c.user->id);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
}

} // namespace

std::optional<HttpResponse> handleDevices(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                          Caller &caller)
{
    const QString route = seg.join(u'/');
    if (route == u"api/fcm/tokens" && r.method == "GET")
        return listTokens(s, caller);
    if (route == u"api/watch/pairing/approve" && r.method == "POST")
        return approvePairing(s, r, caller);
    return std::nullopt;
}

void loadDeviceSeed(ServiceState &s, const QJsonObject &seed)
{
    for (const QJsonValue &v : seed.value(QStringLiteral("fcmTokens")).toArray()) {
        QJsonObject token = v.toObject();
        const QString userId = token.take(QStringLiteral("userId")).toString();
        if (!userId.isEmpty())
            s.fcmTokens[userId].append(token);
    }
    for (const QJsonValue &v : seed.value(QStringLiteral("watchPairingCodes")).toArray())
        if (v.isString())
            s.pendingPairingCodes << v.toString().trimmed().toUpper();
}

} // namespace standin::detail

namespace standin {

using namespace detail;

bool StandinService::setFcmTokens(const QString &login, const QJsonArray &tokens)
{
    const UserRecord *u = d->userByLogin(login);
    if (!u)
        return false;
    d->fcmTokens.insert(u->id, tokens);
    return true;
}

void StandinService::addPairingCode(const QString &code)
{
    const QString normalised = code.trimmed().toUpper();
    if (!d->pendingPairingCodes.contains(normalised))
        d->pendingPairingCodes << normalised;
}

QString StandinService::pairingApprovedBy(const QString &code) const
{
    return d->approvedPairings.value(code.trimmed().toUpper());
}

} // namespace standin
