#include "services/booking/booking_flow_rules.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace {

const QString kId = QStringLiteral("id");

bool isVisit(const std::optional<QString> &type)
{
    return type && *type == QLatin1String(formatos::kVisita);
}

int participantesEsperados(const std::optional<QList<QJsonObject>> &attendees)
{
    if (!attendees)
        return 1;
    return std::clamp(int(attendees->size()), 1, RegrasDoFluxo::kMaxParticipantes);
}

QJsonArray toArray(const QList<QJsonObject> &list)
{
    QJsonArray out;
    for (const QJsonObject &o : list)
        out.append(o);
    return out;
}

QJsonObject toObject(const QMap<QString, QString> &map)
{
    QJsonObject out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

void setCompany(QJsonObject &map, const std::optional<QJsonObject> &baseInfo)
{
    const QJsonValue org = baseInfo ? baseInfo->value(QStringLiteral("organizationName")) : QJsonValue();
    map.insert(QStringLiteral("companyName"), org);
    map.insert(QStringLiteral("accountName"), org);
}

struct Sugestao
{
    const char *verdict;
    const char *format;
};
constexpr std::array kSugestoes = {Sugestao{"QUALIFYING", formatos::kVisita},
                                   Sugestao{"RACE", formatos::kExchange},
                                   Sugestao{"CHAMPIONSHIP", formatos::kExchange}};

} // namespace

