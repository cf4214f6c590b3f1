#pragma once

#include <QHash>
#include <QString>

#include "l10n/l10n.h"

class QNetworkAccessManager;
class QObject;

// Where the scheduling service lives. Read once, then constant for the process.
class ApiConfig
{
public:
    // The service's base address without a trailing "/" (setting "api/base_url",
    // environment ORVELA_API_BASE_URL).
    static QString baseUrl();
    static QHash<QByteArray, QByteArray> defaultHeaders();

    // Passwords, cookies and bearer tokens travel to this address, so it must be https;
    // plain http is accepted only for a loopback host (the stand-in on this machine).
    static bool isAcceptedBaseUrl(const QString &url);
    // Whether the configured address is accepted; when it is not, nothing is sent to it.
    static bool baseUrlAccepted() { return isAcceptedBaseUrl(baseUrl()); }
    // The user's explanation of a refused address (English source string; translate it).
    static inline constexpr const char *kRefusedBaseUrl
        = ORV_TR_NOOP("The service address must start with https:// (plain http only for this computer).");

    // Tests aim the client at a stand-in started on a free port.
    static void overrideBaseUrl(const QString &url);

private:
    static QString resolveBaseUrl();
};

class HttpConfig
{
public:
    // The one HTTP client of the app. Redirects are not followed; cookies are handled
    // by hand per request (ApiService).
    static QNetworkAccessManager *createClient(QObject *parent);
};
