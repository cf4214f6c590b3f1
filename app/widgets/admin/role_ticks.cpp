#include "widgets/admin/role_ticks.h"

#include "utils/notification_rules.h"
#include "widgets/admin/admin_look.h"
#include "widgets/common/roving_focus.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace AdminUi {

RoleTicks::RoleTicks(const AdminRules::RoleSet &offered, const AdminRules::RoleSet &initial, bool dark,
                     QWidget *parent)
    : QWidget(parent), m_chosen(initial)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    setStyleSheet(AdminLook::tickStyle(dark));
    for (UserRole role : offered) {
        const QString name = AdminRules::roleName(role);
        auto *box = new QCheckBox(name, this);
        box->setObjectName(QStringLiteral("roleTick_") + name);
        // The code stays on the tick as the design shows it; a screen reader says the word.
        box->setAccessibleName(NotificationRules::rotuloDoPapel(role));
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, [this, role](bool on) {
            if (!AdminRules::toggleRole(m_chosen, role, on)) {
                refresh();   // the last ticked role stays ticked
                return;
            }
            refresh();
            Q_EMIT changed();
        });
        col->addWidget(box);
        m_ticks.append({role, box});
    }
    QList<QWidget *> order;
    for (const auto &t : std::as_const(m_ticks))
        order << t.second;
    m_keys = new RovingFocus(this);
    m_keys->setItems(order);
    refresh();
}

QCheckBox *RoleTicks::tick(UserRole role) const
{
    for (const auto &[r, box] : m_ticks)
        if (r == role)
            return box;
    return nullptr;
}

void RoleTicks::setTicksEnabled(bool enabled)
{
    // While the dialog is busy every tick is closed and the stop has nowhere to be; when
    // they open again Tab comes back to the tick the keyboard was on, not the first.
    if (!enabled && m_keys->stop())
        m_keptStop = m_keys->stop();
    for (const auto &t : m_ticks)
        t.second->setEnabled(enabled);
    if (enabled && m_keptStop)
        m_keys->setStop(m_keptStop);
}

void RoleTicks::refresh()
{
    for (const auto &[role, box] : m_ticks) {
        const QSignalBlocker quiet(box);
        const bool on = m_chosen.contains(role);
        box->setChecked(on);
        // A style sheet's :checked font is read once, when the box is polished, not on
        // every tick: the weight is set here.
        QFont font = box->font();
        if (font.bold() != on) {
            font.setBold(on);
            box->setFont(font);
        }
    }
}

} // namespace AdminUi