namespace RegrasDoFluxo {

int totalDePassos(TipoAgendamento tipo, const std::optional<QString> &formatoEscolhido)
{
    if (tipo == TipoAgendamento::event)
        return 2;
    return isVisit(formatoEscolhido) ? 4 : 5;
}

bool requerQuestionario(TipoAgendamento tipo, const std::optional<QString> &engagementType)
{
    if (tipo == TipoAgendamento::event || !engagementType)
        return false;
    return *engagementType == QLatin1String(formatos::kExchange)
        || *engagementType == QLatin1String(formatos::kHackathon);
}

int totalDoFluxo(TipoAgendamento tipo, const DadosDoFluxo &dados,
                 const std::optional<QString> &formatoEscolhido)
{
    if (dados.edicao())
        return requerQuestionario(tipo, dados.engagementType) ? 3 : 2;
    return totalDePassos(tipo, formatoEscolhido);
}

int numeroDosDados(TipoAgendamento tipo, bool edicao)
{
    return edicao || tipo == TipoAgendamento::event ? 1 : 3;
}

int numeroDeQuemVem(TipoAgendamento tipo, bool edicao)
{
    return edicao || tipo == TipoAgendamento::event ? 2 : 4;
}

int numeroDoQuestionario(bool edicao)
{
    return edicao ? 3 : 5;
}

std::optional<QString> formatoSugeridoDoVeredicto(const QString &verdict)
{
    for (const Sugestao &s : kSugestoes)
        if (verdict == QLatin1String(s.verdict))
            return QString::fromLatin1(s.format);
    return std::nullopt;
}

std::optional<QString> formatoSugeridoPara(const std::optional<QJsonObject> &fit)
{
    if (!fit)
        return std::nullopt;
    const QJsonValue verdict = fit->value(QStringLiteral("verdict"));
    if (!verdict.isString())
        return std::nullopt;
    return formatoSugeridoDoVeredicto(verdict.toString());
}

QJsonObject buildBookingData(TipoAgendamento tipo, const DadosDoFluxo &d)
{
    const bool event = tipo == TipoAgendamento::event;
    QJsonObject map;
    map.insert(QStringLiteral("duration"), !event && isVisit(d.engagementType) ? QStringLiteral("TWO_HOURS")
                                                                               : QStringLiteral("EIGHT_HOURS"));
    map.insert(QStringLiteral("engagementType"), d.engagementType.value_or(QLatin1String(formatos::kVisita)));
    map.insert(QStringLiteral("kind"), kindDe(tipo));
    if (d.baseInfo)
        for (auto it = d.baseInfo->begin(); it != d.baseInfo->end(); ++it)
            map.insert(it.key(), it.value());
    if (d.fit && d.fit->contains(kId) && !d.fit->value(kId).isNull())
        map.insert(QStringLiteral("fitAssessmentId"), d.fit->value(kId));
    if (d.answers)
        map.insert(QStringLiteral("questionnaireAnswers"), toObject(*d.answers));
    map.insert(QStringLiteral("requiresAlignmentCall"), requerQuestionario(tipo, d.engagementType));
    map.insert(QStringLiteral("expectedAttendees"), participantesEsperados(d.attendees));
    if (d.attendees && !d.attendees->isEmpty())
        map.insert(QStringLiteral("attendees"), toArray(*d.attendees));
    setCompany(map, d.baseInfo);
    return map;
}

QJsonObject buildEditData(const DadosDoFluxo &d)
{
    QJsonObject map = d.baseInfo.value_or(QJsonObject());
    if (d.answers)
        map.insert(QStringLiteral("questionnaireAnswers"), toObject(*d.answers));
    map.insert(QStringLiteral("expectedAttendees"), participantesEsperados(d.attendees));
    if (d.attendees && !d.attendees->isEmpty())
        map.insert(QStringLiteral("attendees"), toArray(*d.attendees));
    map.insert(QStringLiteral("status"), QStringLiteral("UNDER_REVIEW"));
    setCompany(map, d.baseInfo);
    return map;
}

QJsonObject rascunhoDe(TipoAgendamento tipo, const DadosDoFluxo &d,
                       const std::optional<QString> &formatoEscolhido)
{
    QJsonObject map{{QStringLiteral("tipo"), nomeDe(tipo)}};
    if (d.ultimoPasso)
        map.insert(QStringLiteral("passo"), *d.ultimoPasso);
    if (formatoEscolhido)
        map.insert(QStringLiteral("formato"), *formatoEscolhido);
    if (d.fit)
        map.insert(QStringLiteral("fit"), *d.fit);
    if (d.fitParcial)
        map.insert(QStringLiteral("fitParcial"), *d.fitParcial);
    if (d.engagementType)
        map.insert(QStringLiteral("engagementType"), *d.engagementType);
    if (d.baseInfo)
        map.insert(QStringLiteral("baseInfo"), *d.baseInfo);
    if (d.attendees)
        map.insert(QStringLiteral("attendees"), toArray(*d.attendees));
    if (d.answers)
        map.insert(QStringLiteral("answers"), toObject(*d.answers));
    return map;
}

Retomada retomar(const QJsonObject &r)
{
    Retomada out;
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QJsonValue v = r.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    const auto object = [&](const char *key) -> std::optional<QJsonObject> {
        const QJsonValue v = r.value(QLatin1String(key));
        return v.isObject() ? std::optional<QJsonObject>(v.toObject()) : std::nullopt;
    };
    out.formatoEscolhido = text("formato");
    out.dados.fit = object("fit");
    out.dados.fitParcial = object("fitParcial");
    out.dados.engagementType = text("engagementType");
    out.dados.baseInfo = object("baseInfo");
    if (const QJsonValue a = r.value(QStringLiteral("attendees")); a.isArray()) {
        QList<QJsonObject> list;
        for (const QJsonValue &v : a.toArray())
            list << v.toObject();
        out.dados.attendees = list;
    }
    if (const auto answers = object("answers")) {
        QMap<QString, QString> map;
        for (auto it = answers->begin(); it != answers->end(); ++it)
            map.insert(it.key(), textOf(it.value()));
        out.dados.answers = map;
    }
    out.dados.ultimoPasso = text("passo");
    return out;
}

QString passoAoRetomar(TipoAgendamento tipo, const DadosDoFluxo &d)
{
    if (tipo == TipoAgendamento::event)
        return QLatin1String(passos::kDados);
    const QString last = d.ultimoPasso.value_or(QString());
    if (last == QLatin1String(passos::kFit))
        return QLatin1String(passos::kFormato);
    if (last == QLatin1String(passos::kFormato))
        return QLatin1String(passos::kDados);
    if (last == QLatin1String(passos::kDados))
        return QLatin1String(passos::kParticipantes);
    if (last == QLatin1String(passos::kParticipantes))
        return requerQuestionario(tipo, d.engagementType) ? QLatin1String(passos::kQuestionario)
                                                          : QLatin1String(passos::kParticipantes);
    return QLatin1String(passos::kFit);
}

std::optional<QJsonObject> sementeInteligente(const QString &userName, const std::optional<QJsonObject> &fit)
{
    QJsonObject seed;
    if (!userName.trimmed().isEmpty())
        seed.insert(QStringLiteral("requesterName"), userName.trimmed());
    if (fit) {
        for (const char *key : {"organizationName", "vertical"}) {
            const QJsonValue v = fit->value(QLatin1String(key));
            if (v.isString() && !v.toString().trimmed().isEmpty())
                seed.insert(QLatin1String(key), v);
        }
    }
    if (seed.isEmpty())
        return std::nullopt;
    return seed;
}

QString organizacaoDoRascunho(const QJsonObject &r)
{
    return r.value(QStringLiteral("baseInfo")).toObject().value(QStringLiteral("organizationName")).toString().trimmed();
}

} // namespace RegrasDoFluxo
