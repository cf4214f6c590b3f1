#pragma once

#include <QString>

// What an approved booking shows its guests about getting in. Deployment settings, read
// on every call; the guest network password is a secret and has no default here.
class VenueAccessConfig
{
public:
    static QString guestNetworkName();       // "venue/guest_network", ORVELA_GUEST_NETWORK
    static QString guestNetworkPassword();   // "venue/guest_network_password", ORVELA_GUEST_NETWORK_PASSWORD
    static QString venueAddress();           // "venue/address", ORVELA_VENUE_ADDRESS
    static QString receptionPhone();         // "venue/reception_phone", ORVELA_RECEPTION_PHONE
};
