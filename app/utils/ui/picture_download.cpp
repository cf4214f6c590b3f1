#include "utils/ui/picture_download.h"

#include "app_start.h"
#include "services/tickets/media_rules.h"
#include "utils/ui/scaled_png.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>

#include <algorithm>

namespace PictureDownload {

static_assert(kMaxBytes >= media::kImageLimitBytes, "an image the picker takes must be one the loader shows");

namespace {

bool isPng(const QByteArray &format)
{
    return format == "png";
}

// Formats decoded straight to a smaller size without the whole picture in memory: JPEG
// by its reader's own scaled decoding, PNG by ScaledPng (Qt's PNG reader scales only
// after it has made room for the whole picture).
bool scalesWhileReading(const QByteArray &format)
{
    return format == "jpeg" || format == "jpg" || isPng(format);
}

// The size a picture is read at: what is shown (when smaller), then halved until it
// fits the pixel bound. Halving keeps JPEG on its exact scaled decoding.
QSize readSize(QSize declared, QSize shownSize, Qt::AspectRatioMode mode)
{
    QSize target = declared;
    if (shownSize.isValid() && !shownSize.isEmpty()) {
        const QSize shown = declared.scaled(shownSize, mode).expandedTo(QSize(1, 1));
        if (shown.width() < declared.width() && shown.height() < declared.height())
            target = shown;
    }
    int divisor = 1;
    while (qint64(target.width()) * target.height() > kMaxPixels) {
        divisor *= 2;
        target = QSize(std::max(1, declared.width() / divisor), std::max(1, declared.height() / divisor));
    }
    return target;
}

} // namespace

QImage decode(QIODevice *device, QSize shownSize, Qt::AspectRatioMode mode, Orientation orientation)
{
    const qint64 start = device->pos();
    const bool asTaken = orientation == Orientation::AsTaken;
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(asTaken);
    // The header's size comes before any pixel: a few bytes that claim a gigantic
    // picture are refused here instead of by an allocation that may not fail.
    const QSize declared = reader.size();
    if (declared.isValid()) {
        const qint64 pixels = qint64(declared.width()) * qint64(declared.height());
        const bool scaled = scalesWhileReading(reader.format());
        if (pixels > (scaled ? kMaxScaledSourcePixels : kMaxPixels))
            return {};
        const QSize target = readSize(declared, shownSize, mode);
        if (target != declared && isPng(reader.format())) {
            // Every PNG read smaller is averaged down row by row as it is read. Over the
            // bound it is at least halved, which an interlaced one needs.
            const QSize size = pixels > kMaxPixels ? target.boundedTo(declared / 2) : target;
            if (!device->seek(start))
                return {};
            QImage image = ScaledPng::read(device, size);
            if (!image.isNull() || pixels > kMaxPixels)
                return image;
            // An interlaced picture scaled by less than half: Qt's reader, which the
            // bound allows to hold it whole.
            if (!device->seek(start))
                return {};
            QImageReader whole(device);
            whole.setAutoTransform(asTaken);
            whole.setScaledSize(target);
            whole.read(&image);
            return image;
        }
        if (target != declared)
            reader.setScaledSize(target);
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    if (qint64(image.width()) * qint64(image.height()) > kMaxPixels)
        return {};
    return image;
}

QImage decodeFile(const QString &path, QSize shownSize, Qt::AspectRatioMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    return decode(&file, shownSize, mode, Orientation::AsTaken);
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
