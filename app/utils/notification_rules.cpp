/*
 * Holds the rules for showing notifications, as functions that keep no state between calls. For
 * the list, caixasDe decides which tabs exist, daCaixa fills each one, and label names it; a
 * missing key stands for the tab with everything. For opening a notification, pathByOldMap derives
 * an address from its screen name and booking, and normalize brings an address under "/app". For a
 * desktop notice, noticeContent turns the raw JSON object into a title, a body, a path and a role.
 */
#include "utils/notification_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "services/areas/approval_areas.h"
#include "utils/service_text.h"
#include "utils/url_encoding.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace NotificationRules {

namespace {

// The roles that can have a tab, in tab order. A notification addressed only to SUPPORT or KIOSK
// gets no tab of its own.
constexpr std::array kRoleKeys{QLatin1StringView("ADMIN"), QLatin1StringView("MANAGER"),
                               QLatin1StringView("USER")};

bool isAreaKey(const QString &key)
{
    return AreaAprovacaoX::doApi(key).has_value();
}

std::optional<UserRole> roleNamed(const QString &name)
{
    // The position in the name table is taken as the enum value, so both must keep the same order.
    // The comparison is case-sensitive.
    const auto &names = json::WireNames<UserRole>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return UserRole(i);
    return std::nullopt;
}

struct KeyLabel
{
    QLatin1StringView key;
    const char *label;
};
constexpr std::array kLabels{
    KeyLabel{QLatin1StringView("ADMIN"), ORV_TR_NOOP("Admin")},
    KeyLabel{QLatin1StringView("MANAGER"), ORV_TR_NOOP("Manager")},
    KeyLabel{QLatin1StringView("USER"), ORV_TR_NOOP("User")},
    KeyLabel{QLatin1StringView("SUPPORT"), ORV_TR_NOOP("Support")},
    KeyLabel{QLatin1StringView("KIOSK"), ORV_TR_NOOP("Kiosk")},
};

// A member that must be a text when present.
std::optional<QString> optText(const QJsonObject &o, const QString &key)
{
    // A missing member and an explicit null both count as absent; a number or a map is refused
    // with the member's key.
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw DecodeError(key, QStringLiteral("expected a text"));
    return v.toString();
}

} // namespace

int CaixaDeNotificacoes::naoLidas() const
{
    return int(std::count_if(notifications.begin(), notifications.end(),
                             [](const AppNotification &n) { return !n.isRead(); }));
}

QList<AppNotification> daCaixa(const QList<AppNotification> &notifications,
                               const std::optional<QString> &key)
{
    if (!key)
        return notifications;
    QList<AppNotification> out;
    // The key itself tells whether the tab belongs to an area or to a role.
    const bool area = isAreaKey(*key);
    for (const AppNotification &n : notifications) {
        // The area takes precedence: a notification with both an area and the role MANAGER appears
        // in the area's tab and not in the manager's. No notification is therefore in both kinds
        // of tab.
        const bool in = area ? n.forArea() == *key : (!n.forArea() && n.forRole() == *key);
        if (in)
            out.append(n);
    }
    return out;
}

QList<CaixaDeNotificacoes> caixasDe(const QList<AppNotification> &notifications,
                                    const QList<UserRole> &roles, const QStringList &areas)
{
    Q_UNUSED(areas) // every addressed area gets its tab, whatever the user's own areas
    QStringList keys;
    for (const QLatin1StringView key : kRoleKeys) {
        const auto role = roleNamed(key);
        // A role tab needs both a role the user holds and, below, at least one notification
        // addressed to it.
        if (!role || !roles.contains(*role))
            continue;
        // This is the same test daCaixa applies to a role key. The two must change together, or a
        // tab could open empty or a notification lose its tab.
        const bool addressed = std::any_of(notifications.begin(), notifications.end(), [&](const AppNotification &n) {
            return !n.forArea() && n.forRole() == key;
        });
        if (addressed)
            keys << QString(key);
    }
    // Area tabs follow the role tabs, in the order areasInfo lists them.
    for (const ApprovalAreaInfo &area : areasInfo()) {
        const QString key = AreaAprovacaoX::code(area.area);
        const bool addressed = std::any_of(notifications.begin(), notifications.end(),
                                           [&](const AppNotification &n) { return n.forArea() == key; });
        if (addressed)
            keys << key;
    }
    // One key alone gives the user nothing to choose between, so an empty list is returned,
    // meaning no tabs. Two keys give three tabs, counting the one with everything.
    if (keys.size() < 2)
        return {};
    // The tab with everything comes first and also holds the notifications that match none of the
    // other keys.
    QList<CaixaDeNotificacoes> out{{std::nullopt, notifications}};
    for (const QString &key : keys)
        out.append({key, daCaixa(notifications, key)});
    return out;
}

