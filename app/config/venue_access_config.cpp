/*
 * Reads what guests need for getting in, straight from AppConfig on every call, with no trimming
 * or checking of the values.
 */
#include "config/venue_access_config.h"

#include "config/app_config.h"

QString VenueAccessConfig::guestNetworkName()
{
    return AppConfig::value(QStringLiteral("venue/guest_network"), "ORVELA_GUEST_NETWORK",
                            QStringLiteral("Orvela-Guest"));
}

QString VenueAccessConfig::guestNetworkPassword()
{
    // Without a fallback this is an empty string when neither environment nor file sets it, so
    // callers must expect one.
    return AppConfig::value(QStringLiteral("venue/guest_network_password"), "ORVELA_GUEST_NETWORK_PASSWORD");
}

QString VenueAccessConfig::venueAddress()
{
    return AppConfig::value(QStringLiteral("venue/address"), "ORVELA_VENUE_ADDRESS",
                            QStringLiteral("Av. Paulista, 1000 — São Paulo, SP"));
}

QString VenueAccessConfig::receptionPhone()
{
    return AppConfig::value(QStringLiteral("venue/reception_phone"), "ORVELA_RECEPTION_PHONE",
                            QStringLiteral("+55 11 4000-1000"));
}
