/*
 * Reads the guest pages' settings through AppConfig, each with a built-in default that applies
 * only when neither environment nor file holds a value.
 */
#include "config/guest_pages_config.h"

#include "config/app_config.h"

QString GuestPagesConfig::publicWebUrl()
{
    QString url = AppConfig::value(QStringLiteral("web/public_url"), "ORVELA_PUBLIC_WEB_URL",
                                   QStringLiteral("https://scheduler.orvela.example"));
    // "host//" becomes "host".
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QString GuestPagesConfig::venueStreetAddress()
{
    return AppConfig::value(QStringLiteral("venue/street_address"), "ORVELA_VENUE_STREET_ADDRESS",
                            QStringLiteral("Av. Paulista, 1000 — São Paulo, SP"));
}
