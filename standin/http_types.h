#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <memory>
#include <optional>

class QIODevice;

namespace standin {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the stand-in received it.
struct HttpRequest
{
    QByteArray method;  // "GET", "POST", ...
    QByteArray target;  // path and query exactly as sent, still percent-encoded
    HeaderList headers; // in the order received, names as sent
    // The body, unless it was too large to hold in memory: then it was written to
    // `bodyFile` as it arrived and this stays empty.
    QByteArray body;
    // A large body's file. The server deletes it once the request is answered, so a
    // request kept for later names a file that is gone.
    QString bodyFile;
    qint64 bodyFileSize = 0;
    QString peerAddress; // the client's address as the server saw it; empty in-process
    // "http://<address>:<port>" of the socket the request arrived on (the server's own,
    // whatever Host the client wrote); empty in-process.
    QString localOrigin;

    QString path() const;      // decoded path without the query
    QUrlQuery query() const;   // decoded query
    QByteArray header(const QByteArray &name) const;           // first, case-insensitive
    QList<QByteArray> headerValues(const QByteArray &name) const;
    std::optional<QString> cookie(const QString &name) const;  // from the Cookie header
    qint64 bodySize() const { return bodyFile.isEmpty() ? body.size() : bodyFileSize; }
    // The body read from wherever it is, open for reading; nothing when its file is gone.
    std::unique_ptr<QIODevice> openBody() const;
    // Its first `size` bytes (fewer when it is shorter or its file is gone).
    QByteArray bodyStart(qint64 size) const;
};

// One reply. A delay holds the reply back; a dropped connection closes the socket
// without answering.
struct HttpResponse
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    // Instead of `body`: a file whose content is the body, sent as it is read so a large
    // one never sits whole in memory. Its length is the Content-Length.
    QString bodyFile;
    // Only this stretch of `bodyFile` is the body (an upload kept as it arrived, wrapping
    // and all); a negative length runs to the file's end.
    qint64 bodyFileOffset = 0;
    qint64 bodyFileLength = -1;
    int delayMs = 0;
    bool dropConnection = false;
    // Status line and headers go out after delayMs, the body this much later: a reply
    // whose headers are fast and whose body is slow.
    int bodyDelayMs = 0;
    // A scripted reply that lets the handler do the work first (its answer is thrown
    // away): a request that was carried out but whose answer never arrived.
    bool afterHandler = false;
    // The body goes out in chunked transfer encoding, in several pieces, with no
    // announced length: a download that learns its size only as it streams.
    bool chunked = false;
    // Only this many bytes of the body go out after the full announced length, then
    // the connection closes: a download cut short. Negative sends the whole body.
    qint64 cutShortAfter = -1;

    static HttpResponse json(int status, const QJsonValue &body);
    static HttpResponse empty(int status = 204);
    // The handler carries the request out, then the connection closes unanswered.
    static HttpResponse droppedAfterHandling();
};

// The stateful service and any other route table implement this; returning nothing
// lets the server answer 404.
class RequestHandler
{
public:
    // Bodies up to this size are read into memory; larger ones are written to a file
    // as they arrive. It is also the limit of every route that takes no files.
    static constexpr qint64 kInMemoryBodyBytes = 4 * 1024 * 1024;

    virtual ~RequestHandler() = default;
    virtual std::optional<HttpResponse> handle(const HttpRequest &request) = 0;

    // The largest body taken for a request with this head (nothing of its body read
    // yet). A route that allows more than kInMemoryBodyBytes reads a large body from
    // `bodyFile`.
    virtual qint64 bodyLimit(const HttpRequest &head) const;
    // The reply to a request whose body is over that limit; it goes out before any of
    // the body is read.
    virtual HttpResponse bodyTooLarge(const HttpRequest &head) const;
    // Where large bodies are written while they arrive; empty: the system's temporary
    // folder.
    virtual QString bodyFolder() const { return {}; }

    // A head whose route takes more than kInMemoryBodyBytes, before any of its body is
    // read: a refusal goes out at once (the caller has too many uploads under way, or
    // has used up its share); otherwise `hold` is kept until the request is answered or
    // given up, so the handler can count what each caller has in flight.
    struct BodyAdmission
    {
        std::optional<HttpResponse> refusal;
        std::shared_ptr<void> hold;
    };
    virtual BodyAdmission admitBody(const HttpRequest &head) const;
};

} // namespace standin

Q_DECLARE_METATYPE(standin::HttpRequest)
