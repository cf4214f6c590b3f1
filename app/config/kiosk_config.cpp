/*
 * Reads the kiosk's start page and lets it through only if it matches a pattern built from the
 * known rooms.
 */
#include "config/kiosk_config.h"

#include "config/app_config.h"
#include "models/room_booking.h"

#include <QRegularExpression>

QString KioskConfig::startPage()
{
    const QString page = AppConfig::value(QStringLiteral("kiosk/start_page"), "ORVELA_KIOSK_START_PAGE",
                                          QStringLiteral("/tv"))
                             .trimmed();
    // Only the kiosk account's own pages: a setting never sends it anywhere else.
    static const QRegularExpression allowed = [] {
        QStringList rooms;
        for (const RoomType room : RoomBooking::rooms())
            rooms << RoomBooking::code(room).toLower();
        // Built once, on the first call, though the setting is read each time. Matching ignores
        // case and the result is lowercased: "/Kiosk" gives "/kiosk".
        return QRegularExpression(QStringLiteral("^/(tv|kiosk|kiosk/(%1))$").arg(rooms.join(u'|')),
                                  QRegularExpression::CaseInsensitiveOption);
    }();
    return allowed.match(page).hasMatch() ? page.toLower() : QStringLiteral("/tv");
}
