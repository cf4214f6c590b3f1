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

    QJsonObject mapa() const { return RegrasDosPassos::mapaDoBrief(m_estado); }
    // Flips a signal as a tap on its chip does.
    void alternar(const QString &area, const QString &key);
    void setNota(const QString &area, const QString &text);
    // Replaces everything with sample ticks and notes.
    void _preencherRapido();
    // Replaces the ticks and notes (the step's own quick fill); reports.
    void substituir(const QJsonObject &brief);

private:
    void _emitir();
    void sync();

    QMap<QString, RegrasDosPassos::EstadoDaArea> m_estado;
    QMap<QString, QMap<QString, StepChip *>> m_chips;
    QMap<QString, QPlainTextEdit *> m_notes;
    std::function<void(const QJsonObject &)> m_onChange;
    bool m_syncing = false;
};
