#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class RovingFocus;

namespace AdminUi {

// Ticks for the three approval areas, in their fixed order; optionally with the
// description under each label. Codes outside the three stay in the chosen list. The
// ticks are one Tab stop, walked by the arrow keys; Space ticks the one the keyboard is on.
class AreaTicks : public QWidget
{
    Q_OBJECT
public:
    AreaTicks(const QStringList &initial, bool withDescriptions, bool dark, QWidget *parent = nullptr);
    const QStringList &chosen() const { return m_chosen; }
    QCheckBox *tick(const QString &code) const;
    void setTicksEnabled(bool enabled);

private:
    QStringList m_chosen;
    QList<QPair<QString, QCheckBox *>> m_ticks;
    RovingFocus *m_keys = nullptr;
    QPointer<QWidget> m_keptStop;
};

} // namespace AdminUi
