#include "services/areas/area_queue_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/json_read.h"
#include "services/booking/engagement_options.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace FilaDeArea {

namespace {

QList<QJsonObject> registros(const QJsonObject &booking)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : booking.value(QStringLiteral("areaApprovals")).toArray())
        if (v.isObject())
            out << v.toObject();
    return out;
}

bool pronto(const QJsonObject &record)
{
    return record.value(QStringLiteral("status")).toString() == u"READY";
}

} // namespace

int pendentesDaArea(const QJsonArray &bookings, const QString &area)
{
    int n = 0;
    for (const QJsonValue &b : bookings) {
        for (const QJsonObject &r : registros(b.toObject())) {
            if (r.value(QStringLiteral("area")).toString() == area && !pronto(r)) {
                ++n;
                break;
            }
        }
    }
    return n;
}

std::optional<QString> escolherAba(const QStringList &areas, const QJsonArray &bookings,
                                   const std::optional<QString> &atual)
{
    if (atual && areas.contains(*atual))
        return atual;
    if (areas.size() < 2)
        return std::nullopt;
    QString best = areas.first();
    int bestCount = pendentesDaArea(bookings, best);
    for (const QString &a : areas) {
        const int c = pendentesDaArea(bookings, a);
        if (c > bestCount) {
            best = a;
            bestCount = c;
        }
    }
    return best;
}

QStringList areasVisiveis(const QStringList &areas, const std::optional<QString> &selecionada)
{
    return selecionada ? QStringList{*selecionada} : areas;
}

QList<QJsonObject> linhas(const QJsonObject &booking, const QStringList &visiveis)
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : registros(booking))
        if (visiveis.contains(r.value(QStringLiteral("area")).toString()))
            out << r;
    return out;
}

bool todasAssinadas(const QJsonObject &booking, const QStringList &visiveis)
{
    const QList<QJsonObject> rows = linhas(booking, visiveis);
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), pronto);
}

QList<QJsonObject> visiveis(const QJsonArray &bookings, Filtro filtro, const QStringList &areasVisiveis)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : bookings) {
        const QJsonObject b = v.toObject();
        const bool listed = filtro == Filtro::esperandoMim
                                ? b.value(QStringLiteral("esperandoMim")) == QJsonValue(true)
                                : todasAssinadas(b, areasVisiveis);
        if (listed)
            out << b;
    }
    return out;
}

bool desenhaCard(const QJsonObject &booking, Filtro filtro, const QStringList &areasVisiveis)
{
    const QList<QJsonObject> rows = linhas(booking, areasVisiveis);
    if (rows.isEmpty())
        return false;
    if (filtro == Filtro::assinados)
        return std::all_of(rows.begin(), rows.end(), pronto);
    return !std::all_of(rows.begin(), rows.end(), pronto);
}

QString tituloDoCard(const QJsonObject &booking)
{
    const QString org = booking.value(QStringLiteral("organizationName")).toString();
    if (!org.trimmed().isEmpty())
        return org;
    const QJsonValue company = booking.value(QStringLiteral("companyName"));
    if (company.isString())
        return company.toString();
    // The venue's own name for a visit; never translated.
    return QStringLiteral("Orvela Visit");
}

std::optional<QDate> diaDoBooking(const QString &date)
{
    // The day as the service wrote it, as the calendar reads it: a booking's date
    // names a day of the venue, so a zone on it does not move it to another day.
    const QDateTime dt = json::parseDateTime(date.trimmed());
    if (!dt.isValid())
        return std::nullopt;
    return dt.date();
}

QString chipDoDia(int dias)
{
    if (dias == 0)
        return L10n::tr(QStringLiteral("Today"));
    if (dias == 1)
        return L10n::tr(QStringLiteral("in 1 day"));
    if (dias > 1)
        return L10n::trArgs(QStringLiteral("in %s days"), {dias});
    if (dias == -1)
        return L10n::tr(QStringLiteral("1 day ago"));
    return L10n::trArgs(QStringLiteral("%s days ago"), {-dias});
}

QString subtitulo(const QJsonObject &booking)
{
    const QString start = booking.value(QStringLiteral("startTime")).toString();
    const auto day = diaDoBooking(booking.value(QStringLiteral("date")).toString());
    if (!day)
        return start;
    return DateFormat::format(*day, QStringLiteral("EEE, MMM d")) + QStringLiteral(" · ") + start;
}

int cardsDoFiltro(const QJsonArray &bookings, Filtro filtro, const QStringList &areasVisiveis)
{
    int n = 0;
    for (const QJsonObject &b : visiveis(bookings, filtro, areasVisiveis))
        n += desenhaCard(b, filtro, areasVisiveis) ? 1 : 0;
    return n;
}

int esperandoSolicitante(const QJsonArray &bookings, const QStringList &areasVisiveis)
{
    int n = 0;
    for (const QJsonValue &v : bookings) {
        const QList<QJsonObject> rows = linhas(v.toObject(), areasVisiveis);
        n += std::any_of(rows.begin(), rows.end(),
                         [](const QJsonObject &r) {
                             return r.value(QStringLiteral("status")).toString() == u"CHANGES_REQUESTED";
                         })
                 ? 1
                 : 0;
    }
    return n;
}

} // namespace FilaDeArea
