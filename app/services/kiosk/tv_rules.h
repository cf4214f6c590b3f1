#pragma once

#include "models/room_booking.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The wall TV's data rules, free of widgets: the week of the clock value, the derived
// lists of engagements and room bookings, the scene list and its advance, and the
// "now" marks. Days are calendar dates (QDate), so a week or a day count never slips
// by an hour where the clocks change.
namespace Tv {

enum class Scene { semana, hoje, filme, proximos, salas };
QString sceneName(Scene currentScene);

inline constexpr int kSceneMs = 12'000;
inline constexpr int kFilmSceneMs = 30'000;
inline constexpr int kClockMs = 10'000;
inline constexpr int kReloadMs = 60'000;

// The calendar date written in an engagement's "date" (ISO date or date-time); the
// written year, month and day, never moved through another zone.
std::optional<QDate> calendarDate(const QJsonObject &entry);

// Monday and Sunday of the week of `day`.
QDate weekStart(const QDate &day);
QDate weekEnd(const QDate &day);

// The TV's data and the clock value; every list below is computed afresh from it.
struct TvData
{
    QList<QJsonObject> engagements;
    QList<QJsonObject> roomBookings;
    QDateTime agora;       // the clock value
    QString hoje;          // today's date text ("yyyy-MM-dd"), from the live clock

    QList<QJsonObject> ofWeek() const;
    QList<QJsonObject> outsideWeek() const;
    QList<QJsonObject> ofToday() const;
    QList<QJsonObject> salasHoje() const;
    // Monday to Friday of the clock value's week, each day's engagements sorted by start.
    QMap<QDate, QList<QJsonObject>> semanaPorDia() const;
    int clientesNaSemana() const;
    QList<Scene> scenesWithContent() const;
    // The room's entries of today, sorted by start text.
    QList<QJsonObject> todayRoom(RoomType room) const;
};

// The advance from `current` through `list`: the next scene and whether the advance
// counter goes up.
struct Advance
{
    Scene currentScene;
    bool account;
};
Advance nextSceneAfter(const QList<Scene> &list, Scene current);

// Whether an engagement of today is under way at the clock value; its length comes
// from "duration" (three hours when missing or unknown).
bool isHappening(const QJsonObject &engagement, const QString &hoje, const QDateTime &agora);
int durationMinutes(const QJsonValue &duration);
// Whether a room booking spans the clock value's minute.
bool coversMoment(const QJsonObject &roomBooking, const QDateTime &agora);

// Whole calendar days from `from` to `to`.
qint64 daysBetween(const QDate &from, const QDate &to);
// The coming-up note: "Tomorrow", "in %s days" up to a week ahead, else empty.
QString comingNote(const QJsonObject &entry, const QDate &today);

// "AGILE_SPACE" as "AGILE SPACE".
QString roomText(const QJsonObject &roomBooking);
QString titleOf(const QJsonObject &entry);

} // namespace Tv
