#pragma once

#include "models/user.h"
#include "services/admin/admin_rules.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class RovingFocus;

namespace AdminUi {

// Ticks for roles: each offered role a checkbox labelled with its wire name (bold when
// ticked). The chosen set keeps the order of ticking and never becomes empty. The ticks
// are one Tab stop, walked by the arrow keys; Space ticks the one the keyboard is on.
class RoleTicks : public QWidget
{
    Q_OBJECT
public:
    RoleTicks(const AdminRules::RoleSet &offered, const AdminRules::RoleSet &initial, bool dark,
              QWidget *parent = nullptr);
    const AdminRules::RoleSet &chosen() const { return m_chosen; }
    QCheckBox *tick(UserRole role) const;
    void setTicksEnabled(bool enabled);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    AdminRules::RoleSet m_chosen;
    QList<QPair<UserRole, QCheckBox *>> m_ticks;
    RovingFocus *m_keys = nullptr;
    QPointer<QWidget> m_keptStop;
};

} // namespace AdminUi
