#pragma once

// Internal state and helpers shared by the route files of StandinService.

#include "http_types.h"
#include "standin_service.h"
#include "utils/venue_clock.h"
#include "wire_names.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace standin::detail {

struct UserRecord
{
    QString id;
    QString email; // the login
    QString name;
    QStringList roles;
    QString defaultRole;
    QStringList areas;
    QDateTime createdAt;
    QString avatarUrl;
    bool mustChangePassword = false;
    QString accessStatus = QStringLiteral("APPROVED");
    QString accessRejectionReason;
    bool isActive = true;
    // Set for an access request nobody has signed in with yet: its first sign-in
    // attempt is told the account was created.
    bool justCreated = false;
    QByteArray passwordSalt;
    QByteArray passwordHash;
    QString seedPassword; // only for the start-up banner of seeded accounts

    // Whether any role the account holds may do it, whatever it acts as now: who hears
    // of what waits for review, who is the last administrator.
    bool holdsAdminRole() const { return std::any_of(roles.begin(), roles.end(), isAdminRole); }
    bool holdsReviewerRole() const { return std::any_of(roles.begin(), roles.end(), reviewsBookings); }
    bool holdsSupportRole() const { return std::any_of(roles.begin(), roles.end(), worksTickets); }
    bool holdsKioskRole() const { return std::any_of(roles.begin(), roles.end(), isKioskRole); }
};

struct Session
{
    QString userId;
    QString activeRole;
    QDateTime expiresAt;
    // A watch's session: the session of the desktop that approved its code (the watch
    // lives no longer than it), the id its owner ends it by, and when it was paired.
    QString pairedFrom;
    QString watchId;
    QDateTime pairedAt;
};

struct StoredFile
{
    QString name;
    QString type;
    QByteArray data; // the content of a file held in memory (the demo's own)
    QString path;    // or the file on disk that holds it (an upload)
    qint64 size = 0; // of the file on disk
    // Where the content begins in `path`: an upload is kept as its body arrived, the
    // multipart wrapping around it.
    qint64 offset = 0;
    QString ownerId; // who uploaded it; empty for the demo's own
};

struct ServiceState;

// A caller's account, found again by its id at every use. A route may add or remove
// accounts while it runs (a new account, a deleted one): an address kept into the list
// would then point at another account or at freed memory.
class UserRef
{
public:
    UserRef() = default;
    UserRef(ServiceState *state, QString id) : m_state(state), m_id(std::move(id)) {}
    UserRecord *get() const;
    UserRecord *operator->() const { return &**this; }
    UserRecord &operator*() const;
    explicit operator bool() const { return get() != nullptr; }
    operator const UserRecord *() const { return get(); }

private:
    ServiceState *m_state = nullptr;
    QString m_id;
};

// A caller's session, found again by its token at every use: ending or starting other
// sessions moves the entries of the table they live in.
class SessionRef
{
public:
    SessionRef() = default;
    SessionRef(ServiceState *state, QString token) : m_state(state), m_token(std::move(token)) {}
    Session *get() const;
    Session *operator->() const { return &**this; }
    Session &operator*() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    ServiceState *m_state = nullptr;
    QString m_token;
};

// What a private route knows about its caller.
struct Caller
{
    QString token;
    UserRef user;
    SessionRef session;
    // Where the request came from, for the audit log.
    QString ipAddress;
    QString userAgent;
    QString role() const { return session->activeRole; }
    // What the role the caller acts in now lets it do; the other roles the account holds
    // give nothing until it switches to them.
    bool isAdmin() const { return isAdminRole(role()); }
    bool isReviewer() const { return reviewsBookings(role()); }
    bool isSupportStaff() const { return worksTickets(role()); }
    bool canBook() const { return booksForClients(role()); }
    bool isRequester() const { return isRequesterRole(role()); }
    bool isKiosk() const { return isKioskRole(role()); }
    bool uploadsFiles() const { return detail::uploadsFiles(role()); }
    bool opensTickets() const { return detail::opensTickets(role()); }
};

