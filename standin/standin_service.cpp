/*
 * Runs an in-memory scheduling service: it loads accounts, bookings and rooms from JSON seeds,
 * signs users in and finds the code that answers a request. Requests enter through
 * StandinService::handle(), which serves public paths first, sends account paths to handleAuth()
 * and has authenticate() check the session before the remaining groups. The handlers change one
 * shared ServiceState in place, and an empty optional from them means the path is not theirs.
 * Changes pass through the request id memory, apart from sign-in and sign-out. The constructors
 * register the seed resource before they load a seed, and a bad seed makes them throw.
 */
#include "standin_service.h"

#include "request_checks.h"
#include "request_ids.h"
#include "service_modules.h"
#include "service_state.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

// The seed lives in this static library; registering it here pulls it into every
// program that links the service.
static void initSeedResource()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay outside
    // standin. Running it again does no harm, so each constructor can call it.
    Q_INIT_RESOURCE(seed);
}

namespace standin {
namespace detail {

namespace {

// Added to the service's clock at sign-in. authenticate() refuses the session from that very
// instant on.
constexpr int kSessionDays = 7;
// Each hash and each check costs this many rounds, and loadSeed() pays the price once for every
// seed user, so a higher count slows start-up as well as sign-in.
constexpr int kPbkdf2Rounds = 4096;

// The 32 bytes asked for are exactly one SHA-256 output, so PBKDF2 runs a single chain of rounds.
// The same salt has to come back at the check to give the same bytes.
QByteArray derive(const QByteArray &salt, const QString &password)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              kPbkdf2Rounds, 32);
}

// The same amount of work whatever the bytes, so a comparison leaks no prefix length.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Both sides come from derive() and hold 32 bytes, so leaving early here tells nothing about
    // the password.
    if (a.size() != b.size())
        return false;
    // Differences pile up through OR: a bit once set is not cleared by any later byte. 0x41
    // against 0x43 leaves 0x02, so the result is false even if all other bytes agree.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

// The C locale keeps day and month names in English whatever the machine's language, and the
// literal GMT is true only because the time is turned into UTC first. Second 0 of the epoch gives
// "Thu, 01 Jan 1970 00:00:00 GMT".
QString httpDate(const QDateTime &t)
{
    return QLocale::c().toString(t.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

// The value goes in unescaped, so it must hold no semicolon; the callers pass a hex token or
// nothing. HttpOnly keeps the token out of reach of page scripts.
void setSessionCookie(HttpResponse &reply, const QString &value, const QDateTime &expires)
{
    const QString cookie = QStringLiteral("%1=%2; Path=/; HttpOnly; SameSite=Lax; Expires=%3")
                               .arg(QLatin1String(StandinService::kSessionCookieName), value, httpDate(expires));
    reply.headers.append(qMakePair(QByteArrayLiteral("Set-Cookie"), cookie.toUtf8()));
}

// A browser drops a cookie when one with the same name and path arrives already expired. Going
// through setSessionCookie() keeps both the same as at sign-in.
void clearSessionCookie(HttpResponse &reply)
{
    setSessionCookie(reply, QString(), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
}

// The corporate user as the sign-in screen cleans it: lower case, nothing from "@" on.
QString normaliseLogin(const QString &raw)
{
    // What follows the first "@" does not count, so two emails that differ only there are one
    // login. " Front.Desk@Venue " becomes "front.desk", and "@venue" becomes the empty string.
    QString login = raw.trimmed().toLower();
    const qsizetype at = login.indexOf(u'@');
    return at < 0 ? login : login.left(at);
}

// Expects a login that normaliseLogin() has already cleaned, as capitals do not match. One
// character at each end and 1 to 62 between them make 3 to 64 in all: "ab" is refused, "a.b"
// passes, and "ab." fails because the last character must be a letter or digit.
bool validCorporateUser(const QString &login)
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9](?:[a-z0-9._-]{1,62}[a-z0-9])$"));
    return re.match(login).hasMatch();
}

// The pattern is not anchored, so one matching character anywhere is enough. The callers' letter
// ranges are plain ASCII: an accented capital does not count as upper case.
bool hasClass(const QString &p, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(p).hasMatch();
}

// Rules of the access request form: the symbol must be one of @$!%*?&#.
bool strongForAccessRequest(const QString &p)
{
    return p.size() >= 8 && hasClass(p, "[A-Z]") && hasClass(p, "[a-z]") && hasClass(p, "[0-9]")
        && hasClass(p, "[@$!%*?&#]");
}

// Rules of the password change: a wider set of symbols counts.
bool strongForPasswordChange(const QString &p)
{
    // This set contains every symbol of the access form and more. "Abcdef1." passes here, thanks
    // to the full stop, but fails strongForAccessRequest().
    return p.size() >= 8 && hasClass(p, "[A-Z]") && hasClass(p, "[a-z]") && hasClass(p, "[0-9]")
        && hasClass(p, R"([!@#$%^&*(),.?":{}|<>])");
}

QJsonObject ok(QJsonObject extra = {})
{
    // Inserted last, so it wins over a "success" key that a caller might have put into extra.
    extra.insert(QStringLiteral("success"), true);
    return extra;
}

} // namespace

// Gives two characters for each byte: 32 bytes make a 64-character session token. The bytes come
// from the system's generator, not a seeded one, since tokens and password salts must not be
// predictable.
QString ServiceState::randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (auto &c : raw)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// The pointer leads into the users list, so adding or removing a user can leave it dangling. Code
// that holds on to an account across such changes uses UserRef instead.
UserRecord *ServiceState::userById(const QString &id)
{
    for (auto &u : users)
        if (u.id == id)
            return &u;
    return nullptr;
}

// Looks the account up by its id at each use, so the reference still finds the record after the
// list has moved, and gives null once the account is gone.
UserRecord *UserRef::get() const
{
    return m_state ? m_state->userById(m_id) : nullptr;
}

UserRecord &UserRef::operator*() const
{
    UserRecord *user = get();
    // A route that removed its own caller's account reads nothing of it afterwards.
    Q_ASSERT_X(user, "UserRef", "the caller's account is gone");
    // Q_ASSERT_X does nothing in a release build, so whoever dereferences must know that the
    // account still exists. deleteAccount() copies the id beforehand for this reason.
    return *user;
}

// Works like UserRef: the session is found by its token each time, so sessions added or removed in
// between do no harm, and an ended one gives null.
Session *SessionRef::get() const
{
    if (!m_state)
        return nullptr;
    const auto it = m_state->sessions.find(m_token);
    return it == m_state->sessions.end() ? nullptr : &*it;
}

Session &SessionRef::operator*() const
{
    Session *session = get();
    Q_ASSERT_X(session, "SessionRef", "the caller's session is gone");
    return *session;
}

