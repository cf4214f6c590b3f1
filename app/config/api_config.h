#pragma once

#include <QHash>
#include <QString>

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
