#pragma once

#include "utils/streamed_download.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QSize>
#include <QUrl>

#include <atomic>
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
//
// Pictures come from other people, so the window never pays for them: every picture's
// header is judged (PictureHeader) by what its decoder would make and hold before any
// decoder sees it, while the bytes arrive (a picture over the budget is dropped there)
// and again once they are whole; formats that are not judged are not decoded. Every
// decode runs on a worker thread the GUI thread never waits on and stops when nobody
// waits for its picture any more, and one
// address shown at one size is downloaded and decoded once for all who show it (one
// shared cache, and askers of a picture still on its way join that one load).
namespace PictureDownload {

// The most bytes of one picture read: the most the attachment picker lets an image be,
// so every picture that can be attached can be shown.
inline constexpr qint64 kMaxBytes = 30 * 1024 * 1024;
// The most pixels one picture decodes to (128 MB at four bytes a pixel).
inline constexpr qint64 kMaxPixels = 32 * 1024 * 1024;
// A larger JPEG or PNG (a 48-megapixel phone photo, a page scanned at 600 dpi) is
// decoded smaller while it is read, never whole in memory: a JPEG halved, quartered or
// eighthed by its reader, a PNG averaged down row by row. This is the most such a
// picture may declare (16384 x 16384): every one of its pixels is still decompressed
// and walked, so the bound is on time as much as memory. A 40000 x 40000 PNG of one
// colour is a few megabytes yet minutes of work: it is refused from its header. Other
// formats decode whole before any scaling, so over kMaxPixels they are refused.
inline constexpr qint64 kMaxScaledSourcePixels = 8 * kMaxPixels;
// The most a decoder may hold beside the picture it makes (160 MiB). A JPEG read in
// several scans (progressive, or a scan for each component) keeps two bytes for every
// coefficient of every component of the whole picture until its last scan, whatever
// size it is read at: 1.5 GiB for a 16384 x 16384 colour picture. The bound still takes
// a 48-megapixel progressive photo (144 MB at the usual halved colour).
inline constexpr qint64 kMaxHeldBytes = 5 * kMaxPixels;
// The most bytes a PNG's rows may inflate to (320 MiB): every row is inflated and walked
// whatever size it is shown at, and a megabyte of compressed zeros inflates to a
// gigabyte. Takes a grey picture at the scaled bound and a 48-megapixel photo with
// alpha; not the same sizes at 16 bits a sample.
inline constexpr qint64 kMaxInflatedBytes = 10 * kMaxPixels;

// A picture's frames, each with how long it stays on screen. A still picture has one.
struct Frames
{
    QList<QImage> images;
    QList<int> delaysMs;
    // Whole runs after the first one; -1 for ever.
    int loops = -1;

    bool moving() const { return images.size() > 1; }
    QImage first() const { return images.value(0); }
};

// The most memory one moving picture's frames take together (the pixel budget's 128 MB),
// and the most of its pixels decoded for them (each frame is decoded at the size of its
// screen before it is scaled to the size shown). Over either, it stays still.
inline constexpr qint64 kMaxFrameBytes = kMaxPixels * 4;
inline constexpr qint64 kMaxFramePixelsDecoded = kMaxScaledSourcePixels;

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
    // Every frame of a moving picture (a GIF), decoded on the worker within the
    // budget; otherwise only its first.
    bool animated = false;
};

// The picture, or one of StreamedDownload's failures, or PictureRefused. Answered from
// the shared cache when the same address was decoded at the same size; a picture
// refused (too large, not a picture) stays refused for the session without another
// download. A load shared by several askers stops when every asker's owner has gone
// (an asker without an owner keeps it to the end).
QCoro::Task<QImage> fetch(Request request);

// The picture `request` would answer, when the shared cache holds it now; a null image
// otherwise. For a widget that would rather draw at once than show a spinner first.
QImage cached(const Request &request);

// The same, with every frame of a moving picture when the request is `animated`.
QCoro::Task<Frames> fetchFrames(Request request);
Frames cachedFrames(const Request &request);
// Like fetchThen: no frames at all when it failed.
void fetchFramesThen(Request request, std::function<void(const Frames &)> done);

// Forgets every decoded and refused picture, and lets loads under way finish without
// keeping what they bring: one user's pictures are not kept for the next.
void clearCache();

// Pictures in the shared cache, and loads (download or decode) under way.
int cachedCount();
int running();

// Runs `fetch` and hands its picture to `done`: a null image when it failed, no call at
// all when the owner went away first.
void fetchThen(Request request, std::function<void(const QImage &)> done);

// How a picture's own orientation mark (a photo taken sideways) is taken.
enum class Orientation { AsStored, AsTaken };

// Decodes the picture in `device` within kMaxPixels, scaled down to `shownSize` when it
// is valid (and further, by halves, when it would still be over kMaxPixels); a null
// image when it is refused, also when its header does not tell its size. It blocks
// while it decodes: a picture from the service reaches it only through `fetch`, on a
// worker thread.
QImage decode(QIODevice *device, QSize shownSize = {}, Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding,
              Orientation orientation = Orientation::AsStored);

// The same, for a decode nobody may wait for any more: once `stop` is set the decoder
// finds the picture's bytes at their end and gives up (a null image).
QImage decode(QIODevice *device, QSize shownSize, Qt::AspectRatioMode mode, Orientation orientation,
              const std::atomic<bool> *stop);

// A picture on this machine about to be sent, as its sender took it: within the same
// bounds as a downloaded one and kMaxBytes; a null image when it is refused. Blocks,
// like `decode`.
QImage decodeFile(const QString &path, QSize shownSize = {},
                  Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding);

namespace Testing {
// Called on the decoding thread each time a decoder has read a picture's bytes: how far
// it has read, of how many. Null removes it.
void setDecoderReadObserver(std::function<void(qint64 read, qint64 total)> observer);
} // namespace Testing

} // namespace PictureDownload
