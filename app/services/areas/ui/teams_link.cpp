/*
 * Builds a chat link from a list of addresses and hands it to the URL opener. Both chat and
 * abrirChat clean the list through users, while copiarEmails takes it as given.
 */
#include "teams_link.h"

#include "config/app_config.h"
#include "platform/ui/file_opener.h"
#include "platform/ui/share.h"
#include "utils/url_encoding.h"

QString TeamsLink::baseUrl()
{
    QString url = AppConfig::value(QStringLiteral("teams/web_url"), "ORVELA_TEAMS_WEB_URL",
                                   QStringLiteral("https://teams.microsoft.com"));
    // Removes every trailing slash, since chat adds its own before the path.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString TeamsLink::users(const QStringList &emails)
{
    QStringList kept;
    for (const QString &raw : emails) {
        const QString e = raw.trimmed();
        // The repeat check is case-sensitive, so two spellings that differ only in capitals both
        // stay.
        if (e.isEmpty() || !e.contains(u'@') || kept.contains(e))
            continue;
        kept << e;
    }
    return kept.join(u',');
}

QString TeamsLink::chat(const QStringList &emails, const QString &base)
{
    return base + QStringLiteral("/l/chat/0/0?users=") + UrlEncoding::component(users(emails));
}

bool TeamsLink::abrirChat(const QStringList &emails)
{
    // Tests the cleaned list, because a list with entries can still have none left after cleaning.
    if (users(emails).isEmpty())
        return false;
    try {
        return FileOpener::instance()->openUrl(chat(emails)).ok;
    } catch (...) {
        // An exception ends here as false, so callers have a single kind of failure to handle.
        return false;
    }
}

void TeamsLink::copiarEmails(const QStringList &emails)
{
    Share::instance()->copyText(emails.join(QStringLiteral("; ")));
}
