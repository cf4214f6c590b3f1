#include "services/areas/journey_rules.h"

#include "l10n/l10n.h"
#include "services/areas/approval_areas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Jornada {

namespace {

QString texto(const QJsonObject &map, const QString &key)
{
    return map.value(key).toString();
}

QStringList nomes(const QJsonArray &people)
{
    QStringList out;
    for (const QJsonValue &p : people)
        out << texto(p.toObject(), QStringLiteral("name"));
    return out;
}

QJsonObject progresso(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("progresso")).toObject();
}

QJsonArray pessoas(const QJsonObject &entry)
{
    return entry.value(QStringLiteral("pessoas")).toArray();
}

} // namespace

int inteiro(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = std::trunc(value.toDouble());
    // A count the service overstates must not wrap round into a negative one.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::clamp(d, lo, hi));
}

QJsonArray porArea(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("porArea")).toArray();
}

int prontas(const QJsonObject &reply)
{
    return inteiro(reply.value(QStringLiteral("prontas")), 0);
}

int total(const QJsonObject &reply)
{
    return inteiro(reply.value(QStringLiteral("total")), int(porArea(reply).size()));
}

bool tudoPronto(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("tudoPronto")) == QJsonValue(true);
}

QString contador(int prontas, int total)
{
    return QString::number(prontas) + QStringLiteral(" / ") + QString::number(total);
}

double fracao(int prontas, int total)
{
    if (total <= 0)
        return 0.0;
    return std::clamp(double(prontas) / double(total), 0.0, 1.0);
}

std::optional<AreaAprovacao> areaDe(const QJsonObject &entry)
{
    return AreaAprovacaoX::doApi(texto(entry, QStringLiteral("area")));
}

QString tituloDe(const QJsonObject &entry)
{
    const QJsonValue rotulo = entry.value(QStringLiteral("rotulo"));
    if (rotulo.isString())
        return rotulo.toString();
    const auto area = areaDe(entry);
    return area ? QString::fromUtf8(infoDe(*area).label) : QString();
}

Estado estadoDe(const QJsonObject &entry)
{
    const QString status = entry.value(QStringLiteral("status")).toString(QStringLiteral("PENDING"));
    if (status == u"READY")
        return Estado::pronta;
    if (status == u"CHANGES_REQUESTED")
        return Estado::mudancasPedidas;
    return Estado::pendente;
}

Tom tomDe(Estado estado)
{
    switch (estado) {
    case Estado::pronta:
        return Tom::verde;
    case Estado::mudancasPedidas:
        return Tom::laranja;
    case Estado::pendente:
        break;
    }
    return Tom::mudo;
}

QString seloDe(Estado estado)
{
    switch (estado) {
    case Estado::pronta:
        return QString::fromUtf8(ORV_TR_NOOP("Signed off"));
    case Estado::mudancasPedidas:
        return QString::fromUtf8(ORV_TR_NOOP("Waiting for you"));
    case Estado::pendente:
        break;
    }
    return QString::fromUtf8(ORV_TR_NOOP("Pending"));
}

QString iconeDe(const QJsonObject &entry)
{
    switch (estadoDe(entry)) {
    case Estado::pronta:
        return QStringLiteral("check");
    case Estado::mudancasPedidas:
        return QStringLiteral("priority_high");
    case Estado::pendente:
        break;
    }
    const auto area = areaDe(entry);
    return area ? QString::fromLatin1(infoDe(*area).icon) : QStringLiteral("radio_button_unchecked");
}

QString escopoDaEntrada(const QJsonObject &entry)
{
    const auto area = areaDe(entry);
    return area ? escopoDe(*area) : QString();
}

LinhaDePessoas linhaDePessoas(const QJsonObject &entry)
{
    // A blank signer's name would read "Confirmed by" and nothing; the count says more.
    const QString confirmadoPor = texto(entry, QStringLiteral("confirmadoPor"));
    if (estadoDe(entry) == Estado::pronta && !confirmadoPor.trimmed().isEmpty())
        return {L10n::trArgs(QStringLiteral("Confirmed by %s"), {confirmadoPor})};
    const QJsonArray people = pessoas(entry);
    if (people.isEmpty())
        return {L10n::tr(QStringLiteral("Nobody holds this area yet — ask an admin to assign it.")), true};
    const QJsonObject p = progresso(entry);
    const int total = inteiro(p.value(QStringLiteral("total")), int(people.size()));
    if (total >= 1) {
        const int assinaram = int(p.value(QStringLiteral("assinaram")).toArray().size());
        const QStringList faltam = nomes(p.value(QStringLiteral("faltam")).toArray());
        return {L10n::trArgs(QStringLiteral("%s of %s signed · waiting on %s"),
                             {assinaram, total, faltam.join(QStringLiteral(", "))})};
    }
    return {nomes(people).join(QStringLiteral(", "))};
}

QStringList emailsParaChamar(const QJsonObject &entry)
{
    QStringList out;
    for (const QJsonValue &p : pessoas(entry)) {
        const QString email = texto(p.toObject(), QStringLiteral("email"));
        if (!email.isEmpty())
            out << email;
    }
    return out;
}

bool mostraChamar(const QJsonObject &entry)
{
    return estadoDe(entry) != Estado::pronta && !emailsParaChamar(entry).isEmpty();
}

} // namespace Jornada