// Answers whether the key has used up its limit, without counting anything itself. Entries older
// than the window are dropped for good on the way, so one key should be asked about with one
// window only.
bool ServiceState::tooManyAttempts(const QString &key, int limit, qint64 windowMs)
{
    const auto it = attempts.find(key);
    if (it == attempts.end())
        return false;
    // An entry exactly as old as the window is already out. With a window of 900 seconds, a
    // failure at second 0 no longer counts at second 900.
    const QDateTime from = now().addMSecs(-windowMs);
    it->removeIf([&](const QDateTime &t) { return t <= from; });
    // The size has to be read before the erase, which makes the iterator invalid.
    const qsizetype left = it->size();
    if (left == 0)
        attempts.erase(it);
    // With a limit of 5, the fifth entry already closes the door: a caller who asks first and
    // counts afterwards gets five tries, and the sixth is refused.
    return left >= limit;
}

// Notes one attempt and keeps memory bounded in two ways: a cap on the number of keys, and a cap
// on the entries of each key. It decides nothing; tooManyAttempts() does.
void ServiceState::countAttempt(const QString &key)
{
    auto it = attempts.find(key);
    if (it == attempts.end()) {
        // Only a new key can exceed the cap, so the sweep over all keys is skipped for those
        // already held. Aged-out entries go first, because losing them costs nothing.
        if (attempts.size() >= kAttemptKeysKept) {
            const QDateTime from = now().addMSecs(-kAttemptMemoryMs);
            for (auto i = attempts.begin(); i != attempts.end();) {
                i->removeIf([&](const QDateTime &t) { return t <= from; });
                i = i->isEmpty() ? attempts.erase(i) : std::next(i);
            }
        }
        // Still full after the sweep means that every key has a recent attempt, so one of them has
        // to give way to the new key.
        if (attempts.size() >= kAttemptKeysKept) {
            const auto least = std::min_element(attempts.begin(), attempts.end(),
                                                [](const QList<QDateTime> &a, const QList<QDateTime> &b) {
                                                    // The key with the fewest attempts goes, so a flood
                                                    // of new names cannot push out one that is close to
                                                    // its limit. Between keys with 1, 1 and 29 entries,
                                                    // one of the two singles is dropped.
                                                    if (a.size() != b.size())
                                                        return a.size() < b.size();
                                                    // Of equal counts, the one whose last attempt is
                                                    // oldest goes. constLast() needs a list that is not
                                                    // empty, which holds because the sweep above has
                                                    // just removed the empty ones.
                                                    return a.constLast() < b.constLast();
                                                });
            attempts.erase(least);
        }
        it = attempts.insert(key, {});
    }
    it->append(now());
    // Cuts from the front, where the oldest entries are. A limit above this cap could never be
    // reached, which the static_asserts further down guard against.
    if (it->size() > kAttemptsKeptPerKey)
        it->remove(0, it->size() - kAttemptsKeptPerKey);
}

// Checks and counts in one step, unlike the pair of functions above. A refused turn is not logged,
// so asking again too early does not lengthen the wait: with 3 turns a minute taken at seconds 0,
// 10 and 20, a try at 30 is refused and one at 60 succeeds.
bool ServiceState::takeTurn(QHash<QString, QList<QDateTime>> &log, const QString &key, int limit,
                            std::chrono::milliseconds window)
{
    const QDateTime from = now().addMSecs(-window.count());
    auto it = log.find(key);
    if (it != log.end()) {
        it->removeIf([&](const QDateTime &t) { return t <= from; });
        if (it->size() >= limit)
            return false;
    } else {
        it = log.insert(key, {});
    }
    it->append(now());
    return true;
}

// Both sides are normalised, so the text typed and the stored email may differ in case and in what
// follows the "@". If two accounts share a login, the first in the list is found.
UserRecord *ServiceState::userByLogin(const QString &login)
{
    const QString wanted = normaliseLogin(login);
    for (auto &u : users)
        if (normaliseLogin(u.email) == wanted)
            return &u;
    return nullptr;
}

// This object goes to clients, so the hash, the salt and the seed password must stay out of it. An
// empty activeRole shows the account's default role instead.
QJsonObject ServiceState::userJson(const UserRecord &u, const QString &activeRole) const
{
    QJsonObject o{{QStringLiteral("id"), u.id},
                  {QStringLiteral("email"), u.email},
                  {QStringLiteral("name"), u.name},
                  {QStringLiteral("role"), activeRole.isEmpty() ? u.defaultRole : activeRole},
                  {QStringLiteral("roles"), QJsonArray::fromStringList(u.roles)},
                  {QStringLiteral("areas"), QJsonArray::fromStringList(u.areas)},
                  {QStringLiteral("createdAt"), u.createdAt.toUTC().toString(Qt::ISODateWithMs)},
                  {QStringLiteral("mustChangePassword"), u.mustChangePassword},
                  {QStringLiteral("accessStatus"), u.accessStatus},
                  {QStringLiteral("isActive"), u.isActive}};
    // Empty optional fields are left out altogether rather than sent as empty strings, so a reader
    // has to expect the key to be missing.
    if (!u.avatarUrl.isEmpty())
        o.insert(QStringLiteral("avatarUrl"), u.avatarUrl);
    if (!u.accessRejectionReason.isEmpty())
        o.insert(QStringLiteral("accessRejectionReason"), u.accessRejectionReason);
    return o;
}

// An unknown id gives an empty object. No session is involved here, so the role shown is the
// account's default one.
QJsonObject ServiceState::userJsonById(const QString &id) const
{
    for (const auto &u : users)
        if (u.id == id)
            return userJson(u);
    return {};
}

// Each call draws a fresh 16-byte salt, so the same password never keeps its old hash. Ending the
// user's other sessions is left to the caller, as changePassword() does.
void ServiceState::setPassword(UserRecord &user, const QString &password)
{
    user.passwordSalt = QByteArray::fromHex(randomHex(16).toLatin1());
    user.passwordHash = derive(user.passwordSalt, password);
}

bool ServiceState::checkPassword(const UserRecord &user, const QString &password) const
{
    // An account without a hash matches no password at all, not even an empty one.
    return !user.passwordHash.isEmpty() && constantTimeEquals(derive(user.passwordSalt, password), user.passwordHash);
}

