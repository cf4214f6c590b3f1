// The lobby kiosk's and the wall TV's agenda: the approved engagements from this week's
// Monday on and today's room bookings that hold their room. Only the kiosk account and
// the reviewers read it: it names the venue's clients, so a request nobody has reviewed
// yet (its company text is the requester's own) never reaches the lobby, and a room
// booking goes out as its room and times only.
// Also the service's public media under "/uploads/" (the venue film), served with
// byte ranges so a video player can seek and loop.
#include "service_modules.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace standin::detail {

namespace {

bool listedEngagement(const QJsonObject &b)
{
    return str(b, "status") == u"APPROVED";
}

bool listedRoomBooking(const QJsonObject &rb)
{
    const QString st = str(rb, "status");
    return st != u"CANCELLED" && st != u"REJECTED";
}

QJsonObject engagementEntry(const QJsonObject &b)
{
    QString title = str(b, "title");
    for (const char *key : {"companyName", "organizationName", "eventName"})
        if (title.isEmpty())
            title = str(b, key);
    QJsonObject e{{QStringLiteral("date"), str(b, "date").left(10)},
                  {QStringLiteral("startTime"), str(b, "startTime")},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("kind"), str(b, "kind").isEmpty() ? QStringLiteral("ENGAGEMENT") : str(b, "kind")}};
    if (b.value(QStringLiteral("duration")).isString())
        e.insert(QStringLiteral("duration"), str(b, "duration"));
    return e;
}

HttpResponse agenda(ServiceState &s, Caller &c)
{
    if (!c.isKiosk() && !c.isReviewer())
        return errorReply(403, QStringLiteral("Only the kiosk and reviewers may read the kiosk agenda"));
    const QDate today = s.venueToday();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    QList<QJsonObject> engagements;
    for (const QJsonObject &b : std::as_const(s.bookings))
        if (listedEngagement(b))
            engagements << engagementEntry(b);
    engagements << s.kioskEngagements;
    // Listed by day and start time, as the lobby screens show them in the reply's order.
    const auto byDayAndStart = [](const QJsonObject &a, const QJsonObject &b) {
        const QString ka = str(a, "date").left(10) + u' ' + str(a, "startTime");
        const QString kb = str(b, "date").left(10) + u' ' + str(b, "startTime");
        return ka < kb;
    };
    std::stable_sort(engagements.begin(), engagements.end(), byDayAndStart);
    QJsonArray outEngagements;
    for (const QJsonObject &e : std::as_const(engagements)) {
        const QDate d = QDate::fromString(str(e, "date").left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid() && d >= monday)
            outEngagements.append(e);
    }
    QList<QJsonObject> roomBookings = s.roomBookings;
    std::stable_sort(roomBookings.begin(), roomBookings.end(), byDayAndStart);
    QJsonArray outRooms;
    for (const QJsonObject &rb : std::as_const(roomBookings)) {
        const QDate d = QDate::fromString(str(rb, "date").left(10), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid() || d != today || !listedRoomBooking(rb))
            continue;
        outRooms.append(QJsonObject{{QStringLiteral("room"), str(rb, "room")},
                                    {QStringLiteral("date"), d.toString(QStringLiteral("yyyy-MM-dd"))},
                                    {QStringLiteral("startTime"), str(rb, "startTime")},
                                    {QStringLiteral("endTime"), str(rb, "endTime")}});
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("engagements"), outEngagements},
                                               {QStringLiteral("roomBookings"), outRooms}});
}

std::optional<HttpResponse> handleKiosk(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() == 3 && seg[2] == u"agenda") {
        if (r.method != "GET")
            return errorReply(405, QStringLiteral("Method not allowed"));
        return agenda(s, c);
    }
    return std::nullopt;
}

// Demo engagements of the kiosk: "weekday" (1 = Monday) of the week "weekOffset" weeks
// from this one, or "dayOffset" days from today, so the wall TV's week is never empty.
void loadKioskSeed(ServiceState &s, const QJsonObject &seed)
{
    const QDate today = s.venueToday();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    for (const QJsonValue &v : seed.value(QStringLiteral("kioskEngagements")).toArray()) {
        QJsonObject e = v.toObject();
        QDate d;
        if (e.contains(QStringLiteral("weekday")))
            d = monday.addDays(7 * e.take(QStringLiteral("weekOffset")).toInt() + e.take(QStringLiteral("weekday")).toInt() - 1);
        else
            d = today.addDays(e.take(QStringLiteral("dayOffset")).toInt());
        e.insert(QStringLiteral("date"), d.toString(QStringLiteral("yyyy-MM-dd")));
        s.kioskEngagements << e;
    }
}

} // namespace

std::optional<HttpResponse> servePublicUpload(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    if (seg.size() != 2 || (r.method != "GET" && r.method != "HEAD"))
        return std::nullopt;
    const auto it = s.publicUploads.constFind(seg[1]);
    if (it == s.publicUploads.constEnd())
        return errorReply(404, QStringLiteral("File not found"));
    const QByteArray &data = it->data;
    HttpResponse reply;
    reply.status = 200;
    // The copy a screen keeps is checked against this tag, so a new film reaches it.
    const QByteArray etag = '"' + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(32) + '"';
    reply.headers = {{"Content-Type", it->type.toLatin1()}, {"Accept-Ranges", "bytes"}, {"ETag", etag}};
    const QByteArray ifNoneMatch = r.header("If-None-Match").trimmed();
    if (!ifNoneMatch.isEmpty() && (ifNoneMatch == etag || ifNoneMatch == "*")) {
        reply.status = 304;
        return reply;
    }
    qint64 from = 0;
    qint64 to = data.size() - 1;
    static const QRegularExpression range(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = range.match(QString::fromLatin1(r.header("Range")).trimmed());
    if (m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        if (m.captured(1).isEmpty()) { // the last N bytes
            from = std::max<qint64>(0, data.size() - m.captured(2).toLongLong());
        } else {
            from = m.captured(1).toLongLong();
            if (!m.captured(2).isEmpty())
                to = std::min<qint64>(to, m.captured(2).toLongLong());
        }
        if (from > to || from >= data.size()) {
            reply.status = 416;
            reply.headers.append({"Content-Range", "bytes */" + QByteArray::number(data.size())});
            return reply;
        }
        reply.status = 206;
        reply.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/'
                                                   + QByteArray::number(data.size())});
    }
    if (r.method == "GET")
        reply.body = data.mid(from, to - from + 1);
    else // HEAD: the length the GET would carry, without its bytes
        reply.headers.append({"Content-Length", QByteArray::number(to - from + 1)});
    return reply;
}

RouteModule kioskModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("kiosk")};
    m.handle = &handleKiosk;
    m.loadSeed = &loadKioskSeed;
    return m;
}

} // namespace standin::detail
