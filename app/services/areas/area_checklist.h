#pragma once

#include "services/booking/engagement_options.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

// One area's checklist work for one booking: which items are ticked, what each field
// holds and the internal notes, with the rules that say how far it is and whether it
// may be signed. Experience items can be ticked and are kept, but they never count and
// never hold a sign-off back.
class ChecklistDeAprovacao
{
public:
    explicit ChecklistDeAprovacao(AreaAprovacao area = AreaAprovacao::business) : m_area(area) {}

    AreaAprovacao area() const { return m_area; }
    const QList<GrupoChecklist> &grupos() const { return checklistDe(m_area); }

    // Counted item keys, in group and item order, experiences left out.
    QStringList todasChaves() const;
    int marcados() const;
    bool completo() const { return marcados() == todasChaves().size(); }
    QList<ItemChecklist> itensEmAberto() const;
    QList<CampoChecklist> camposObrigatorios() const;
    QList<CampoChecklist> obrigatoriosFaltando() const;
    bool podeAssinar() const { return completo() && obrigatoriosFaltando().isEmpty(); }
    // Up to two translated lines on what still holds the sign-off back; empty when
    // nothing does.
    QString oQueFaltaParaAssinar() const;

    bool marcado(const QString &key) const { return m_itens.value(key, false); }
    void alternar(const QString &key) { m_itens.insert(key, !marcado(key)); }
    void marcar(const QString &key, bool on) { m_itens.insert(key, on); }
    QString valor(const QString &key) const { return m_campos.value(key); }
    // Stored trimmed.
    void definirValor(const QString &key, const QString &value) { m_campos.insert(key, value.trimmed()); }
    QString notas() const { return m_notas; }
    void definirNotas(const QString &notes) { m_notas = notes; }

    // Replaces everything with a saved record's "checklist" (absent parts are empty).
    void aplicarRegistro(const QJsonObject &checklist);
    // The comparable picture of the work: ticked items only, non-empty trimmed fields,
    // trimmed notes. A draft is this picture.
    QJsonObject instantaneo() const;
    // Puts a draft back exactly as it was left: an item the draft does not tick is
    // unticked, a field it does not hold is cleared and its notes replace the notes, so
    // what was removed before closing stays removed.
    void aplicarRascunho(const QJsonObject &draft);

    // What a save sends: every item entry as it stands (false ones too); the fields
    // that are not empty.
    QJsonObject itensParaEnvio() const;
    QJsonObject camposParaEnvio() const;

private:
    AreaAprovacao m_area;
    QHash<QString, bool> m_itens;
    QHash<QString, QString> m_campos;
    QString m_notas;
};

// Items ticked in a saved record's "checklist"."itens" (values exactly true).
int marcadosNoRegistro(const QJsonObject &record);
// Every item of an area's checklist, experiences included.
int totalDeItens(AreaAprovacao area);
