#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

// One GIF of a search: its id, a title and the addresses of its images.
struct GifResult
{
    QString id;
    QString title;
    QString previewUrl;    // small image for the grid
    QString originalUrl;   // full size, may be empty
    QString downsizedUrl;  // smaller copy, may be empty

    // The address a chosen GIF is sent with: full size, else downsized, else none.
    QString sendUrl() const { return !originalUrl.isEmpty() ? originalUrl : downsizedUrl; }
};

// The GIF web service of the chat's picker (GifConfig): "<base>/search?q=" for a term,
// "<base>/trending" without one, always with the rating "g" and the language "en".
// Its own network client, so the scheduling service's cookie never goes there.
namespace gifsearch {

inline constexpr int kLimit = 24;

// Whether an address is set up.
bool available();
// The request address (the key included when one is set).
QString requestUrl(const QString &base, const QString &apiKey, const QString &term);
// Reads {"data": [{"id", "title", "images": {"original": {"url"}, "downsized": {"url"},
// "fixed_width_small": {"url"}}}]}; entries without any image address are skipped.
QList<GifResult> parse(const QByteArray &json);
// Throws a TransportException or ApiException on failure.
QCoro::Task<QList<GifResult>> search(QString term);

} // namespace gifsearch