// Expects a fresh state, as it only appends. Users, bookings and rooms go in first and the feature
// modules load last, so a module finds them already there.
void ServiceState::loadSeed(const QJsonObject &seed)
{
    for (const QJsonValue &v : seed.value(QStringLiteral("users")).toArray()) {
        const QJsonObject o = v.toObject();
        UserRecord u;
        u.id = o.value(QStringLiteral("id")).toString();
        u.email = o.value(QStringLiteral("email")).toString();
        u.name = o.value(QStringLiteral("name")).toString();
        for (const QJsonValue &r : o.value(QStringLiteral("roles")).toArray())
            u.roles << r.toString();
        // The role named in the seed wins, then the first entry of roles, then "USER".
        u.defaultRole = o.value(QStringLiteral("role")).toString(u.roles.value(0, QStringLiteral("USER")));
        for (const QJsonValue &a : o.value(QStringLiteral("areas")).toArray())
            u.areas << a.toString();
        u.createdAt = QDateTime::fromString(o.value(QStringLiteral("createdAt")).toString(), Qt::ISODateWithMs);
        u.avatarUrl = o.value(QStringLiteral("avatarUrl")).toString();
        u.mustChangePassword = o.value(QStringLiteral("mustChangePassword")).toBool();
        // A missing status means approved, and isActive below defaults to true, so a seed user
        // with just id, email and password can sign in.
        u.accessStatus = o.value(QStringLiteral("accessStatus")).toString(QStringLiteral("APPROVED"));
        u.accessRejectionReason = o.value(QStringLiteral("accessRejectionReason")).toString();
        u.isActive = o.value(QStringLiteral("isActive")).toBool(true);
        u.justCreated = o.value(QStringLiteral("justCreated")).toBool();
        u.seedPassword = o.value(QStringLiteral("password")).toString();
        // The exception leaves the constructor, so a seed with a broken user gives no service at
        // all instead of one with an account nobody can use.
        if (u.id.isEmpty() || u.email.isEmpty() || u.seedPassword.isEmpty())
            throw std::runtime_error("seed user without id, email or password");
        setPassword(u, u.seedPassword);
        users << u;
    }

    // Bookings sit a number of days from today so the demo calendar is never empty.
    const QDate today = venueToday();
    for (const QJsonValue &v : seed.value(QStringLiteral("bookings")).toArray()) {
        QJsonObject b = v.toObject();
        // take() also removes the key, so the stored booking does not carry a field that only the
        // seed knows. A missing offset reads as 0, which is today.
        const int offset = b.take(QStringLiteral("dayOffset")).toInt();
        // Demo bookings keep to weekdays, as every real one must: a day that falls on a
        // weekend moves away from today to the nearest weekday (Monday ahead, Friday
        // behind). Today's own stay put, so the day's agenda is never empty.
        QDate day = today.addDays(offset);
        // Days 6 and 7 are Saturday and Sunday. On a Friday, an offset of 1 lands on Saturday and
        // steps on to Monday, while -5 lands on Sunday and steps back to Friday.
        while (offset != 0 && day.dayOfWeek() > 5)
            day = day.addDays(offset > 0 ? 1 : -1);
        // A date written in the seed beats the offset. Otherwise the day is stored as midnight
        // UTC, whatever the venue's time zone.
        if (!b.contains(QStringLiteral("date")))
            b.insert(QStringLiteral("date"), QDateTime(day, QTime(0, 0), Qt::UTC).toString(Qt::ISODateWithMs));
        if (!b.contains(QStringLiteral("kind")))
            b.insert(QStringLiteral("kind"), QStringLiteral("ENGAGEMENT"));
        // Counted from the plain offset, before any weekend shift: a booking for today is given as
        // made 20 days ago at 09:00 UTC.
        for (const char *key : {"createdAt", "updatedAt"})
            if (!b.contains(QLatin1String(key)))
                b.insert(QLatin1String(key), QDateTime(today.addDays(offset - 20), QTime(9, 0), Qt::UTC)
                                                 .toString(Qt::ISODateWithMs));
        bookings << b;
    }
    for (const QJsonValue &v : seed.value(QStringLiteral("notifications")).toArray())
        notifications << v.toObject();
    for (const QJsonValue &v : seed.value(QStringLiteral("tickets")).toArray())
        tickets << v.toObject();
    for (const QJsonValue &v : seed.value(QStringLiteral("rooms")).toArray()) {
        const QJsonObject o = v.toObject();
        RoomRecord r{o.value(QStringLiteral("type")).toString(), o.value(QStringLiteral("name")).toString(),
                     o.value(QStringLiteral("capacity")).toInt()};
        // A missing capacity reads as 0 and so is refused here too.
        if (r.type.isEmpty() || r.name.isEmpty() || r.capacity < 1)
            throw std::runtime_error("seed room without type, name or capacity");
        rooms << r;
    }
    serviceVersion = seed.value(QStringLiteral("serviceVersion")).toObject();
    loadDeviceSeed(*this, seed);
    for (const RouteModule &m : routeModules())
        if (m.loadSeed)
            m.loadSeed(*this, seed);
}

// Gives a subfolder of one temporary directory, created at the first call and removed with its
// contents when the state is destroyed. An empty string means failure, so callers must test for it
// before building a path.
QString ServiceState::folder(const QString &sub)
{
    if (!dataDir) {
        dataDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvela-standin-XXXXXX"));
        // A directory that could not be made is kept as it is: the warning comes once, and later
        // calls end at the check below without trying again.
        if (!dataDir->isValid())
            qWarning().noquote() << "Stand-in: no data folder:" << dataDir->errorString();
    }
    if (!dataDir->isValid())
        return {};
    const QString path = dataDir->filePath(sub);
    // mkpath() also succeeds when the folder is already there, so repeated calls give the same
    // path.
    return QDir().mkpath(path) ? path : QString();
}

HttpResponse errorReply(int status, const QString &message)
{
    return HttpResponse::json(status, QJsonObject{{QStringLiteral("error"), message}});
}

