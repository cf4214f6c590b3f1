#pragma once

#include <QString>

// Where the chat's GIF picker searches. Both settings are empty by default: without an
// address the picker says that GIF search is not set up; the key is a secret and is
// never written to a log.
class GifConfig
{
public:
    // Setting "gif/base_url", environment ORVELA_GIF_BASE_URL: the search service's
    // address, to which "/search" and "/trending" are added. Only http(s).
    static QString baseUrl();
    // Setting "gif/api_key", environment ORVELA_GIF_API_KEY.
    static QString apiKey();
};
