#include "utils/streamed_download.h"

#include "services/api_exceptions.h"
#include "utils/download_file.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <memory>

DownloadTooLargeError::DownloadTooLargeError(qint64 capBytes)
    : std::runtime_error("The download is larger than its cap"), m_cap(capBytes)
{
}

namespace StreamedDownload {

namespace {

QNetworkAccessManager &client()
{
    static auto *manager = [] {
        auto *m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

// Why the reply was aborted by us, when it was.
enum class Stop { none, cancelled, tooLarge, writeFailed, refused, timedOut };

} // namespace

QCoro::Task<qint64> streamTo(Request request, QIODevice *sink)
{
    const QUrl &url = request.url;
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw DownloadError("The file's address is not valid");
    const auto capNow = [&request]() -> qint64 {
        return request.liveCap ? std::max(request.maxBytes, request.liveCap()) : request.maxBytes;
    };
    qint64 appliedCap = request.maxBytes;
    const QPointer<QObject> owner(request.owner);
    const bool owned = request.owner != nullptr;

    QNetworkRequest get(url);
    get.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    get.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    if (!request.followRedirects)
        get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (request.silenceLimit.count() > 0)
        get.setTransferTimeout(int(request.silenceLimit.count()));
    for (const auto &[name, value] : std::as_const(request.headers))
        get.setRawHeader(name, value);
    if (owned && !owner)
        throw DownloadCancelled();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(client().get(get),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *const r = reply.get();
    // The network layer stops reading from the socket once this much waits unread, so
    // a fast server never piles the body up in memory.
    r->setReadBufferSize(kChunkBytes * 4);

    // Every connection below ends with this object, before the locals they refer to.
    QObject context;
    Stop stop = Stop::none;
    int refusedStatus = 0;
    qint64 received = 0;
    // The abort is queued: the reply's end resumes this coroutine, which must not
    // happen inside the owner's destructor, a timer's signal or a progress callback.
    const auto halt = [&stop, &context, r](Stop why) {
        if (stop != Stop::none)
            return;
        stop = why;
        QTimer::singleShot(0, &context, [r] {
            if (!r->isFinished())
                r->abort();
        });
    };

    // One timer over the whole exchange: a silence limit alone never trips on a server
    // that trickles bytes.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &context, [&halt, &stop, r] {
        if (stop == Stop::none)
            halt(Stop::timedOut);
        else if (!r->isFinished())
            r->abort(); // stopped already, but the rest of the reply is still coming
    });
    if (request.wholeLimit.count() > 0)
        deadline.start(request.wholeLimit);
    if (owner)
        QObject::connect(owner, &QObject::destroyed, &context, [&halt] { halt(Stop::cancelled); });

    const auto announced = [r]() -> qint64 {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : -1;
    };
    // A refused reply's body (an error page) never reaches the sink; a length over the
    // cap stops the download before its first byte.
    const auto checkHead = [&, r]() -> bool {
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true;
        // A refused reply is left to end on its own, its body read and dropped: the
        // network layer reports its error from another thread, and an abort racing
        // with that report only makes it complain.
        if (status.toInt() != 200) {
            if (stop == Stop::none) {
                stop = Stop::refused;
                refusedStatus = status.toInt();
            }
            return false;
        }
        if (const qint64 cap = capNow(); announced() > cap) {
            appliedCap = cap;
            halt(Stop::tooLarge);
            return false;
        }
        return true;
    };
    const auto drain = [&, r] {
        if (stop != Stop::none || !checkHead()) {
            while (r->bytesAvailable() > 0 && !r->read(kChunkBytes).isEmpty()) {
            }
            return;
        }
        bool wrote = false;
        while (r->bytesAvailable() > 0) {
            const QByteArray piece = r->read(kChunkBytes);
            if (piece.isEmpty())
                break;
            received += piece.size();
            if (const qint64 cap = capNow(); received > cap) {
                appliedCap = cap;
                halt(Stop::tooLarge);
                return;
            }
            if (sink->write(piece) != piece.size()) {
                halt(Stop::writeFailed);
                return;
            }
            wrote = true;
        }
        if (wrote && request.progress && (!owned || owner))
            request.progress(received, announced());
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, &context, [&checkHead] { checkHead(); });
    QObject::connect(r, &QNetworkReply::readyRead, &context, drain);

    if (!r->isFinished())
        co_await qCoro(r).waitForFinished(std::chrono::milliseconds(-1));
    deadline.stop();
    if (r->error() == QNetworkReply::NoError)
        drain();

    switch (stop) {
    case Stop::cancelled:
        throw DownloadCancelled();
    case Stop::tooLarge:
        throw DownloadTooLargeError(appliedCap);
    case Stop::writeFailed:
        throw FileSystemError("The downloaded file cannot be written");
    case Stop::refused:
        throw DownloadError(QStringLiteral("The server answered %1").arg(refusedStatus).toStdString());
    case Stop::timedOut:
        throw RequestTimeoutException();
    case Stop::none:
        break;
    }
    // The silence limit ends the reply as a cancel or a time-out, depending on the path.
    if (r->error() == QNetworkReply::TimeoutError || r->error() == QNetworkReply::OperationCanceledError)
        throw RequestTimeoutException();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        throw ConnectionFailedException(int(r->error()));
    if (status != 200)
        throw DownloadError(QStringLiteral("The server answered %1").arg(status).toStdString());
    if (r->error() != QNetworkReply::NoError)
        throw ConnectionFailedException(int(r->error()));
    // A connection that closed early leaves fewer bytes than announced (a compressed
    // reply announces its compressed length, so it is not compared).
    const qint64 length = announced();
    if (length >= 0 && r->rawHeader("Content-Encoding").isEmpty() && length != received)
        throw ConnectionFailedException(int(QNetworkReply::RemoteHostClosedError));
    co_return qint64(received);
}

QCoro::Task<QString> saveTo(Request request, QString folder, QString fileName)
{
    QString path;
    {
        QFile placeholder;
        path = createNewFile(folder, fileName, placeholder);
    }
    // The name stays taken while the bytes go to the save file's temporary beside it;
    // only a complete download replaces the empty placeholder.
    auto file = std::make_unique<QSaveFile>(path);
    try {
        if (!file->open(QIODevice::WriteOnly))
            throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()).toStdString());
        co_await streamTo(std::move(request), file.get());
        if (!file->commit())
            throw FileSystemError(QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()).toStdString());
    } catch (...) {
        file->cancelWriting();
        file.reset();
        QFile::remove(path);
        throw;
    }
    co_return QString(path);
}

} // namespace StreamedDownload