// Tells three cases apart: a blank body counts as an empty object, a JSON object comes back as it
// is, and anything else, an array or broken text, gives nullopt.
std::optional<QJsonObject> jsonBody(const HttpRequest &request)
{
    if (request.body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Gives either the caller or the finished refusal. 401 means there is no usable session; 403 means
// the session is good but the account may not go further yet. allowLimited skips the 403 checks
// for routes that such accounts need.
std::variant<Caller, HttpResponse> authenticate(ServiceState &s, const HttpRequest &r, bool allowLimited)
{
    const std::optional<QString> token = r.cookie(QLatin1String(StandinService::kSessionCookieName));
    if (!token || token->isEmpty() || !s.sessions.contains(*token))
        return errorReply(401, QStringLiteral("Not authenticated"));
    // operator[] would create a missing entry; the contains() test above is what keeps an unknown
    // token from becoming a session.
    Session &session = s.sessions[*token];
    UserRecord *user = s.userById(session.userId);
    // A watch's session ends with the desktop session that paired it (sign-out,
    // password change, expiry), and with every session above that one.
    const bool orphanedWatch = !session.pairedFrom.isEmpty() && !s.sessionStands(session.pairedFrom);
    // The instant of expiry itself already counts as expired. A session whose user was removed or
    // disabled is caught here as well, at its next request.
    if (session.expiresAt <= s.now() || !user || !user->isActive || orphanedWatch) {
        // After this call the session reference above must not be used. The token is a copy from
        // the request, so it stays valid.
        s.endSession(*token);
        return errorReply(401, QStringLiteral("Session expired"));
    }
    if (!allowLimited) {
        if (user->accessStatus != u"APPROVED")
            return errorReply(403, QStringLiteral("Your access has not been approved yet."));
        if (user->mustChangePassword)
            return errorReply(403, QStringLiteral("You must set a new password first."));
    }
    // Caller gets references that look things up again instead of the raw pointers used here,
    // since a route may change the users or the sessions while it holds them.
    return Caller{*token, UserRef(&s, user->id), SessionRef(&s, *token), r.peerAddress,
                  QString::fromUtf8(r.header("User-Agent"))};
}

// Defined with the account routes of administration (service_admin.cpp).
bool leavesAnAdministrator(const ServiceState &s, const QString &removedId);

namespace {

// Password guessing is held where it happens: one address gets a few wrong passwords
// for one account, then that account is refused to that address for the window, right
// password or not, so the guesser learns nothing more. Many failures from one address
// (across accounts), or against one account (from many addresses), mean someone is
// guessing: then every address gets only a couple for each account. Only the pairs that
// have failed are ever held, so the account's owner signs in from anywhere they have
// not been failing while someone else guesses, and the others on a venue's shared
// network sign in while one of them guesses. A right password clears its pair's count.
constexpr int kFailedSignInsPerPair = 5;
constexpr int kFailedSignInsPerPairUnderAttack = 2;
constexpr int kFailedSignInsPerAddress = 30;
constexpr int kFailedSignInsPerAccount = 30;
// In milliseconds: 900,000, which throttled() reports as 900 seconds.
constexpr qint64 kSignInWindowMs = 15 * 60 * 1000;
// Access requests make accounts: a handful an hour from one address.
constexpr int kAccessRequestsPerAddress = 10;
constexpr qint64 kAccessRequestWindowMs = 60 * 60 * 1000;
// The sweep in countAttempt() forgets what is older than kAttemptMemoryMs. A longer window would
// lose failures that it still has to count.
static_assert(kSignInWindowMs <= ServiceState::kAttemptMemoryMs
              && kAccessRequestWindowMs <= ServiceState::kAttemptMemoryMs);
// Lists are cut to kAttemptsKeptPerKey, so a higher limit would never trigger. The pair limits of
// 5 and 2 lie below the 30 checked here and need no assert of their own.
static_assert(kFailedSignInsPerAddress <= ServiceState::kAttemptsKeptPerKey
              && kFailedSignInsPerAccount <= ServiceState::kAttemptsKeptPerKey
              && kAccessRequestsPerAddress <= ServiceState::kAttemptsKeptPerKey);

// Requests that carry no peer address all share the one name "local", and with it one count.
QString clientAddress(const HttpRequest &r)
{
    return r.peerAddress.isEmpty() ? QStringLiteral("local") : r.peerAddress;
}

// Names the whole window as the wait. As the window slides, a place may free up sooner, so this is
// the longest a client has to hold off.
HttpResponse throttled(const QString &message, qint64 windowMs)
{
    HttpResponse reply = errorReply(429, message);
    reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(windowMs / 1000)));
    return reply;
}

// The order matters: the throttle is asked before the password is looked at, failures are counted
// only after a wrong one, and the account's state is told only after a right one.
HttpResponse login(ServiceState &s, const HttpRequest &r, const QJsonObject &body)
{
    const QString loginText = body.value(QStringLiteral("email")).toString();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (loginText.trimmed().isEmpty() || password.isEmpty())
        return errorReply(400, QStringLiteral("Email and password are required"));

    // Counting by the cleaned login keeps different spellings of one account, in case or after the
    // "@", from each getting tries of their own.
    const QString account = normaliseLogin(loginText);
    const QString address = clientAddress(r);
    // An address holds no '|', so the pair reads one way only.
    const QString byPair = QStringLiteral("login:p:") + address + u'|' + account;
    const QString byAccount = QStringLiteral("login:u:") + account;
    const QString byAddress = QStringLiteral("login:a:") + address;
    const bool guessedAt = s.tooManyAttempts(byAddress, kFailedSignInsPerAddress, kSignInWindowMs)
                           || s.tooManyAttempts(byAccount, kFailedSignInsPerAccount, kSignInWindowMs);
    // Once one address has 30 failures over several accounts, the pair limit falls from 5 to 2: a
    // pair with 3 failures is now refused, while one with none still gets in. A refused try is not
    // counted, so the block ends by itself as the failures age.
    if (s.tooManyAttempts(byPair, guessedAt ? kFailedSignInsPerPairUnderAttack : kFailedSignInsPerPair,
                          kSignInWindowMs))
        return throttled(QStringLiteral("Too many attempts. Wait a moment and try again."), kSignInWindowMs);

    // May be null. passwordOk is then false, so everything after the check below can rely on the
    // pointer.
    UserRecord *user = s.userByLogin(loginText);
    // Unknown users cost the same hashing as known ones, so timing does not tell them apart.
    const bool passwordOk = user ? s.checkPassword(*user, password)
                                 : (derive(QByteArray(16, '\0'), password), false);
    if (!passwordOk) {
        // Unknown logins are counted like known ones, so the throttle does not show which accounts
        // exist.
        s.countAttempt(byPair);
        s.countAttempt(byAccount);
        s.countAttempt(byAddress);
        return errorReply(401, QStringLiteral("Invalid credentials"));
    }
    // Only the pair is cleared. If the address count went too, someone guessing at other accounts
    // could reset it by signing in to their own.
    s.forgetAttempts(byPair);
    // The password was right, so from here on the replies may describe the account to whoever sent
    // it.
    if (!user->isActive)
        return errorReply(403, QStringLiteral("This account is disabled. Please contact your administrator."));
    // Whatever is neither approved nor rejected gets no session here, which covers the PENDING set
    // by requestAccess().
    if (user->accessStatus != u"APPROVED" && user->accessStatus != u"REJECTED") {
        // Used once: the first sign-in after an access request hears that the account was created,
        // later ones only that it is pending.
        if (user->justCreated) {
            user->justCreated = false;
            return errorReply(401, QStringLiteral("Account created. Your access is pending approval by an administrator."));
        }
        return errorReply(401, QStringLiteral("Your account is pending approval. Please contact your administrator."));
    }

    // A turned-down account still gets a session: the client shows it the reason and
    // lets it ask again, and every other route refuses it.
    const QString token = ServiceState::randomHex(32);
    // One instant serves the session, the JSON reply and the cookie, so client and service agree
    // on when it ends.
    const QDateTime expires = s.now().addDays(kSessionDays);
    s.sessions.insert(token, Session{user->id, user->defaultRole, expires});
    s.audit(user, user->defaultRole, r.peerAddress, QString::fromUtf8(r.header("User-Agent")),
            QStringLiteral("LOGIN"), QStringLiteral("SESSION"), user->id, QStringLiteral("Signed in"));

    HttpResponse reply = HttpResponse::json(
        200, QJsonObject{{QStringLiteral("user"), s.userJson(*user)},
                         {QStringLiteral("sessionCookie"),
                          QJsonObject{{QStringLiteral("name"), QLatin1String(StandinService::kSessionCookieName)},
                                      {QStringLiteral("value"), token}}},
                         {QStringLiteral("expiresAt"), expires.toUTC().toString(Qt::ISODateWithMs)}});
    setSessionCookie(reply, token, expires);
    return reply;
}

// All checks come before the account is built, so a refusal leaves no trace but the attempt
// counted for the address.
HttpResponse requestAccess(ServiceState &s, const HttpRequest &r, const QJsonObject &body)
{
    const QString byAddress = QStringLiteral("access:a:") + clientAddress(r);
    if (s.tooManyAttempts(byAddress, kAccessRequestsPerAddress, kAccessRequestWindowMs))
        return throttled(QStringLiteral("Too many requests from this address. Try again later."), kAccessRequestWindowMs);
    // Counted before any validation, so malformed requests use up the allowance too: after ten in
    // an hour, good or bad, the eleventh gets 429.
    s.countAttempt(byAddress);
    const QString login = normaliseLogin(body.value(QStringLiteral("username")).toString());
    const QString name = body.value(QStringLiteral("name")).toString().trimmed();
    const QString password = body.value(QStringLiteral("password")).toString();
    if (!validCorporateUser(login))
        return errorReply(400, QStringLiteral("Enter a valid corporate user."));
    if (!strongForAccessRequest(password))
        return errorReply(400, QStringLiteral("The password must have at least 8 characters, with upper and lower case, a number and a symbol."));
    // Compares cleaned logins, so a seed account stored with a full email also blocks a request
    // for its user part.
    if (s.userByLogin(login))
        return errorReply(409, QStringLiteral("An account for this user already exists."));
    if (name.size() > 120)
        return errorReply(400, QStringLiteral("The name is too long."));

    UserRecord u;
    u.id = s.nextId(QStringLiteral("u-"));
    u.email = login;
    u.name = name.isEmpty() ? login : name;
    u.roles = {QStringLiteral("USER")};
    u.defaultRole = QStringLiteral("USER");
    u.createdAt = s.now();
    u.accessStatus = QStringLiteral("PENDING");
    // Makes login() give its "Account created" message once.
    u.justCreated = true;
    // Must happen before the append below, which stores a copy; a password set on u afterwards
    // would not reach the list.
    s.setPassword(u, password);
    s.users << u;
    return HttpResponse::json(201, ok({{QStringLiteral("message"),
                                        QStringLiteral("Access request received. A manager will review it.")},
                                       {QStringLiteral("username"), login}}));
}

// Changes the role of this one session. The account's default role and its other sessions stay as
// they are, and the next sign-in starts from the default again.
HttpResponse switchRole(ServiceState &s, Caller &c, const QJsonObject &body)
{
    const QString role = body.value(QStringLiteral("role")).toString();
    if (!roleNames().contains(role))
        return errorReply(400, QStringLiteral("Unknown role"));
    if (!c.user->roles.contains(role))
        return errorReply(403, QStringLiteral("You do not hold this role"));
    c.session->activeRole = role;
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("user"), s.userJson(*c.user, role)}});
}

