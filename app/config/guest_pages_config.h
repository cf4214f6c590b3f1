#pragma once

#include <QString>

// Deployment settings of the guest pages and badges. Read on every call so tests and a
// changed config file take effect without a restart.
class GuestPagesConfig
{
public:
    // The public web address that badge links and QR codes point at, without a trailing
    // "/" (setting "web/public_url", environment ORVELA_PUBLIC_WEB_URL).
    static QString publicWebUrl();
    // The venue's street address shown on the guest's page (setting "venue/street_address",
    // environment ORVELA_VENUE_STREET_ADDRESS).
    static QString venueStreetAddress();
};
