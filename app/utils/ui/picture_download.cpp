#include "utils/ui/picture_download.h"

#include "app_start.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>

namespace PictureDownload {

QImage decode(QIODevice *device, QSize shownSize, Qt::AspectRatioMode mode)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    // The header's size comes before any pixel: a few bytes that claim a gigantic
    // picture are refused here instead of by an allocation that may not fail.
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * qint64(declared.height()) > kMaxPixels)
        return {};
    if (declared.isValid() && shownSize.isValid() && !shownSize.isEmpty()) {
        const QSize target = declared.scaled(shownSize, mode).expandedTo(QSize(1, 1));
        if (target.width() < declared.width() && target.height() < declared.height())
            reader.setScaledSize(target);
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    if (qint64(image.width()) * qint64(image.height()) > kMaxPixels)
        return {};
    return image;
}

QCoro::Task<QImage> fetch(Request request)
{
    const QSize shown = request.shownSize;
    const Qt::AspectRatioMode mode = request.mode;
    if (request.url.isLocalFile()) {
        QFile file(request.url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            throw PictureRefused();
        if (file.size() > kMaxBytes)
            throw DownloadTooLargeError(kMaxBytes);
        QImage image = decode(&file, shown, mode);
        if (image.isNull())
            throw PictureRefused();
        co_return image;
    }

    StreamedDownload::Request get;
    get.url = request.url;
    get.maxBytes = kMaxBytes;
    get.wholeLimit = request.wholeLimit;
    get.silenceLimit = request.silenceLimit;
    get.owner = request.owner;
    get.followRedirects = request.followRedirects;
    get.progress = std::move(request.progress);
    QByteArray bytes;
    {
        QBuffer sink(&bytes);
        sink.open(QIODevice::WriteOnly);
        co_await StreamedDownload::streamTo(std::move(get), &sink);
    }
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QImage image = decode(&source, shown, mode);
    if (image.isNull())
        throw PictureRefused();
    co_return image;
}

namespace {

QCoro::Task<> run(Request request, std::function<void(const QImage &)> done)
{
    const QPointer<QObject> owner(request.owner);
    const bool owned = request.owner != nullptr;
    QImage image;
    try {
        image = co_await fetch(std::move(request));
    } catch (const DownloadCancelled &) {
        co_return;
    } catch (const std::exception &) {
        image = QImage();
    }
    if (owned && !owner)
        co_return;
    done(image);
}

} // namespace

void fetchThen(Request request, std::function<void(const QImage &)> done)
{
    AppStart::runDetached(run(std::move(request), std::move(done)));
}

} // namespace PictureDownload