HttpResponse updateProfile(ServiceState &s, Caller &c, const QJsonObject &body)
{
    // Only these fields are the user's own to change; roles, status and the rest are not.
    if (auto bad = refuseFields(body, {{"name", FieldRule::Text, 120}, {"avatarUrl", FieldRule::Text}}))
        return *bad;
    if (body.contains(QStringLiteral("name"))) {
        const QString name = body.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty() || name.size() > 120)
            return errorReply(400, QStringLiteral("Enter a name of 1 to 120 characters."));
        c.user->name = name;
    }
    // A missing key leaves the avatar alone, while null or an empty string clears it, and
    // userJson() then omits the field.
    if (body.contains(QStringLiteral("avatarUrl"))) {
        const QJsonValue v = body.value(QStringLiteral("avatarUrl"));
        const QString url = v.toString();
        const QString prefix = QStringLiteral("/api/upload/files/");
        // Anything else must name a file the service holds: "/api/upload/files/abc" passes only if
        // files has the key "abc", so no outside URL can be stored.
        if (!v.isNull() && !url.isEmpty() && !(url.startsWith(prefix) && s.files.contains(url.mid(prefix.size()))))
            return errorReply(400, QStringLiteral("The avatar must be an uploaded image."));
        c.user->avatarUrl = url;
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("user"), s.userJson(*c.user, c.role())}});
}

HttpResponse changePassword(ServiceState &s, Caller &c, const QJsonObject &body)
{
    // Accounts that must set a new password do not get this far, since authenticate() refuses them
    // on this route; that is why mustChangePassword is not touched here.
    if (!s.checkPassword(*c.user, body.value(QStringLiteral("currentPassword")).toString()))
        return errorReply(400, QStringLiteral("Current password is incorrect"));
    const QString next = body.value(QStringLiteral("newPassword")).toString();
    if (!strongForPasswordChange(next))
        return errorReply(400, QStringLiteral("Password does not meet all requirements"));
    s.setPassword(*c.user, next);
    // Other devices signed in with the old password lose their sessions.
    for (auto it = s.sessions.begin(); it != s.sessions.end();)
        it = (it->userId == c.user->id && it.key() != c.token) ? s.sessions.erase(it) : std::next(it);
    return HttpResponse::json(200, ok({{QStringLiteral("message"), QStringLiteral("Password changed successfully")}}));
}

HttpResponse setPassword(ServiceState &s, Caller &c, const QJsonObject &body)
{
    // Without the current password this is only for the forced change after an
    // administrator set one; everyone else goes through change-password.
    if (!c.user->mustChangePassword)
        return errorReply(403, QStringLiteral("Use the password change with your current password."));
    const QString next = body.value(QStringLiteral("newPassword")).toString();
    if (!strongForPasswordChange(next))
        return errorReply(400, QStringLiteral("Password does not meet all requirements"));
    // Has to run before the new hash is stored, because it compares against the old one.
    if (s.checkPassword(*c.user, next))
        return errorReply(400, QStringLiteral("Choose a password different from the current one."));
    s.setPassword(*c.user, next);
    // Opens the remaining routes to this session, as authenticate() reads the flag at each
    // request.
    c.user->mustChangePassword = false;
    return HttpResponse::json(200, ok({{QStringLiteral("user"), s.userJson(*c.user, c.role())}}));
}

HttpResponse requestAgain(ServiceState &s, Caller &c)
{
    if (c.user->accessStatus == u"APPROVED")
        return errorReply(409, QStringLiteral("Your access is already approved."));
    // The session stays open, so the client can go on reading its state through "me", but a new
    // sign-in is refused until the request has been decided.
    c.user->accessStatus = QStringLiteral("PENDING");
    c.user->accessRejectionReason.clear();
    return HttpResponse::json(200, ok({{QStringLiteral("user"), s.userJson(*c.user, c.role())}}));
}

HttpResponse deleteAccount(ServiceState &s, Caller &c)
{
    // A device account is set up by an administrator and removed by one; the last
    // administrator would leave nobody who can administer.
    if (c.user->holdsKioskRole())
        return errorReply(403, QStringLiteral("A kiosk account cannot delete itself"));
    if (!leavesAnAdministrator(s, c.user->id))
        return errorReply(403, QStringLiteral("The last administrator cannot be deleted"));
    // Copied because c.user finds nothing once the account is removed, while the steps below still
    // need the id.
    const QString id = c.user->id;
    // Written while the account and the session still exist, since it reads the name and email for
    // the entry.
    s.audit(c, QStringLiteral("DELETE"), QStringLiteral("USER"), id,
            QStringLiteral("Deleted own account %1 (%2)").arg(c.user->name, c.user->email));
    for (auto it = s.sessions.begin(); it != s.sessions.end();)
        it = it->userId == id ? s.sessions.erase(it) : std::next(it);
    s.notifications.removeIf([&](const QJsonObject &n) { return n.value(QStringLiteral("userId")).toString() == id; });
    // Comes last: from here on c.user and c.session lead nowhere and must not be dereferenced.
    // Bookings and tickets are not touched here.
    s.users.removeIf([&](const UserRecord &u) { return u.id == id; });
    HttpResponse reply = HttpResponse::json(200, ok());
    clearSessionCookie(reply);
    return reply;
}

} // namespace

