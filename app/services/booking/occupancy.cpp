#include "services/booking/occupancy.h"

#include "models/booking.h"
#include "models/json_read.h"

#include <QMap>

using namespace Qt::StringLiterals;

const PeriodosOcupados PeriodosOcupados::diaInteiro{true, true};

int hourOf(const QString &time)
{
    bool ok = false;
    const int h = time.section(u':', 0, 0).trimmed().toInt(&ok);
    return ok ? h : 0;
}

int minuteOf(const QString &time)
{
    const QStringList parts = time.split(u':');
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int m = parts.at(1).trimmed().toInt(&ok);
    return ok ? m : 0;
}

std::optional<QTime> horaDoServico(const QString &time)
{
    const QStringList parts = time.trimmed().split(u':');
    if (parts.isEmpty() || parts.size() > 2)
        return std::nullopt;
    bool ok = false;
    const int h = parts.at(0).trimmed().toInt(&ok);
    if (!ok || h < 0 || h > 23)
        return std::nullopt;
    int m = 0;
    if (parts.size() == 2) {
        m = parts.at(1).trimmed().toInt(&ok);
        if (!ok || m < 0 || m > 59)
            return std::nullopt;
    }
    return QTime(h, m);
}

bool isWeekend(const QDate &day)
{
    return day.dayOfWeek() >= 6;
}

bool ocupaODiaInteiro(const QString &engagementType, const QString &kind)
{
    return kind == "EVENT"_L1 || engagementType == "INNOVATION_EXCHANGE"_L1 || engagementType == "HACKATHON"_L1;
}

namespace {

QString typeName(const Booking &b)
{
    return b.engagementType() ? QString(json::toWire(*b.engagementType())) : QString();
}

} // namespace

bool ocupaODiaInteiro(const Booking &booking)
{
    return ocupaODiaInteiro(typeName(booking), booking.kind());
}

int durationHours(VisitDuration duration)
{
    return static_cast<int>(duration) + 1;
}

PeriodosOcupados periodosDe(const QString &startTime, VisitDuration duration, const QString &kind,
                            const QString &engagementType)
{
    if (ocupaODiaInteiro(engagementType, kind))
        return PeriodosOcupados::diaInteiro;
    const int h = hourOf(startTime);
    const int d = durationHours(duration);
    return {h <= 12 && h + d > 9, h <= 16 && h + d > 13};
}

PeriodosOcupados periodosDe(const Booking &booking)
{
    return periodosDe(booking.startTime(), booking.duration(), booking.kind(), typeName(booking));
}

QDate soData(const QDateTime &date)
{
    return date.date();
}

QDate bookingDay(const QDateTime &date)
{
    return soData(date);
}

QDate bookingDay(const Booking &booking)
{
    return bookingDay(booking.date());
}

QString papelTexto(PapelDoDia papel)
{
    static const char *const names[] = {"montagem", "evento", "desmontagem"};
    return "PapelDoDia."_L1 + QLatin1StringView(names[static_cast<int>(papel)]);
}

const char *rotuloDoPapel(PapelDoDia papel)
{
    switch (papel) {
    case PapelDoDia::montagem:
        return "Setup";
    case PapelDoDia::evento:
        return "Event day";
    case PapelDoDia::desmontagem:
        return "Teardown";
    }
    return "";
}

RegraDeOcupacao RegraDeOcupacao::para(const QString &engagementType, const QString &kind)
{
    if (kind == "EVENT"_L1)
        return {false, false, true};
    if (engagementType == "INNOVATION_EXCHANGE"_L1 || engagementType == "HACKATHON"_L1)
        return {true, true, true};
    return {false, false, false};
}

QList<DiaOcupado> diasOcupados(const QList<QDateTime> &datas, const QString &engagementType,
                               const QString &kind)
{
    QList<QDate> dias;
    dias.reserve(datas.size());
    for (const QDateTime &d : datas)
        dias << soData(d);
    return diasOcupados(dias, engagementType, kind);
}

QList<DiaOcupado> diasOcupados(const QList<QDate> &dias, const QString &engagementType,
                               const QString &kind)
{
    const RegraDeOcupacao regra = RegraDeOcupacao::para(engagementType, kind);
    QList<QDate> eventos;
    for (const QDate &d : dias)
        if (d.isValid() && !eventos.contains(d))
            eventos << d;
    std::sort(eventos.begin(), eventos.end());
    if (eventos.isEmpty())
        return {};

    // QDate orders like the ISO text of the day, so the map keeps the days in key order.
    QMap<QDate, QList<PapelDoDia>> papeis;
    auto marcar = [&](const QDate &dia, PapelDoDia papel) {
        if (papel != PapelDoDia::evento && eventos.contains(dia))
            return;
        QList<PapelDoDia> &lista = papeis[dia];
        if (!lista.contains(papel))
            lista << papel;
    };
    for (const QDate &d : eventos) {
        marcar(d, PapelDoDia::evento);
        if (regra.comMontagem) {
            QDate antes = d.addDays(-1);
            while (isWeekend(antes))
                antes = antes.addDays(-1);
            marcar(antes, PapelDoDia::montagem);
        }
        if (regra.comDesmontagem) {
            QDate depois = d.addDays(1);
            while (isWeekend(depois))
                depois = depois.addDays(1);
            marcar(depois, PapelDoDia::desmontagem);
        }
    }
    QList<DiaOcupado> out;
    for (auto it = papeis.cbegin(); it != papeis.cend(); ++it)
        out << DiaOcupado{it.key(), it.value()};
    return out;
}