// One room of the venue, as the rooms seed describes it.
struct RoomRecord
{
    QString type; // the RoomType wire name, "AGILE_SPACE"
    QString name; // "Agile Space"
    int capacity = 0;
};

struct ServiceState
{
    QList<UserRecord> users;
    QHash<QString, Session> sessions; // by token
    QList<QJsonObject> bookings;
    QList<QJsonObject> notifications;
    QList<QJsonObject> tickets;
    // The venue's rooms, in the seed's order: the one place the service reads a room's
    // name and capacity from.
    QList<RoomRecord> rooms;
    const RoomRecord *room(const QString &type) const
    {
        for (const RoomRecord &r : rooms)
            if (r.type == type)
                return &r;
        return nullptr;
    }
    QHash<QString, StoredFile> files; // by "<id>/<name>"
    // The service's folder on disk, made at its first use and removed with the service:
    // "temp" holds what is arriving, "files" what was uploaded. Empty when it cannot be
    // made.
    QString folder(const QString &sub);
    std::unique_ptr<QTemporaryDir> dataDir;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
    // The venue's zone: every "today", "now" and "past" of the rules is the venue's
    // wall clock, whatever zone this machine runs in.
    QTimeZone venueZone = VenueClock::zoneNamed(qEnvironmentVariable(VenueClock::kZoneEnv));
    int sequence = 0;
    // Live events for the users' sockets; set by whoever serves the websockets.
    std::function<void(const QString &userId, const QJsonObject &event)> onEvent;
    QJsonObject versionRecord;
    // The service's own version document ("/version"), from the demo data.
    QJsonObject serviceVersion;
    // Push tokens registered per user id, as the service lists them.
    QHash<QString, QJsonArray> fcmTokens;
    // Pairing codes that watches show and wait on; an approved one records its approver.
    QStringList pendingPairingCodes;
    QHash<QString, QString> approvedPairings; // code -> user id
    // Codes the service issued to watches itself: the SHA-256 of the secret each
    // watch polls with (the secret itself is never kept) and when the code lapses.
    struct WatchPairing
    {
        QByteArray secretHash;
        QDateTime expiresAt;
    };
    QHash<QString, WatchPairing> watchPairings;
    // The desktop session that approved a code, until the watch collects it.
    QHash<QString, QString> approvingSessions; // code -> session token
    // Anonymous pairing requests and wrong approvals, per client address (and per
    // account for approvals): the moments of the recent ones.
    QHash<QString, QList<QDateTime>> pairingIssues;
    QHash<QString, QList<QDateTime>> pairingMisses;
    // Requests to the public guest routes (a guest's badge and consent, an event page),
    // per client address: the moments of the recent ones.
    QHash<QString, QList<QDateTime>> guestLookups;
    // Throttled attempts (failed sign-ins, access requests), per key such as
    // "login:p:<address>|<login>" or "access:a:<address>": the moments of the recent
    // ones. Bounded whatever is sent: no throttle counts further than its limit or looks
    // back further than an hour, so a key keeps its newest kAttemptsKeptPerKey moments,
    // and a key past kAttemptKeysKept makes room by forgetting what is older than an
    // hour, else the key with the fewest attempts (of those, the one tried longest ago):
    // a flood of one-off guesses does not wash out an address or account being held.
    static constexpr int kAttemptsKeptPerKey = 64;
    static constexpr int kAttemptKeysKept = 1024;
    static constexpr qint64 kAttemptMemoryMs = 60 * 60 * 1000;
    QHash<QString, QList<QDateTime>> attempts;
    // Forgets the attempts under `key` older than `windowMs`; true when `limit` or more
    // are left, so the next one is refused.
    bool tooManyAttempts(const QString &key, int limit, qint64 windowMs);
    void countAttempt(const QString &key);
    void forgetAttempts(const QString &key) { attempts.remove(key); }
    // What one account may upload and post (StandinService::setLimits).
    ServiceLimits limits;
    // Uploads arriving now, per account id; the server holds a share of this for each
    // until the upload is answered, so it stays right when the service goes first.
    std::shared_ptr<QHash<QString, int>> uploadsUnderWay = std::make_shared<QHash<QString, int>>();
    // Per account id, the moments of its recent uploads and chat messages.
    QHash<QString, QList<QDateTime>> recentUploads;
    QHash<QString, QList<QDateTime>> recentMessages;
    // Forgets what in `log[key]` is older than `window`; when fewer than `limit` are
    // left, notes one more now and answers true, else answers false.
    bool takeTurn(QHash<QString, QList<QDateTime>> &log, const QString &key, int limit,
                  std::chrono::milliseconds window);
    // Booking steps: the questionnaire per engagement type ("default" for the others).
    QJsonObject questionnaires;

