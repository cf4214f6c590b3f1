/*
 * Declares the approval dialog, which adds role ticks and optional area ticks to the shared
 * administration dialog and supplies their values to its confirmation.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/area_ticks.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

namespace AdminUi {

class ApproveUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    ApproveUserDialog(QWidget *host, const User &user, UserRole viewerRole);
    RoleTicks *roles() const { return m_roles; }
    // None when the viewer is not offered approval areas.
    AreaTicks *areas() const { return m_areas; }
    // Null when areas() is null; otherwise it exists but may be hidden, depending on the ticked
    // roles.
    QWidget *areaSection() const { return m_areaSection; }

protected:
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    void buildAreaSection();
    RoleTicks *m_roles = nullptr;
    QWidget *m_areaSection = nullptr;
    AreaTicks *m_areas = nullptr;
};

} // namespace AdminUi