// Sign-in, access requests and sign-out are answered before any session check. Of the rest, an
// unknown path gives nullopt without asking who is calling, and only a known one goes through
// authenticate().
std::optional<HttpResponse> handleAuth(ServiceState &s, const HttpRequest &r, const QStringList &seg)
{
    const QString method = QString::fromLatin1(r.method);
    // Drops "api" and "auth": the path /api/auth/me/profile gives "me/profile".
    const QString route = seg.mid(2).join(u'/');
    const std::optional<QJsonObject> body = jsonBody(r);
    const bool writes = method == u"POST" || method == u"PATCH" || method == u"PUT";
    // Past this line a POST, PATCH or PUT has a parsed body, which each *body below relies on. A
    // GET or DELETE may carry broken JSON, as nothing here reads it.
    if (writes && !body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));

    if (route == u"login" && method == u"POST")
        return login(s, r, *body);
    if (route == u"request-access" && method == u"POST")
        return requestAccess(s, r, *body);
    if (route == u"logout" && method == u"POST") {
        // Signing out succeeds with or without a valid session, and the cookie is cleared either
        // way, so a client with a stale token is not stuck.
        if (const auto token = r.cookie(QLatin1String(StandinService::kSessionCookieName))) {
            // The audit entry needs the session's user and role, so it has to be written before
            // endSession().
            const auto it = s.sessions.constFind(*token);
            if (it != s.sessions.constEnd())
                if (const UserRecord *user = s.userById(it->userId))
                    s.audit(user, it->activeRole, r.peerAddress, QString::fromUtf8(r.header("User-Agent")),
                            QStringLiteral("LOGOUT"), QStringLiteral("SESSION"), user->id,
                            QStringLiteral("Signed out"));
            s.endSession(*token);
        }
        HttpResponse reply = HttpResponse::json(200, ok());
        clearSessionCookie(reply);
        return reply;
    }

    // Accounts still waiting, turned down, or obliged to set a password reach only
    // the routes that let them see and settle their own state.
    const bool limited = (route == u"me" && (method == u"GET" || method == u"DELETE"))
        || (route == u"me/set-password" && method == u"POST")
        || (route == u"me/request-again" && method == u"POST");
    // The method is part of the match, so the branches below that test only the route can trust
    // that it is the right one.
    const bool known = limited || (route == u"switch-role" && method == u"POST")
        || (route == u"me/profile" && method == u"PATCH") || (route == u"me/change-password" && method == u"POST")
        || (seg.size() >= 3 && seg[2] == u"users");
    if (!known)
        return std::nullopt;

    auto auth = authenticate(s, r, limited);
    if (auto *refusal = std::get_if<HttpResponse>(&auth))
        return *refusal;
    // Refers into auth, which therefore has to live as long as c is used.
    Caller &c = std::get<Caller>(auth);

    if (route == u"me" && method == u"GET")
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("user"), s.userJson(*c.user, c.role())}});
    // The lobby's shared account is a device: its name, password and existence are
    // the administrators' to change, not a passer-by's.
    // (Its deletion is refused with the other deletion rules below.)
    if (c.isKiosk() && (route == u"me/profile" || route == u"me/change-password"))
        return errorReply(403, QStringLiteral("The kiosk account cannot change its profile"));
    if (route == u"me" && method == u"DELETE")
        return deleteAccount(s, c);
    if (route == u"me/set-password")
        return setPassword(s, c, *body);
    if (route == u"me/request-again")
        return requestAgain(s, c);
    if (route == u"switch-role")
        return switchRole(s, c, *body);
    if (route == u"me/profile")
        return updateProfile(s, c, *body);
    if (route == u"me/change-password")
        return changePassword(s, c, *body);
    // Only the paths under "users" are left at this point; the other known routes have returned
    // above.
    return handleUserAdmin(s, r, seg, c);
}

} // namespace detail

using namespace detail;

namespace {

// Later files win where values clash, so the files are taken in name order, which makes the result
// the same at each run.
void mergeFeatureSeeds(QJsonObject &seed, const QString &mainPath)
{
    const QFileInfo main(mainPath);
    QDir dir = main.absoluteDir();
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name == main.fileName())
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot open the stand-in seed " + name.toStdString());
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            throw std::runtime_error("the stand-in seed " + name.toStdString() + " is not a JSON object");
        const QJsonObject part = doc.object();
        for (auto it = part.begin(); it != part.end(); ++it) {
            // A key not yet in the seed reads as undefined and falls through to the plain insert.
            // The same happens when the two kinds differ, and the newer value then replaces the
            // older.
            const QJsonValue old = seed.value(it.key());
            if (old.isArray() && it->isArray()) {
                // Lists grow at the end: rooms [A] in the main seed and [B, C] in a feature file
                // give [A, B, C].
                QJsonArray joined = old.toArray();
                for (const QJsonValue &v : it->toArray())
                    joined.append(v);
                seed.insert(it.key(), joined);
            } else if (old.isObject() && it->isObject()) {
                // Merged one level deep only: a nested object under the same inner key is replaced
                // whole.
                QJsonObject joined = old.toObject();
                const QJsonObject add = it->toObject();
                for (auto a = add.begin(); a != add.end(); ++a)
                    joined.insert(a.key(), *a);
                seed.insert(it.key(), joined);
            } else {
                seed.insert(it.key(), *it);
            }
        }
    }
}

} // namespace