    // Guest invitations and badges: guest-booking invitations (newest first) and the
    // public event pages by their invitation code.
    QList<QJsonObject> invitations;
    QList<QJsonObject> publicEvents;
    // Bookings and review: room bookings as the service keeps them (maps with the keys
    // the clients read), newest first.
    QList<QJsonObject> roomBookings;
    // Fit assessment: the saved assessments, each with the id of who saved it.
    QList<QJsonObject> fitAssessments;

    // Area sign-off: "<booking>/<AREA>" to the area's stored record ("status",
    // "checklist", "signers" as user ids).
    QHash<QString, QJsonObject> areaRecords;
    // Budget and day agenda: each engagement's budget record (items, Tavex account,
    // submission) and its agenda blocks, by booking id.
    QHash<QString, QJsonObject> budgets;
    QHash<QString, QJsonArray> agendas;
    QHash<QString, QString> inviteCodes; // public invite path code, by booking id

    // Area journey: the work e-mail address of an account whose login is not one, by
    // user id, so the people of an area can be reached in a chat.
    QHash<QString, QString> workEmails;
    // Area feedback: "<booking>/<AREA>" to its ratings, one per person ("id", "userId",
    // "rating", "comment" when one was left, "createdAt", "updatedAt").
    QHash<QString, QList<QJsonObject>> areaFeedback;

    // Kiosk and wall TV: demo engagements of the agenda, and the public media served
    // under "/uploads/" by name (the venue film).
    QList<QJsonObject> kioskEngagements;
    QHash<QString, StoredFile> publicUploads;
    // Dashboards: the seed's archive of months before the live bookings ("engagements"
    // and "roomBookings"), and replies planned to be held back or to fail, per route
    // path, each used once: (delay in ms, failing status or 0).
    QJsonObject dashboardArchive;
    QHash<QString, QList<QPair<int, int>>> dashboardPlans;
    // Administration: the audit log, oldest first; written by the service's own actions.
    QList<QJsonObject> auditLog;
    // Adds one audit record for what `actor` (acting in `activeRole`) just did.
    void audit(const UserRecord *actor, const QString &activeRole, const QString &ipAddress,
               const QString &userAgent, const QString &action, const QString &resource,
               const QString &resourceId, const QString &description);
    void audit(const Caller &caller, const QString &action, const QString &resource,
               const QString &resourceId, const QString &description)
    {
        audit(caller.user, caller.role(), caller.ipAddress, caller.userAgent, action, resource, resourceId,
              description);
    }

    // {"type": type, "data": data} to one user's sockets.
    void emitEvent(const QString &userId, const QString &type, const QJsonObject &data);
    // A booking change goes to its owner and to every reviewer.
    void emitBookingEvent(const QString &type, const QJsonObject &booking);
    // Stores a notification (newest first) and pushes it to its user.
    void addNotification(const QJsonObject &notification);

