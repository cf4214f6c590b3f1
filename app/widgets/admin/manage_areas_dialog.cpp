/*
 * Lets an administrator tick the approval areas a user signs off, starting from the areas the user
 * already has, and returns the chosen codes under the key areas.
 */
#include "widgets/admin/manage_areas_dialog.h"

#include "l10n/l10n.h"
#include "services/areas/approval_areas.h"
#include "utils/service_text.h"
#include "widgets/admin/area_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace AdminUi {

ManageAreasDialog::ManageAreasDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("manageAreasDialog"), L10n::tr("Approval Areas"),
                  L10n::trArgs("Which frontlines does %s sign off?", {ServiceText::inStoredOrder(user.name())}), L10n::tr("Save"),
                  QColor(0xFFF05E1B))
{
    m_areas = new AreaTicks(user.areas(), true, dark(), this);
    m_areas->setObjectName(QStringLiteral("manageAreas"));
    body()->addWidget(m_areas);
    present();
    // tick() gives null for a code without a checkbox, so the focus moves only when there is one.
    if (auto *first = m_areas->tick(AreaAprovacaoX::code(areasInfo().first().area)))
        first->setFocus();
}

std::optional<QVariantMap> ManageAreasDialog::values()
{
    // An empty list is a valid answer here: it takes every area away from the user.
    return QVariantMap{{QStringLiteral("areas"), m_areas->chosen()}};
}

void ManageAreasDialog::setInputsEnabled(bool enabled)
{
    m_areas->setTicksEnabled(enabled);
}

} // namespace AdminUi
