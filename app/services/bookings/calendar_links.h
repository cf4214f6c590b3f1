#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// One appointment as the web calendars and the booking's ICS file receive it. Times are
// the venue's wall clock; the links turn them into UTC.
struct DadosDoCompromisso
{
    QString title;
    std::optional<QString> description;
    QString location;
    QDate date;
    QString start;     // "HH:mm" venue time
    int minutes = 0;   // length of a timed appointment
    bool allDay = false;
    std::optional<QDate> endDate;
    QStringList invitees;

    // The invitees that are usable addresses: trimmed, lower-cased, with "@" and "." and
    // no blank; the first of equal entries kept, in list order.
    QStringList convidadosValidos() const;
};

namespace CalendarLinks {

inline constexpr const char *kOutlookBase = "https://outlook.office.com";
inline constexpr const char *kGoogleBase = "https://calendar.google.com";

// The appointment's date at its start time (hour 9 when it does not read), plus
// `somaMinutos`, in UTC, written "yyyyMMddTHHmm00Z".
QString compactUtc(const DadosDoCompromisso &d, int somaMinutos = 0);
// The same moment as "yyyy-MM-ddTHH:mm:ssZ".
QString utcIso(const DadosDoCompromisso &d, int somaMinutos = 0);
// "yyyyMMdd".
QString soData(const QDate &date);
// The exclusive end day of an all-day appointment.
QDate wholeDayEnd(const DadosDoCompromisso &d);
// Google's "dates" value.
QString intervaloGoogle(const DadosDoCompromisso &d);

QString linkOutlook(const DadosDoCompromisso &d);
QString linkGoogle(const DadosDoCompromisso &d);

// A query value as a form component: blank as "+", every other reserved byte as %XX.
QString formComponent(const QString &value);

// Where the service serves the booking's ICS file (the id is encoded).
QString icsAddress(const QString &baseUrl, const QString &bookingId);

} // namespace CalendarLinks
