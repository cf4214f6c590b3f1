/*
 * Groups agenda blocks into days, words durations, dates and problem codes, and converts times and
 * dates to text and back. The functions share no changing state; two fixed lists are built once
 * and reused. Unreadable input gets a fallback instead of an exception, while roomOf() and
 * invitationLink() answer with an empty optional that the caller has to check.
 */
#include "agenda_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/room_booking.h"

#include <QJsonValue>

namespace AgendaRules {

// Integer division splits the minutes: 135 gives 2 and 15, so "2h 15"; 120 gives "2h" and 45 gives
// "45 min". Zero takes the minutes form.
QString durationText(int minutes)
{
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    if (hours == 0)
        return L10n::trArgs(QStringLiteral("%s min"), {rest});
    if (rest == 0)
        return L10n::trArgs(QStringLiteral("%sh"), {hours});
    return L10n::trArgs(QStringLiteral("%sh %s"), {hours, rest});
}

namespace {
// A null date becomes the text "null", while a missing key, an array or an object becomes an empty
// string, so blocks of these two kinds land in different groups.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull())
        return QStringLiteral("null");
    return {};
}
} // namespace

QList<AgendaDay> groupByDay(const QJsonArray &blocks)
{
    QList<AgendaDay> days;
    for (const QJsonValue &v : blocks) {
        const QString data = textOf(v.toObject().value(QStringLiteral("date")));
        // Searching all groups, not just the last, merges blocks that are not adjacent: dates A,
        // B, A give A with two blocks, then B.
        auto it = std::find_if(days.begin(), days.end(), [&](const AgendaDay &d) { return d.data == data; });
        if (it == days.end())
            days.append({data, QJsonArray{v}});
        else
            it->agendaBlocks.append(v);
    }
    return days;
}

QString dayLabel(const QString &data)
{
    const QDate d = QDate::fromString(data, Qt::ISODate);
    if (!d.isValid())
        return data;
    return DateFormat::format(d, QStringLiteral("EEEE, MMM d"));
}

QString problemText(const QString &code)
{
    static const QList<QPair<QString, QString>> kTexts = {
        {QStringLiteral("HORA_INVALIDA"), QStringLiteral("Invalid time.")},
        {QStringLiteral("FIM_ANTES_DO_INICIO"), QStringLiteral("The block ends before it starts.")},
        {QStringLiteral("FORA_DO_EXPEDIENTE"), QStringLiteral("Outside opening hours (08:00–19:00).")},
        {QStringLiteral("SEM_TITULO"), QStringLiteral("Every block needs a name.")},
        {QStringLiteral("MUITO_CURTO"), QStringLiteral("A block needs at least 15 minutes.")},
    };
    for (const auto &[known, text] : kTexts)
        if (known == code)
            return L10n::tr(text);
    return code;
}

// Hour and minute fall back separately: "25:30" gives 09:30, "14:75" gives 14:00 and "7" gives
// 07:00.
QTime timeOf(const QString &text)
{
    const int colon = text.indexOf(u':');
    bool ok = false;
    int h = (colon < 0 ? text : text.left(colon)).toInt(&ok);
    if (!ok)
        h = 9;
    int m = 0;
    if (colon >= 0) {
        m = text.mid(colon + 1).toInt(&ok);
        if (!ok)
            m = 0;
    }
    // A time picker cannot start outside a day; out-of-range parts fall back alike.
    if (h < 0 || h > 23)
        h = 9;
    if (m < 0 || m > 59)
        m = 0;
    return QTime(h, m);
}

QString timeText(const QTime &timeOfDay)
{
    return QStringLiteral("%1:%2").arg(timeOfDay.hour(), 2, 10, QLatin1Char('0')).arg(timeOfDay.minute(), 2, 10, QLatin1Char('0'));
}

QString toIso(const QDate &data)
{
    return QStringLiteral("%1-%2-%3")
        .arg(data.year(), 4, 10, QLatin1Char('0'))
        .arg(data.month(), 2, 10, QLatin1Char('0'))
        .arg(data.day(), 2, 10, QLatin1Char('0'));
}

QString defaultDay(const QJsonArray &blocks, const QDate &today)
{
    if (!blocks.isEmpty()) {
        const QJsonValue d = blocks.first().toObject().value(QStringLiteral("date"));
        if (d.isString())
            return d.toString();
    }
    return toIso(today);
}

const QStringList &salas()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList kRooms = [] {
        QStringList out;
        for (const RoomType room : RoomBooking::rooms())
            out << RoomBooking::code(room);
        return out;
    }();
    return kRooms;
}

std::optional<QString> roomOf(const QJsonValue &room)
{
    if (room.isString() && salas().contains(room.toString()))
        return room.toString();
    return std::nullopt;
}

std::optional<QString> invitationLink(const QString &baseUrl, const QString &path)
{
    // The size test has to come first, because it keeps at(0) and at(1) in range; a lone "/" is
    // therefore refused too.
    if (path.size() < 2 || path.at(0) != u'/' || path.at(1) == u'/' || path.contains(u'\\'))
        return std::nullopt;
    // Control characters, the space and DEL are refused, not encoded.
    for (const QChar c : path)
        if (c.unicode() < 0x21 || c.unicode() == 0x7F)
            return std::nullopt;
    QString base = baseUrl;
    // The path brings its own "/", so trailing ones on the base would double it. A base of slashes
    // alone ends up empty and gives nothing.
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        return std::nullopt;
    return base + path;
}

} // namespace AgendaRules
