#include "services/areas/area_checklist.h"

#include "l10n/l10n.h"

#include <QSet>

namespace {

const QSet<QString> &chavesDeExperiencia()
{
    static const QSet<QString> keys = [] {
        QSet<QString> s;
        for (const OpcaoCatalogo &o : catalogoDeExperiencias())
            s.insert(o.key);
        return s;
    }();
    return keys;
}

QString textoDe(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

} // namespace

QStringList ChecklistDeAprovacao::todasChaves() const
{
    QStringList keys;
    for (const GrupoChecklist &g : grupos())
        for (const ItemChecklist &i : g.items)
            if (!chavesDeExperiencia().contains(i.key))
                keys << i.key;
    return keys;
}

int ChecklistDeAprovacao::marcados() const
{
    int n = 0;
    for (const QString &k : todasChaves())
        n += marcado(k) ? 1 : 0;
    return n;
}

QList<ItemChecklist> ChecklistDeAprovacao::itensEmAberto() const
{
    QList<ItemChecklist> out;
    for (const GrupoChecklist &g : grupos())
        for (const ItemChecklist &i : g.items)
            if (!chavesDeExperiencia().contains(i.key) && !marcado(i.key))
                out << i;
    return out;
}

QList<CampoChecklist> ChecklistDeAprovacao::camposObrigatorios() const
{
    QList<CampoChecklist> out;
    for (const GrupoChecklist &g : grupos())
        for (const CampoChecklist &c : g.fields)
            if (c.required)
                out << c;
    return out;
}

QList<CampoChecklist> ChecklistDeAprovacao::obrigatoriosFaltando() const
{
    QList<CampoChecklist> out;
    for (const CampoChecklist &c : camposObrigatorios())
        if (valor(c.key).trimmed().isEmpty())
            out << c;
    return out;
}

QString ChecklistDeAprovacao::oQueFaltaParaAssinar() const
{
    QStringList lines;
    const QList<ItemChecklist> open = itensEmAberto();
    if (!open.isEmpty()) {
        QStringList labels;
        for (int i = 0; i < std::min<qsizetype>(3, open.size()); ++i)
            labels << L10n::tr(open[i].label);
        if (open.size() > 3)
            lines << L10n::trArgs(QStringLiteral("Still to check: %s and %s more"),
                                  {labels.join(QStringLiteral(", ")), int(open.size() - 3)});
        else
            lines << L10n::trArgs(QStringLiteral("Still to check: %s"), {labels.join(QStringLiteral(", "))});
    }
    const QList<CampoChecklist> missing = obrigatoriosFaltando();
    if (!missing.isEmpty()) {
        QStringList labels;
        for (const CampoChecklist &c : missing)
            labels << L10n::tr(c.label);
        lines << L10n::trArgs(QStringLiteral("Still to fill in: %s"), {labels.join(QStringLiteral(", "))});
    }
    return lines.join(u'\n');
}

void ChecklistDeAprovacao::aplicarRegistro(const QJsonObject &checklist)
{
    m_itens.clear();
    const QJsonObject itens = checklist.value(QStringLiteral("itens")).toObject();
    for (auto it = itens.begin(); it != itens.end(); ++it)
        m_itens.insert(it.key(), it->isBool() && it->toBool());
    m_campos.clear();
    const QJsonObject campos = checklist.value(QStringLiteral("campos")).toObject();
    for (auto it = campos.begin(); it != campos.end(); ++it)
        m_campos.insert(it.key(), textoDe(*it).trimmed());
    m_notas = checklist.value(QStringLiteral("notas")).toString();
}

QJsonObject ChecklistDeAprovacao::instantaneo() const
{
    QJsonObject itens;
    for (auto it = m_itens.begin(); it != m_itens.end(); ++it)
        if (it.value())
            itens.insert(it.key(), true);
    return {{QStringLiteral("itens"), itens},
            {QStringLiteral("campos"), camposParaEnvio()},
            {QStringLiteral("notas"), m_notas.trimmed()}};
}

void ChecklistDeAprovacao::aplicarRascunho(const QJsonObject &draft)
{
    const QJsonObject itens = draft.value(QStringLiteral("itens")).toObject();
    for (auto it = m_itens.begin(); it != m_itens.end(); ++it)
        it.value() = false;
    for (auto it = itens.begin(); it != itens.end(); ++it)
        m_itens.insert(it.key(), it->isBool() && it->toBool());
    m_campos.clear();
    const QJsonObject campos = draft.value(QStringLiteral("campos")).toObject();
    for (auto it = campos.begin(); it != campos.end(); ++it)
        m_campos.insert(it.key(), textoDe(*it).trimmed());
    m_notas = textoDe(draft.value(QStringLiteral("notas"))).trimmed();
}

QJsonObject ChecklistDeAprovacao::itensParaEnvio() const
{
    QJsonObject out;
    for (auto it = m_itens.begin(); it != m_itens.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QJsonObject ChecklistDeAprovacao::camposParaEnvio() const
{
    QJsonObject out;
    for (auto it = m_campos.begin(); it != m_campos.end(); ++it)
        if (const QString v = it.value().trimmed(); !v.isEmpty())
            out.insert(it.key(), v);
    return out;
}

int marcadosNoRegistro(const QJsonObject &record)
{
    const QJsonObject itens =
        record.value(QStringLiteral("checklist")).toObject().value(QStringLiteral("itens")).toObject();
    int n = 0;
    for (auto it = itens.begin(); it != itens.end(); ++it)
        n += (it->isBool() && it->toBool()) ? 1 : 0;
    return n;
}

int totalDeItens(AreaAprovacao area)
{
    int n = 0;
    for (const GrupoChecklist &g : checklistDe(area))
        n += int(g.items.size());
    return n;
}
