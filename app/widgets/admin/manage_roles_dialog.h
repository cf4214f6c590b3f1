/*
 * Edits one user's roles on top of AdminDialog, leaving the chosen set to RoleTicks.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

namespace AdminUi {

class ManageRolesDialog : public AdminDialog
{
    Q_OBJECT
public:
    ManageRolesDialog(QWidget *host, const User &user);
    RoleTicks *roles() const { return m_roles; }

protected:
    // Never returns nullopt; the rule of at least one role is kept by the ticks.
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    RoleTicks *m_roles = nullptr;
};

} // namespace AdminUi
