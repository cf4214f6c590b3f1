#include "utils/ui/picture_download.h"

#include "app_start.h"
#include "services/tickets/media_rules.h"
#include "utils/download_file.h"
#include "utils/ui/picture_header.h"
#include "utils/ui/scaled_png.h"

#include <QBuffer>
#include <QCache>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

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
    return format == "jpeg" || isPng(format);
}

PictureHeader::Bounds pictureBounds()
{
    PictureHeader::Bounds bounds;
    bounds.pixels = kMaxPixels;
    bounds.scaledSourcePixels = kMaxScaledSourcePixels;
    bounds.heldBytes = kMaxHeldBytes;
    bounds.inflatedBytes = kMaxInflatedBytes;
    return bounds;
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

QMutex g_observerLock;
std::function<void(qint64, qint64)> g_readObserver;

// A picture's bytes as its decoder reads them. Once nobody waits for the picture they
// end where the decoder stands: every decoder gives up at the end of its bytes, and none
// of them can be interrupted otherwise.
class StoppableSource final : public QIODevice
{
public:
    StoppableSource(QByteArrayView bytes, const std::atomic<bool> *stop) : m_bytes(bytes), m_stop(stop)
    {
        // Unbuffered: the decoder reads exactly what it asks for, so it stops at once.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QMutexLocker lock(&g_observerLock);
        m_observer = g_readObserver;
    }
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            return -1;
        const qint64 at = pos();
        const qint64 count = std::min(maxSize, qint64(m_bytes.size()) - at);
        if (count <= 0)
            return 0;
        std::memcpy(data, m_bytes.data() + at, size_t(count));
        if (m_observer)
            m_observer(at + count, m_bytes.size());
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArrayView m_bytes;
    const std::atomic<bool> *m_stop;
    std::function<void(qint64, qint64)> m_observer;
};

// A reader of the one format the header was judged as: never another decoder that
// happens to take the bytes.
void readAs(QImageReader &reader, const QByteArray &format, bool asTaken)
{
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(asTaken);
}

QImage decodeBytes(QByteArrayView bytes, QSize shownSize, Qt::AspectRatioMode mode, Orientation orientation,
                   const std::atomic<bool> *stop)
{
    // Qt's own readers refuse to make room for more than the budget's pixels, whatever
    // their header said (set once, before any reader runs on a worker).
    static const bool limited = [] {
        QImageReader::setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(limited);
    // The header is judged before any decoder sees the bytes: what the decoder would make
    // and what it would hold meanwhile (the reader's allocation limit bounds only the
    // picture it hands back).
    const PictureHeader::Verdict verdict = PictureHeader::judge(bytes, true, pictureBounds());
    if (!verdict.accepted())
        return {};
    const QByteArray format = PictureHeader::readerFormat(verdict.format);
    const bool asTaken = orientation == Orientation::AsTaken;
    StoppableSource source(bytes, stop);
    QImageReader reader(&source);
    readAs(reader, format, asTaken);
    // A picture that does not tell its size before its pixels cannot be held to the
    // budget: it is not shown.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return {};
    {
        const qint64 pixels = qint64(declared.width()) * qint64(declared.height());
        const bool scaled = scalesWhileReading(format);
        if (pixels > (scaled ? kMaxScaledSourcePixels : kMaxPixels))
            return {};
        const QSize target = readSize(declared, shownSize, mode);
        if (target != declared && isPng(format)) {
            // Every PNG read smaller is averaged down row by row as it is read. Over the
            // bound it is at least halved, which an interlaced one needs.
            const QSize size = pixels > kMaxPixels ? target.boundedTo(declared / 2) : target;
            if (!source.seek(0))
                return {};
            QImage image = ScaledPng::read(&source, size);
            if (!image.isNull() || pixels > kMaxPixels)
                return image;
            // An interlaced picture scaled by less than half: Qt's reader, which the
            // bound allows to hold it whole.
            if (!source.seek(0))
                return {};
            QImageReader whole(&source);
            readAs(whole, format, asTaken);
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
    // A decoder that found its bytes ended hands back what it had: a picture nobody
    // waits for is not one to keep.
    if (stop && stop->load())
        return {};
    return image;
}

Frames stillFrames(QImage image)
{
    Frames frames;
    if (!image.isNull()) {
        frames.images.append(std::move(image));
        frames.delaysMs.append(0);
    }
    return frames;
}

// Every frame of a moving GIF at the size read (each one whole, as it shows), with how
// long each stays. Within the budget of frame memory and of pixels decoded; a picture
// over either stays still on its first frame.
Frames decodeFramesOf(QByteArrayView bytes, QSize shownSize, Qt::AspectRatioMode mode, const std::atomic<bool> *stop)
{
    const PictureHeader::Verdict verdict = PictureHeader::judge(bytes, true, pictureBounds());
    if (!verdict.accepted() || verdict.format != PictureHeader::Format::Gif || verdict.frames < 2)
        return stillFrames(decodeBytes(bytes, shownSize, mode, Orientation::AsStored, stop));
    StoppableSource source(bytes, stop);
    QImageReader reader(&source);
    readAs(reader, PictureHeader::readerFormat(verdict.format), false);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() || qint64(declared.width()) * declared.height() > kMaxPixels)
        return {};
    const QSize target = readSize(declared, shownSize, mode);
    if (target != declared)
        reader.setScaledSize(target);
    Frames frames;
    frames.loops = reader.loopCount();
    const qint64 perFrame = qint64(declared.width()) * declared.height();
    qint64 held = 0;
    qint64 decoded = 0;
    const auto keepFirst = [&frames] {
        frames.images.resize(1);
        frames.delaysMs.resize(1);
        return frames;
    };
    for (int i = 0; i < verdict.frames; ++i) {
        if (stop && stop->load())
            return {};
        decoded += perFrame;
        if (decoded > kMaxFramePixelsDecoded && !frames.images.isEmpty())
            return keepFirst();
        QImage image;
        if (!reader.read(&image))
            break;
        held += image.sizeInBytes();
        if (held > kMaxFrameBytes && !frames.images.isEmpty())
            return keepFirst();
        frames.images.append(std::move(image));
        frames.delaysMs.append(reader.nextImageDelay());
    }
    if (stop && stop->load())
        return {};
    return frames;
}

// What a load asked for: every frame when it may move, else the one still picture.
Frames framesFor(QByteArrayView bytes, QSize shownSize, Qt::AspectRatioMode mode, bool animated,
                 const std::atomic<bool> *stop)
{
    return animated ? decodeFramesOf(bytes, shownSize, mode, stop)
                    : stillFrames(decodeBytes(bytes, shownSize, mode, Orientation::AsStored, stop));
}

} // namespace

QImage decode(QIODevice *device, QSize shownSize, Qt::AspectRatioMode mode, Orientation orientation,
              const std::atomic<bool> *stop)
{
    if (!device || !device->isReadable())
        return {};
    // The bytes in one piece for the judge; a buffer's own, without a copy.
    if (auto *buffer = qobject_cast<QBuffer *>(device)) {
        const QByteArray &data = buffer->data();
        const qint64 at = std::clamp<qint64>(buffer->pos(), 0, data.size());
        return decodeBytes(QByteArrayView(data).sliced(at), shownSize, mode, orientation, stop);
    }
    const QByteArray bytes = device->read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return {};
    return decodeBytes(bytes, shownSize, mode, orientation, stop);
}

QImage decode(QIODevice *device, QSize shownSize, Qt::AspectRatioMode mode, Orientation orientation)
{
    return decode(device, shownSize, mode, orientation, nullptr);
}

namespace Testing {
void setDecoderReadObserver(std::function<void(qint64, qint64)> observer)
{
    QMutexLocker lock(&g_observerLock);
    g_readObserver = std::move(observer);
}
} // namespace Testing

QImage decodeFile(const QString &path, QSize shownSize, Qt::AspectRatioMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    return decode(&file, shownSize, mode, Orientation::AsTaken);
}

namespace {

// The bytes of one picture as they arrive. The header is judged while it arrives: one
// the decoder would not be given makes the next write fail, which ends the download, so
// a picture refused for its size costs a few kilobytes, not its megabytes.
// The pieces are kept as they came and joined on the decoding thread: one growing
// buffer would copy up to the byte cap in a single write wherever the allocator cannot
// grow it in place, and that write runs on the window's thread.
class PictureSink final : public QIODevice
{
public:
    PictureSink() { open(QIODevice::WriteOnly); }
    QList<QByteArray> takePieces() { return std::exchange(m_pieces, {}); }
    bool overBudget() const { return m_over; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_over)
            return -1;
        m_pieces.append(QByteArray(data, length));
        // Judged on every write until the header has been told, within its first bytes;
        // a header that goes on past them is judged on the decoding thread.
        if (!m_told && m_head.size() < kHeadBytes) {
            m_head.append(data, std::min<qint64>(length, kHeadBytes - m_head.size()));
            const PictureHeader::Verdict verdict = PictureHeader::judge(m_head, false, pictureBounds());
            if (verdict.refused()) {
                m_over = true;
                m_pieces = {};
                m_head = {};
                return -1;
            }
            m_told = verdict.accepted();
            if (m_told)
                m_head = {};
        }
        return length;
    }

private:
    // Enough for the headers of nearly every picture (a JPEG's may follow its camera's
    // notes, a GIF's frames follow one another to its end).
    static constexpr qint64 kHeadBytes = 64 * 1024;
    QList<QByteArray> m_pieces;
    QByteArray m_head;
    bool m_told = false;
    bool m_over = false;
};

// One buffer of the pieces, each let go once copied, so that the bytes are held about
// once, not twice.
QByteArray joinReleasing(QList<QByteArray> &pieces)
{
    if (pieces.size() == 1)
        return pieces.takeFirst();
    qsizetype total = 0;
    for (const QByteArray &piece : std::as_const(pieces))
        total += piece.size();
    QByteArray bytes;
    bytes.reserve(total);
    for (QByteArray &piece : pieces)
        bytes.append(std::exchange(piece, {}));
    pieces.clear();
    return bytes;
}

// The threads pictures are decoded on: few, so that many pictures at once queue
// instead of holding many decodes' memory together.
QThreadPool &pictureDecoders()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        pool.setObjectName(QStringLiteral("pictureDecoders"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

std::atomic<int> g_picturesUnderWay{0};

using StopToken = std::shared_ptr<std::atomic<bool>>;

// Runs `work` on a decoding thread; the caller's thread goes on with its events and is
// woken with the picture. A decode still queued when nobody waits for it any more does
// not start.
QCoro::Task<Frames> onDecoder(std::function<Frames()> work, StopToken stop)
{
    auto promise = std::make_shared<QPromise<Frames>>();
    promise->start();
    const QFuture<Frames> done = promise->future();
    pictureDecoders().start([promise, work = std::move(work), stop] {
        promise->addResult(stop->load() ? Frames() : work());
        promise->finish();
    });
    co_return co_await done;
}

// No frames from a decode: refused, unless it was stopped.
void checkDecoded(const Frames &frames, const StopToken &stop)
{
    if (!frames.images.isEmpty() && !frames.images.first().isNull())
        return;
    if (stop->load())
        throw DownloadCancelled();
    throw PictureRefused();
}

QCoro::Task<Frames> loadAndDecode(Request request, QObject *stake, StopToken stop)
{
    const QSize shown = request.shownSize;
    const Qt::AspectRatioMode mode = request.mode;
    const bool animated = request.animated;
    if (request.url.isLocalFile()) {
        const QString path = request.url.toLocalFile();
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable())
            throw PictureRefused();
        if (info.size() > kMaxBytes)
            throw DownloadTooLargeError(kMaxBytes);
        // Named, not a temporary inside the co_await: GCC 12 destroys those twice.
        std::function<Frames()> work = [path, shown, mode, stop, animated] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return Frames();
            const QByteArray bytes = file.read(kMaxBytes + 1);
            if (bytes.size() > kMaxBytes)
                return Frames();
            return framesFor(bytes, shown, mode, animated, stop.get());
        };
        QCoro::Task<Frames> decoding = onDecoder(std::move(work), stop);
        Frames frames = co_await std::move(decoding);
        checkDecoded(frames, stop);
        co_return frames;
    }

    StreamedDownload::Request get;
    get.url = request.url;
    get.maxBytes = kMaxBytes;
    get.wholeLimit = request.wholeLimit;
    get.silenceLimit = request.silenceLimit;
    get.owner = stake;
    get.followRedirects = request.followRedirects;
    get.progress = std::move(request.progress);
    PictureSink sink;
    try {
        QCoro::Task<qint64> streaming = StreamedDownload::streamTo(std::move(get), &sink);
        co_await std::move(streaming);
    } catch (const FileSystemError &) {
        if (sink.overBudget())
            throw PictureRefused();
        throw;
    }
    std::function<Frames()> work = [pieces = sink.takePieces(), shown, mode, stop, animated]() mutable {
        const QByteArray bytes = joinReleasing(pieces);
        return framesFor(bytes, shown, mode, animated, stop.get());
    };
    QCoro::Task<Frames> decoding = onDecoder(std::move(work), stop);
    Frames frames = co_await std::move(decoding);
    checkDecoded(frames, stop);
    co_return frames;
}

// One load of one address at one size, shared by everyone who asks for it while it
// runs. It is owned by its own run and by each waiter.
class PictureJob : public QObject, public std::enable_shared_from_this<PictureJob>
{
    Q_OBJECT
public:
    PictureJob(Request request, QString key, int generation)
        : m_request(std::move(request)), m_key(std::move(key)), m_generation(generation)
    {
        m_request.owner = nullptr;
        m_request.progress = [this](qint64 received, qint64 total) { Q_EMIT progressed(received, total); };
    }

    // Someone waits: the load runs while any of them is left. A null owner stays to
    // the end.
    void join(QObject *owner, const StreamedDownload::Progress &progress)
    {
        if (progress)
            connect(this, &PictureJob::progressed, owner ? owner : this, progress);
        if (!owner) {
            m_keepAlive = true;
            return;
        }
        m_owners.push_back(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] { ownerGone(owner); });
    }

    void start() { AppStart::runDetached(run()); }

    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_cancelled; }
    const Frames &frames() const { return m_frames; }
    std::exception_ptr failure() const { return m_failure; }

Q_SIGNALS:
    void finished();
    void progressed(qint64 received, qint64 total);

private:
    void ownerGone(QObject *owner);
    QCoro::Task<void> run();

    Request m_request;
    QString m_key;
    int m_generation;
    // Compared by address only: they are being destroyed when they leave.
    std::vector<QObject *> m_owners;
    bool m_keepAlive = false;
    bool m_cancelled = false;
    bool m_finished = false;
    Frames m_frames;
    std::exception_ptr m_failure;
    // Stands for every waiter at once: when the last of them has gone, it goes too,
    // and the download with it.
    std::unique_ptr<QObject> m_stake = std::make_unique<QObject>();
    // Set at the same time, for the decoding thread: the decode stops.
    StopToken m_stop = std::make_shared<std::atomic<bool>>(false);
};

