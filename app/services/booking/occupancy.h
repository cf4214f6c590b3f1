#pragma once

#include "models/booking_enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

class Booking;

// Which halves of a day are taken. The morning runs 09:00 to 13:00, the afternoon
// 13:00 to 17:00.
struct PeriodosOcupados
{
    bool manha = false;
    bool tarde = false;

    static const PeriodosOcupados diaInteiro;
    bool operator==(const PeriodosOcupados &other) const = default;
};

// Whole hours of a "HH:mm" text: the part before the first ":" (0 when it is no number).
int hourOf(const QString &time);
// The part after the first ":" when there is one and it is a number, else 0.
int minuteOf(const QString &time);
// A service's "HH:mm" (or "HH") as a time of day; nothing when either part is no number
// or out of range ("24:00", "9:75"), so a bad value is never sent on as "-1:-1".
std::optional<QTime> serviceTime(const QString &time);
bool isWeekend(const QDate &day);

// Events, Innovation Exchanges and Hackathons take the whole day whatever their hours.
bool ocupaODiaInteiro(const QString &engagementType, const QString &kind);
bool ocupaODiaInteiro(const Booking &booking);

int durationHours(VisitDuration duration);

PeriodosOcupados periodosDe(const QString &startTime, VisitDuration duration, const QString &kind,
                            const QString &engagementType);
PeriodosOcupados periodosDe(const Booking &booking);

// The calendar date a booking is on. The service writes dates as midnight UTC; the day
// is read in the zone the text carried, so it is the same day in every local zone.
QDate bookingDay(const QDateTime &date);
QDate bookingDay(const Booking &booking);

// Roles of an occupied day, in display order.
enum class PapelDoDia { montagem, evento, desmontagem };

QString dayRoleText(PapelDoDia roleKey); // "PapelDoDia.montagem"
// English source label; callers translate.
const char *rotuloDoPapel(PapelDoDia roleKey);

struct RegraDeOcupacao
{
    bool comMontagem = false;
    bool comDesmontagem = false;
    bool diaInteiro = false;

    static RegraDeOcupacao forType(const QString &engagementType, const QString &kind);
};

struct DiaOcupado
{
    QDate day;
    QList<PapelDoDia> papeis; // in the order they were added

    // The day at UTC midnight.
    QDateTime data() const { return QDateTime(day, QTime(0, 0), Qt::UTC); }
    bool operator==(const DiaOcupado &other) const = default;
};

// The calendar date of a date-time, as its own zone reads it.
QDate soData(const QDateTime &date);

// For the days of one booking: which days it occupies and in which role (set-up, event
// day, tear-down), ordered by day. Repeated days count once.
QList<DiaOcupado> diasOcupados(const QList<QDateTime> &dates, const QString &engagementType,
                               const QString &kind);
QList<DiaOcupado> diasOcupados(const QList<QDate> &days, const QString &engagementType,
                               const QString &kind);
