// The watch companion's digest, built from the same bookings, room bookings, area
// sign-offs and notifications the desktop screens read, so both show one day: the
// caller's own items and the office's for the coming week, today's counters, the
// latest alerts. Also the room approval queue and check-in the watch's quick actions
// use, and the pairing by which a signed-out watch receives a session of the account
// that approves its code on the desktop.
#include "area_records.h"
#include "service_modules.h"
#include "standin_service.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace standin::detail {

namespace {

// Today and the six calendar days after it.
constexpr int kDaysAhead = 6;
constexpr int kAlerts = 20;
// A watch stays signed in as long as a desktop session does.
constexpr int kWatchSessionDays = 7;

int watchMinutes(const QString &hhmm)
{
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

QString watchClockText(int m)
{
    m = std::clamp(m, 0, 23 * 60 + 59);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString roomLabel(const ServiceState &s, const QString &code)
{
    const RoomRecord *room = s.room(code);
    return room ? room->name : code;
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

// The service's day and time are the venue's wall clock.
QDateTime localNow(const ServiceState &s)
{
    return s.venueNow();
}

QString watchRoomOwner(const QJsonObject &rb)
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

QJsonObject roomItem(const ServiceState &s, const QJsonObject &rb)
{
    QJsonObject item{{QStringLiteral("id"), str(rb, "id")},
                     {QStringLiteral("title"), str(rb, "purpose")},
                     {QStringLiteral("date"), str(rb, "date").left(10)},
                     {QStringLiteral("start"), str(rb, "startTime")},
                     {QStringLiteral("end"), str(rb, "endTime")},
                     {QStringLiteral("kind"), QStringLiteral("room")},
                     {QStringLiteral("room"), roomLabel(s, str(rb, "room"))},
                     {QStringLiteral("pending"), !roomApproved(rb)}};
    return item;
}

QJsonObject engagementItem(const QJsonObject &b)
{
    const QString start = str(b, "startTime");
    QString end = str(b, "endTime");
    if (end.isEmpty() && watchMinutes(start) >= 0 && durationMinutes(str(b, "duration")) > 0)
        end = watchClockText(watchMinutes(start) + durationMinutes(str(b, "duration")));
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
        if (watchRoomOwner(rb) == c.user->id)
            d.mine << roomItem(s, rb);
        else if (roomApproved(rb))
            d.office << roomItem(s, rb);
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

// What the caller may approve: pending room bookings from today on, never their own
// (a reviewer does not review their own booking).
QList<QJsonObject> approvalQueue(const ServiceState &s, const Caller &c)
{
    const QDate today = localNow(s).date();
    QList<QJsonObject> out;
    for (const QJsonObject &rb : s.roomBookings) {
        const QString st = str(rb, "status").isEmpty() ? QStringLiteral("PENDING") : str(rb, "status");
        const QDate d = QDate::fromString(str(rb, "date").left(10), QStringLiteral("yyyy-MM-dd"));
        if (st == u"PENDING" && d.isValid() && d >= today && watchRoomOwner(rb) != c.user->id)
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
    const int queue = c.isReviewer() ? int(approvalQueue(s, c).size()) : 0;
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("mine"), toArray(d.mine)},
                                               {QStringLiteral("office"), toArray(d.office)},
                                               {QStringLiteral("waiting"), countPending(d.mine)},
                                               {QStringLiteral("queue"), queue}});
}

HttpResponse alerts(ServiceState &s, const Caller &c)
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

HttpResponse summary(ServiceState &s, const Caller &c)
{
    const QDateTime now = localNow(s);
    const QString today = now.date().toString(Qt::ISODate);
    const int nowMin = now.time().hour() * 60 + now.time().minute();
    QStringList busy;
    int peopleOf = 0;
    for (const QJsonObject &rb : s.roomBookings) {
        if (!roomBlocks(rb) || str(rb, "date").left(10) != today)
            continue;
        if (watchMinutes(str(rb, "startTime")) <= nowMin && nowMin < watchMinutes(str(rb, "endTime")))
            busy << str(rb, "room");
        if (roomApproved(rb))
            peopleOf += rb.value(QStringLiteral("attendees")).toInt();
    }
    for (const QJsonObject &b : s.bookings)
        if (str(b, "status") == u"APPROVED" && str(b, "date").left(10) == today)
            peopleOf += b.value(QStringLiteral("expectedAttendees")).toInt();
    const int freeList =
        int(std::count_if(s.rooms.begin(), s.rooms.end(), [&](const RoomRecord &r) { return !busy.contains(r.type); }));
    const Digest d = digestFor(s, c);
    const int meetings = int(std::count_if(d.mine.begin(), d.mine.end(),
                                           [&](const QJsonObject &i) { return str(i, "date") == today; }));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("livres"), freeList},
                                               {QStringLiteral("reunioes"), meetings},
                                               {QStringLiteral("aguardam"), countPending(d.mine)},
                                               {QStringLiteral("pessoas"), peopleOf}});
}

