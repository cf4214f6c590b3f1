// The user's devices: registered push tokens, and the seeded watch pairing codes (the
// pairing routes themselves live with the watch, in service_watch.cpp).

#include "service_state.h"
#include "standin_service.h"

namespace standin::detail {

namespace {

// Push tokens are kept as one list per user id. The seed appends to a list, setFcmTokens replaces
// it, and the GET route returns the caller's own, so the caller's user must be set before
// handleDevices runs. Pairing codes are trimmed and upper-cased both when stored and when looked
// up, so " ab12 " and "AB12" are the same code.
HttpResponse listTokens(ServiceState &s, const Caller &c)
{
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("tokens"), s.fcmTokens.value(c.user->id)}});
}

} // namespace

std::optional<HttpResponse> handleDevices(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                          Caller &caller)
{
    const QString route = seg.join(u'/');
    if (route == u"api/fcm/tokens" && r.method == "GET")
        return listTokens(s, caller);
    return std::nullopt;
}

void loadDeviceSeed(ServiceState &s, const QJsonObject &seed)
{
    for (const QJsonValue &v : seed.value(QStringLiteral("fcmTokens")).toArray()) {
        QJsonObject token = v.toObject();
        // take() removes userId while reading it, so the stored token, which the GET route returns
        // as it is, does not carry it.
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
    // The new list replaces the old one whole, so an empty array clears the user's tokens.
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
    // A code with no approval recorded gives an empty string.
    return d->approvedPairings.value(code.trimmed().toUpper());
}

} // namespace standin
