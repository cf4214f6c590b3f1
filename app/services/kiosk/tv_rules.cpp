/*
 * Derives what the wall TV shows from one TvData value: lists by week, day and room, then the
 * scenes that have something to show, then the step to the next scene. Week lists follow the date
 * of agora, while today's lists compare date text with hoje, so both must be set before any list
 * is read. scenesWithContent builds on those lists, and its result is what nextSceneAfter walks
 * through. The free functions judge or word a single entry.
 */
#include "services/kiosk/tv_rules.h"

#include "l10n/l10n.h"
#include "services/kiosk/kiosk_rules.h"
#include "services/rooms/room_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace Tv {

namespace {

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

void sortByStart(QList<QJsonObject> &list)
{
    std::stable_sort(list.begin(), list.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return text(a, "startTime") < text(b, "startTime");
    });
}

struct DurationRow
{
    const char *name;
    int minutes;
};
constexpr DurationRow kDurations[] = {{"ONE_HOUR", 60},    {"TWO_HOURS", 120},  {"THREE_HOURS", 180},
                                      {"FOUR_HOURS", 240}, {"FIVE_HOURS", 300}, {"SIX_HOURS", 360},
                                      {"SEVEN_HOURS", 420}, {"EIGHT_HOURS", 480}};
// Used for a missing or unknown duration name.
constexpr int kDefaultDuration = 180;

} // namespace

QString sceneName(Scene currentScene)
{
    // Indexed by the enum's value, so the names must stay in the order of Scene.
    static const char *const names[] = {"semana", "hoje", "filme", "proximos", "salas"};
    return QString::fromLatin1(names[static_cast<int>(currentScene)]);
}

std::optional<QDate> calendarDate(const QJsonObject &entry)
{
    // Only the written calendar date counts: "2026-03-09", "2026-03-09T00:00:00.000Z"
    // and "2026-03-09T23:30:00-03:00" are all the 9th.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:$|[T ])"));
    const auto m = iso.match(text(entry, "date"));
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks digits only; a date such as 2026-02-30 matches it and is refused here.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QDate weekStart(const QDate &day)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday moves back two days, a
    // Sunday six, and a Monday stays.
    return day.addDays(1 - day.dayOfWeek());
}

QDate weekEnd(const QDate &day)
{
    return weekStart(day).addDays(6);
}

QList<QJsonObject> TvData::ofWeek() const
{
    const QDate first = weekStart(agora.date());
    const QDate last = weekEnd(agora.date());
    QList<QJsonObject> out;
    for (const QJsonObject &e : engagements)
        if (const auto d = calendarDate(e); d && *d >= first && *d <= last)
            out << e;
    return out;
}

QList<QJsonObject> TvData::outsideWeek() const
{
    const QDate last = weekEnd(agora.date());
    QList<QJsonObject> out;
    for (const QJsonObject &e : engagements)
        if (const auto d = calendarDate(e); d && *d > last)
            out << e;
    return out;
}

QList<QJsonObject> TvData::ofToday() const
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : engagements)
        if (text(e, "date") == hoje)
            out << e;
    return out;
}

QList<QJsonObject> TvData::salasHoje() const
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : roomBookings)
        if (text(r, "date") == hoje)
            out << r;
    return out;
}

QMap<QDate, QList<QJsonObject>> TvData::semanaPorDia() const
{
    const QDate monday = weekStart(agora.date());
    QMap<QDate, QList<QJsonObject>> out;
    // All five days are put in first: a day without engagements keeps an empty list, and the
    // contains test below then drops weekends and other weeks.
    for (int i = 0; i < 5; ++i)
        out.insert(monday.addDays(i), {});
    for (const QJsonObject &e : engagements)
        if (const auto d = calendarDate(e); d && out.contains(*d))
            out[*d] << e;
    for (auto it = out.begin(); it != out.end(); ++it)
        sortByStart(*it);
    return out;
}

