#pragma once

// What the watch's Alerts and Your day faces and its menu read from the service: the
// latest notifications, the four counters of the day and the signed-in account's
// roles. Each reply is read here once; the faces only show the fields.

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One alert. A field of the wrong type reads as absent: the face still shows the alert
// (untitled, unread), as it does for an entry that is no map at all.
struct WatchNotice
{
    QString title;
    bool isRead = false; // only a JSON true counts
    std::optional<QDateTime> createdAt;

    static WatchNotice fromJson(const QJsonObject &json);
    // The "avisos" list of the reply: absent or null is no alert; anything else that is
    // no list throws DecodeError, so the alerts already shown stay.
    static QList<WatchNotice> listOf(const QJsonObject &reply);
};

// The Your day face's counters. A counter that is not a whole number (a text, 1.5)
// counts 0.
struct WatchSummary
{
    int freeRooms = 0; // "livres"
    int meetings = 0;  // "reunioes"
    int waiting = 0;   // "aguardam"
    int people = 0;    // "pessoas"

    static WatchSummary fromJson(const QJsonObject &json);
};

// The account the watch acts for: every role it holds and the one it acts in now.
struct WatchProfile
{
    QStringList roles; // non-text entries in their text form
    std::optional<QString> role;

    static WatchProfile fromJson(const QJsonObject &json);
    // The account of an /api/auth/me reply: its "user" map, else the reply itself when
    // it has no "user" key; none when "user" holds anything but a map.
    static std::optional<WatchProfile> ofReply(const QJsonObject &reply);
};

// The watch's reads, each returning its record; failures are raised as by the API client.
namespace WatchReads {
QCoro::Task<QList<WatchNotice>> notices();
QCoro::Task<WatchSummary> summary();
QCoro::Task<std::optional<WatchProfile>> profile();
} // namespace WatchReads
