// Administration: the account routes under "/api/auth/users" (list, access requests,
// create, roles, approval areas, password reset, delete) and the audit log at
// "/api/audit". Rights are checked here whatever a client offers: only administrators
// change roles and approval areas; managers hand out MANAGER and USER only, and reset
// or delete only accounts with no other roles and no approval areas; nobody deletes or
// re-roles themselves, and the last administrator stays one.

#include "service_modules.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace standin::detail {

// Declared ahead of the unnamed namespace because setRoles and deleteUser call it from inside,
// while its definition stands outside, further down.
bool leavesAnAdministrator(const ServiceState &s, const QString &removedId);

namespace {

// These two lists serve both ends of the log: ServiceState::audit writes no entry outside them,
// and handleAudit answers 400 to a filter outside them. A new kind of entry has to be added here
// first.
constexpr std::array kActions = {"LOGIN", "LOGOUT", "CREATE", "UPDATE", "DELETE", "VIEW"};
constexpr std::array kResources = {"BOOKING", "INVITATION", "USER", "SESSION"};
// The refusal texts spell out this limit and the two below as plain numbers, so a change here
// needs the same change in the messages.
constexpr int kReasonMax = 500;
constexpr int kPasswordMin = 8;
constexpr int kAuditLimitMax = 100;

template <std::size_t N>
bool oneOf(const std::array<const char *, N> &names, const QString &value)
{
    // The comparison is exact and case-sensitive: "login" does not match "LOGIN".
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return value == QLatin1String(n); });
}

// What a caller may hand out: administrators every role; managers only MANAGER and
// USER. SUPPORT reads every ticket with its internal notes and KIOSK is a device that
// an administrator sets up, so neither is a manager's to give.
bool mayGrant(const Caller &c, const QString &role)
{
    static const QStringList kManagerGrants = {QStringLiteral("MANAGER"), QStringLiteral("USER")};
    if (c.isAdmin())
        return true;
    // ADMIN is missing from the list too, so a manager cannot make an administrator. A caller who
    // is neither administrator nor reviewer may grant nothing.
    return c.isReviewer() && kManagerGrants.contains(role);
}

HttpResponse grantRefused(const QString &role)
{
    return errorReply(403, QStringLiteral("Only an administrator can grant %1").arg(role));
}

// Whether the caller may reset the password of or delete `u`. A manager reaches only
// accounts they could have made themselves (MANAGER and USER roles, no approval
// areas), so a reset never opens a way into a role or area the manager cannot give.
bool withinReach(const Caller &c, const UserRecord &u)
{
    if (c.isAdmin())
        return true;
    // One role outside the manager's grants is enough to put the account out of reach: MANAGER
    // with USER passes, USER with SUPPORT does not. An account with no roles at all passes the
    // role test, because all_of is true for an empty list.
    return u.areas.isEmpty()
        && std::all_of(u.roles.begin(), u.roles.end(), [&](const QString &role) { return mayGrant(c, role); });
}

// Takes the object by value so that a caller can pass its fields inline; "success" is set last and
// replaces a field of that name.
QJsonObject adminOk(QJsonObject extra = {})
{
    extra.insert(QStringLiteral("success"), true);
    return extra;
}

// A list of role names from the body: an array of known, distinct roles, at least one.
std::variant<QStringList, HttpResponse> rolesFrom(const QJsonObject &body, const Caller &c)
{
    const QJsonValue v = body.value(QStringLiteral("roles"));
    if (!v.isArray())
        return errorReply(400, QStringLiteral("\"roles\" must be a list of roles"));
    QStringList roles;
    for (const QJsonValue &item : v.toArray()) {
        if (!item.isString() || !roleNames().contains(item.toString()))
            return errorReply(400, QStringLiteral("Unknown role"));
        // Repeats are dropped rather than refused: USER, MANAGER, USER becomes USER, MANAGER.
        if (!roles.contains(item.toString()))
            roles << item.toString();
    }
    if (roles.isEmpty())
        return errorReply(400, QStringLiteral("Choose at least one role"));
    // Rights are checked after the whole list is known to be valid, so an unknown role gives 400
    // before a forbidden one gives 403. A single role the caller may not grant refuses the entire
    // list; it is never shortened to the allowed ones.
    for (const QString &role : roles)
        if (!mayGrant(c, role))
            return grantRefused(role);
    return roles;
}

