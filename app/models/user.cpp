/*
 * Reads an account from JSON, writes it back and answers its access questions. fromJson() fills
 * gaps with defaults, so an account without role, roles, accessStatus or isActive comes out as an
 * active, approved USER. The access questions then work on the parsed fields alone; the two about
 * areas look at m_role, not at the m_roles list.
 */
#include "models/user.h"

using namespace Qt::StringLiterals;

namespace {

const QString kApproved = u"APPROVED"_s;

} // namespace

User User::fromJson(const QJsonObject &json)
{
    User u;
    u.m_id = json::text(json, "id"_L1);
    u.m_email = json::text(json, "email"_L1);
    u.m_name = json::text(json, "name"_L1);
    u.m_role = json::enumOr(json, "role"_L1, UserRole::USER);

    if (const auto roles = json::optArray(json, "roles"_L1)) {
        u.m_roles.reserve(roles->size());
        // An entry that cannot be read as a role is kept as USER instead of dropped, so the list
        // stays as long as the array.
        for (const QJsonValue &v : *roles)
            u.m_roles.append(json::fromJsonValue<UserRole>(v).value_or(UserRole::USER));
    } else {
        // Without a list the single role stands in: a role of SUPPORT alone gives a roles() of
        // just SUPPORT.
        u.m_roles = {u.m_role};
    }

    if (const auto areas = json::optArray(json, "areas"_L1))
        u.m_areas = json::textFormList(*areas);

    // A creation time the service left out or mangled is not worth losing the session over.
    const QJsonValue created = json.value("createdAt"_L1);
    if (!json::isAbsent(created))
        u.m_createdAt = json::parseDateTime(json::textForm(created));
    // Covers both an absent and an unparsable date. Two reads of the same such JSON can get
    // different times and then compare unequal.
    if (!u.m_createdAt.isValid())
        u.m_createdAt = QDateTime::currentDateTime();

    u.m_avatarUrl = json::optText(json, "avatarUrl"_L1);
    u.m_mustChangePassword = json::flagOr(json, "mustChangePassword"_L1, false);
    u.m_accessStatus = json::textOr(json, "accessStatus"_L1, kApproved);
    u.m_accessRejectionReason = json::optText(json, "accessRejectionReason"_L1);
    u.m_isActive = json::flagOr(json, "isActive"_L1, true);
    return u;
}

QJsonObject User::toJson() const
{
    QJsonArray roles;
    for (UserRole r : m_roles)
        roles.append(json::writeEnum(r));

    QJsonObject o{
        {u"id"_s, m_id},
        {u"email"_s, m_email},
        {u"name"_s, m_name},
        {u"role"_s, json::writeEnum(m_role)},
        {u"roles"_s, roles},
        {u"areas"_s, QJsonArray::fromStringList(m_areas)},
        {u"createdAt"_s, json::writeDateTime(m_createdAt)},
        {u"mustChangePassword"_s, m_mustChangePassword},
        {u"accessStatus"_s, m_accessStatus},
        {u"isActive"_s, m_isActive},
    };
    // An optional without a value leaves its key out of the object.
    if (m_avatarUrl)
        o.insert(u"avatarUrl"_s, *m_avatarUrl);
    if (m_accessRejectionReason)
        o.insert(u"accessRejectionReason"_s, *m_accessRejectionReason);
    return o;
}

bool User::hasAppAccess() const
{
    return m_accessStatus == kApproved;
}

bool User::isRejected() const
{
    return m_accessStatus == "REJECTED"_L1;
}

// An ADMIN counts as having areas even with an empty list, in step with podeAceitar(), which
// accepts any area for that role.
bool User::temAreas() const
{
    return !m_areas.isEmpty() || m_role == UserRole::ADMIN;
}

bool User::podeAceitar(const QString &area) const
{
    return m_role == UserRole::ADMIN || m_areas.contains(area);
}
