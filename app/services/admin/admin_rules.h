#pragma once

#include "models/activity_log.h"
#include "models/user.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Rules of user administration and the audit log, kept apart from the widgets: how
// the lists come out of the replies, what the dialogs accept, which roles a viewer may
// offer, and how the audit log pages.
namespace AdminRules {

// ---- Replies
// The records of a reply: the reply itself when it was a list (the API client hands a
// list over under "data"), else its `key` entry when that is a list, else its "data"
// entry when that is a list, else none.
QJsonArray entriesOf(const QJsonObject &reply, const QString &key);
// Every entry decoded; an entry of the wrong type or a record that does not decode
// fails the whole list with DecodeError.
QList<User> usersOf(const QJsonObject &reply);

struct LogPage
{
    QList<ActivityLog> logs;
    int total = 0;
};
// The records of one audit page and the number that match the filters: the reply's
// "total" when it has one, else the number of records in this reply.
LogPage logPageOf(const QJsonObject &reply);

// What a create answered: the new account under "user" and its one-time password
// under "temporaryPassword". The account exists once the service answered, so nothing
// here fails: a field that is missing or not a text reads as absent.
struct CreatedAccount
{
    QString id; // "" when the service did not say
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> temporaryPassword; // only a text with a character

    static CreatedAccount fromJson(const QJsonObject &reply);
};

// ---- The dialogs' checks. Each answers the English source of its message, or an
// empty text when the value passes.
QString nameProblem(const QString &name);
QString nicknameProblem(const QString &nickname);
QString passwordProblem(const QString &password);
inline constexpr int kReasonMaxLength = 500;

// ---- Roles and areas
// Roles ticked in a dialog, in the order they were ticked.
using RoleSet = QList<UserRole>;
// Ticks or unticks `role`; the last ticked role cannot be unticked (false then).
bool toggleRole(RoleSet &chosen, UserRole role, bool on);
// Ticks or unticks an area code; no area at all is allowed.
void toggleArea(QStringList &chosen, const QString &code, bool on);
QStringList wireNames(const RoleSet &roles);

// What each dialog offers, by the role the viewer acts in.
RoleSet createRolesOffered(UserRole viewer);
RoleSet approveRolesOffered(UserRole viewer);
RoleSet allRoles();
// The one role the create request carries: ADMIN, else MANAGER, else USER.
QString mainRoleOf(const RoleSet &chosen);
QString mainRoleOf(const QStringList &wireNames);
// The approve dialog shows its approval areas while ADMIN or MANAGER is ticked, and
// only areas that are shown are sent.
bool areasShown(const RoleSet &chosen);
// Only administrators set approval areas, so only they are offered them when approving.
bool areasOffered(UserRole viewer);
QStringList areasToSend(const RoleSet &chosen, const QStringList &areas);

// ---- Cards
// The first character of the name in upper case, "U" for an empty name.
QString initialOf(const QString &name);
// The part of the login before its first "@" (all of it when it has none).
QString handleOf(const QString &email);
// Colours as 0xAARRGGBB.
quint32 roleColour(UserRole role);
QString roleName(UserRole role);
bool isOwnCard(const User &user, const QString &viewerId);

// Which actions a viewer gets on another user's card.
struct CardActions
{
    bool roles = false;
    bool areas = false;
    bool resetPassword = false;
    bool remove = false;
};
CardActions actionsFor(const User &user, const QString &viewerId, UserRole viewerRole);

// ---- The audit log
inline constexpr int kPageSize = 20;
struct ActionStyle
{
    quint32 colour;
    const char *icon;
};
ActionStyle actionStyle(ActivityAction action);
struct RoleBadge
{
    quint32 text;
    quint32 background;
};
RoleBadge activeRoleBadge(const QString &activeRole, bool dark);
// A record's time in the viewer's own time zone, "MMM d, yyyy HH:mm:ss".
QString auditTime(const QDateTime &createdAt);
// "Showing %s of %s logs": never more records than the total.
QString countLine(int loaded, int total);
// A next page is due when fewer records are loaded than the total and no page, first
// or next, is being fetched.
bool nextPageDue(int loaded, int total, bool firstPageLoading, bool nextPageLoading);

} // namespace AdminRules