int TvData::clientesNaSemana() const
{
    QSet<QString> names;
    for (const QJsonObject &e : ofWeek()) {
        // Titles that differ only in case or outer spaces count once, and blank ones not at all.
        const QString t = titleOf(e).trimmed().toLower();
        if (!t.isEmpty())
            names.insert(t);
    }
    return int(names.size());
}

QList<Scene> TvData::scenesWithContent() const
{
    QList<Scene> out;
    if (!ofWeek().isEmpty())
        out << Scene::semana;
    const bool salas = !salasHoje().isEmpty();
    if (!ofToday().isEmpty() || salas)
        out << Scene::hoje;
    // The film is added unconditionally, so the list is never empty, which nextSceneAfter relies
    // on.
    out << Scene::filme;
    if (!outsideWeek().isEmpty())
        out << Scene::proximos;
    if (salas)
        out << Scene::salas;
    return out;
}

QList<QJsonObject> TvData::todayRoom(RoomType room) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &r : salasHoje())
        if (text(r, "room") == Rooms::roomCode(room))
            out << r;
    sortByStart(out);
    return out;
}

Advance nextSceneAfter(const QList<Scene> &list, Scene current)
{
    // With one scene there is nowhere to go: the same scene comes back and the counter stays put.
    if (list.size() == 1)
        return {list.constFirst(), false};
    // A scene that has left the list gives -1, so the next index is 0 and the round restarts at
    // the first scene. From the last of four, (3 + 1) % 4 wraps to 0 as well. An empty list would
    // divide by zero.
    const qsizetype at = list.indexOf(current);
    return {list[(at + 1) % list.size()], true};
}

int durationMinutes(const QJsonValue &duration)
{
    const QString name = duration.toString();
    for (const auto &row : kDurations)
        if (name == QLatin1String(row.name))
            return row.minutes;
    return kDefaultDuration;
}

bool isHappening(const QJsonObject &engagement, const QString &hoje, const QDateTime &agora)
{
    if (text(engagement, "date") != hoje)
        return false;
    const QStringList parts = text(engagement, "startTime").split(u':');
    if (parts.size() < 2)
        return false;
    // "14:30" is minute 870; with "TWO_HOURS" the engagement is under way from 870 up to, but not
    // including, 990. Anything after the minutes part is ignored.
    const int start = parts[0].toInt() * 60 + parts[1].toInt();
    const int now = Kiosk::minuteOfDay(agora);
    return start <= now && now < start + durationMinutes(engagement.value(QLatin1String("duration")));
}

bool coversMoment(const QJsonObject &roomBooking, const QDateTime &agora)
{
    const auto minutes = [&](const char *key) {
        // A missing time counts as midnight: without an end nothing is covered, and without a
        // start the booking runs from 00:00.
        return Kiosk::minutesOf(roomBooking.contains(QLatin1String(key)) ? text(roomBooking, key)
                                                                        : QStringLiteral("00:00"));
    };
    const int now = Kiosk::minuteOfDay(agora);
    return minutes("startTime") <= now && now < minutes("endTime");
}

qint64 daysBetween(const QDate &from, const QDate &to)
{
    return from.daysTo(to);
}

QString comingNote(const QJsonObject &entry, const QDate &today)
{
    const auto d = calendarDate(entry);
    if (!d)
        return {};
    const qint64 days = daysBetween(today, *d);
    // Today, past days and anything beyond a week get no note; the seventh day still reads "in 7
    // days".
    if (days < 1 || days > 7)
        return {};
    if (days == 1)
        return L10n::get(QStringLiteral("Tomorrow"));
    return L10n::trArgs(QStringLiteral("in %s days"), {days});
}

QString roomText(const QJsonObject &roomBooking)
{
    return text(roomBooking, "room").replace(u'_', u' ');
}

QString titleOf(const QJsonObject &entry)
{
    const QJsonValue v = entry.value(QLatin1String("title"));
    if (v.isString())
        return v.toString();
    // A missing or null title becomes empty text, which clientesNaSemana then skips.
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isDouble())
        return QString::number(v.toDouble());
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Lists and objects are shown as compact JSON; QJsonDocument is built from one or the other,
    // hence the two cases.
    const QJsonDocument doc = v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

} // namespace Tv
