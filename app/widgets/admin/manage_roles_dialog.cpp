/*
 * Lets an administrator change a user's roles, starting from the current ones, and returns the
 * wire names of the chosen set under the key roles.
 */
#include "widgets/admin/manage_roles_dialog.h"

#include "l10n/l10n.h"
#include "utils/service_text.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace AdminUi {

ManageRolesDialog::ManageRolesDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("manageRolesDialog"), L10n::tr("Manage Roles"),
                  L10n::trArgs("Roles for %s", {ServiceText::inStoredOrder(user.name())}), L10n::tr("Save"), QColor(0xFFF05E1B))
{
    AdminRules::RoleSet initial = user.roles();
    // A user with an empty role list is shown with the single role() instead; otherwise the ticks
    // would open with nothing chosen.
    if (initial.isEmpty())
        initial = {user.role()};
    m_roles = new RoleTicks(AdminRules::allRoles(), initial, dark(), this);
    m_roles->setObjectName(QStringLiteral("manageRoles"));
    body()->addWidget(m_roles);
    addText(L10n::tr("At least one role must be selected."), QStringLiteral("manageRolesNote"), true);
    present();
    if (auto *first = m_roles->tick(UserRole::ADMIN))
        first->setFocus();
}

std::optional<QVariantMap> ManageRolesDialog::values()
{
    // No check is needed for an empty choice, because RoleTicks refuses to untick the last role.
    return QVariantMap{{QStringLiteral("roles"), AdminRules::wireNames(m_roles->chosen())}};
}

void ManageRolesDialog::setInputsEnabled(bool enabled)
{
    m_roles->setTicksEnabled(enabled);
}

} // namespace AdminUi