// Twelve characters with every class the password rules ask for, shuffled.
QString oneTimePassword()
{
    static const QString upper = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    static const QString lower = QStringLiteral("abcdefghijkmnopqrstuvwxyz");
    static const QString digits = QStringLiteral("23456789");
    static const QString symbols = QStringLiteral("@$!%*?&#");
    const QString all = upper + lower + digits + symbols;
    // The system generator draws from the operating system's secure random source, which a
    // password needs; a seeded generator could be predicted.
    auto *rng = QRandomGenerator::system();
    auto pick = [rng](const QString &from) { return from.at(int(rng->bounded(quint32(from.size())))); };
    QString out;
    // One pick from each set guarantees every class. The remaining eight come from all 65
    // characters, where a class could be absent by chance.
    out += pick(upper);
    out += pick(lower);
    out += pick(digits);
    out += pick(symbols);
    while (out.size() < 12)
        out += pick(all);
    // A Fisher-Yates shuffle from the last place down: at i = 11 the partner is any of places 0 to
    // 11, at i = 1 either of 0 and 1. Without it the first four places would always show their
    // classes in the same order.
    for (qsizetype i = out.size() - 1; i > 0; --i)
        std::swap(out[i], out[qsizetype(rng->bounded(quint32(i + 1)))]);
    return out;
}

// Signs the account out everywhere. resetPassword uses it so that sessions opened with the old
// password end, and deleteUser so that no session is left naming a missing account.
void endSessionsOf(ServiceState &s, const QString &userId)
{
    // erase() hands back the iterator after the removed session, so the loop must continue from
    // that one; advancing an erased iterator would be invalid.
    for (auto it = s.sessions.begin(); it != s.sessions.end();)
        it = it->userId == userId ? s.sessions.erase(it) : std::next(it);
}

QString who(const UserRecord &u)
{
    // Both values go into one arg() call, which fills the places in a single pass. Chained calls
    // would replace a "%2" that happened to stand in the name.
    return QStringLiteral("%1 (%2)").arg(u.name, u.email);
}

HttpResponse listUsers(ServiceState &s, bool pendingOnly)
{
    QJsonArray list;
    for (const auto &u : s.users) {
        // Waiting means not yet decided, so every status other than these two counts, not just one
        // particular word.
        const bool waiting = u.accessStatus != u"APPROVED" && u.accessStatus != u"REJECTED";
        if (!pendingOnly || waiting)
            list.append(s.userJson(u));
    }
    return HttpResponse::json(200, list);
}

