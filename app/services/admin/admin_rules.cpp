/*
 * Turns the replies of user administration and the audit log into typed records, and decides what
 * the dialogs and cards offer, accept and send. Lists pass through entriesOf, which finds the
 * array, and then decodeAll, which decodes it strictly; the answer to a create is read leniently
 * instead. The role and area rules work on lists the caller owns: the toggles edit them in place,
 * and mainRoleOf and areasToSend reduce them to what a request carries. No result depends on an
 * earlier call.
 */
#include "services/admin/admin_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/decode_error.h"

#include <QRegularExpression>

#include <cmath>

#include <algorithm>

namespace AdminRules {

QJsonArray entriesOf(const QJsonObject &reply, const QString &key)
{
    const QJsonValue own = reply.value(key);
    if (own.isArray())
        return own.toArray();
    // The transport wraps a reply that is not a JSON object under "data", so a bare list arrives
    // here. A `key` entry of another type also falls through to this point.
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isArray())
        return data.toArray();
    // A reply with no list reads as an empty one, not as a failure.
    return {};
}

namespace {

template <typename T>
QList<T> decodeAll(const QJsonArray &entries, const QString &key)
{
    QList<T> out;
    out.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue v = entries.at(i);
        // The place names the entry in the error: the third user that fails is reported at
        // "users[2]".
        const QString where = QStringLiteral("%1[%2]").arg(key).arg(i);
        if (!v.isObject())
            throw DecodeError(where, QStringLiteral("expected a map"));
        try {
            out << T::fromJson(v.toObject());
        } catch (const DecodeError &e) {
            throw e.within(where);
        }
    }
    return out;
}

} // namespace

QList<User> usersOf(const QJsonObject &reply)
{
    return decodeAll<User>(entriesOf(reply, QStringLiteral("users")), QStringLiteral("users"));
}

// toObject() and toString() give empty values for a wrong type, so a reply without "user" still
// yields an account, with an empty id and no name or email.
CreatedAccount CreatedAccount::fromJson(const QJsonObject &reply)
{
    const auto textOf = [](const QJsonValue &v) { return v.isString() ? std::optional(v.toString()) : std::nullopt; };
    const QJsonObject user = reply.value(QStringLiteral("user")).toObject();
    CreatedAccount a;
    a.id = user.value(QStringLiteral("id")).toString();
    a.name = textOf(user.value(QStringLiteral("name")));
    a.email = textOf(user.value(QStringLiteral("email")));
    a.temporaryPassword = textOf(reply.value(QStringLiteral("temporaryPassword")));
    // An empty password becomes absent, so callers need only test whether the optional holds a
    // value.
    if (a.temporaryPassword && a.temporaryPassword->isEmpty())
        a.temporaryPassword.reset();
    return a;
}

LogPage logPageOf(const QJsonObject &reply)
{
    LogPage page;
    page.logs = decodeAll<ActivityLog>(entriesOf(reply, QStringLiteral("logs")), QStringLiteral("logs"));
    const QJsonValue total = reply.value(QStringLiteral("total"));
    if (total.isUndefined() || total.isNull()) {
        // Without a total the page counts as the whole log: 20 records give a total of 20, and
        // nextPageDue(20, 20, ...) is then false.
        page.total = int(page.logs.size());
    } else {
        // A value that is not a number becomes -1 and fails the test below, as does a fraction:
        // 41.5 differs from its floor, 41.
        const double n = total.toDouble(-1);
        if (!total.isDouble() || n < 0 || n != std::floor(n))
            throw DecodeError(QStringLiteral("total"), QStringLiteral("expected a whole number"));
        page.total = int(n);
    }
    return page;
}

// Lengths are measured after trimming, so " A " counts as one character and is refused.
QString nameProblem(const QString &name)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QString::fromUtf8(ORV_TR_NOOP("Name is required"));
    if (t.size() < 2)
        return QString::fromUtf8(ORV_TR_NOOP("Name must be at least 2 characters"));
    return {};
}

