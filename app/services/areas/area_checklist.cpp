/*
 * Measures how far an area's checklist has come and moves it between JSON and the two hashes that
 * hold its ticks and field values. The catalogue decides which items and fields exist; the hashes
 * only answer for a key, so the progress rules walk the catalogue and look each value up. A saved
 * record or a draft comes in through its own loader, and the work goes out as a comparable
 * snapshot or as the maps a save sends. The two free functions at the end give plain counts
 * without building a checklist.
 */
#include "services/areas/area_checklist.h"

#include "l10n/l10n.h"

#include <QSet>

namespace {

// Built once, on the first call, and shared by every checklist afterwards, since the counting
// methods ask for it once per item.
const QSet<QString> &experienceKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> s;
        for (const OpcaoCatalogo &o : experiencesCatalogue())
            s.insert(o.key);
        return s;
    }();
    return keys;
}

// Turns a scalar JSON value into field text, so a number or boolean in a record is not lost;
// arrays and objects become empty text.
QString checklistText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole number goes through an integer because the default double format keeps six
        // significant digits: 1500000 stays "1500000" instead of becoming "1.5e+06", while 2.5
        // stays "2.5".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

} // namespace

QStringList ApprovalChecklist::allKeys() const
{
    QStringList keys;
    for (const GrupoChecklist &g : groups())
        for (const ItemChecklist &i : g.items)
            if (!experienceKeys().contains(i.key))
                keys << i.key;
    return keys;
}

// Walks the counted keys rather than the stored ticks, so a ticked experience or a key outside the
// catalogue cannot raise the number. `complete` compares it with the size of the same list, so
// both must keep the same filter.
int ApprovalChecklist::markedCount() const
{
    int n = 0;
    for (const QString &k : allKeys())
        n += checked(k) ? 1 : 0;
    return n;
}

// Uses the same experience filter as `allKeys`; the list is therefore empty exactly when
// `complete` holds.
QList<ItemChecklist> ApprovalChecklist::openItems() const
{
    QList<ItemChecklist> out;
    for (const GrupoChecklist &g : groups())
        for (const ItemChecklist &i : g.items)
            if (!experienceKeys().contains(i.key) && !checked(i.key))
                out << i;
    return out;
}

QList<CampoChecklist> ApprovalChecklist::requiredFields() const
{
    QList<CampoChecklist> out;
    for (const GrupoChecklist &g : groups())
        for (const CampoChecklist &c : g.fields)
            if (c.required)
                out << c;
    return out;
}

// A field that was never stored reads as empty text and so counts as missing, just like one
// holding only blanks.
QList<CampoChecklist> ApprovalChecklist::requiredMissing() const
{
    QList<CampoChecklist> out;
    for (const CampoChecklist &c : requiredFields())
        if (valor(c.key).trimmed().isEmpty())
            out << c;
    return out;
}

QString ApprovalChecklist::whatIsMissingToSignOff() const
{
    QStringList lines;
    const QList<ItemChecklist> open = openItems();
    if (!open.isEmpty()) {
        QStringList labels;
        // At most three labels are named and the rest become a number: with five open items the
        // line lists three and says 2 more.
        for (int i = 0; i < std::min<qsizetype>(3, open.size()); ++i)
            labels << L10n::tr(open[i].label);
        if (open.size() > 3)
            lines << L10n::trArgs(QStringLiteral("Still to check: %s and %s more"),
                                  {labels.join(QStringLiteral(", ")), int(open.size() - 3)});
        else
            lines << L10n::trArgs(QStringLiteral("Still to check: %s"), {labels.join(QStringLiteral(", "))});
    }
    const QList<CampoChecklist> missing = requiredMissing();
    if (!missing.isEmpty()) {
        QStringList labels;
        for (const CampoChecklist &c : missing)
            labels << L10n::tr(c.label);
        lines << L10n::trArgs(QStringLiteral("Still to fill in: %s"), {labels.join(QStringLiteral(", "))});
    }
    return lines.join(u'\n');
}

void ApprovalChecklist::applyRecord(const QJsonObject &checklist)
{
    m_items.clear();
    const QJsonObject items = checklist.value(QStringLiteral("itens")).toObject();
    // Only a JSON true ticks an item; 1 or "true" does not. The key is stored as false all the
    // same, so a later save still sends it.
    for (auto it = items.begin(); it != items.end(); ++it)
        m_items.insert(it.key(), it->isBool() && it->toBool());
    m_fields.clear();
    const QJsonObject fieldValues = checklist.value(QStringLiteral("campos")).toObject();
    for (auto it = fieldValues.begin(); it != fieldValues.end(); ++it)
        m_fields.insert(it.key(), checklistText(*it).trimmed());
    m_notes = checklist.value(QStringLiteral("notas")).toString();
}

QJsonObject ApprovalChecklist::snapshot() const
{
    QJsonObject items;
    // Unticked entries are dropped so that an item switched on and off again compares equal to one
    // never touched: a true and b false give only a.
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it.value())
            items.insert(it.key(), true);
    return {{QStringLiteral("itens"), items},
            {QStringLiteral("campos"), fieldsForSending()},
            {QStringLiteral("notas"), m_notes.trimmed()}};
}

void ApprovalChecklist::applyDraft(const QJsonObject &draft)
{
    const QJsonObject items = draft.value(QStringLiteral("itens")).toObject();
    // A draft lists ticked items only, so the present ticks are switched off first. The entries
    // stay in the hash instead of being cleared: an item the record had ticked and the draft does
    // not is then sent as false rather than left out.
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        it.value() = false;
    for (auto it = items.begin(); it != items.end(); ++it)
        m_items.insert(it.key(), it->isBool() && it->toBool());
    m_fields.clear();
    const QJsonObject fieldValues = draft.value(QStringLiteral("campos")).toObject();
    for (auto it = fieldValues.begin(); it != fieldValues.end(); ++it)
        m_fields.insert(it.key(), checklistText(*it).trimmed());
    m_notes = checklistText(draft.value(QStringLiteral("notas"))).trimmed();
}

QJsonObject ApprovalChecklist::itemsForSending() const
{
    QJsonObject out;
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QJsonObject ApprovalChecklist::fieldsForSending() const
{
    QJsonObject out;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        if (const QString v = it.value().trimmed(); !v.isEmpty())
            out.insert(it.key(), v);
    return out;
}

// Counts on the raw record without the experience filter, so the result can be higher than
// `markedCount` for the same data. `itemsTotal` includes experiences too, which makes the two
// comparable.
int markedInRecord(const QJsonObject &record)
{
    const QJsonObject items =
        record.value(QStringLiteral("checklist")).toObject().value(QStringLiteral("itens")).toObject();
    int n = 0;
    for (auto it = items.begin(); it != items.end(); ++it)
        n += (it->isBool() && it->toBool()) ? 1 : 0;
    return n;
}

int itemsTotal(AreaAprovacao area)
{
    int n = 0;
    for (const GrupoChecklist &g : checklistOf(area))
        n += int(g.items.size());
    return n;
}