// Makes an account with one role and a generated password that must be changed. All checks come
// before the first change to the state, so a refused request uses up no id and leaves nothing
// behind.
HttpResponse createUser(ServiceState &s, Caller &c, const QJsonObject &body)
{
    const QJsonValue nameValue = body.value(QStringLiteral("name"));
    const QJsonValue nickValue = body.value(QStringLiteral("nickname"));
    const QJsonValue roleValue = body.value(QStringLiteral("role"));
    if (!nameValue.isString() || !nickValue.isString() || !roleValue.isString())
        return errorReply(400, QStringLiteral("\"name\", \"nickname\" and \"role\" are required texts"));
    // Trimmed before the length and pattern are tested, so spaces around a name do not count
    // towards its two characters. It also removes a final line break, which `$` in the pattern
    // below would let through.
    const QString name = nameValue.toString().trimmed();
    const QString nickname = nickValue.toString().trimmed();
    const QString role = roleValue.toString();
    if (name.size() < 2 || name.size() > 120)
        return errorReply(400, QStringLiteral("Name must be 2 to 120 characters"));
    static const QRegularExpression loginRule(QStringLiteral("^[a-zA-Z0-9._]{2,64}$"));
    if (!loginRule.match(nickname).hasMatch())
        return errorReply(400, QStringLiteral("Only letters, numbers, dots and underscores"));
    if (!roleNames().contains(role))
        return errorReply(400, QStringLiteral("Unknown role"));
    if (!mayGrant(c, role))
        return grantRefused(role);
    // Logins are stored and compared in lower case: "Front.Desk" becomes "front.desk" and collides
    // with an existing "front.desk". The pattern is checked before this step and therefore allows
    // capitals.
    const QString login = nickname.toLower();
    if (s.userByLogin(login))
        return errorReply(409, QStringLiteral("A user with this nickname already exists"));

    UserRecord u;
    u.id = s.nextId(QStringLiteral("u-"));
    u.email = login;
    u.name = name;
    u.roles = {role};
    u.defaultRole = role;
    u.createdAt = s.now();
    u.mustChangePassword = true;
    const QString password = oneTimePassword();
    // The password has to be set before the record is appended, because the list takes a copy and
    // later changes to `u` would not reach it.
    s.setPassword(u, password);
    s.users << u;
    s.audit(c, QStringLiteral("CREATE"), QStringLiteral("USER"), u.id, QStringLiteral("Created user %1").arg(who(u)));
    // The one-time password travels in this reply only; the service keeps its hash, and
    // the memory of request ids keeps the reply just long enough for a retry.
    return HttpResponse::json(201, adminOk({{QStringLiteral("user"), s.userJson(u)},
                                       {QStringLiteral("temporaryPassword"), password}}));
}

// A session acting in a role the account no longer holds falls back to its main one
// (roles changed, or a request approved with other roles than it was made with).
void actInHeldRoles(ServiceState &s, const UserRecord &u)
{
    for (Session &session : s.sessions)
        if (session.userId == u.id && !u.roles.contains(session.activeRole))
            session.activeRole = u.defaultRole;
}

HttpResponse decideAccess(ServiceState &s, Caller &c, UserRecord &u, const QString &decision, const QJsonObject &body)
{
    // A decided account is not decided again here: approving would re-role it and
    // rejecting would lock it out.
    if (u.accessStatus == u"APPROVED")
        return errorReply(409, QStringLiteral("This account is already approved"));
    if (decision == u"approve") {
        // The roles come from the administrator or manager who decides, and they replace the ones
        // in the request entirely. They are validated before the account is touched, so a refusal
        // leaves the request waiting as it was.
        auto roles = rolesFrom(body, c);
        if (auto *refusal = std::get_if<HttpResponse>(&roles))
            return *refusal;
        u.roles = std::get<QStringList>(roles);
        u.defaultRole = u.roles.first();
        u.accessStatus = QStringLiteral("APPROVED");
        // An earlier rejection may have left its reason here; an approved account must not go on
        // showing it.
        u.accessRejectionReason.clear();
        actInHeldRoles(s, u);
        s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("USER"), u.id,
                QStringLiteral("Approved access for %1 as %2").arg(who(u), u.roles.join(QStringLiteral(", "))));
    } else {
        // handleUserAdmin passes only "approve" or "reject", so this branch is the rejection. The
        // reason may be left out and is then stored as an empty text, but an explicit null is
        // refused, since null is neither undefined nor a text.
        const QJsonValue reason = body.value(QStringLiteral("reason"));
        if (!reason.isUndefined() && !reason.isString())
            return errorReply(400, QStringLiteral("The reason must be a text"));
        const QString text = reason.toString().trimmed();
        if (text.size() > kReasonMax)
            return errorReply(400, QStringLiteral("The reason can have at most 500 characters"));
        u.accessStatus = QStringLiteral("REJECTED");
        u.accessRejectionReason = text;
        s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("USER"), u.id,
                QStringLiteral("Rejected the access request of %1").arg(who(u)));
    }
    u.justCreated = false;
    return HttpResponse::json(200, adminOk({{QStringLiteral("user"), s.userJson(u)}}));
}