struct PictureStore
{
    // Decoded pictures by address and size, weighed in kilobytes (64 MiB in all).
    QCache<QString, Frames> pictures{64 * 1024};
    // Addresses whose picture was refused, with the reason, for the session.
    QHash<QString, std::exception_ptr> refused;
    QHash<QString, std::weak_ptr<PictureJob>> jobs;
    // Moves on at every clear, so a load that started before does not fill the cache.
    int generation = 0;
};

PictureStore &pictureStore()
{
    static PictureStore store;
    return store;
}

constexpr qsizetype kMaxRememberedRefusals = 4096;

QString cacheKeyOf(const Request &request)
{
    const QString address = request.url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
    const QSize shown = request.shownSize.isValid() ? request.shownSize : QSize(0, 0);
    return QStringLiteral("%1\n%2x%3/%4/%5/%6")
        .arg(address)
        .arg(shown.width())
        .arg(shown.height())
        .arg(int(request.mode))
        .arg(request.followRedirects ? 1 : 0)
        .arg(request.animated ? 1 : 0);
}

void PictureJob::ownerGone(QObject *owner)
{
    std::erase(m_owners, owner);
    if (!m_owners.empty() || m_keepAlive || m_finished || m_cancelled)
        return;
    m_cancelled = true;
    m_stop->store(true);
    m_stake.reset();
    // Whoever asks next starts afresh.
    auto &jobs = pictureStore().jobs;
    if (const auto listed = jobs.value(m_key).lock(); listed.get() == this)
        jobs.remove(m_key);
}