// Length is tested before the characters, so a lone "é" is reported as too short, while "joão"
// fails the rule, which takes ASCII letters only.
QString nicknameProblem(const QString &nickname)
{
    static const QRegularExpression rule(QStringLiteral("^[a-zA-Z0-9._]+$"));
    const QString t = nickname.trimmed();
    if (t.isEmpty())
        return QString::fromUtf8(ORV_TR_NOOP("Nickname is required"));
    if (t.size() < 2)
        return QString::fromUtf8(ORV_TR_NOOP("Nickname must be at least 2 characters"));
    if (!rule.match(t).hasMatch())
        return QString::fromUtf8(ORV_TR_NOOP("Only letters, numbers, dots and underscores"));
    return {};
}

// The password is not trimmed, unlike the names: spaces at either end count towards the eight
// characters.
QString passwordProblem(const QString &password)
{
    if (password.isEmpty())
        return QString::fromUtf8(ORV_TR_NOOP("Password is required"));
    if (password.size() < 8)
        return QString::fromUtf8(ORV_TR_NOOP("Password must be at least 8 characters"));
    return {};
}

// False means the change was refused and `chosen` is untouched, so the caller must leave the box
// ticked. From {ADMIN, USER}, unticking ADMIN leaves {USER}; unticking USER then answers false.
bool toggleRole(RoleSet &chosen, UserRole role, bool on)
{
    if (on) {
        if (!chosen.contains(role))
            chosen << role;
        return true;
    }
    // Tested before the size, so unticking a role that was not ticked succeeds even when one role
    // is left.
    if (!chosen.contains(role))
        return true;
    if (chosen.size() == 1)
        return false;
    chosen.removeAll(role);
    return true;
}

void toggleArea(QStringList &chosen, const QString &code, bool on)
{
    if (on && !chosen.contains(code))
        chosen << code;
    else if (!on)
        chosen.removeAll(code);
}

QStringList wireNames(const RoleSet &roles)
{
    QStringList out;
    for (UserRole r : roles)
        out << roleName(r);
    return out;
}

// Each role offered here is one mainRoleOf can return; SUPPORT or KIOSK would reach the create
// request as USER.
RoleSet createRolesOffered(UserRole viewer)
{
    if (viewer == UserRole::ADMIN)
        return {UserRole::ADMIN, UserRole::MANAGER, UserRole::USER};
    return {UserRole::USER};
}

// A manager can grant up to the manager's own role, and SUPPORT is left to administrators. KIOSK
// is offered to nobody here; only allRoles lists it.
RoleSet approveRolesOffered(UserRole viewer)
{
    switch (viewer) {
    case UserRole::ADMIN:
        return {UserRole::ADMIN, UserRole::MANAGER, UserRole::SUPPORT, UserRole::USER};
    case UserRole::MANAGER:
        return {UserRole::MANAGER, UserRole::USER};
    default:
        return {UserRole::USER};
    }
}

bool areasOffered(UserRole viewer)
{
    return viewer == UserRole::ADMIN;
}

RoleSet allRoles()
{
    return {UserRole::ADMIN, UserRole::MANAGER, UserRole::SUPPORT, UserRole::USER, UserRole::KIOSK};
}

// Rank decides, not the order of ticking: {USER, MANAGER} gives "MANAGER". SUPPORT and KIOSK, like
// an empty set, give "USER".
QString mainRoleOf(const RoleSet &chosen)
{
    if (chosen.contains(UserRole::ADMIN))
        return QStringLiteral("ADMIN");
    if (chosen.contains(UserRole::MANAGER))
        return QStringLiteral("MANAGER");
    return QStringLiteral("USER");
}

// Names that match no known role are skipped, so a list of only such names gives "USER".
QString mainRoleOf(const QStringList &wireNames)
{
    RoleSet set;
    for (const QString &name : wireNames)
        if (const auto role = json::fromWire<UserRole>(name))
            set << *role;
    return mainRoleOf(set);
}

bool areasShown(const RoleSet &chosen)
{
    return chosen.contains(UserRole::ADMIN) || chosen.contains(UserRole::MANAGER);
}

