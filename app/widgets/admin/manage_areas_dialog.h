/*
 * Edits one user's approval areas on top of AdminDialog, leaving the chosen codes to AreaTicks.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/area_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

namespace AdminUi {

class ManageAreasDialog : public AdminDialog
{
    Q_OBJECT
public:
    ManageAreasDialog(QWidget *host, const User &user);
    AreaTicks *areas() const { return m_areas; }

protected:
    // Never returns nullopt, since any selection is acceptable, even none.
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    AreaTicks *m_areas = nullptr;
};

} // namespace AdminUi