QString label(const std::optional<QString> &key)
{
    if (!key)
        return L10n::tr(QStringLiteral("All"));
    for (const KeyLabel &l : kLabels)
        if (l.key == *key)
            return L10n::get(QString::fromUtf8(l.label));
    // Keys outside the fixed labels are tried as areas; one that is neither is shown as it stands.
    if (const auto area = AreaAprovacaoX::doApi(*key))
        return labelOf(*area);
    return *key;
}

QList<AppNotification> sortNotifications(QList<AppNotification> notifications)
{
    // Unread ones come first and the newest leads within each group, so an unread one from 09:00
    // precedes a read one from 10:00. The stable sort keeps the incoming order of equal entries.
    std::stable_sort(notifications.begin(), notifications.end(), [](const AppNotification &a, const AppNotification &b) {
        if (a.isRead() != b.isRead())
            return !a.isRead();
        return a.createdAt() > b.createdAt();
    });
    return notifications;
}

QString relativeAge(const QDateTime &createdAt, const QDateTime &now)
{
    // Each unit is divided down and its remainder dropped: 90 seconds give 1 minute, 3599 seconds
    // give 59 minutes, and 6 days 23 hours give 6 days. From 7 full days on, the date is shown. A
    // creation time later than now gives a negative number and reads as "Just now".
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds < 60)
        return L10n::tr(QStringLiteral("Just now"));
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return L10n::trArgs(QStringLiteral("%sm ago"), {minutes});
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return L10n::trArgs(QStringLiteral("%sh ago"), {hours});
    const qint64 days = hours / 24;
    if (days < 7)
        return L10n::trArgs(QStringLiteral("%sd ago"), {days});
    return DateFormat::format(createdAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

std::optional<UserRole> papelParaAbrir(const QList<UserRole> &roles, UserRole active,
                                       const std::optional<QString> &roleText)
{
    if (!roleText)
        return std::nullopt;
    const QString name = roleText->trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // An answer means the active role should change before opening. An unknown role, the one
    // already active and one the user does not hold all answer none.
    const auto role = roleNamed(name);
    if (!role || *role == active || !roles.contains(*role))
        return std::nullopt;
    return role;
}

QString rotuloDoPapel(UserRole role)
{
    switch (role) {
    case UserRole::ADMIN: return L10n::tr(QStringLiteral("Admin"));
    case UserRole::MANAGER: return L10n::tr(QStringLiteral("Manager"));
    case UserRole::SUPPORT: return L10n::tr(QStringLiteral("Support"));
    case UserRole::USER: return L10n::tr(QStringLiteral("User"));
    case UserRole::KIOSK: return L10n::tr(QStringLiteral("Kiosk"));
    }
    return {};
}

namespace {

// "/app" as a whole first segment: "/app", "/app/…", "/app?…", "/app#…"; "/appx" and
// "/application" are other places.
bool isInApp(const QString &address)
{
    if (!address.startsWith(QLatin1String("/app")))
        return false;
    // The prefix has four characters, so this is "/app" alone; past this point there is a fifth
    // character to read.
    if (address.size() == 4)
        return true;
    const QChar next = address.at(4);
    return next == QLatin1Char('/') || next == QLatin1Char('?') || next == QLatin1Char('#');
}

// "." and ".." of the path part resolved, never above its start, so that no address
// reaches outside "/app" by climbing out of it. Empty segments and the query stay.
QString withoutDotSegments(const QString &address)
{
    // Ends at the first "?" or "#", whichever comes earlier, so dots in the query or the fragment
    // are left alone.
    qsizetype end = address.size();
    for (QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = address.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    // "/app/../x?y=.." splits into "", "app", ".." and "x"; the ".." removes "app", and the result
    // is "/x?y=..".
    const QStringList segments = address.left(end).split(QLatin1Char('/'));
    QStringList kept;
    for (const QString &segment : segments) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            // The first segment of an absolute path is the empty one before its "/".
            if (kept.size() > 1 || (kept.size() == 1 && !kept.front().isEmpty()))
                kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    QString path = kept.join(QLatin1Char('/'));
    // "/.." leaves only the empty first segment, which joins to an empty text, so the slash has to
    // be put back.
    if (address.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return path + address.mid(end);
}

} // namespace

QString normalize(const QString &path)
{
    // Dot segments go first, because the prefix test looks only at the start: "/app/../x" would
    // pass it, but as "/x" it becomes "/app/x".
    QString result = withoutDotSegments(path);
    if (!isInApp(result))
        result = (result.startsWith(QLatin1Char('/')) ? QStringLiteral("/app") : QStringLiteral("/app/")) + result;
    const QUrl url(result, QUrl::StrictMode);
    if (!url.isValid())
        return result;
    // An address of the schedule that names a booking leads to the pending list instead:
    // "/schedule?booking=42" becomes "/app/pending?bookingId=42". Its other query items are
    // dropped.
    if (url.path() == QLatin1String("/app/schedule")) {
        const QUrlQuery query(url);
        // Decoded here and encoded again below, so that an escaped character is not escaped twice.
        const QString booking = query.queryItemValue(QStringLiteral("booking"), QUrl::FullyDecoded);
        if (!booking.isEmpty())
            return QStringLiteral("/app/pending?bookingId=") + UrlEncoding::component(booking);
    }
    return result;
}

QString pathByOldMap(const AppNotification &notification)
{
    // A screen name that is not a text names no screen: the booking or the list decides.
    QString name;
    if (notification.metadata()) {
        const QJsonValue screen = notification.metadata()->value(QStringLiteral("screen"));
        if (screen.isString())
            name = screen.toString().trimmed();
    }
    const QString booking = UrlEncoding::component(notification.bookingId().value_or(QString()));
    // A known screen name decides first. "approvals" carries the booking along, while the next two
    // ignore it. With any other name, booking 7 opens "/app/my-bookings?bookingId=7", and no
    // booking opens the notification list.
    if (name == QLatin1String("approvals"))
        return booking.isEmpty() ? QStringLiteral("/app/pending") : QStringLiteral("/app/pending?bookingId=") + booking;
    if (name == QLatin1String("area_queue"))
        return QStringLiteral("/app/my-area");
    if (name == QLatin1String("schedule"))
        return QStringLiteral("/app/schedule");
    return booking.isEmpty() ? QStringLiteral("/app/notifications")
                             : QStringLiteral("/app/my-bookings?bookingId=") + booking;
}

DesktopText forSystemNotice(const QString &title, const QString &body)
{
    return {ServiceText::cut(title, kTitleLimit), ServiceText::cut(body, kBodyLimit)};
}

NoticeContent noticeContent(const QJsonObject &notification)
{
    NoticeContent c;
    // The default title replaces only an absent or null one; an empty text is kept.
    c.title = ServiceText::cut(optText(notification, QStringLiteral("title")).value_or(L10n::tr(QStringLiteral("New Notification"))),
                          kTitleLimit);
    const QString message = ServiceText::cut(optText(notification, QStringLiteral("message")).value_or(QString()), kBodyLimit);
    const std::optional<QString> booking = optText(notification, QStringLiteral("bookingId"));

    QJsonObject payload;
    const QJsonValue metadata = notification.value(QStringLiteral("metadata"));
    if (!metadata.isUndefined() && !metadata.isNull()) {
        if (!metadata.isObject())
            throw DecodeError(QStringLiteral("metadata"), QStringLiteral("expected a map"));
        payload = metadata.toObject();
    }
    // Inserted after the metadata was copied, so the notification's own address and role replace
    // "path" and "forRole" members found there.
    if (const auto action = optText(notification, QStringLiteral("actionUrl")))
        payload.insert(QStringLiteral("path"), *action);
    if (const auto role = optText(notification, QStringLiteral("forRole")))
        payload.insert(QStringLiteral("forRole"), *role);

    // The payload's own members are read leniently: a toast with a plainer body is better
    // than no toast.
    c.body = message;
    const QJsonValue company = payload.value(QStringLiteral("companyName"));
    if (company.isString()) {
        c.body = L10n::trArgs(QStringLiteral("%s\n\nCompany: %s"), {message, company.toString()});
    }
    const QJsonValue date = payload.value(QStringLiteral("date"));
    const QJsonValue time = payload.value(QStringLiteral("time"));
    // A date without a time, or the reverse, adds no line.
    if (date.isString() && time.isString())
        c.body += L10n::trArgs(QStringLiteral("\nDate: %s at %s"), {date.toString(), time.toString()});
    // The order of choice is the notification's action address, then the metadata's path, then the
    // booking. With none of them the path stays unset.
    const QJsonValue path = payload.value(QStringLiteral("path"));
    if (path.isString())
        c.path = path.toString();
    else if (booking && !booking->isEmpty())
        c.path = QStringLiteral("/app/my-bookings?bookingId=") + UrlEncoding::component(*booking);
    const QJsonValue role = payload.value(QStringLiteral("forRole"));
    if (role.isString())
        c.forRole = role.toString();
    // The message was cut before the company and date lines were added, so the joined text has to
    // be held to the limit again.
    c.body = ServiceText::cut(c.body, kBodyLimit);
    return c;
}

} // namespace NotificationRules
