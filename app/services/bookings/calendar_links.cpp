/*
 * Turns one appointment into the links that add it to Outlook or Google Calendar, and builds the
 * address of its ICS file. Timed appointments go through a single conversion from venue clock to
 * UTC, whose compact text is then reused for Outlook's dashed form and Google's interval. All-day
 * ones skip that conversion and carry plain dates with an exclusive end. Query values are encoded
 * as they are paired with their key, so the link builders only join finished pairs.
 */
#include "services/bookings/calendar_links.h"

#include "utils/url_encoding.h"
#include "utils/venue_clock.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

QStringList DadosDoCompromisso::convidadosValidos() const
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &raw : invitees) {
        const QString e = raw.trimmed().toLower();
        if (!e.contains(u'@') || !e.contains(u'.'))
            continue;
        if (std::any_of(e.begin(), e.end(), [](QChar c) { return c.isSpace(); }))
            continue;
        if (seen.contains(e))
            continue;
        seen.insert(e);
        out << e;
    }
    return out;
}

namespace CalendarLinks {

namespace {

QDateTime utcMoment(const DadosDoCompromisso &d, int somaMinutos)
{
    // An unreadable hour becomes 9 but the minutes still count, so "x:30" means 9:30; missing or
    // unreadable minutes become 0.
    const QStringList parts = d.start.split(u':');
    bool ok = false;
    int hour = parts.value(0).toInt(&ok);
    if (!ok)
        hour = 9;
    int minute = 0;
    if (parts.size() >= 2) {
        minute = parts[1].toInt(&ok);
        if (!ok)
            minute = 0;
    }
    // Hours and minutes beyond a day's range carry over instead of failing. The venue's
    // offset is its zone's on that day (three hours behind UTC for São Paulo).
    QDateTime t(d.date, QTime(0, 0), Qt::UTC);
    t = t.addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
    // One offset, read at noon UTC, serves the whole day. Subtracting it gives UTC: 14:30 at
    // -10800 seconds becomes 17:30, or 18:30 with 60 added minutes, and 22:30 lands on the next
    // UTC day.
    const int venueOffset = VenueClock::zone().offsetFromUtc(QDateTime(d.date, QTime(12, 0), Qt::UTC));
    return t.addSecs(-qint64(venueOffset) + qint64(somaMinutos) * 60);
}

QString pair(const char *key, const QString &value)
{
    return QString::fromLatin1(key) + u'=' + formComponent(value);
}

} // namespace

QString compactUtc(const DadosDoCompromisso &d, int somaMinutos)
{
    return utcMoment(d, somaMinutos).toString(QStringLiteral("yyyyMMdd'T'HHmm'00Z'"));
}

QString utcIso(const DadosDoCompromisso &d, int somaMinutos)
{
    const QString c = compactUtc(d, somaMinutos);
    // Cuts by position, so it depends on the exact layout of compactUtc: in "20250310T173000Z" the
    // "T" is at 8 and the hour starts at 9.
    return c.mid(0, 4) + u'-' + c.mid(4, 2) + u'-' + c.mid(6, 2) + u'T' + c.mid(9, 2) + u':'
        + c.mid(11, 2) + u':' + c.mid(13, 2) + u'Z';
}

QString soData(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QDate wholeDayEnd(const DadosDoCompromisso &d)
{
    // Without an end date the appointment lasts one day: 10 March ends on 11 March.
    return d.endDate.value_or(d.date).addDays(1);
}

QString intervaloGoogle(const DadosDoCompromisso &d)
{
    if (d.allDay)
        return soData(d.date) + u'/' + soData(wholeDayEnd(d));
    return compactUtc(d) + u'/' + compactUtc(d, d.minutes);
}

QString formComponent(const QString &value)
{
    return UrlEncoding::component(value).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

QString linkOutlook(const DadosDoCompromisso &d)
{
    const QString iso = QStringLiteral("yyyy-MM-dd");
    QStringList q;
    q << pair("path", QStringLiteral("/calendar/action/compose")) << pair("rru", QStringLiteral("addevent"))
      << pair("subject", d.title);
    if (d.allDay) {
        q << pair("startdt", d.date.toString(iso)) << pair("enddt", wholeDayEnd(d).toString(iso))
          << pair("allday", QStringLiteral("true"));
    } else {
        q << pair("startdt", utcIso(d)) << pair("enddt", utcIso(d, d.minutes));
    }
    if (d.description && !d.description->isEmpty())
        q << pair("body", *d.description);
    q << pair("location", QStringLiteral("Orvela"));
    if (const QStringList to = d.convidadosValidos(); !to.isEmpty())
        q << pair("to", to.join(u','));
    return QString::fromLatin1(kOutlookBase) + QStringLiteral("/calendar/0/deeplink/compose?") + q.join(u'&');
}

QString linkGoogle(const DadosDoCompromisso &d)
{
    QStringList q;
    q << pair("action", QStringLiteral("TEMPLATE")) << pair("text", d.title) << pair("dates", intervaloGoogle(d));
    if (d.description && !d.description->isEmpty())
        q << pair("details", *d.description);
    q << pair("location", QStringLiteral("Orvela"));
    if (const QStringList add = d.convidadosValidos(); !add.isEmpty())
        q << pair("add", add.join(u','));
    return QString::fromLatin1(kGoogleBase) + QStringLiteral("/calendar/render?") + q.join(u'&');
}

QString icsAddress(const QString &baseUrl, const QString &bookingId)
{
    // The path brings its own leading slash, so `baseUrl` has to come without a trailing one.
    return baseUrl + QStringLiteral("/api/calendar/booking/") + UrlEncoding::component(bookingId)
        + QStringLiteral(".ics");
}

} // namespace CalendarLinks