// Replaces the whole role list; it does not add to it. The caller's rights and identity are
// checked before the body is read, so these refusals come first whatever was sent.
HttpResponse setRoles(ServiceState &s, Caller &c, UserRecord &u, const QJsonObject &body)
{
    if (!c.isAdmin())
        return errorReply(403, QStringLiteral("Only an administrator can change roles"));
    if (u.id == c.user->id)
        return errorReply(403, QStringLiteral("You cannot change your own roles"));
    auto roles = rolesFrom(body, c);
    if (auto *refusal = std::get_if<HttpResponse>(&roles))
        return *refusal;
    const QStringList &chosen = std::get<QStringList>(roles);
    // The count of remaining administrators matters only when the new list has no administrator
    // role. If it has one, the account stays an administrator and the check is skipped.
    if (std::none_of(chosen.begin(), chosen.end(), isAdminRole) && !leavesAnAdministrator(s, u.id))
        return errorReply(403, QStringLiteral("The last administrator cannot lose the ADMIN role"));
    u.roles = std::get<QStringList>(roles);
    // The default role survives when it is still held: with USER as default, MANAGER and USER keep
    // USER, while MANAGER alone makes MANAGER the default. An approval, by contrast, always takes
    // the first role.
    if (!u.roles.contains(u.defaultRole))
        u.defaultRole = u.roles.first();
    actInHeldRoles(s, u);
    s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("USER"), u.id,
            QStringLiteral("Set the roles of %1 to %2").arg(who(u), u.roles.join(QStringLiteral(", "))));
    return HttpResponse::json(200, adminOk({{QStringLiteral("user"), s.userJson(u)}}));
}

HttpResponse setAreas(ServiceState &s, Caller &c, UserRecord &u, const QJsonObject &body)
{
    if (!c.isAdmin())
        return errorReply(403, QStringLiteral("Only an administrator can change approval areas"));
    const QJsonValue v = body.value(QStringLiteral("areas"));
    if (!v.isArray())
        return errorReply(400, QStringLiteral("\"areas\" must be a list of area codes"));
    // Collected apart from the account and assigned only once every code has passed, so a refusal
    // changes nothing. The check below also needs the old areas intact. An empty list is valid and
    // removes all areas.
    QStringList areas;
    for (const QJsonValue &item : v.toArray()) {
        // Codes the account already holds pass unchanged, so a client that keeps codes
        // it does not know can still save.
        if (!item.isString() || (!areaCodes().contains(item.toString()) && !u.areas.contains(item.toString())))
            return errorReply(400, QStringLiteral("Unknown approval area"));
        if (!areas.contains(item.toString()))
            areas << item.toString();
    }
    u.areas = areas;
    s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("USER"), u.id,
            QStringLiteral("Set the approval areas of %1 to %2")
                .arg(who(u), areas.isEmpty() ? QStringLiteral("none") : areas.join(QStringLiteral(", "))));
    return HttpResponse::json(200, adminOk({{QStringLiteral("user"), s.userJson(u)}}));
}

HttpResponse resetPassword(ServiceState &s, Caller &c, UserRecord &u, const QJsonObject &body)
{
    // Refused for administrators too: a reset asks for no current password, so one's own password
    // has to go through the ordinary change.
    if (u.id == c.user->id)
        return errorReply(403, QStringLiteral("Use the password change with your current password."));
    // Tested before withinReach so that an administrator's account gets its own, more exact
    // message.
    if (u.holdsAdminRole() && !c.isAdmin())
        return errorReply(403, QStringLiteral("Only an administrator can reset an administrator's password"));
    if (!withinReach(c, u))
        return errorReply(403, QStringLiteral("Only an administrator can reset the password of this account"));
    const QJsonValue v = body.value(QStringLiteral("password"));
    if (!v.isString())
        return errorReply(400, QStringLiteral("Password is required"));
    // The text is measured and stored as sent, without trimming, so spaces at either end are part
    // of the password.
    if (v.toString().size() < kPasswordMin)
        return errorReply(400, QStringLiteral("Password must be at least 8 characters"));
    s.setPassword(u, v.toString());
    // The new password is only for the next sign-in: the person sets their own then,
    // and sessions opened with the old one end now.
    u.mustChangePassword = true;
    // Runs after the new password is set; the person has to sign in again with it and then choose
    // their own.
    endSessionsOf(s, u.id);
    s.audit(c, QStringLiteral("UPDATE"), QStringLiteral("USER"), u.id,
            QStringLiteral("Reset the password of %1").arg(who(u)));
    return HttpResponse::json(200, adminOk({{QStringLiteral("message"), QStringLiteral("Password reset")}}));
}

