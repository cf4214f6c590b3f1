/*
 * Answers questions about roles, ticket statuses and approval areas by comparing exact,
 * case-sensitive names; an unknown name gets false or an empty string, not an error. The lists are
 * local statics, built on first use and then shared by reference.
 */
#include "wire_names.h"

namespace standin::detail {

const QStringList &ticketStatuses()
{
    static const QStringList statuses = {QStringLiteral("OPEN"),         QStringLiteral("IN_PROGRESS"),
                                         QStringLiteral("WAITING_USER"), QStringLiteral("WAITING_ADMIN"),
                                         QStringLiteral("RESOLVED"),     QStringLiteral("CLOSED")};
    return statuses;
}

bool isClosedTicket(const QString &status)
{
    return status == u"RESOLVED" || status == u"CLOSED";
}

const QStringList &roleNames()
{
    static const QStringList roles = {QStringLiteral("ADMIN"), QStringLiteral("MANAGER"), QStringLiteral("SUPPORT"),
                                      QStringLiteral("USER"), QStringLiteral("KIOSK")};
    return roles;
}

bool isAdminRole(const QString &role)
{
    return role == u"ADMIN";
}

bool reviewsBookings(const QString &role)
{
    return role == u"ADMIN" || role == u"MANAGER";
}

bool worksTickets(const QString &role)
{
    return role == u"ADMIN" || role == u"SUPPORT";
}

bool booksForClients(const QString &role)
{
    return role == u"USER" || role == u"MANAGER" || role == u"ADMIN";
}

bool isRequesterRole(const QString &role)
{
    return role == u"USER";
}

bool isKioskRole(const QString &role)
{
    return role == u"KIOSK";
}

bool uploadsFiles(const QString &role)
{
    // The list is checked first, so an unknown name gets no right. A role added to roleNames()
    // would gain this one unless it is excluded here.
    return roleNames().contains(role) && !isKioskRole(role);
}

bool opensTickets(const QString &role)
{
    return roleNames().contains(role) && !isKioskRole(role);
}

QString reviewingRole(const QStringList &held)
{
    // The order of this list decides, not that of `held`: an account holding ADMIN and MANAGER
    // gets MANAGER.
    for (const QString &role : {QStringLiteral("MANAGER"), QStringLiteral("ADMIN")})
        if (held.contains(role))
            return role;
    return {};
}

namespace {

struct ApprovalAreaName
{
    const char *code;
    const char *label;
};
// Code and label share a row, so areaCodes() and areaLabel() cannot drift apart; the order of the
// rows is the order areaCodes() returns.
constexpr ApprovalAreaName kApprovalAreaNames[] = {
    {"BUSINESS", "Business"}, {"MARKETING", "Marketing"}, {"TECH_DESIGN", "Tech & Design"}};

} // namespace

const QStringList &areaCodes()
{
    static const QStringList codes = [] {
        QStringList out;
        for (const ApprovalAreaName &a : kApprovalAreaNames)
            out << QLatin1String(a.code);
        return out;
    }();
    return codes;
}

QString areaLabel(const QString &code)
{
    for (const ApprovalAreaName &a : kApprovalAreaNames)
        if (code == QLatin1String(a.code))
            return QString::fromUtf8(a.label);
    return {};
}

} // namespace standin::detail
