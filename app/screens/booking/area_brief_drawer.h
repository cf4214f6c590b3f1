#pragma once

#include "services/booking/step_rules.h"

#include <QJsonObject>
#include <QMap>
#include <QWidget>

#include <functional>

class QPlainTextEdit;
class StepChip;

// The last section of the base-information step: per approval area a few signals to
// flag and a free note, reported as the booking's area brief after every change.
class AreaBriefDrawer : public QWidget
{
    Q_OBJECT
public:
    AreaBriefDrawer(const QJsonObject &initial, const QString &kind, bool quickFill,
                    std::function<void(const QJsonObject &)> onChange, QWidget *parent = nullptr);

    QJsonObject map() const { return StepRules::briefMap(m_state); }
    // Flips a signal as a tap on its chip does.
    void toggleKey(const QString &area, const QString &key);
    void setNote(const QString &area, const QString &text);
    // Replaces everything with sample ticks and notes.
    void _preencherRapido();
    // Replaces the ticks and notes (the step's own quick fill); reports.
    void replace(const QJsonObject &brief);

private:
    void _emitir();
    void sync();

    QMap<QString, StepRules::AreaState> m_state;
    QMap<QString, QMap<QString, StepChip *>> m_chips;
    QMap<QString, QPlainTextEdit *> m_notes;
    std::function<void(const QJsonObject &)> m_onChange;
    bool m_syncing = false;
};