// Removes the account with its sessions and notifications. Earlier log entries stay and remain
// readable, since audit() copies the actor's name and email into each one.
HttpResponse deleteUser(ServiceState &s, Caller &c, const QString &id)
{
    UserRecord *u = s.userById(id);
    if (!u)
        return errorReply(404, QStringLiteral("User not found"));
    if (u->id == c.user->id)
        return errorReply(403, QStringLiteral("You cannot delete your own account"));
    if (u->holdsAdminRole() && !c.isAdmin())
        return errorReply(403, QStringLiteral("Only an administrator can delete an administrator"));
    if (!withinReach(c, *u))
        return errorReply(403, QStringLiteral("Only an administrator can delete this account"));
    // This stands after the rights checks, so a caller without the right learns nothing about how
    // many administrators there are.
    if (!leavesAnAdministrator(s, u->id))
        return errorReply(403, QStringLiteral("The last administrator cannot be deleted"));
    // The text is built now because `u` points into the user list and must not be used once the
    // record is removed below. The steps after it work with `id` for the same reason.
    const QString description = QStringLiteral("Deleted user %1").arg(who(*u));
    endSessionsOf(s, id);
    s.notifications.removeIf([&](const QJsonObject &n) { return n.value(QStringLiteral("userId")).toString() == id; });
    s.users.removeIf([&](const UserRecord &x) { return x.id == id; });
    s.audit(c, QStringLiteral("DELETE"), QStringLiteral("USER"), id, description);
    return HttpResponse::json(200, adminOk());
}

// GET /api/audit: newest first, filtered by action, resource and a text in the
// description; "limit" (1 to 100, 20 by default) and "offset" page through it.
std::optional<HttpResponse> handleAudit(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    // The path has to be exactly the two parts of "/api/audit"; nullopt for anything longer says
    // that this is not a route of this handler.
    if (seg.size() != 2)
        return std::nullopt;
    if (r.method != "GET")
        return errorReply(405, QStringLiteral("Method not allowed"));
    if (!c.isAdmin())
        return errorReply(403, QStringLiteral("Only an administrator can read the audit log"));
    const QUrlQuery q = r.query();
    const QString action = q.queryItemValue(QStringLiteral("action"), QUrl::FullyDecoded);
    const QString resource = q.queryItemValue(QStringLiteral("resource"), QUrl::FullyDecoded);
    const QString search = q.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    // A filter that is present but empty, as in "action=", is refused as unknown. From here on an
    // empty `action` or `resource` can only mean that the filter was not sent.
    if (q.hasQueryItem(QStringLiteral("action")) && !oneOf(kActions, action))
        return errorReply(400, QStringLiteral("Unknown action"));
    if (q.hasQueryItem(QStringLiteral("resource")) && !oneOf(kResources, resource))
        return errorReply(400, QStringLiteral("Unknown resource"));
    // Separates a missing number from a bad one: a missing one gives the fallback, while
    // "limit=abc" gives nullopt, which the checks below answer with 400.
    auto number = [&](const char *key, int fallback) -> std::optional<int> {
        if (!q.hasQueryItem(QLatin1String(key)))
            return fallback;
        bool good = false;
        const int n = q.queryItemValue(QLatin1String(key)).toInt(&good);
        return good ? std::optional<int>(n) : std::nullopt;
    };
    const std::optional<int> limit = number("limit", 20);
    const std::optional<int> offset = number("offset", 0);
    if (!limit || *limit < 1 || *limit > kAuditLimitMax)
        return errorReply(400, QStringLiteral("\"limit\" must be 1 to 100"));
    if (!offset || *offset < 0)
        return errorReply(400, QStringLiteral("\"offset\" must be 0 or more"));

    QJsonArray page;
    int total = 0;
    // Entries are stored oldest first, so walking backwards gives the newest first without sorting
    // on each request.
    for (auto it = s.auditLog.crbegin(); it != s.auditLog.crend(); ++it) {
        const QJsonObject &e = *it;
        if (!action.isEmpty() && e.value(QStringLiteral("action")).toString() != action)
            continue;
        if (!resource.isEmpty() && e.value(QStringLiteral("resource")).toString() != resource)
            continue;
        if (!search.trimmed().isEmpty()
            && !e.value(QStringLiteral("description")).toString().contains(search.trimmed(), Qt::CaseInsensitive))
            continue;
        // `total` still holds the number of earlier matches here. With offset 20, limit 20 and 45
        // matches, the matches at positions 20 to 39 fill the page, and the count runs on to 45 so
        // the client knows how many there are.
        if (total >= *offset && page.size() < *limit)
            page.append(e);
        ++total;
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("logs"), page}, {QStringLiteral("total"), total}});
}

