#include "config/kiosk_config.h"

#include "config/app_config.h"

#include <QRegularExpression>

QString KioskConfig::startPage()
{
    const QString page = AppConfig::value(QStringLiteral("kiosk/start_page"), "ORVELA_KIOSK_START_PAGE",
                                          QStringLiteral("/tv"))
                             .trimmed();
    // Only the kiosk account's own pages: a setting never sends it anywhere else.
    static const QRegularExpression allowed(
        QStringLiteral("^/(tv|kiosk|kiosk/(agile_space|briefing_room|conference_room|thinking_space))$"),
        QRegularExpression::CaseInsensitiveOption);
    return allowed.match(page).hasMatch() ? page.toLower() : QStringLiteral("/tv");
}
