#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <stdexcept>

class QIODevice;
class QObject;

// A download the server refused: any reply but 200. Its text names the status, so the
// user's message is chosen by it ("not found", "something went wrong on our side").
class DownloadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A download over its cap, announced or streamed; nothing of it is kept. The cap named
// is the one that was applied when the download stopped.
class DownloadTooLargeError : public std::runtime_error
{
public:
    explicit DownloadTooLargeError(qint64 capBytes);
    qint64 capBytes() const { return m_cap; }

private:
    qint64 m_cap;
};

// The download stopped because whoever asked for it went away; nothing of it is kept.
class DownloadCancelled : public std::runtime_error
{
public:
    DownloadCancelled() : std::runtime_error("The download was cancelled") {}
};

// Every download of a whole file goes through here: a plain GET (no session cookie:
// file addresses are public to whoever holds them), the body streamed to a device in
// pieces as it arrives and never held whole in memory, a size cap checked against the
// announced length before the first byte and against the bytes streamed, one time
// limit over the whole exchange (plus one for silence when asked), and only a 200
// reply counts.
namespace StreamedDownload {

// The most of the body held in memory at once: the network layer buffers no more than
// a few of these, and the sink is written at most this much at a time.
inline constexpr qint64 kChunkBytes = 64 * 1024;

using Progress = std::function<void(qint64 received, qint64 total)>;

struct Request
{
    QUrl url;
    qint64 maxBytes = 0;
    // Asked again at every check when set: a download shared by several askers takes
    // the cap of the most generous one who has joined so far. It never goes below
    // `maxBytes`.
    std::function<qint64()> liveCap;
    // The whole exchange, from request to last byte; zero for none (then only the
    // silence limit ends a download that stands still).
    std::chrono::milliseconds wholeLimit{300000};
    // Longest silence while bytes flow; zero for none but the whole limit.
    std::chrono::milliseconds silenceLimit{0};
    // The download stops (DownloadCancelled) when this object is destroyed; null runs
    // it to the end.
    QObject *owner = nullptr;
    // Off for addresses someone else wrote: a redirect then counts as a refusal
    // instead of leading to a host of their choosing.
    bool followRedirects = true;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Bytes received so far and the announced length (-1 when none), after each piece
    // has reached the sink.
    Progress progress;
};

// Streams the body of a 200 reply into `sink` (open for writing) and answers the bytes
// written. Throws DownloadError (an address that is not http(s), a reply other than
// 200), DownloadTooLargeError, DownloadCancelled, RequestTimeoutException,
// ConnectionFailedException (no answer, or a body cut short of its announced length)
// or FileSystemError (the sink refused a write). On a failure the sink holds whatever
// arrived: the caller throws it away.
QCoro::Task<qint64> streamTo(Request request, QIODevice *sink);

// Streams the file into `folder` under the safe form of `fileName`, never replacing a
// file (" (1)", " (2)", ... before the extension), and answers the path written. The
// name is taken at once and the bytes go to a temporary file beside it that takes its
// place only when the download is complete, so a failed or cancelled download leaves
// nothing behind. Throws what streamTo throws.
QCoro::Task<QString> saveTo(Request request, QString folder, QString fileName);

} // namespace StreamedDownload