QCoro::Task<void> PictureJob::run()
{
    const std::shared_ptr<PictureJob> keep = shared_from_this();
    ++g_picturesUnderWay;
    try {
        QCoro::Task<Frames> loading = loadAndDecode(m_request, m_stake.get(), m_stop);
        m_frames = co_await std::move(loading);
    } catch (...) {
        m_failure = std::current_exception();
    }
    --g_picturesUnderWay;
    m_finished = true;
    PictureStore &store = pictureStore();
    if (m_generation == store.generation) {
        if (!m_failure) {
            qsizetype bytes = 0;
            for (const QImage &image : std::as_const(m_frames.images))
                bytes += image.sizeInBytes();
            store.pictures.insert(m_key, new Frames(m_frames), std::max<qsizetype>(1, bytes / 1024));
        } else {
            // Only what the same bytes would answer again is remembered; a failed
            // connection is tried again by the next asker.
            try {
                std::rethrow_exception(m_failure);
            } catch (const PictureRefused &) {
                if (store.refused.size() >= kMaxRememberedRefusals)
                    store.refused.clear();
                store.refused.insert(m_key, m_failure);
            } catch (const DownloadTooLargeError &) {
                if (store.refused.size() >= kMaxRememberedRefusals)
                    store.refused.clear();
                store.refused.insert(m_key, m_failure);
            } catch (...) {
            }
        }
    }
    if (const auto listed = store.jobs.value(m_key).lock(); !listed || listed.get() == this)
        store.jobs.remove(m_key);
    // Waiters hold the job until they have read its outcome.
    Q_EMIT finished();
}

} // namespace

