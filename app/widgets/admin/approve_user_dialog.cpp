/*
 * Asks which roles, and where permitted which approval areas, a user being approved should get.
 * The viewer's role decides the roles offered and whether the area section is built at all; the
 * roles ticked then decide whether that section is visible. On confirmation values() packs both
 * choices for the base class, which sends them and controls the busy state. m_areas and
 * m_areaSection stay null when areas are not offered, so code using them must check.
 */
#include "widgets/admin/approve_user_dialog.h"

#include "l10n/l10n.h"
#include "utils/service_text.h"
#include "utils/visible_user.h"
#include "widgets/admin/admin_look.h"
#include "widgets/admin/area_ticks.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace AdminUi {

ApproveUserDialog::ApproveUserDialog(QWidget *host, const User &user, UserRole viewerRole)
    : AdminDialog(host, QStringLiteral("approveUserDialog"), L10n::tr("Approve User"),
                  L10n::trArgs("Approve %s (%s)", {ServiceText::inStoredOrder(user.name()),
                                                   ServiceText::inStoredOrder(usuarioVisivel(user.email()))}),
                  L10n::tr("Approve"),
                  QColor(0xFF10B981))
{
    addText(L10n::tr("Assign Roles"), QStringLiteral("approveRolesLabel"));
    // The plain user role is passed as the initial choice.
    m_roles = new RoleTicks(AdminRules::approveRolesOffered(viewerRole), {UserRole::USER}, dark(), this);
    m_roles->setObjectName(QStringLiteral("approveRoles"));
    body()->addWidget(m_roles);

    // A viewer who may not set approval areas is not offered them: the service would
    // refuse them after the approval.
    if (AdminRules::areasOffered(viewerRole))
        buildAreaSection();
    present();
    // constFirst() needs a list that is not empty, so at least one role must be offered to every
    // viewer who can open this dialog.
    if (auto *first = m_roles->tick(AdminRules::approveRolesOffered(viewerRole).constFirst()))
        first->setFocus();
}

void ApproveUserDialog::buildAreaSection()
{
    // One container holds the heading, note and ticks, so a single setVisible() shows or hides
    // them together.
    m_areaSection = new QWidget(this);
    m_areaSection->setObjectName(QStringLiteral("approveAreaSection"));
    auto *areaCol = new QVBoxLayout(m_areaSection);
    areaCol->setContentsMargins(0, 10, 0, 0);
    areaCol->setSpacing(4);
    auto *heading = AdminLook::plainLabel(L10n::tr("Approval Areas"), m_areaSection);
    heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    areaCol->addWidget(heading);
    auto *note = AdminLook::plainLabel(L10n::tr("Everyone in an area has to sign off before it closes."), m_areaSection);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AdminLook::muted(dark())));
    areaCol->addWidget(note);
    m_areas = new AreaTicks({}, false, dark(), m_areaSection);
    areaCol->addWidget(m_areas);
    body()->addWidget(m_areaSection);
    // Showing or hiding the section changes the card's height, so the card has to be placed again.
    auto follow = [this] {
        m_areaSection->setVisible(AdminRules::areasShown(m_roles->chosen()));
        relayout();
    };
    connect(m_roles, &RoleTicks::changed, this, follow);
    // Sets the state for the initial roles, which no changed() signal reports to this connection;
    // present() does the layout afterwards.
    m_areaSection->setVisible(AdminRules::areasShown(m_roles->chosen()));
}

std::optional<QVariantMap> ApproveUserDialog::values()
{
    // Nothing is checked here, so confirming always goes ahead. Hiding the section does not clear
    // its ticks, which is why areasToSend() is given the roles too. "areas" is present even when
    // it is empty.
    return QVariantMap{{QStringLiteral("roles"), AdminRules::wireNames(m_roles->chosen())},
                       {QStringLiteral("areas"), m_areas ? AdminRules::areasToSend(m_roles->chosen(), m_areas->chosen())
                                                         : QStringList()}};
}

void ApproveUserDialog::setInputsEnabled(bool enabled)
{
    m_roles->setTicksEnabled(enabled);
    if (m_areas)
        m_areas->setTicksEnabled(enabled);
}

} // namespace AdminUi