// ---- approval queue and check-in

QJsonObject withBooker(const ServiceState &s, QJsonObject rb)
{
    if (!rb.value(QStringLiteral("bookedBy")).isObject()) {
        const QJsonObject user = s.userJsonById(str(rb, "bookedById"));
        if (!user.isEmpty())
            rb.insert(QStringLiteral("bookedBy"), QJsonObject{{QStringLiteral("id"), user.value(QStringLiteral("id"))},
                                                              {QStringLiteral("name"), user.value(QStringLiteral("name"))}});
    }
    return rb;
}

HttpResponse queue(ServiceState &s, const Caller &c)
{
    if (!c.isReviewer())
        return errorReply(403, QStringLiteral("Only a manager or administrator can review room bookings"));
    QJsonArray out;
    for (const QJsonObject &rb : approvalQueue(s, c))
        out.append(withBooker(s, rb));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("fila"), out}});
}

// Check-in opens ten minutes before the start and closes at the end. The part after
// "|" is the watch's short form of the refusal.
constexpr int kCheckInEarly = 10;

HttpResponse presence(ServiceState &s, const HttpRequest &r, const Caller &c, const QString &id)
{
    if (!jsonBody(r))
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    auto it = std::find_if(s.roomBookings.begin(), s.roomBookings.end(),
                           [&](const QJsonObject &rb) { return str(rb, "id") == id; });
    if (it == s.roomBookings.end() || watchRoomOwner(*it) != c.user->id)
        return errorReply(404, QStringLiteral("Room booking not found"));
    if (!roomApproved(*it))
        return errorReply(409, QStringLiteral("Only an approved room booking can be checked in|Not approved yet"));
    const QDateTime now = localNow(s);
    const int nowMin = now.time().hour() * 60 + now.time().minute();
    if (str(*it, "date").left(10) != now.date().toString(Qt::ISODate) || nowMin < watchMinutes(str(*it, "startTime")) - kCheckInEarly
        || nowMin >= watchMinutes(str(*it, "endTime")))
        return errorReply(409, QStringLiteral("Check-in is open from 10 minutes before the start until the end|Not open now"));
    if (!it->contains(QStringLiteral("checkedInAt"))) {
        it->insert(QStringLiteral("checkedInAt"), s.nowText());
        it->insert(QStringLiteral("updatedAt"), s.nowText());
    }
    return HttpResponse::json(200, *it);
}

// ---- pairing