    QDateTime now() const { return clock(); }
    // Whether a session stands: it is held and unexpired and, for a watch's session, the
    // session that approved its pairing stands too, and so on up to the desktop session
    // at the root. A watch outlives none of the sessions it came from.
    bool sessionStands(const QString &token) const
    {
        QString t = token;
        for (qsizetype hops = 0; hops <= sessions.size(); ++hops) {
            const auto it = sessions.constFind(t);
            if (it == sessions.cend() || it->expiresAt <= now())
                return false;
            if (it->pairedFrom.isEmpty())
                return true;
            t = it->pairedFrom;
        }
        return false; // a loop of approvals vouches for nothing
    }
    // Ends a session with every watch session that came from it, however far down.
    void endSession(const QString &token)
    {
        sessions.remove(token);
        for (bool dropped = true; dropped;) {
            dropped = false;
            for (auto it = sessions.begin(); it != sessions.end();) {
                if (!it->pairedFrom.isEmpty() && !sessions.contains(it->pairedFrom)) {
                    it = sessions.erase(it);
                    dropped = true;
                } else {
                    ++it;
                }
            }
        }
    }
    QDateTime venueNow() const { return VenueClock::reading(now(), venueZone); }
    QDate venueToday() const { return venueNow().date(); }
    QString nowText() const { return now().toUTC().toString(Qt::ISODateWithMs); }
    QString nextId(const QString &prefix) { return prefix + QString::number(++sequence) + u'-' + randomHex(4); }

    UserRecord *userById(const QString &id);
    UserRecord *userByLogin(const QString &login);
    QJsonObject userJson(const UserRecord &user, const QString &activeRole = {}) const;
    QJsonObject userJsonById(const QString &id) const;

    void setPassword(UserRecord &user, const QString &password);
    bool checkPassword(const UserRecord &user, const QString &password) const;

    void loadSeed(const QJsonObject &seed);

    static QString randomHex(int bytes);
};

QString safeBaseName(const QString &raw);

// Replies shared by the route files.
HttpResponse errorReply(int status, const QString &message);
std::optional<QJsonObject> jsonBody(const HttpRequest &request);

// Route groups; each answers nothing when the path is not one of its own.
std::optional<HttpResponse> handleAuth(ServiceState &s, const HttpRequest &r, const QStringList &seg);
std::optional<HttpResponse> handleBookings(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                           Caller &caller);
std::optional<HttpResponse> handleNotifications(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                                Caller &caller);
std::optional<HttpResponse> handleUploads(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                          Caller &caller);
std::optional<HttpResponse> serveFile(ServiceState &s, const HttpRequest &r, const QStringList &seg);
// The largest body the upload routes take, for a request's head; nothing for other routes.
std::optional<qint64> uploadBodyLimit(const HttpRequest &head);
// The refusal of an upload on its head alone, when its caller has no session or no right
// to upload; nothing for a caller who may.
std::optional<HttpResponse> uploadRefusedOnHead(ServiceState &s, const HttpRequest &head);
// The rest of an upload's checks on its head (rate, uploads at once, stored bytes).
RequestHandler::BodyAdmission admitUpload(ServiceState &s, const HttpRequest &head);
// Bytes the files of an account hold.
qint64 storedBytesOf(const ServiceState &s, const QString &userId);
std::optional<HttpResponse> handleDevices(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                          Caller &caller);
// The "fcmTokens" and "watchPairingCodes" members of the seed.
void loadDeviceSeed(ServiceState &s, const QJsonObject &seed);

// The account routes under "/api/auth/users" (administration); nothing for other paths.
std::optional<HttpResponse> handleUserAdmin(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                            Caller &caller);

// The session of the request, or the 401/403 reply that refuses it. Accounts that
// are not approved, or must change the password first, only reach `allowLimited` routes.
std::variant<Caller, HttpResponse> authenticate(ServiceState &s, const HttpRequest &r, bool allowLimited);

} // namespace standin::detail
