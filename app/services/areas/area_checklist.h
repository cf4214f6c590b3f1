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
class ApprovalChecklist
{
public:
    explicit ApprovalChecklist(AreaAprovacao area = AreaAprovacao::business) : m_area(area) {}

    AreaAprovacao area() const { return m_area; }
    const QList<GrupoChecklist> &groups() const { return checklistOf(m_area); }

    // Counted item keys, in group and item order, experiences left out.
    QStringList allKeys() const;
    int markedCount() const;
    bool complete() const { return markedCount() == allKeys().size(); }
    QList<ItemChecklist> openItems() const;
    QList<CampoChecklist> requiredFields() const;
    QList<CampoChecklist> requiredMissing() const;
    bool canSignOff() const { return complete() && requiredMissing().isEmpty(); }
    // Up to two translated lines on what still holds the sign-off back; empty when
    // nothing does.
    QString whatIsMissingToSignOff() const;

    bool checked(const QString &key) const { return m_items.value(key, false); }
    void toggleKey(const QString &key) { m_items.insert(key, !checked(key)); }
    void markRole(const QString &key, bool on) { m_items.insert(key, on); }
    QString valor(const QString &key) const { return m_fields.value(key); }
    // Stored trimmed.
    void setFieldValue(const QString &key, const QString &value) { m_fields.insert(key, value.trimmed()); }
    QString scores() const { return m_notes; }
    void setNotes(const QString &notes) { m_notes = notes; }

    // Replaces everything with a saved record's "checklist" (absent parts are empty).
    void applyRecord(const QJsonObject &checklist);
    // The comparable picture of the work: ticked items only, non-empty trimmed fields,
    // trimmed notes. A draft is this picture.
    QJsonObject snapshot() const;
    // Puts a draft back exactly as it was left: an item the draft does not tick is
    // unticked, a field it does not hold is cleared and its notes replace the notes, so
    // what was removed before closing stays removed.
    void applyDraft(const QJsonObject &draft);

    // What a save sends: every item entry as it stands (false ones too); the fields
    // that are not empty.
    QJsonObject itemsForSending() const;
    QJsonObject fieldsForSending() const;

private:
    AreaAprovacao m_area;
    QHash<QString, bool> m_items;
    QHash<QString, QString> m_fields;
    QString m_notes;
};

// Items ticked in a saved record's "checklist"."itens" (values exactly true).
int markedInRecord(const QJsonObject &record);
// Every item of an area's checklist, experiences included.
int itemsTotal(AreaAprovacao area);