// Six symbols out of 32: capitals and digits without I, O, 0 and 1, which read alike.
constexpr char kSymbols[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr int kCodeLength = 6;
constexpr qint64 kPairingLifetimeMs = 5 * 60 * 1000;
// Codes waiting at once; beyond this a flood of requests is refused, not stored.
constexpr int kMaxOpenPairings = 2000;

QByteArray secretHash(const QString &secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

// The same work whatever the bytes, so a comparison tells nothing by its time.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

bool validCode(const QString &code)
{
    if (code.size() != kCodeLength)
        return false;
    for (QChar ch : code)
        if (ch.unicode() > 127 || !std::strchr(kSymbols, char(ch.unicode())))
            return false;
    return true;
}

void forgetPairing(ServiceState &s, const QString &code)
{
    s.approvingSessions.remove(code);
    s.watchPairings.remove(code);
    s.pendingPairingCodes.removeAll(code);
    s.approvedPairings.remove(code);
}

void dropLapsedPairings(ServiceState &s)
{
    const QDateTime now = s.now();
    QStringList lapsed;
    for (auto it = s.watchPairings.cbegin(); it != s.watchPairings.cend(); ++it)
        if (it->expiresAt <= now)
            lapsed << it.key();
    for (const QString &code : std::as_const(lapsed))
        forgetPairing(s, code);
}

// A watch asks for a new code every five minutes at most, but many watches may share
// one address (the venue's own network): the count per address only stops a flood, so
// one busy address cannot fill the service's open codes and hold every watch on 429.
// Wrong approvals are counted where the guesser's own budget lies: per account, and per
// code typed (the same dead code tried again and again); the address counts them too,
// with room for many people behind it, so one guesser there holds only themselves.
constexpr int kIssuesPerMinute = 60;
constexpr int kMissesPerAccount = 10;
constexpr int kMissesPerCode = 5;
constexpr int kMissesPerAddress = 50;
constexpr qint64 kWindowMs = 60 * 1000;

// Forgets the moments older than the window and tells whether `limit` are left.
bool overLimit(ServiceState &s, QHash<QString, QList<QDateTime>> &log, const QString &key, int limit)
{
    QList<QDateTime> &seen = log[key];
    const QDateTime from = s.now().addMSecs(-kWindowMs);
    seen.removeIf([&](const QDateTime &t) { return t <= from; });
    if (seen.isEmpty())
        log.remove(key);
    return log.value(key).size() >= limit;
}

QString addressOf(const HttpRequest &r)
{
    return r.peerAddress.isEmpty() ? QStringLiteral("local") : r.peerAddress;
}

HttpResponse issuePairing(ServiceState &s, const HttpRequest &r)
{
    if (!jsonBody(r))
        return errorReply(400, QStringLiteral("The request body must be a JSON object."));
    const QString address = addressOf(r);
    if (overLimit(s, s.pairingIssues, address, kIssuesPerMinute))
        return errorReply(429, QStringLiteral("Too many pairing codes from this address. Try again in a minute."));
    s.pairingIssues[address] << s.now();
    dropLapsedPairings(s);
    if (s.watchPairings.size() >= kMaxOpenPairings)
        return errorReply(429, QStringLiteral("Too many watches are waiting. Try again in a moment."));
    QString code;
    do {
        code.clear();
        for (int i = 0; i < kCodeLength; ++i)
            code += QLatin1Char(kSymbols[QRandomGenerator::system()->bounded(int(sizeof(kSymbols) - 1))]);
    } while (s.pendingPairingCodes.contains(code) || s.watchPairings.contains(code));
    const QString secret = ServiceState::randomHex(32);
    s.watchPairings.insert(code, ServiceState::WatchPairing{secretHash(secret), s.now().addMSecs(kPairingLifetimeMs)});
    s.pendingPairingCodes << code;
    return HttpResponse::json(201, QJsonObject{{QStringLiteral("codigo"), code},
                                               {QStringLiteral("segredo"), secret},
                                               {QStringLiteral("validadeMs"), double(kPairingLifetimeMs)}});
}

// The watch asks whether its code was approved, with the code and its secret in the
// query. The secret is single-use, lapses in five minutes and travels inside HTTPS; the
// service never logs a query.
HttpResponse pairingStatus(ServiceState &s, const HttpRequest &r)
{
    const QUrlQuery query = r.query();
    const QString codeText = query.queryItemValue(QStringLiteral("codigo"), QUrl::FullyDecoded);
    const QString secret = query.queryItemValue(QStringLiteral("segredo"), QUrl::FullyDecoded);
    if (codeText.trimmed().isEmpty() || secret.isEmpty())
        return errorReply(400, QStringLiteral("A pairing code and its secret are required."));
    const QString code = codeText.trimmed().toUpper();
    const auto it = s.watchPairings.constFind(code);
    // An unknown code and a wrong secret read alike.
    if (it == s.watchPairings.cend() || !sameBytes(it->secretHash, secretHash(secret)))
        return errorReply(404, QStringLiteral("Unknown pairing code."));
    if (it->expiresAt <= s.now()) {
        forgetPairing(s, code);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("estado"), QStringLiteral("expirado")}});
    }
    const QString approver = s.approvedPairings.value(code);
    if (approver.isEmpty())
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("estado"), QStringLiteral("aguardando")}});
    // The session is handed over once; the code is spent with it.
    const QString parentToken = s.approvingSessions.take(code);
    forgetPairing(s, code);
    UserRecord *user = s.userById(approver);
    const auto parent = s.sessions.constFind(parentToken);
    // The desktop that approved may have signed out meanwhile: then nobody vouches
    // for the watch any more.
    if (!user || !user->isActive || parent == s.sessions.cend() || parent->userId != user->id
        || !parent->pairedFrom.isEmpty() || !s.sessionStands(parentToken))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("estado"), QStringLiteral("expirado")}});
    const QString token = ServiceState::randomHex(32);
    Session watch{user->id, parent->activeRole, std::min(parent->expiresAt, s.now().addDays(kWatchSessionDays))};
    watch.pairedFrom = parentToken;
    watch.watchId = ServiceState::randomHex(12);
    watch.pairedAt = s.now();
    s.sessions.insert(token, watch);
    s.audit(user, user->defaultRole, r.peerAddress, QString::fromUtf8(r.header("User-Agent")),
            QStringLiteral("LOGIN"), QStringLiteral("SESSION"), user->id, QStringLiteral("Signed in on a watch"));
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("estado"), QStringLiteral("aprovado")},
                                               {QStringLiteral("cookie"),
                                                QStringLiteral("%1=%2").arg(QLatin1String(StandinService::kSessionCookieName), token)}});
}

