#include "services/create_check.h"

#include "l10n/l10n.h"
#include "services/api_exceptions.h"

#include <QJsonValue>

#include <chrono>

namespace CreateCheck {

namespace {

// A record the service dates a little before the request left the machine is still
// the one it made: the two clocks are not the same.
constexpr std::chrono::minutes kMargemDoRelogio{10};

bool pareceData(const QString &text)
{
    return text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-';
}

bool iguais(const QJsonValue &sent, const QJsonValue &listed)
{
    if (sent.isString() && listed.isString() && pareceData(sent.toString()))
        return listed.toString().left(10) == sent.toString();
    if (sent.isString() && listed.isString())
        return sent.toString().trimmed() == listed.toString().trimmed();
    if (sent.isDouble() && listed.isDouble())
        return sent.toDouble() == listed.toDouble();
    return sent == listed;
}

} // namespace

bool incerto(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const TransportException &) {
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<QJsonObject> procurar(const QJsonArray &lista, const QJsonObject &sent,
                                    const Campos &campos, const QDateTime &enviadoEm)
{
    const QDateTime desde = enviadoEm.addSecs(-std::chrono::seconds(kMargemDoRelogio).count());
    for (const QJsonValue &v : lista) {
        if (!v.isObject())
            continue;
        const QJsonObject record = v.toObject();
        bool same = true;
        for (const auto &[sentKey, listedKey] : campos) {
            const QJsonValue value = sent.value(sentKey);
            if (value.isUndefined() || value.isNull())
                continue;
            if (!iguais(value, record.value(listedKey))) {
                same = false;
                break;
            }
        }
        if (!same)
            continue;
        const QJsonValue created = record.value(QStringLiteral("createdAt"));
        if (created.isString()) {
            const QDateTime at = QDateTime::fromString(created.toString(), Qt::ISODateWithMs);
            if (at.isValid() && at < desde)
                continue;
        }
        return record;
    }
    return std::nullopt;
}

QCoro::Task<Resultado> verificar(LerLista lerLista, QJsonObject sent, Campos campos,
                                 QDateTime enviadoEm)
{
    QJsonArray lista;
    try {
        auto call = lerLista();
        lista = co_await std::move(call);
    } catch (...) {
        co_return Resultado{Achado::desconhecido, {}};
    }
    if (const std::optional<QJsonObject> found = procurar(lista, sent, campos, enviadoEm))
        co_return Resultado{Achado::criado, *found};
    co_return Resultado{Achado::ausente, {}};
}

QString mensagem(Achado achado, bool booking)
{
    switch (achado) {
    case Achado::criado:
        return booking ? L10n::tr("The connection dropped, but your booking was saved.")
                       : L10n::tr("The connection dropped, but it was saved.");
    case Achado::ausente:
        return booking ? L10n::tr("The connection dropped and your booking was not saved. You can send it again.")
                       : L10n::tr("The connection dropped and nothing was saved. You can send it again.");
    case Achado::desconhecido:
        break;
    }
    return booking
               ? L10n::tr("The connection dropped and we could not check whether your booking was saved. Look in My bookings before sending it again.")
               : L10n::tr("The connection dropped and we could not check whether it was saved. Look at the list before sending it again.");
}

} // namespace CreateCheck
