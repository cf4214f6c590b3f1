#pragma once

#include "utils/streamed_download.h"

#include <QCoroTask>
#include <QImage>
#include <QSize>
#include <QUrl>

#include <chrono>
#include <functional>
#include <stdexcept>

class QIODevice;
class QObject;

// The bytes arrived but are no picture we decode: not an image, damaged, or one that
// would take more memory to draw than any shown picture needs.
class PictureRefused : public std::runtime_error
{
public:
    PictureRefused() : std::runtime_error("The picture cannot be shown") {}
};

// Every picture fetched to be shown goes through here. Its bytes are capped (the
// announced length refuses it before the first byte, the bytes counted while reading
// stop it past the cap), the decoder is asked for the picture's size before it makes
// room for the pixels, and a picture shown small is decoded at the size it is shown.
// A reply that never ends or a few bytes that claim a gigantic picture cost no more
// than the caps.
namespace PictureDownload {

// The most bytes of one picture read: the most the attachment picker lets an image be,
// so every picture that can be attached can be shown.
inline constexpr qint64 kMaxBytes = 30 * 1024 * 1024;
// The most pixels one picture decodes to (128 MB at four bytes a pixel).
inline constexpr qint64 kMaxPixels = 32 * 1024 * 1024;
// A larger JPEG or PNG (a 48-megapixel phone photo, a page scanned at 600 dpi) is
// decoded smaller while it is read, never whole in memory: a JPEG halved, quartered or
// eighthed by its reader, a PNG averaged down row by row. This is the most such a
// picture may declare. Other formats decode whole before any scaling, so over
// kMaxPixels they are refused.
inline constexpr qint64 kMaxScaledSourcePixels = 64 * kMaxPixels;

struct Request
{
    // http(s), or a local file (a picture about to be sent).
    QUrl url;
    // Decode only what is shown: the picture scaled down (never up) by `mode` to this
    // size. Invalid: the picture's own size (a viewer that zooms).
    QSize shownSize;
    Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding;
    // Addresses a requester wrote must not lead elsewhere: a redirect is then refused.
    bool followRedirects = true;
    // The download stops when this object goes; nothing is reported then.
    QObject *owner = nullptr;
    StreamedDownload::Progress progress;
    std::chrono::milliseconds silenceLimit{30000};
    std::chrono::milliseconds wholeLimit{300000};
};

// The picture, or one of StreamedDownload's failures, or PictureRefused.
QCoro::Task<QImage> fetch(Request request);

// Runs `fetch` and hands its picture to `done`: a null image when it failed, no call at
// all when the owner went away first.
void fetchThen(Request request, std::function<void(const QImage &)> done);

// How a picture's own orientation mark (a photo taken sideways) is taken.
enum class Orientation { AsStored, AsTaken };

// Decodes the picture in `device` within kMaxPixels, scaled down to `shownSize` when it
// is valid (and further, by halves, when it would still be over kMaxPixels); a null
// image when it is refused.
QImage decode(QIODevice *device, QSize shownSize = {}, Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding,
              Orientation orientation = Orientation::AsStored);

// A picture on this machine about to be sent, as its sender took it: within the same
// bounds as a downloaded one and kMaxBytes; a null image when it is refused.
QImage decodeFile(const QString &path, QSize shownSize = {},
                  Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding);

} // namespace PictureDownload
