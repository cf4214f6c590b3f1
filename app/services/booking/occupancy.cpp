/*
 * Turns a booking's start, length and type into the parts of a day and the calendar days it takes.
 * Period questions go through periodosDe, where a whole-day type settles the answer before the
 * start text is looked at. Day questions go through diasOcupados, which asks
 * RegraDeOcupacao::forType whether set-up and tear-down days are added around the event days. The
 * Booking overloads unpack their fields and call the plain-value versions, so both give the same
 * answer.
 */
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

std::optional<QTime> serviceTime(const QString &time)
{
    const QStringList parts = time.trimmed().split(u':');
    // "9" gives 09:00, while "9:" and "9:30:00" give nothing: an empty second part is no number,
    // and a third part is refused.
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
    // Relies on the enum's underlying values: value 0 is one hour, value 1 two hours.
    return static_cast<int>(duration) + 1;
}

PeriodosOcupados periodosDe(const QString &startTime, VisitDuration duration, const QString &kind,
                            const QString &engagementType)
{
    if (ocupaODiaInteiro(engagementType, kind))
        return PeriodosOcupados::diaInteiro;
    const int h = hourOf(startTime);
    const int d = durationHours(duration);
    // Each half is an overlap test on whole hours, against 9 to 13 and 13 to 17. A start of 11:30
    // with d = 3 gives h = 11 and an end of 14, past both 9 and 13, so both halves are taken; with
    // d = 2 the end is 13 and only the morning is.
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

QString dayRoleText(PapelDoDia roleKey)
{
    // Indexed by the enum value, so the names must stay in PapelDoDia's declared order.
    static const char *const names[] = {"montagem", "evento", "desmontagem"};
    return "PapelDoDia."_L1 + QLatin1StringView(names[static_cast<int>(roleKey)]);
}

const char *rotuloDoPapel(PapelDoDia roleKey)
{
    switch (roleKey) {
    case PapelDoDia::montagem:
        return "Setup";
    case PapelDoDia::evento:
        return "Event day";
    case PapelDoDia::desmontagem:
        return "Teardown";
    }
    return "";
}

RegraDeOcupacao RegraDeOcupacao::forType(const QString &engagementType, const QString &kind)
{
    // Tested first, so an EVENT gets no set-up or tear-down day even when its engagement type is
    // HACKATHON.
    if (kind == "EVENT"_L1)
        return {false, false, true};
    if (engagementType == "INNOVATION_EXCHANGE"_L1 || engagementType == "HACKATHON"_L1)
        return {true, true, true};
    return {false, false, false};
}

QList<DiaOcupado> diasOcupados(const QList<QDateTime> &dates, const QString &engagementType,
                               const QString &kind)
{
    QList<QDate> days;
    days.reserve(dates.size());
    for (const QDateTime &d : dates)
        days << soData(d);
    return diasOcupados(days, engagementType, kind);
}

QList<DiaOcupado> diasOcupados(const QList<QDate> &days, const QString &engagementType,
                               const QString &kind)
{
    const RegraDeOcupacao rule = RegraDeOcupacao::forType(engagementType, kind);
    QList<QDate> events;
    for (const QDate &d : days)
        if (d.isValid() && !events.contains(d))
            events << d;
    std::sort(events.begin(), events.end());
    if (events.isEmpty())
        return {};

    // QDate orders like the ISO text of the day, so the map keeps the days in key order.
    QMap<QDate, QList<PapelDoDia>> papeis;
    auto markRole = [&](const QDate &day, PapelDoDia roleKey) {
        // An event day keeps its event role alone; a set-up or tear-down that falls on one is
        // dropped.
        if (roleKey != PapelDoDia::evento && events.contains(day))
            return;
        QList<PapelDoDia> &itemList = papeis[day];
        if (!itemList.contains(roleKey))
            itemList << roleKey;
    };
    // Events are walked in date order. For a hackathon on a Monday and a Wednesday, Tuesday first
    // gets the tear-down, then the set-up, and holds both; Monday's own set-up steps back over the
    // weekend to Friday.
    for (const QDate &d : events) {
        markRole(d, PapelDoDia::evento);
        if (rule.comMontagem) {
            QDate dayBefore = d.addDays(-1);
            while (isWeekend(dayBefore))
                dayBefore = dayBefore.addDays(-1);
            markRole(dayBefore, PapelDoDia::montagem);
        }
        if (rule.comDesmontagem) {
            QDate dayAfter = d.addDays(1);
            while (isWeekend(dayAfter))
                dayAfter = dayAfter.addDays(1);
            markRole(dayAfter, PapelDoDia::desmontagem);
        }
    }
    QList<DiaOcupado> out;
    for (auto it = papeis.cbegin(); it != papeis.cend(); ++it)
        out << DiaOcupado{it.key(), it.value()};
    return out;
}
