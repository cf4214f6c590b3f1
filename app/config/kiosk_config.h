#pragma once

#include <QString>

// Deployment settings of the kiosk account's devices.
class KioskConfig
{
public:
    // Where the kiosk account lands after signing in on this device (setting
    // "kiosk/start_page", environment ORVELA_KIOSK_START_PAGE): "/tv" (the wall TV, the
    // default), "/kiosk" (the lobby kiosk) or "/kiosk/<room>" (a kiosk fixed to one
    // room, such as "/kiosk/briefing_room"). Anything else gives "/tv".
    static QString startPage();
};
