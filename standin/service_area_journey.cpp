// Area journey: how far each area of one booking has come in signing off, built from
// the same records the sign-off routes keep. Readers are those who may see the
// booking's area records; nothing here writes.
#include "area_records.h"
#include "service_modules.h"

#include <QJsonArray>

namespace standin::detail {

namespace {

QString emailOf(const ServiceState &s, const UserRecord &u)
{
    return s.workEmails.value(u.id, u.email);
}

QJsonObject areaEntry(ServiceState &s, const QString &bookingId, const QString &area)
{
    const QString key = recordKey(bookingId, area);
    const QStringList signers = signersOf(s, key);
    const QList<const UserRecord *> holders = holdersOf(s, area);
    QJsonArray peopleOf, signedOffUsers, missing;
    for (const UserRecord *u : holders) {
        peopleOf.append(QJsonObject{{QStringLiteral("name"), u->name}, {QStringLiteral("email"), emailOf(s, *u)}});
        if (!signers.contains(u->id))
            missing.append(QJsonObject{{QStringLiteral("name"), u->name}});
    }
    for (const QString &id : signers)
        if (const UserRecord *u = s.userById(id))
            signedOffUsers.append(QJsonObject{{QStringLiteral("name"), u->name}});
    const QString status = statusOf(s, key);
    QJsonObject entry{
        {QStringLiteral("area"), area},
        {QStringLiteral("rotulo"), areaLabel(area)},
        {QStringLiteral("status"), status},
        {QStringLiteral("pessoas"), peopleOf},
        {QStringLiteral("progresso"),
         QJsonObject{{QStringLiteral("assinaram"), signedOffUsers},
                     {QStringLiteral("faltam"), missing},
                     {QStringLiteral("total"), int(holders.size())}}},
    };
    // The first signature signed the area off; the area's record names the same person.
    if (status == u"READY" && !signers.isEmpty())
        if (const UserRecord *u = s.userById(signers.first()))
            entry.insert(QStringLiteral("confirmadoPor"), u->name);
    return entry;
}

HttpResponse journey(ServiceState &s, const QJsonObject &booking)
{
    const QString id = booking.value(QStringLiteral("id")).toString();
    // Only engagements go through the areas; an event or a room booking has none to sign.
    const bool engagement =
        booking.value(QStringLiteral("kind")).toString(QStringLiteral("ENGAGEMENT")) == u"ENGAGEMENT";
    QJsonArray byArea;
    int readyCount = 0;
    if (engagement) {
        for (const QString &area : areaCodes()) {
            const QJsonObject entry = areaEntry(s, id, area);
            readyCount += entry.value(QStringLiteral("status")).toString() == u"READY" ? 1 : 0;
            byArea.append(entry);
        }
    }
    const int total = int(byArea.size());
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("porArea"), byArea},
                                               {QStringLiteral("prontas"), readyCount},
                                               {QStringLiteral("total"), total},
                                               {QStringLiteral("tudoPronto"), total > 0 && readyCount == total}});
}

std::optional<HttpResponse> handleJourney(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() != 4 || seg[3] != u"journey")
        return std::nullopt;
    if (r.method != "GET")
        return errorReply(405, QStringLiteral("Method not allowed"));
    const QJsonObject *booking = bookingById(s, seg[2]);
    // Someone else's booking answers exactly as an unknown one.
    if (!booking || !maySee(c, *booking))
        return errorReply(404, QStringLiteral("Booking not found"));
    return journey(s, *booking);
}

// "workEmails": user id to the address a chat reaches them at.
void loadJourneySeed(ServiceState &s, const QJsonObject &seed)
{
    const QJsonObject emails = seed.value(QStringLiteral("workEmails")).toObject();
    for (auto it = emails.begin(); it != emails.end(); ++it)
        if (it->isString())
            s.workEmails.insert(it.key(), it->toString());
}

} // namespace

RouteModule areaJourneyModule()
{
    return {{QStringLiteral("areas")}, &handleJourney, {}, nullptr, &loadJourneySeed};
}

} // namespace standin::detail