// A signed-in, approved account (the session check saw to that) approves a code for a
// watch that will act as it. A kiosk's shared session never hands itself on.
HttpResponse approvePairing(ServiceState &s, const HttpRequest &r, const Caller &c)
{
    const auto body = jsonBody(r);
    if (!body)
        return errorReply(400, QStringLiteral("The request body must be a JSON object."));
    const QJsonValue value = body->value(QStringLiteral("codigo"));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return errorReply(400, QStringLiteral("A pairing code is required."));
    if (c.isKiosk())
        return errorReply(403, QStringLiteral("A kiosk account cannot connect a watch."));
    // Only a desktop session vouches for a new watch: a watch's own session would hand
    // the account on to a watch that outlives the desktop's sign-out.
    if (!c.session->pairedFrom.isEmpty())
        return errorReply(403, QStringLiteral("A watch cannot connect another watch. Use the desktop app."));
    const QString code = value.toString().trimmed().toUpper();
    const QString byAddress = QStringLiteral("a:") + addressOf(r);
    const QString byAccount = QStringLiteral("u:") + c.user->id;
    const QString byCode = QStringLiteral("c:") + code.left(32);
    if (overLimit(s, s.pairingMisses, byAccount, kMissesPerAccount)
        || overLimit(s, s.pairingMisses, byCode, kMissesPerCode)
        || overLimit(s, s.pairingMisses, byAddress, kMissesPerAddress))
        return errorReply(429, QStringLiteral("Too many wrong codes. Wait a minute and try again."));
    const auto miss = [&](HttpResponse reply) {
        for (const QString &key : {byAddress, byAccount, byCode})
            s.pairingMisses[key] << s.now();
        return reply;
    };
    const auto issued = s.watchPairings.constFind(code);
    if (issued != s.watchPairings.cend() && issued->expiresAt <= s.now()) {
        forgetPairing(s, code);
        return miss(errorReply(410, QStringLiteral("This code has expired. Ask the watch for a new one.")));
    }
    if (!s.pendingPairingCodes.removeOne(code))
        return miss(errorReply(404, QStringLiteral("This code was not found or has expired. Check the code on the watch.")));
    s.approvedPairings.insert(code, c.user->id);
    s.approvingSessions.insert(code, c.token);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
}

