/*
 * Answers a signed-in caller's notification requests and sends events out to users. Listing,
 * marking and deleting all work on the one list in ServiceState, narrowed by the same owner test,
 * so a person reaches their own records alone. addNotification puts a new record at the front of
 * that list and then pushes it through emitEvent, the outlet that booking events use too. Each
 * successful reply carries the unread count, so a client can refresh its counter without a second
 * request.
 */
#include "service_state.h"

#include <QJsonArray>

#include <algorithm>

namespace standin::detail {

namespace {

// A larger limit is cut down to this without an error: limit=500 gives a page of at most 100.
constexpr int kMaxNotificationPage = 100;

bool mine(const Caller &c, const QJsonObject &n)
{
    return n.value(QStringLiteral("userId")).toString() == c.user->id;
}

// A record without an isRead key counts as unread, because toBool() falls back to false.
int unreadOf(const ServiceState &s, const Caller &c)
{
    return int(std::count_if(s.notifications.begin(), s.notifications.end(), [&](const QJsonObject &n) {
        return mine(c, n) && !n.value(QStringLiteral("isRead")).toBool();
    }));
}

// An absent key gives the fallback; a key that is present but negative or not a number gives
// nullopt, so the caller can tell a default from a mistake.
std::optional<int> notificationParam(const QUrlQuery &q, const QString &key, int fallback)
{
    if (!q.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int v = q.queryItemValue(key).toInt(&ok);
    return ok && v >= 0 ? std::optional<int>(v) : std::nullopt;
}

HttpResponse listNotifications(ServiceState &s, const HttpRequest &r, const Caller &c)
{
    const QUrlQuery q = r.query();
    std::optional<bool> isRead;
    if (q.hasQueryItem(QStringLiteral("isRead"))) {
        const QString v = q.queryItemValue(QStringLiteral("isRead"));
        if (v != u"true" && v != u"false")
            return errorReply(400, QStringLiteral("isRead must be true or false"));
        isRead = v == u"true";
    }
    const auto limit = notificationParam(q, QStringLiteral("limit"), 20);
    const auto offset = notificationParam(q, QStringLiteral("offset"), 0);
    if (!limit || !offset)
        return errorReply(400, QStringLiteral("limit and offset must be whole numbers"));

    QList<QJsonObject> matching;
    for (const QJsonObject &n : s.notifications)
        if (mine(c, n) && (!isRead || n.value(QStringLiteral("isRead")).toBool() == *isRead))
            matching << n;
    // The stamps are compared as text, which is time order as long as they share one format. The
    // stable sort leaves equal stamps in list order, where addNotification has put the newer one
    // first.
    std::stable_sort(matching.begin(), matching.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QStringLiteral("createdAt")).toString() > b.value(QStringLiteral("createdAt")).toString();
    });
    QJsonArray page;
    // With 45 matches, offset 40 and limit 20, the end is min(45, 60) = 45: five records go out
    // and hasMore is false.
    const int end = std::min<int>(matching.size(), *offset + std::min(*limit, kMaxNotificationPage));
    for (int i = *offset; i < end; ++i)
        page.append(matching[i]);
    // The total follows the isRead filter, but unreadCount covers the caller's whole list whatever
    // the filter.
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("notifications"), page},
                                               {QStringLiteral("unreadCount"), unreadOf(s, c)},
                                               {QStringLiteral("total"), int(matching.size())},
                                               {QStringLiteral("hasMore"), end < matching.size()}});
}

} // namespace

void ServiceState::emitEvent(const QString &userId, const QString &type, const QJsonObject &data)
{
    if (onEvent && !userId.isEmpty())
        onEvent(userId, QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("data"), data}});
}

void ServiceState::emitBookingEvent(const QString &type, const QJsonObject &booking)
{
    if (!onEvent)
        return;
    const QString owner = booking.value(QStringLiteral("createdById")).toString();
    // The owner comes first, and the contains() test keeps an owner who is also a reviewer from
    // getting the event twice.
    QStringList to{owner};
    for (const UserRecord &u : std::as_const(users))
        if (u.holdsReviewerRole() && !to.contains(u.id))
            to << u.id;
    for (const QString &id : std::as_const(to))
        emitEvent(id, type, QJsonObject{{QStringLiteral("booking"), booking}});
}

void ServiceState::addNotification(const QJsonObject &notification)
{
    // Stored before it is pushed, so a client that reloads on the event finds the record.
    notifications.prepend(notification);
    emitEvent(notification.value(QStringLiteral("userId")).toString(), QStringLiteral("notification"),
              notification);
}

std::optional<HttpResponse> handleNotifications(ServiceState &s, const HttpRequest &r, const QStringList &seg,
                                                Caller &c)
{
    const QString method = QString::fromLatin1(r.method);
    if (seg.size() == 2 && method == u"GET")
        return listNotifications(s, r, c);
    if (seg.size() == 3 && seg[2] == u"mark-all-read" && method == u"POST") {
        int count = 0;
        for (QJsonObject &n : s.notifications) {
            if (mine(c, n) && !n.value(QStringLiteral("isRead")).toBool()) {
                n.insert(QStringLiteral("isRead"), true);
                n.insert(QStringLiteral("readAt"), s.nowText());
                ++count;
            }
        }
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("count"), count},
                                                   {QStringLiteral("unreadCount"), 0}});
    }
    // An unknown shape yields nullopt rather than an error, which leaves the path to other
    // handlers.
    const bool markRead = seg.size() == 4 && seg[3] == u"read" && method == u"PATCH";
    const bool remove = seg.size() == 3 && method == u"DELETE";
    if (!markRead && !remove)
        return std::nullopt;

    // Someone else's notification gets the same 404 as an unknown id, so the reply does not reveal
    // that it exists.
    auto it = std::find_if(s.notifications.begin(), s.notifications.end(), [&](const QJsonObject &n) {
        return n.value(QStringLiteral("id")).toString() == seg[2] && mine(c, n);
    });
    if (it == s.notifications.end())
        return errorReply(404, QStringLiteral("Notification not found"));
    if (remove) {
        s.notifications.erase(it);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                                   {QStringLiteral("unreadCount"), unreadOf(s, c)}});
    }
    // Marking twice succeeds but keeps the first readAt.
    if (!it->value(QStringLiteral("isRead")).toBool()) {
        it->insert(QStringLiteral("isRead"), true);
        it->insert(QStringLiteral("readAt"), s.nowText());
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("notification"), *it},
                                               {QStringLiteral("unreadCount"), unreadOf(s, c)}});
}

} // namespace standin::detail
