#include "services/areas/readiness_rules.h"

#include "l10n/l10n.h"
#include "services/areas/area_checklist.h"

namespace Prontidao {

namespace {

const QList<AreaAprovacao> &todas()
{
    static const QList<AreaAprovacao> areas = areasExigidas();
    return areas;
}

QString trimmed(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

std::optional<QJsonObject> _daArea(const QJsonArray &registros, AreaAprovacao area)
{
    const QString code = AreaAprovacaoX::codigo(area);
    for (const QJsonValue &v : registros) {
        const QJsonObject r = v.toObject();
        if (r.value(QStringLiteral("area")).toString() == code)
            return r;
    }
    return std::nullopt;
}

QList<AreaAprovacao> _areasExibidas(const QJsonArray &registros)
{
    if (registros.isEmpty())
        return todas();
    QList<AreaAprovacao> presentes;
    for (const QJsonValue &v : registros) {
        const QJsonObject r = v.toObject();
        // Only an explicit false leaves an area out; a missing flag counts as required.
        if (r.value(QStringLiteral("required")) == QJsonValue(false))
            continue;
        if (const auto area = AreaAprovacaoX::doApi(r.value(QStringLiteral("area")).toString()))
            presentes << *area;
    }
    QList<AreaAprovacao> out;
    for (AreaAprovacao a : todas())
        if (presentes.contains(a))
            out << a;
    return out.isEmpty() ? todas() : out;
}

bool _tudoPronto(const QJsonArray &registros)
{
    for (AreaAprovacao a : _areasExibidas(registros))
        if (estadoDe(_daArea(registros, a)) != Estado::pronto)
            return false;
    return true;
}

Estado estadoDe(const std::optional<QJsonObject> &registro)
{
    const QString status = registro ? registro->value(QStringLiteral("status")).toString() : QString();
    if (status == u"READY")
        return Estado::pronto;
    if (status == u"CHANGES_REQUESTED")
        return Estado::aguardandoSolicitante;
    return Estado::pendente;
}

int marcados(const std::optional<QJsonObject> &registro)
{
    return registro ? marcadosNoRegistro(*registro) : 0;
}

QString confirmadoPor(const std::optional<QJsonObject> &registro)
{
    if (!registro)
        return {};
    return registro->value(QStringLiteral("confirmedBy")).toObject().value(QStringLiteral("name")).toString().trimmed();
}

QString subtitulo(AreaAprovacao area, const std::optional<QJsonObject> &registro)
{
    switch (estadoDe(registro)) {
    case Estado::pronto: {
        const QString name = confirmadoPor(registro);
        return name.isEmpty() ? L10n::tr(QStringLiteral("Ready"))
                              : L10n::trArgs(QStringLiteral("Ready · %s"), QVariantList{name});
    }
    case Estado::aguardandoSolicitante:
        return L10n::tr(QStringLiteral("Waiting for requester"));
    case Estado::pendente:
        break;
    }
    return L10n::trArgs(QStringLiteral("%s of %s items"),
                        QVariantList{marcados(registro), ::totalDeItens(area)});
}

bool mostraBloco(const std::optional<User> &usuario)
{
    if (!usuario)
        return false;
    return usuario->role() == UserRole::ADMIN || usuario->role() == UserRole::MANAGER || !usuario->areas().isEmpty();
}

bool podeAbrir(const std::optional<User> &usuario, AreaAprovacao area)
{
    return usuario && usuario->podeAceitar(AreaAprovacaoX::codigo(area));
}

Final finalDe(const std::optional<User> &usuario, AreaAprovacao area, Estado estado)
{
    if (podeAbrir(usuario, area))
        return Final::chevron;
    return estado == Estado::pronto ? Final::nada : Final::pendente;
}

QString nomeDeExibicao(const std::optional<QString> &eventName, const std::optional<QString> &organizationName,
                       const std::optional<QString> &companyName)
{
    if (const QString e = trimmed(eventName); !e.isEmpty())
        return e;
    if (const QString o = trimmed(organizationName); !o.isEmpty())
        return o;
    return trimmed(companyName);
}

} // namespace Prontidao