// Older entries of the demo, so the log reads like a service that has been running.
void loadAdminSeed(ServiceState &s, const QJsonObject &seed)
{
    const QDateTime now = s.now();
    for (const QJsonValue &v : seed.value(QStringLiteral("auditLog")).toArray()) {
        const QJsonObject o = v.toObject();
        // An unknown user id gives a null actor, and the entry is then written without a user. The
        // users must therefore be in place before this runs.
        const UserRecord *actor = s.userById(o.value(QStringLiteral("userId")).toString());
        const qsizetype before = s.auditLog.size();
        s.audit(actor, o.value(QStringLiteral("activeRole")).toString(), o.value(QStringLiteral("ipAddress")).toString(),
                o.value(QStringLiteral("userAgent")).toString(), o.value(QStringLiteral("action")).toString(),
                o.value(QStringLiteral("resource")).toString(), o.value(QStringLiteral("resourceId")).toString(),
                o.value(QStringLiteral("description")).toString());
        // audit() silently skips an action or resource it does not know. Without this test the
        // time meant for a skipped entry would overwrite that of the entry before it.
        if (s.auditLog.size() > before) {
            // audit() stamped the entry with the present time; this moves it back, 90 minutes
            // being 5400 seconds. A missing value reads as 0 and leaves it at the time of loading.
            const int minutesAgo = o.value(QStringLiteral("minutesAgo")).toInt();
            s.auditLog.last().insert(QStringLiteral("createdAt"),
                                     now.addSecs(-60 * minutesAgo).toUTC().toString(Qt::ISODateWithMs));
        }
    }
    // handleAudit relies on the list running from oldest to newest, and the seed may be in any
    // order. UTC times in one ISO format sort as text just as they do in time, and the stable sort
    // keeps seed order for equal times.
    std::stable_sort(s.auditLog.begin(), s.auditLog.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("createdAt")).toString() < b.value(QStringLiteral("createdAt")).toString();
    });
}

} // namespace

// Whether an approved, active administrator other than `removedId` remains.
bool leavesAnAdministrator(const ServiceState &s, const QString &removedId)
{
    // The account is counted as already gone, so callers must ask before they change it. With two
    // administrators, one of them disabled, removing the active one gives false; an administrator
    // still waiting for approval does not count either.
    return std::any_of(s.users.begin(), s.users.end(), [&](const UserRecord &u) {
        return u.id != removedId && u.holdsAdminRole() && u.isActive
            && u.accessStatus == u"APPROVED";
    });
}

