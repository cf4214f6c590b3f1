// The watch companion's digest, built from the same bookings, room bookings, area
// sign-offs and notifications the desktop screens read, so both show one day: the
// caller's own items and the office's for the coming week, today's counters, the
// latest alerts.
#include "area_records.h"
#include "service_modules.h"

#include <QJsonArray>
#include <QTime>

#include <algorithm>

namespace standin::detail {

namespace {

// Today and the six calendar days after it.
constexpr int kDaysAhead = 6;
constexpr int kAlerts = 20;

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

int minutes(const QString &hhmm)
{
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

QString hhmm(int m)
{
    m = std::clamp(m, 0, 23 * 60 + 59);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString roomLabel(const QString &code)
{
    QStringList parts;
    for (const QString &p : code.split(u'_', Qt::SkipEmptyParts))
        parts << p.left(1).toUpper() + p.mid(1).toLower();
    return parts.join(u' ');
}

int durationMinutes(const QString &name)
{
    static const QStringList kHours = {QStringLiteral("ONE_HOUR"),   QStringLiteral("TWO_HOURS"),
                                       QStringLiteral("THREE_HOURS"), QStringLiteral("FOUR_HOURS"),
                                       QStringLiteral("FIVE_HOURS"),  QStringLiteral("SIX_HOURS"),
                                       QStringLiteral("SEVEN_HOURS"), QStringLiteral("EIGHT_HOURS")};
    const int i = kHours.indexOf(name);
    return i < 0 ? 0 : (i + 1) * 60;
}

// The service's day and time are local wall-clock values.
QDateTime localNow(const ServiceState &s)
{
    return s.now().toLocalTime();
}

QString roomOwner(const QJsonObject &rb)
{
    const QString byObject = rb.value(QStringLiteral("bookedBy")).toObject().value(QStringLiteral("id")).toString();
    return byObject.isEmpty() ? str(rb, "bookedById") : byObject;
}

bool roomBlocks(const QJsonObject &rb)
{
    const QString st = str(rb, "status");
    return st != u"CANCELLED" && st != u"REJECTED";
}

bool roomApproved(const QJsonObject &rb)
{
    return str(rb, "status") == u"APPROVED";
}

bool engagementOpen(const QJsonObject &b)
{
    const QString st = str(b, "status");
    return st != u"NOT_APPROVED" && st != u"CANCELLED";
}

QString engagementTitle(const QJsonObject &b)
{
    for (const char *k : {"title", "organizationName", "companyName", "accountName"})
        if (!str(b, k).trimmed().isEmpty())
            return str(b, k).trimmed();
    return QStringLiteral("Engagement");
}

QJsonObject roomItem(const QJsonObject &rb)
{
    QJsonObject item{{QStringLiteral("id"), str(rb, "id")},
                     {QStringLiteral("title"), str(rb, "purpose")},
                     {QStringLiteral("date"), str(rb, "date").left(10)},
                     {QStringLiteral("start"), str(rb, "startTime")},
                     {QStringLiteral("end"), str(rb, "endTime")},
                     {QStringLiteral("kind"), QStringLiteral("room")},
                     {QStringLiteral("room"), roomLabel(str(rb, "room"))},
                     {QStringLiteral("pending"), !roomApproved(rb)}};
    return item;
}

QJsonObject engagementItem(const QJsonObject &b)
{
    const QString start = str(b, "startTime");
    QString end = str(b, "endTime");
    if (end.isEmpty() && minutes(start) >= 0 && durationMinutes(str(b, "duration")) > 0)
        end = hhmm(minutes(start) + durationMinutes(str(b, "duration")));
    QJsonObject item{{QStringLiteral("id"), str(b, "id")},
                     {QStringLiteral("title"), engagementTitle(b)},
                     {QStringLiteral("date"), str(b, "date").left(10)},
                     {QStringLiteral("start"), start},
                     {QStringLiteral("kind"), str(b, "kind") == u"EVENT" ? QStringLiteral("event") : QStringLiteral("visit")},
                     {QStringLiteral("pending"), str(b, "status") != u"APPROVED"}};
    if (!end.isEmpty())
        item.insert(QStringLiteral("end"), end);
    return item;
}

bool inWindow(const QString &day, const QDate &today)
{
    const QDate d = QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() && d >= today && d <= today.addDays(kDaysAhead);
}

// The first area the caller holds on an engagement that nobody has signed yet.
QString areaAwaiting(const ServiceState &s, const Caller &c, const QJsonObject &b)
{
    if (str(b, "kind") == u"EVENT" || !engagementOpen(b))
        return {};
    for (const QString &area : areaCodes())
        if (c.user->areas.contains(area) && statusOf(s, recordKey(str(b, "id"), area)) != u"READY")
            return area;
    return {};
}

bool byWhen(const QJsonObject &a, const QJsonObject &b)
{
    if (str(a, "date") != str(b, "date"))
        return str(a, "date") < str(b, "date");
    return str(a, "start") < str(b, "start");
}

struct Digest
{
    QList<QJsonObject> mine;
    QList<QJsonObject> office;
};

Digest digestFor(const ServiceState &s, const Caller &c)
{
    const QDate today = localNow(s).date();
    Digest d;
    for (const QJsonObject &rb : s.roomBookings) {
        if (!roomBlocks(rb) || !inWindow(str(rb, "date"), today))
            continue;
        if (roomOwner(rb) == c.user->id)
            d.mine << roomItem(rb);
        else if (roomApproved(rb))
            d.office << roomItem(rb);
    }
    for (const QJsonObject &b : s.bookings) {
        if (!engagementOpen(b) || !inWindow(str(b, "date"), today))
            continue;
        QJsonObject item = engagementItem(b);
        const QString area = areaAwaiting(s, c, b);
        if (!area.isEmpty())
            item.insert(QStringLiteral("area"), area);
        if (str(b, "createdById") == c.user->id || !area.isEmpty())
            d.mine << item;
        else if (str(b, "status") == u"APPROVED")
            d.office << item;
    }
    std::stable_sort(d.mine.begin(), d.mine.end(), byWhen);
    std::stable_sort(d.office.begin(), d.office.end(), byWhen);
    return d;
}

QList<QJsonObject> approvalQueue(const ServiceState &s)
{
    const QDate today = localNow(s).date();
    QList<QJsonObject> out;
    for (const QJsonObject &rb : s.roomBookings) {
        const QString st = str(rb, "status").isEmpty() ? QStringLiteral("PENDING") : str(rb, "status");
        const QDate d = QDate::fromString(str(rb, "date").left(10), QStringLiteral("yyyy-MM-dd"));
        if (st == u"PENDING" && d.isValid() && d >= today)
            out << rb;
    }
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return str(a, "date") + str(a, "startTime") < str(b, "date") + str(b, "startTime");
    });
    return out;
}

int countPending(const QList<QJsonObject> &items)
{
    return int(std::count_if(items.begin(), items.end(), [](const QJsonObject &i) {
        return i.value(QStringLiteral("pending")).toBool() || i.contains(QStringLiteral("area"));
    }));
}

QJsonArray toArray(const QList<QJsonObject> &list)
{
    QJsonArray out;
    for (const QJsonObject &o : list)
        out.append(o);
    return out;
}

HttpResponse agenda(ServiceState &s, const Caller &c)
{
    const Digest d = digestFor(s, c);
    const int queue = c.isReviewer() ? int(approvalQueue(s).size()) : 0;
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("mine"), toArray(d.mine)},
                                               {QStringLiteral("office"), toArray(d.office)},
                                               {QStringLiteral("waiting"), countPending(d.mine)},
                                               {QStringLiteral("queue"), queue}});
}

