#pragma once

#include "models/app_notification.h"
#include "models/user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of in-app notifications that need no view: buckets and tabs, relative
// ages, the role to open a notification in, the in-app path it leads to, and what a
// desktop toast of a pushed notification says.
namespace NotificationRules {

// ---- Buckets

// One tab of the notifications list: "All" (no key), a role name or an area code.
struct CaixaDeNotificacoes
{
    std::optional<QString> key;
    QList<AppNotification> notifications;

    int naoLidas() const;
};

// The notifications of one bucket, in the given order.
QList<AppNotification> daCaixa(const QList<AppNotification> &notifications,
                               const std::optional<QString> &key);
// "All", then the user's addressed roles, then the addressed areas; empty (no tabs)
// when fewer than two roles and areas together are addressed.
QList<CaixaDeNotificacoes> caixasDe(const QList<AppNotification> &notifications,
                                    const QList<UserRole> &roles, const QStringList &areas);
// The label of a bucket key, translated; an unknown key is shown as it is.
QString label(const std::optional<QString> &key);

// Unread first; within the same read state, newest first.
QList<AppNotification> sortNotifications(QList<AppNotification> notifications);

// ---- Ages

// "Just now", "5m ago", "3h ago", "6d ago", then the creation date.
QString relativeAge(const QDateTime &createdAt, const QDateTime &now);

// ---- Opening

// The role to switch to before opening a notification addressed to `roleText`, or none
// when the user does not hold it, already acts in it or the text names no role.
std::optional<UserRole> papelParaAbrir(const QList<UserRole> &roles, UserRole active,
                                       const std::optional<QString> &roleText);
QString rotuloDoPapel(UserRole role);

// An address from the service made into an in-app path under "/app". Anything the
// service sends is kept inside the app: schemes and hosts are not followed, "/app" is
// matched as a whole segment and "." or ".." cannot climb out of it. A booking id moved
// into the query is percent-encoded.
QString normalize(const QString &path);

// The destination of a notification that carries no action address. The booking id is
// percent-encoded; a "screen" metadata that is not a text is ignored.
QString pathByOldMap(const AppNotification &notification);

// ---- Service text shown outside the app

// Longest title and body of a pushed notification, in UTF-16 units.
inline constexpr qsizetype kTitleLimit = 120;
inline constexpr qsizetype kBodyLimit = 1000;

// Title and body as a desktop notification gets them: cut to the limits above. They
// stay plain text; the layer that talks to a notification server reading markup
// escapes them there (FreedesktopToasts::bodyFor), so a pushed "<a href=…>" never
// becomes a link or an image fetch, and nothing is escaped twice.
struct DesktopText
{
    QString title;
    QString body;
};
DesktopText forSystemNotice(const QString &title, const QString &body);

// ---- Desktop toasts

struct NoticeContent
{
    QString title;
    QString body;
    std::optional<QString> path;
    std::optional<QString> forRole;
};

// What the toast of a pushed notification object shows and opens. Throws DecodeError
// when a member has the wrong kind.
NoticeContent noticeContent(const QJsonObject &notification);

} // namespace NotificationRules