Frames cachedFrames(const Request &request)
{
    const Frames *hit = pictureStore().pictures.object(cacheKeyOf(request));
    return hit ? *hit : Frames();
}

QImage cached(const Request &request)
{
    return cachedFrames(request).first();
}

void clearCache()
{
    PictureStore &store = pictureStore();
    ++store.generation;
    store.pictures.clear();
    store.refused.clear();
    store.jobs.clear();
}

int cachedCount()
{
    return int(pictureStore().pictures.count());
}

int running()
{
    return g_picturesUnderWay.load();
}

QCoro::Task<Frames> fetchFrames(Request request)
{
    PictureStore &store = pictureStore();
    const QString key = cacheKeyOf(request);
    if (const Frames *hit = store.pictures.object(key))
        co_return Frames(*hit);
    if (const auto refused = store.refused.constFind(key); refused != store.refused.cend())
        std::rethrow_exception(*refused);
    std::shared_ptr<PictureJob> job = store.jobs.value(key).lock();
    const bool fresh = !job || job->isCancelled();
    if (fresh) {
        job = std::make_shared<PictureJob>(request, key, store.generation);
        store.jobs.insert(key, job);
    }
    job->join(request.owner, request.progress);
    if (fresh)
        job->start();
    if (!job->isFinished())
        co_await qCoro(job.get(), &PictureJob::finished);
    if (const std::exception_ptr failure = job->failure())
        std::rethrow_exception(failure);
    co_return Frames(job->frames());
}

QCoro::Task<QImage> fetch(Request request)
{
    QCoro::Task<Frames> fetching = fetchFrames(std::move(request));
    const Frames frames = co_await std::move(fetching);
    co_return frames.first();
}

namespace {

QCoro::Task<> runFrames(Request request, std::function<void(const Frames &)> done)
{
    const QPointer<QObject> owner(request.owner);
    const bool owned = request.owner != nullptr;
    Frames frames;
    try {
        QCoro::Task<Frames> fetching = fetchFrames(std::move(request));
        frames = co_await std::move(fetching);
    } catch (const DownloadCancelled &) {
        co_return;
    } catch (const std::exception &) {
        frames = Frames();
    }
    if (owned && !owner)
        co_return;
    done(frames);
}

} // namespace

void fetchFramesThen(Request request, std::function<void(const Frames &)> done)
{
    AppStart::runDetached(runFrames(std::move(request), std::move(done)));
}

void fetchThen(Request request, std::function<void(const QImage &)> done)
{
    fetchFramesThen(std::move(request), [done = std::move(done)](const Frames &frames) { done(frames.first()); });
}

} // namespace PictureDownload

#include "picture_download.moc"