HttpResponse avisos(ServiceState &s, const Caller &c)
{
    QJsonArray out;
    for (const QJsonObject &n : s.notifications) {
        if (str(n, "userId") != c.user->id)
            continue;
        QJsonObject a{{QStringLiteral("id"), str(n, "id")},
                      {QStringLiteral("title"), str(n, "title")},
                      {QStringLiteral("createdAt"), str(n, "createdAt")},
                      {QStringLiteral("isRead"), n.value(QStringLiteral("isRead")).toBool()}};
        if (n.contains(QStringLiteral("message")))
            a.insert(QStringLiteral("message"), str(n, "message"));
        out.append(a);
        if (out.size() == kAlerts)
            break;
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("avisos"), out}});
}

HttpResponse resumo(ServiceState &s, const Caller &c)
{
    const QDateTime now = localNow(s);
    const QString today = now.date().toString(Qt::ISODate);
    const int nowMin = now.time().hour() * 60 + now.time().minute();
    static const QStringList kRooms = {QStringLiteral("AGILE_SPACE"), QStringLiteral("BRIEFING_ROOM"),
                                       QStringLiteral("CONFERENCE_ROOM"), QStringLiteral("THINKING_SPACE")};
    QStringList busy;
    int pessoas = 0;
    for (const QJsonObject &rb : s.roomBookings) {
        if (!roomBlocks(rb) || str(rb, "date").left(10) != today)
            continue;
        if (minutes(str(rb, "startTime")) <= nowMin && nowMin < minutes(str(rb, "endTime")))
            busy << str(rb, "room");
        if (roomApproved(rb))
            pessoas += rb.value(QStringLiteral("attendees")).toInt();
    }
    for (const QJsonObject &b : s.bookings)
        if (str(b, "status") == u"APPROVED" && str(b, "date").left(10) == today)
            pessoas += b.value(QStringLiteral("expectedAttendees")).toInt();
    const int livres = int(std::count_if(kRooms.begin(), kRooms.end(), [&](const QString &r) { return !busy.contains(r); }));
    const Digest d = digestFor(s, c);
    const int reunioes = int(std::count_if(d.mine.begin(), d.mine.end(),
                                           [&](const QJsonObject &i) { return str(i, "date") == today; }));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("livres"), livres},
                                               {QStringLiteral("reunioes"), reunioes},
                                               {QStringLiteral("aguardam"), countPending(d.mine)},
                                               {QStringLiteral("pessoas"), pessoas}});
}

std::optional<HttpResponse> handle(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() != 3 || r.method != "GET")
        return std::nullopt;
    if (seg[2] == u"agenda")
        return agenda(s, c);
    if (seg[2] == u"avisos")
        return avisos(s, c);
    if (seg[2] == u"resumo")
        return resumo(s, c);
    return std::nullopt;
}

} // namespace

RouteModule watchModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("watch")};
    m.handle = &handle;
    return m;
}

} // namespace standin::detail