// Appends one entry to the log. Empty texts and a null actor are allowed, and their fields are
// then left out of the entry instead of being stored empty.
void ServiceState::audit(const UserRecord *actor, const QString &activeRole, const QString &ipAddress,
                         const QString &userAgent, const QString &action, const QString &resource,
                         const QString &resourceId, const QString &description)
{
    // The log's readers know these actions and resources only; a record of another kind
    // would be read as one of them (a ticket as a booking), so it is not written.
    if (!oneOf(kActions, action) || !oneOf(kResources, resource))
        return;
    QJsonObject e{{QStringLiteral("id"), nextId(QStringLiteral("log-"))},
                  {QStringLiteral("action"), action},
                  {QStringLiteral("resource"), resource},
                  {QStringLiteral("description"), description},
                  {QStringLiteral("createdAt"), nowText()}};
    if (!resourceId.isEmpty())
        e.insert(QStringLiteral("resourceId"), resourceId);
    if (actor) {
        e.insert(QStringLiteral("userId"), actor->id);
        // The name and email are copied, not looked up on reading, so the entry shows them as they
        // were at the time, even after the account is renamed or deleted.
        e.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), actor->id},
                                                     {QStringLiteral("name"), actor->name},
                                                     {QStringLiteral("email"), actor->email}});
    }
    if (!activeRole.isEmpty())
        e.insert(QStringLiteral("metadata"), QJsonObject{{QStringLiteral("activeRole"), activeRole}});
    if (!ipAddress.isEmpty())
        e.insert(QStringLiteral("ipAddress"), ipAddress);
    if (!userAgent.isEmpty())
        e.insert(QStringLiteral("userAgent"), userAgent);
    auditLog << e;
}

// Routes "/api/auth/users" and what lies below it. seg[2] is "users", seg[3] an account id or
// "pending", and seg[4] the operation. nullopt means the path or method is not handled here.
std::optional<HttpResponse> handleUserAdmin(ServiceState &s, const HttpRequest &r, const QStringList &seg, Caller &c)
{
    if (seg.size() < 3 || seg[2] != u"users")
        return std::nullopt;
    // Every account route needs at least a reviewer. The handlers below rely on this and narrow it
    // further where only an administrator may act.
    if (!c.isReviewer())
        return errorReply(403, QStringLiteral("Forbidden"));
    const QByteArray method = r.method;
    if (seg.size() == 3 && method == "GET")
        return listUsers(s, false);
    if (seg.size() == 4 && seg[3] == u"pending" && method == "GET")
        return listUsers(s, true);

    const bool writes = method == "POST" || method == "PATCH";
    const std::optional<QJsonObject> body = jsonBody(r);
    // Only POST and PATCH must carry a JSON object; a DELETE goes through without one. The
    // handlers that dereference `body` are reached by those two methods alone.
    if (writes && !body)
        return errorReply(400, QStringLiteral("Invalid JSON body"));
    if (seg.size() == 3 && method == "POST")
        return createUser(s, c, *body);
    if (seg.size() == 4 && method == "DELETE")
        return deleteUser(s, c, seg[3]);

    // The operation is recognised before the account is looked up, so an unknown operation gives
    // nullopt and not a misleading "User not found".
    const bool ownRoute = (seg.size() == 5 && method == "POST"
                           && QStringList{QStringLiteral("approve"), QStringLiteral("reject"), QStringLiteral("roles"),
                                          QStringLiteral("areas")}
                                  .contains(seg[4]))
        || (seg.size() == 5 && method == "PATCH" && seg[4] == u"password");
    if (!ownRoute)
        return std::nullopt;
    UserRecord *u = s.userById(seg[3]);
    if (!u)
        return errorReply(404, QStringLiteral("User not found"));
    if (seg[4] == u"approve" || seg[4] == u"reject")
        return decideAccess(s, c, *u, seg[4], *body);
    if (seg[4] == u"roles")
        return setRoles(s, c, *u, *body);
    if (seg[4] == u"areas")
        return setAreas(s, c, *u, *body);
    // Only PATCH with "password" is left: ownRoute admitted five operations, and the other four
    // have returned above.
    return resetPassword(s, c, *u, *body);
}

// Registers the audit log and its seed only. The account routes lie under "auth" instead, and
// handleUserAdmin stands outside the unnamed namespace so that it can be called from elsewhere.
RouteModule adminModule()
{
    RouteModule m;
    m.groups = {QStringLiteral("audit")};
    m.handle = handleAudit;
    m.loadSeed = loadAdminSeed;
    return m;
}

} // namespace standin::detail
