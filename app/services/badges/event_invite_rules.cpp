/*
 * Turns the strings of an event reply into display text and web-calendar links. Dates and hours
 * stay text from end to end: the label functions parse a date only to format it, and the link
 * builders splice the strings directly. Both link builders share one query writer, so their values
 * get the same form encoding. Input that cannot be used gives an empty string, the raw text or no
 * link, depending on the function.
 */
#include "services/badges/event_invite_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/areas/approval_areas.h"
#include "utils/machine_date.h"
#include "utils/url_encoding.h"

EventAgendaBlock EventAgendaBlock::fromJson(const QJsonObject &json)
{
    // Aggregate initialisation: the values must stay in the member order of the struct. A missing
    // key or a value that is not a string becomes an empty string, so a partial block is still
    // built.
    return {json.value(QStringLiteral("date")).toString(), json.value(QStringLiteral("startTime")).toString(),
            json.value(QStringLiteral("endTime")).toString(), json.value(QStringLiteral("title")).toString(),
            json.value(QStringLiteral("ownerArea")).toString()};
}

namespace EventInviteRules {

namespace {

const QString kGoogleBase = QStringLiteral("https://calendar.google.com/calendar/render");
const QString kOutlookBase = QStringLiteral("https://outlook.office.com/calendar/0/action/compose");
const QString kDash = QStringLiteral(" – ");

QDate readDate(const QString &text)
{
    // Only the first ten characters count, so "2025-03-04T09:00" is read as "2025-03-04".
    return MachineDate::date().parse(text.left(10));
}

std::optional<QString> stamp(const QString &day, const QString &hour)
{
    // The colon is the only test made here; an empty hour fails it, and the day is not checked.
    if (!hour.contains(u':'))
        return std::nullopt;
    // Drops the separators and adds the seconds: "2025-03-04" with "09:30" becomes
    // "20250304T093000".
    return QString(day).remove(u'-') + u'T' + QString(hour).remove(u':') + QStringLiteral("00");
}

QString query(const QList<QPair<QString, QString>> &items)
{
    QString out;
    for (const auto &[key, value] : items)
        out += (out.isEmpty() ? u'?' : u'&') + key + u'=' + formComponent(value);
    return out;
}

} // namespace

QString dayLabel(const QString &date, const QString &endDate)
{
    const QDate first = readDate(date);
    if (!first.isValid())
        return {};
    const QDate last = readDate(endDate);
    // An end day that is unreadable or equal to the first falls through to the single-day form.
    if (last.isValid() && last != first)
        return DateFormat::format(first, QStringLiteral("EEE, MMM d")) + kDash
               + DateFormat::format(last, QStringLiteral("EEE, MMM d, yyyy"));
    return DateFormat::format(first, QStringLiteral("EEEE, MMMM d, yyyy"));
}

QString hoursLabel(const QString &start, const QString &end)
{
    if (start.isEmpty())
        return {};
    return end.isEmpty() ? start : start + kDash + end;
}

QList<EventAgendaDay> groupAgenda(const QList<EventAgendaBlock> &blocks)
{
    QList<EventAgendaDay> days;
    for (const EventAgendaBlock &b : blocks) {
        // Searches all the days opened so far, not just the last, so days arriving as A, B, A give
        // A with two blocks, then B. Dates are compared as raw text, without parsing.
        auto it = std::find_if(days.begin(), days.end(), [&](const EventAgendaDay &d) { return d.date == b.date; });
        if (it == days.end())
            days.append({b.date, {b}});
        else
            it->blocks.append(b);
    }
    return days;
}

QString agendaDayHeading(const QString &date)
{
    const QDate d = readDate(date);
    return d.isValid() ? DateFormat::format(d, QStringLiteral("EEEE, MMM d")) : date;
}

QString areaLabelSource(const QString &ownerArea)
{
    const auto area = AreaAprovacaoX::doApi(ownerArea);
    return area ? QString::fromUtf8(infoOf(*area).label) : QString();
}

std::optional<QString> googleLink(const EventTimes &e)
{
    const auto start = stamp(e.date, e.startTime);
    // Without an end day or hour the start's own is used, which makes an entry of no length. An
    // end hour that is given but has no colon suppresses the link.
    const auto end = stamp(e.endDate.value_or(e.date), e.endTime.value_or(e.startTime));
    if (!start || !end)
        return std::nullopt;
    return kGoogleBase + query({{QStringLiteral("action"), QStringLiteral("TEMPLATE")},
                                {QStringLiteral("text"), e.title},
                                {QStringLiteral("dates"), *start + u'/' + *end},
                                {QStringLiteral("details"), QString::fromUtf8(kVenueLine)}});
}

std::optional<QString> outlookLink(const EventTimes &e)
{
    if (!e.startTime.contains(u':'))
        return std::nullopt;
    // Unlike the Google stamp, the separators stay: "2025-03-04T09:30:00".
    return kOutlookBase
           + query({{QStringLiteral("subject"), e.title},
                    {QStringLiteral("startdt"), e.date + u'T' + e.startTime + QStringLiteral(":00")},
                    {QStringLiteral("enddt"), e.endDate.value_or(e.date) + u'T' + e.endTime.value_or(e.startTime)
                                                  + QStringLiteral(":00")},
                    {QStringLiteral("body"), QString::fromUtf8(kVenueLine)}});
}

bool isNotFound(const QString &failureText)
{
    return failureText.contains(QStringLiteral("404")) || failureText.toLower().contains(QStringLiteral("not found"));
}

QString formComponent(const QString &value)
{
    // The replacement must follow the encoding; done first, the plus signs standing for blanks
    // would be encoded themselves.
    return UrlEncoding::component(value).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

} // namespace EventInviteRules
