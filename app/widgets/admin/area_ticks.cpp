/*
 * Shows one tick per approval area and keeps the codes of the ticked ones in m_chosen. Each toggle
 * updates that list through the shared rules, so readers need not go through the boxes. m_ticks
 * pairs every code with its box, for lookup by code, for enabling them together and for the order
 * in which the keyboard moves.
 */
#include "widgets/admin/area_ticks.h"

#include "l10n/l10n.h"
#include "services/admin/admin_rules.h"
#include "services/areas/approval_areas.h"
#include "utils/service_text.h"
#include "widgets/admin/admin_look.h"
#include "widgets/common/icon.h"
#include "widgets/common/roving_focus.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace AdminUi {

AreaTicks::AreaTicks(const QStringList &initial, bool withDescriptions, bool dark, QWidget *parent)
    : QWidget(parent), m_chosen(initial)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(withDescriptions ? 8 : 0);
    setStyleSheet(AdminLook::tickStyle(dark));
    for (const ApprovalAreaInfo &info : areasInfo()) {
        const QString code = AreaAprovacaoX::code(info.area);
        const QString label = labelOf(info.area);
        auto *box = new QCheckBox(ServiceText::asButtonText(label), this);
        box->setObjectName(QStringLiteral("areaTick_") + code);
        box->setAccessibleName(label);
        box->setCursor(Qt::PointingHandCursor);
        // Set before the connection below, so the initial ticks do not run toggleArea() on a list
        // that already holds them.
        box->setChecked(m_chosen.contains(code));
        // `code` is captured by value because the loop's variable is gone when the user toggles
        // the box.
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) { AdminRules::toggleArea(m_chosen, code, on); });
        if (withDescriptions) {
            auto *row = new QVBoxLayout;
            row->setSpacing(0);
            row->addWidget(box);
            auto *text = AdminLook::plainLabel(scopeOf(info.area), this);
            // The left margin sets the description in from the edge of the tick above it.
            text->setContentsMargins(28, 0, 0, 0);
            text->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AdminLook::muted(dark)));
            // Ties the description to the box for screen readers, which would otherwise meet it as
            // a separate label.
            box->setAccessibleDescription(text->text());
            row->addWidget(text);
            col->addLayout(row);
        } else {
            col->addWidget(box);
        }
        m_ticks.append({code, box});
    }
    // Same order as on screen, since m_ticks was filled while the boxes were laid out.
    QList<QWidget *> order;
    for (const auto &t : std::as_const(m_ticks))
        order << t.second;
    m_keys = new RovingFocus(this);
    m_keys->setItems(order);
}

QCheckBox *AreaTicks::tick(const QString &code) const
{
    for (const auto &[c, box] : m_ticks)
        if (c == code)
            return box;
    // Reached for a code that has no tick here; callers must expect null.
    return nullptr;
}

void AreaTicks::setTicksEnabled(bool enabled)
{
    // While the dialog is busy every tick is closed and the stop has nowhere to be; when
    // they open again Tab comes back to the tick the keyboard was on, not the first.
    if (!enabled && m_keys->stop())
        m_keptStop = m_keys->stop();
    for (const auto &t : m_ticks)
        t.second->setEnabled(enabled);
    // Comes after the loop, when the remembered tick is enabled again. A repeated disabling that
    // finds no stop leaves the remembered one in place.
    if (enabled && m_keptStop)
        m_keys->setStop(m_keptStop);
}

} // namespace AdminUi