std::optional<HttpResponse> handleWatchPublic(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    if (seg.size() == 3 && seg[2] == u"pairing") {
        if (r.method == "POST")
            return issuePairing(s, r);
        if (r.method == "GET")
            return pairingStatus(s, r);
    }
    return std::nullopt;
}

// The watches paired to the caller's account, newest first, by the id that ends one
// (never the session itself).
HttpResponse watchSessions(ServiceState &s, const Caller &c)
{
    QList<const Session *> mine;
    for (auto it = s.sessions.cbegin(); it != s.sessions.cend(); ++it)
        if (it->userId == c.user->id && !it->watchId.isEmpty() && s.sessionStands(it.key()))
            mine << &it.value();
    std::sort(mine.begin(), mine.end(), [](const Session *a, const Session *b) { return a->pairedAt > b->pairedAt; });
    QJsonArray out;
    for (const Session *w : std::as_const(mine))
        out.append(QJsonObject{{QStringLiteral("id"), w->watchId},
                               {QStringLiteral("pairedAt"), w->pairedAt.toUTC().toString(Qt::ISODateWithMs)},
                               {QStringLiteral("expiresAt"), w->expiresAt.toUTC().toString(Qt::ISODateWithMs)}});
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("relogios"), out}});
}

HttpResponse endWatchSession(ServiceState &s, const Caller &c, const QString &id)
{
    for (auto it = s.sessions.begin(); it != s.sessions.end(); ++it)
        if (it->watchId == id && it->userId == c.user->id) {
            s.endSession(it.key());
            return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true}});
        }
    return errorReply(404, QStringLiteral("No such watch."));
}

std::optional<HttpResponse> handleWatch(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg[1] == u"rooms")
        return seg.size() == 4 && seg[3] == u"presenca" && r.method == "POST" ? std::optional(presence(s, r, c, seg[2]))
                                                                               : std::nullopt;
    if (seg.size() == 4 && seg[2] == u"pairing" && seg[3] == u"approve" && r.method == "POST")
        return approvePairing(s, r, c);
    if (seg.size() == 4 && seg[2] == u"sessions" && r.method == "DELETE")
        return endWatchSession(s, c, seg[3]);
    if (seg.size() == 3 && seg[2] == u"sessions" && r.method == "GET")
        return watchSessions(s, c);
    // The lobby's shared account reads what its own screens show and nothing more: the
    // watch's digests name who booked a room and why, which a passer-by must not see.
    if (c.isKiosk())
        return errorReply(403, QStringLiteral("The kiosk account has no watch"));
    if (seg.size() != 3 || r.method != "GET")
        return std::nullopt;
    if (seg[2] == u"fila")
        return queue(s, c);
    if (seg[2] == u"agenda")
        return agenda(s, c);
    if (seg[2] == u"avisos")
        return alerts(s, c);
    if (seg[2] == u"resumo")
        return summary(s, c);
    return std::nullopt;
}

} // namespace

RouteModule watchModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("watch"), QStringLiteral("rooms")};
    m.handle = &handleWatch;
    m.publicGroups = {QStringLiteral("watch")};
    m.handlePublic = &handleWatchPublic;
    return m;
}

} // namespace standin::detail