namespace {
// Callers run initSeedResource() first, so the built-in seed can be found. A file that cannot be
// opened or is not a JSON object throws, and a seed at any other path is taken alone, without its
// neighbours.
QJsonObject readSeed(const QString &seedPath)
{
    QFile file(seedPath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the stand-in seed " + seedPath.toStdString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("the stand-in seed is not a JSON object: " + error.errorString().toStdString());
    QJsonObject seed = doc.object();
    // The demo seed is split by feature: every other file next to the default one adds
    // its lists and keys to it, so each feature keeps its demo data in a file of its own.
    if (seedPath == QLatin1String(StandinService::kDefaultSeed))
        mergeFeatureSeeds(seed, seedPath);
    return seed;
}
} // namespace

namespace {
// The memory ages kept secrets on the service's clock, so a test that moves the clock
// moves it too.
std::unique_ptr<RequestIdMemory> makeRequestIdMemory(ServiceState &state)
{
    // The lambda keeps a reference, so the state must stay at one address for as long as the
    // memory is used; the heap object behind d does. The clock is read at each call, so one set
    // later counts too.
    return std::make_unique<RequestIdMemory>([&state] { return state.now().toMSecsSinceEpoch(); });
}
} // namespace

// m_requestIds is built from *d, so d has to be declared before it in the class: members are
// initialised in the order of their declaration, not of this list.
StandinService::StandinService(const QString &seedPath)
    : d(std::make_unique<ServiceState>()), m_requestIds(makeRequestIdMemory(*d))
{
    initSeedResource();
    d->loadSeed(readSeed(seedPath));
}

// Takes the seed exactly as given; no feature files are merged in.
StandinService::StandinService(const QJsonObject &seed)
    : d(std::make_unique<ServiceState>()), m_requestIds(makeRequestIdMemory(*d))
{
    initSeedResource();
    d->loadSeed(seed);
}

StandinService::StandinService(const QJsonObject &seed, std::function<QDateTime()> clock)
    : d(std::make_unique<ServiceState>()), m_requestIds(makeRequestIdMemory(*d))
{
    initSeedResource();
    // Set before the seed loads, so whatever reads the clock during loading already gets the
    // caller's. An empty function keeps the state's own clock.
    if (clock)
        d->clock = std::move(clock);
    d->loadSeed(seed);
}

// Gives the merged demo seed without building a service, so a caller can alter it and pass it to a
// constructor.
QJsonObject StandinService::demoSeed()
{
    initSeedResource();
    return readSeed(QString::fromLatin1(kDefaultSeed));
}

namespace {

// The routes behind sign-in, for a caller already known.
std::optional<HttpResponse> dispatchSignedIn(ServiceState &state, const HttpRequest &request, const QStringList &seg,
                                             Caller &caller, const QList<const RouteModule *> &modules)
{
    const QString group = seg[1];
    // Several features share a group ("bookings"): each answers only its own paths.
    for (const RouteModule *m : modules)
        if (auto reply = m->handle(state, request, seg, caller))
            return reply;
    // Reached only when each module has declined the path, so a module can take over single paths
    // below these groups.
    if (group == u"bookings")
        return handleBookings(state, request, seg, caller);
    if (group == u"notifications")
        return handleNotifications(state, request, seg, caller);
    if (group == u"upload")
        return handleUploads(state, request, seg, caller);
    if (group == u"fcm" || group == u"watch")
        return handleDevices(state, request, seg, caller);
    // "tickets" and "rooms" have no branch of their own here: what no module answers ends as
    // unhandled.
    return std::nullopt;
}

} // namespace

// Defined here because destroying the owned ServiceState needs its complete type.
StandinService::~StandinService() = default;

// The order decides who needs a session: public uploads and documents first, then the account
// routes with their own checks, then public module routes, and only then the groups behind
// authenticate(). A new public route has to come before that call.
std::optional<HttpResponse> StandinService::handle(const HttpRequest &request)
{
    // Empty parts are skipped, so doubled and trailing slashes make no difference:
    // "/api//bookings/" is read as api, bookings.
    const QStringList seg = request.path().split(u'/', Qt::SkipEmptyParts);
    if (!seg.isEmpty() && seg[0] == u"uploads" && !seg.contains(QStringLiteral("..")))
        return servePublicUpload(*d, request, seg);
    // The service's version document: public, outside the API, names no user.
    if (seg == QStringList{QStringLiteral("version")} && request.method == "GET" && !d->serviceVersion.isEmpty())
        return HttpResponse::json(200, d->serviceVersion);
    if (seg.size() < 2 || seg[0] != u"api" || seg.contains(QStringLiteral("..")))
        return std::nullopt;
    const QString group = seg[1];
    if (group == u"auth") {
        // The account routes change things too (accounts, approvals, access requests,
        // passwords), so a change that repeats a request id gets its first reply here as
        // everywhere else. Sign-in and sign-out are left out: their replies start or end
        // a session.
        const QString route = seg.mid(2).join(u'/');
        if (!RequestIdMemory::changes(request.method) || route == u"login" || route == u"logout")
            return handleAuth(*d, request, seg);
        // Stays empty for someone not signed in, as with an access request. A refusal is ignored
        // at this point, because handleAuth() checks the session again and answers with one
        // itself.
        QString userId;
        if (auto auth = authenticate(*d, request, true); auto *caller = std::get_if<Caller>(&auth))
            userId = caller->user->id;
        // A new account's reply carries its one-time password: it is given again only as
        // long as a retry of a lost reply can need it, far shorter than the memory's life.
        constexpr qint64 kOneTimePasswordReplayMs = 10 * 60 * 1000;
        bool handled = false;
        HttpResponse reply = m_requestIds->answer(
            userId, request, [&]() -> std::optional<HttpResponse> { return handleAuth(*d, request, seg); }, handled,
            route == u"users" ? kOneTimePasswordReplayMs : 0);
        // answer() returns a plain reply, so the flag is what tells a real one from a path that
        // handleAuth() did not know.
        if (!handled)
            return std::nullopt;
        return reply;
    }
    // Comes before the session check further down, so deciding who may read a file is up to
    // serveFile().
    if (group == u"upload" && seg.size() >= 3 && seg[2] == u"files")
        return serveFile(*d, request, seg);
    // Asked before and after sign-in alike; it names no user. Served once a record is set.
    if (group == u"version" && seg.size() == 3 && seg[2] == u"current" && request.method == "GET"
        && !d->versionRecord.isEmpty())
        return HttpResponse::json(200, d->versionRecord);

    // A public handler may decline with nullopt, and the request then goes on to the signed-in
    // routes, so one group can have both kinds.
    for (const RouteModule &m : routeModules())
        if (m.handlePublic && m.publicGroups.contains(group))
            if (auto reply = m.handlePublic(*d, request, seg))
                return reply;

    // A group listed here asks for a session even when no module serves it, so an unknown path in
    // it gives a stranger 401 rather than "not found".
    static const QStringList kPrivateGroups = {QStringLiteral("bookings"), QStringLiteral("notifications"),
                                               QStringLiteral("upload"), QStringLiteral("tickets"),
                                               QStringLiteral("rooms"), QStringLiteral("fcm"),
                                               QStringLiteral("watch")};
    // The pointers are used after this loop, so routeModules() has to return a reference to a list
    // that lasts.
    QList<const RouteModule *> modules;
    for (const RouteModule &m : routeModules())
        if (m.handle && m.groups.contains(group))
            modules << &m;
    // Tested before authentication, so a group that nobody serves is unhandled for everyone,
    // signed in or not.
    if (!kPrivateGroups.contains(group) && modules.isEmpty())
        return std::nullopt;
    auto auth = authenticate(*d, request, false);
    if (auto *refusal = std::get_if<HttpResponse>(&auth))
        return *refusal;
    Caller &caller = std::get<Caller>(auth);
    // A change that repeats a request id gets its first reply; the routes never see it.
    bool handled = false;
    HttpResponse reply = m_requestIds->answer(
        caller.user ? caller.user->id : QString(), request,
        [&]() -> std::optional<HttpResponse> { return dispatchSignedIn(*d, request, seg, caller, modules); },
        handled);
    if (!handled)
        return std::nullopt;
    return reply;
}

// A limit of 0 makes the transport refuse any announced body and ask bodyTooLarge() for the reply.
// That method therefore repeats the same check, and the two must change together.
qint64 StandinService::bodyLimit(const HttpRequest &head) const
{
    const std::optional<qint64> upload = uploadBodyLimit(head);
    if (!upload)
        return RequestHandler::bodyLimit(head);
    // A caller who may not upload is answered before a byte of the file is read.
    return uploadRefusedOnHead(*d, head) ? 0 : *upload;
}

HttpResponse StandinService::bodyTooLarge(const HttpRequest &head) const
{
    if (uploadBodyLimit(head)) {
        // The true reason comes first: a caller who may not upload hears that, and only one who
        // may is told that the file is too large.
        if (std::optional<HttpResponse> refusal = uploadRefusedOnHead(*d, head))
            return *refusal;
        return errorReply(413, QStringLiteral("The file is too large"));
    }
    return RequestHandler::bodyTooLarge(head);
}

// Counts the keys held, including ones whose attempts have aged but have not been swept yet.
// countAttempt() keeps the number within kAttemptKeysKept.
int StandinService::throttleKeys() const
{
    return int(d->attempts.size());
}

RequestHandler::BodyAdmission StandinService::admitBody(const HttpRequest &head) const
{
    if (!uploadBodyLimit(head))
        return {};
    return admitUpload(*d, head);
}

void StandinService::setLimits(const ServiceLimits &limits)
{
    d->limits = limits;
}

// 0 stands both for an unknown login and for a user with no upload under way.
int StandinService::uploadsArriving(const QString &login) const
{
    const UserRecord *u = d->userByLogin(login);
    return u ? d->uploadsUnderWay->value(u->id) : 0;
}

qint64 StandinService::storedBytesOf(const QString &login) const
{
    const UserRecord *u = d->userByLogin(login);
    // The detail:: is needed: inside this class the plain name would find this very method, which
    // hides the free function.
    return u ? detail::storedBytesOf(*d, u->id) : 0;
}

// The first call creates the folder although the method is const, and an empty string means it
// could not be made.
QString StandinService::bodyFolder() const
{
    return d->folder(QStringLiteral("temp"));
}

void StandinService::setPublicUpload(const QString &name, const QString &type, const QByteArray &data)
{
    d->publicUploads.insert(name, StoredFile{name, type, data});
}

// Accounts made through requestAccess() have no seed password and so do not appear.
QList<StandinService::DemoAccount> StandinService::demoAccounts() const
{
    QList<DemoAccount> out;
    for (const auto &u : d->users)
        if (!u.seedPassword.isEmpty())
            out << DemoAccount{u.email, u.seedPassword, u.roles, u.accessStatus, u.mustChangePassword, u.isActive};
    return out;
}

// An empty roles list keeps the roles the user has; otherwise the first one given becomes the
// default. Sessions already open keep their active role.
bool StandinService::approveUser(const QString &login, const QStringList &roles)
{
    UserRecord *u = d->userByLogin(login);
    if (!u)
        return false;
    if (!roles.isEmpty()) {
        u->roles = roles;
        u->defaultRole = roles.first();
    }
    u->accessStatus = QStringLiteral("APPROVED");
    u->accessRejectionReason.clear();
    u->justCreated = false;
    return true;
}

bool StandinService::rejectUser(const QString &login, const QString &reason)
{
    UserRecord *u = d->userByLogin(login);
    if (!u)
        return false;
    // Open sessions are not ended: authenticate() answers them with 403 outside the limited
    // routes, and login() still gives new ones.
    u->accessStatus = QStringLiteral("REJECTED");
    u->accessRejectionReason = reason;
    // Otherwise someone turned down before their first sign-in, who then asks again, would be told
    // that the account was just created.
    u->justCreated = false;
    return true;
}

QJsonObject StandinService::userByLogin(const QString &login) const
{
    const UserRecord *u = d->userByLogin(login);
    return u ? d->userJson(*u) : QJsonObject();
}

// Fills in only what is missing, so a test can fix its own id, time or read state. An empty id
// counts as missing, while for the other two the key just has to be present.
QString StandinService::pushNotification(const QJsonObject &notification)
{
    QJsonObject n = notification;
    if (n.value(QStringLiteral("id")).toString().isEmpty())
        n.insert(QStringLiteral("id"), d->nextId(QStringLiteral("n-")));
    if (!n.contains(QStringLiteral("createdAt")))
        n.insert(QStringLiteral("createdAt"), d->nowText());
    if (!n.contains(QStringLiteral("isRead")))
        n.insert(QStringLiteral("isRead"), false);
    d->addNotification(n);
    return n.value(QStringLiteral("id")).toString();
}

void StandinService::planDashboardReply(const QString &path, int delayMs, int failStatus)
{
    d->dashboardPlans[path].append({delayMs, failStatus});
}

// Reads without changing anything: unlike authenticate(), it leaves an expired session in place
// and only reports that there is no user for it.
std::optional<QString> StandinService::userIdForSession(const QString &token) const
{
    const auto it = d->sessions.constFind(token);
    if (token.isEmpty() || it == d->sessions.constEnd() || it->expiresAt <= d->now())
        return std::nullopt;
    const UserRecord *user = d->userById(it->userId);
    if (!user || !user->isActive)
        return std::nullopt;
    return user->id;
}

// There is one sink at a time; a second call replaces the first.
void StandinService::setEventSink(std::function<void(const QString &, const QJsonObject &)> sink)
{
    d->onEvent = std::move(sink);
}

// An empty record switches the public version route off again, as handle() serves it only when
// there is something in it.
void StandinService::setVersionRecord(const QJsonObject &record)
{
    d->versionRecord = record;
}

QJsonObject StandinService::versionRecord() const
{
    return d->versionRecord;
}

// Only builds the record; the route stays off until it is passed to setVersionRecord().
QJsonObject StandinService::defaultVersionRecord()
{
    return QJsonObject{
        {QStringLiteral("version"), QStringLiteral("1.0.0")},
        {QStringLiteral("minVersion"), QStringLiteral("1.0.0")},
        {QStringLiteral("forceUpdate"), false},
        {QStringLiteral("critical"), false},
        {QStringLiteral("downloadUrl"),
         QJsonObject{{QStringLiteral("windows"),
                      QStringLiteral("https://downloads.orvela.example/OrvelaScheduler-Setup-1.0.0.exe")}}},
        {QStringLiteral("releaseNotes"),
         QJsonObject{{QStringLiteral("pt-BR"), QStringLiteral("Primeira versão do Orvela Scheduler.")},
                     {QStringLiteral("en"), QStringLiteral("First release of Orvela Scheduler.")}}}};
}

// Session expiry, attempt windows and the request id memory read the clock at each check, so a
// moved clock counts at once. Bookings from the seed keep the dates they got at loading.
void StandinService::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
}

// Seed bookings were dated when the seed was loaded and do not move with the new zone.
void StandinService::setVenueTimeZone(const QTimeZone &zone)
{
    d->venueZone = zone;
}

} // namespace standin