// Areas ticked before the last of ADMIN and MANAGER was unticked may still be in `areas`; they are
// dropped here.
QStringList areasToSend(const RoleSet &chosen, const QStringList &areas)
{
    return areasShown(chosen) ? areas : QStringList();
}

QString initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("U");
    // A letter outside the basic plane is two UTF-16 units; never cut it in half.
    const qsizetype n = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(n).toUpper();
}

QString handleOf(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}

quint32 roleColour(UserRole role)
{
    // There is no default label, so a compiler that checks enum switches can point out a role
    // added later. The return after the switch covers values outside the enum.
    switch (role) {
    case UserRole::ADMIN:
        return 0xFF9C27B0;   // purple
    case UserRole::MANAGER:
        return 0xFF2196F3;   // blue
    case UserRole::SUPPORT:
        return 0xFFFF9800;   // orange
    case UserRole::USER:
        return 0xFF4CAF50;   // green
    case UserRole::KIOSK:
        return 0xFF009688;   // teal
    }
    return 0xFF4CAF50;
}

// wireNames builds request values from this text, so it must stay the service's name for the role
// and not a translation.
QString roleName(UserRole role)
{
    return QString(json::toWire(role));
}

// An empty viewer id matches no card; without that test it would match a user whose id is empty
// too.
bool isOwnCard(const User &user, const QString &viewerId)
{
    return !viewerId.isEmpty() && user.id() == viewerId;
}

CardActions actionsFor(const User &user, const QString &viewerId, UserRole viewerRole)
{
    if (isOwnCard(user, viewerId))
        return {};
    const bool admin = viewerRole == UserRole::ADMIN;
    // The values follow the field order of CardActions: roles, areas, resetPassword, remove. A
    // manager gets {false, false, true, true}.
    return {admin, admin, true, true};
}

ActionStyle actionStyle(ActivityAction action)
{
    switch (action) {
    case ActivityAction::LOGIN:
        return {0xFF9C27B0, "login"};
    case ActivityAction::LOGOUT:
        return {0xFFFF9800, "logout"};
    case ActivityAction::CREATE:
        return {0xFF4CAF50, "add_circle_outline"};
    case ActivityAction::UPDATE:
        return {0xFF2196F3, "edit"};
    case ActivityAction::DELETE:
        return {0xFFF44336, "delete"};
    case ActivityAction::VIEW:
        return {0xFF9E9E9E, "visibility"};
    }
    return {0xFF9E9E9E, "visibility"};
}

// These colours are separate from roleColour: ADMIN is red here and purple there. The match is
// exact, and any other text, even an empty one, gets the green badge.
RoleBadge activeRoleBadge(const QString &activeRole, bool dark)
{
    if (activeRole == u"ADMIN")
        return {0xFFF44336, dark ? 0xFF450A0Au : 0xFFFEE2E2u};
    if (activeRole == u"MANAGER")
        return {0xFFFF9800, dark ? 0xFF422006u : 0xFFFEF3C7u};
    return {0xFF4CAF50, dark ? 0xFF052E16u : 0xFFDCFCE7u};
}

QString auditTime(const QDateTime &createdAt)
{
    // The clock the service wrote the entry on, as written: an audit trail read on machines
    // in different zones must show every reader the same times.
    const QDateTime asWritten(createdAt.date(), createdAt.time());
    return DateFormat::format(asWritten, QStringLiteral("MMM d, yyyy HH:mm:ss"));
}

QString countLine(int loaded, int total)
{
    // The total can fall below what is already loaded: 40 loaded of 38 reads "Showing 38 of 38
    // logs".
    return L10n::trArgs("Showing %s of %s logs", {std::min(loaded, total), total});
}

bool nextPageDue(int loaded, int total, bool firstPageLoading, bool nextPageLoading)
{
    // `loaded` does not grow until a page arrives, so without the two flags the same page could be
    // asked for again meanwhile.
    return loaded < total && !firstPageLoading && !nextPageLoading;
}

} // namespace AdminRules
