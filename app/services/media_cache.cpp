#include "services/media_cache.h"

#include "app_start.h"
#include "platform/standard_folders.h"
#include "services/api_exceptions.h"
#include "services/growing_file.h"
#include "services/threaded_download.h"
#include "utils/download_file.h"
#include "utils/streamed_download.h"
#include "utils/wake_gate.h"

#include <QCoroSignal>
#include <QCoroThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

MediaTooLargeError::MediaTooLargeError(qint64 capBytes)
    : MediaFileError("The media file is larger than its cap"), m_cap(capBytes)
{
}

MediaContainer sniffMediaContainer(const QByteArray &head)
{
    const auto at = [&head](int i) { return i < head.size() ? quint8(head.at(i)) : 0; };
    const auto has = [&head](int offset, const char *magic) {
        const QByteArray m(magic);
        return head.size() >= offset + m.size() && head.mid(offset, m.size()) == m;
    };
    if (head.size() < 4)
        return MediaContainer::unknown;
    for (const char *box : {"ftyp", "moov", "mdat", "free", "wide", "skip", "pnot"}) {
        if (has(4, box))
            return MediaContainer::isoMedia;
    }
    if (at(0) == 0x1A && at(1) == 0x45 && at(2) == 0xDF && at(3) == 0xA3)
        return MediaContainer::matroska;
    if (has(0, "OggS"))
        return MediaContainer::ogg;
    if (has(0, "RIFF") && has(8, "AVI "))
        return MediaContainer::avi;
    if (has(0, "RIFF") && has(8, "WAVE"))
        return MediaContainer::wave;
    if (has(0, "fLaC"))
        return MediaContainer::flac;
    if (has(0, "FLV") && at(3) == 1)
        return MediaContainer::flv;
    if (at(0) == 0x30 && at(1) == 0x26 && at(2) == 0xB2 && at(3) == 0x75 && at(4) == 0x8E && at(5) == 0x66)
        return MediaContainer::asf;
    if (at(0) == 0 && at(1) == 0 && at(2) == 1 && at(3) == 0xBA)
        return MediaContainer::mpegProgram;
    if (at(0) == 0x47 && head.size() > 188 && at(188) == 0x47)
        return MediaContainer::mpegTransport;
    if (has(0, "ID3"))
        return MediaContainer::mpegAudio;
    if (at(0) == 0xFF && (at(1) & 0xF6) == 0xF0)
        return MediaContainer::adts;
    // An MPEG audio frame: eleven set bits, a known version and a layer.
    if (at(0) == 0xFF && (at(1) & 0xE0) == 0xE0 && ((at(1) >> 3) & 3) != 1 && ((at(1) >> 1) & 3) != 0)
        return MediaContainer::mpegAudio;
    return MediaContainer::unknown;
}

namespace {

struct ProbeResult
{
    MediaContainer container = MediaContainer::unknown;
    QString error;
};

// Walks the top-level boxes of an ISO media file: each names its own length, the index
// box must be among them and none may run past the end of the file.
QString checkIsoBoxes(QFile &file)
{
    const qint64 size = file.size();
    qint64 pos = 0;
    bool index = false;
    for (int guard = 0; pos + 8 <= size && guard < 100000; ++guard) {
        if (!file.seek(pos))
            return QStringLiteral("The media file cannot be read");
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return QStringLiteral("The media file cannot be read");
        qint64 boxSize = qFromBigEndian<quint32>(head.constData());
        if (boxSize == 1) {
            if (head.size() < 16)
                return QStringLiteral("The media file is cut short");
            boxSize = qint64(qFromBigEndian<quint64>(head.constData() + 8));
        } else if (boxSize == 0) {
            boxSize = size - pos;
        }
        if (boxSize < 8)
            return QStringLiteral("The media file is damaged");
        if (head.mid(4, 4) == "moov")
            index = true;
        if (pos + boxSize > size)
            return QStringLiteral("The media file is cut short");
        pos += boxSize;
    }
    return index ? QString() : QStringLiteral("The media file has no index");
}

ProbeResult probeNow(const QString &path)
{
    ProbeResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The media file cannot be opened");
        return result;
    }
    result.container = sniffMediaContainer(file.read(256));
    if (result.container == MediaContainer::unknown)
        result.error = QStringLiteral("The file is not a sound or video file");
    else if (result.container == MediaContainer::isoMedia)
        result.error = checkIsoBoxes(file);
    return result;
}

std::chrono::milliseconds &silenceLimit()
{
    static std::chrono::milliseconds limit = MediaCache::kDefaultSilenceLimit;
    return limit;
}

// The session's folder of copies, made on first use and removed when the app ends.
QString folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir || !dir->isValid() || !QFileInfo::exists(dir->path())) {
        const QString base = StandardFolders::instance()->temporary();
        QDir().mkpath(base);
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/orvela-media-XXXXXX"));
    }
    return dir->isValid() ? dir->path() : QString();
}

// One download of one address, shared by everyone who asks for it while it runs.
class FetchJob : public QObject, public std::enable_shared_from_this<FetchJob>
{
    Q_OBJECT
public:
    FetchJob(QUrl url, QString key) : m_url(std::move(url)), m_key(std::move(key)) {}

    // Someone waits: the job runs while any waiter is left. A null owner stays to the end.
    void join(QObject *owner, qint64 maxBytes)
    {
        m_cap = std::max(m_cap, maxBytes);
        m_liveCap->store(m_cap);
        if (!owner) {
            m_keepAlive = true;
            return;
        }
        m_owners.push_back(owner);
        connect(owner, &QObject::destroyed, this, [this, owner] { ownerGone(owner); });
    }

    void start() { AppStart::runDetached(run()); }

    bool isFinished() const { return m_finished; }
    // The growing copy, once it can be opened before it is whole; null until then.
    std::shared_ptr<GrowingFile> openableCopy() const
    {
        return m_growing && m_openAt >= 0 && m_received >= m_openAt ? m_growing : nullptr;
    }
    std::exception_ptr failure() const { return m_failure; }
    QString path() const { return m_path; }
    qint64 bytes() const { return m_received; }
    QString key() const { return m_key; }

Q_SIGNALS:
    void finished();
    void progress(qint64 received, qint64 total);

private:
    void ownerGone(QObject *owner)
    {
        std::erase(m_owners, owner);
        if (!m_owners.empty() || m_keepAlive || m_finished || m_cancelled)
            return;
        m_cancelled = true;
        m_stake.reset();
    }

    QCoro::Task<void> run();
    QCoro::Task<void> download(QString partPath);

    QUrl m_url;
    QString m_key;
    qint64 m_cap = 0;
    // Compared by address only: they are being destroyed when they leave.
    std::vector<QObject *> m_owners;
    bool m_keepAlive = false;
    bool m_cancelled = false;
    bool m_finished = false;
    std::exception_ptr m_failure;
    QString m_path;
    qint64 m_received = 0;
    std::unique_ptr<QObject> m_stake;
    std::shared_ptr<GrowingFile> m_growing;
    // The cap as the download's thread reads it: a later asker may raise it.
    std::shared_ptr<std::atomic<qint64>> m_liveCap = std::make_shared<std::atomic<qint64>>(0);
    // Where the copy can be opened while it grows: not known yet (-2), never (-1).
    qint64 m_openAt = -2;
};

struct Copy
{
    QString path;
    qint64 bytes = 0;
};

// Running downloads by address. A job is owned by whoever still needs it: its own run
// and each waiter (the wake-up of a waiter comes queued, after the run has ended).
QHash<QString, std::weak_ptr<FetchJob>> &jobs()
{
    static QHash<QString, std::weak_ptr<FetchJob>> table;
    return table;
}

QHash<QString, Copy> &copies()
{
    static QHash<QString, Copy> table;
    return table;
}

int counter()
{
    static int n = 0;
    return ++n;
}

// A short extension of the address's own, so the player's guess by name agrees with
// the content; anything odd is left out.
QString extensionOf(const QUrl &url)
{
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
    return plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString();
}

QCoro::Task<void> FetchJob::download(QString partPath)
{
    m_growing = std::make_shared<GrowingFile>(partPath, -1);
    m_liveCap->store(m_cap);
    // On its own thread: a player may read the copy while it grows, and the bytes it
    // waits for must come whatever the GUI thread is doing meanwhile.
    ThreadedFileDownload transfer(m_url, m_growing, m_liveCap, silenceLimit());
    // Stands for every waiter at once: when the last of them has gone, it goes too.
    m_stake = std::make_unique<QObject>();
    QObject::connect(m_stake.get(), &QObject::destroyed, &transfer, [&transfer] { transfer.cancel(); });
    QObject::connect(&transfer, &ThreadedFileDownload::progress, this, [this, partPath](qint64 received, qint64 total) {
        m_received = received;
        if (m_openAt == -2) {
            // Only a file whose length is known reads as whole to the player.
            if (total <= 0) {
                m_openAt = -1;
            } else if (const auto indexEnd = fastStartIndexEnd(partPath, received)) {
                m_openAt = *indexEnd < 0 ? -1 : std::min(total, *indexEnd + MediaCache::kOpenMargin);
            }
        }
        Q_EMIT progress(received, total);
    });
    transfer.start();
    co_await qCoro(&transfer, &ThreadedFileDownload::finished);
    m_received = transfer.received();
    using O = ThreadedFileDownload::Outcome;
    switch (transfer.outcome()) {
    case O::complete:
    case O::running:
        co_return;
    case O::refused:
        throw DownloadError(QStringLiteral("The server answered %1").arg(transfer.status()).toStdString());
    case O::tooLarge:
        throw MediaTooLargeError(transfer.appliedCap());
    case O::cancelled:
        throw MediaFetchCancelled();
    case O::timedOut:
        throw RequestTimeoutException();
    case O::connectionFailed:
        throw ConnectionFailedException(transfer.networkError());
    case O::writeFailed:
        throw MediaFileError("The media copy cannot be written");
    }
}

QCoro::Task<void> FetchJob::run()
{
    const std::shared_ptr<FetchJob> keep = shared_from_this();
    const QString dir = folder();
    const QString base = dir + QStringLiteral("/media-%1").arg(counter());
    const QString partPath = base + QStringLiteral(".part");
    try {
        if (dir.isEmpty())
            throw MediaFileError("No folder for media copies");
        co_await download(partPath);
        co_await probeMediaFile(partPath);
        if (m_cancelled)
            throw MediaFetchCancelled();
        const QString finalPath = base + extensionOf(m_url);
        if (!QFile::rename(partPath, finalPath))
            throw MediaFileError("The media copy cannot be written");
        m_path = finalPath;
        copies().insert(m_key, Copy{finalPath, m_received});
    } catch (...) {
        m_failure = std::current_exception();
        QFile::remove(partPath);
    }
    m_finished = true;
    if (const auto listed = jobs().value(m_key).lock(); !listed || listed.get() == this)
        jobs().remove(m_key);
    // Waiters wake after this (the signal reaches them queued) and read the outcome;
    // each holds the job until it has.
    Q_EMIT finished();
}

} // namespace

QCoro::Task<MediaContainer> probeMediaFile(QString path)
{
    auto result = std::make_shared<ProbeResult>();
    std::unique_ptr<QThread> worker(QThread::create([path, result] { *result = probeNow(path); }));
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    worker->wait();
    if (!result->error.isEmpty())
        throw MediaFileError(result->error.toStdString());
    co_return MediaContainer(result->container);
}

namespace {

// The job for `key`, joined by `owner`: the one running, or a new one.
std::shared_ptr<FetchJob> joinJob(const QUrl &url, const QString &key, QObject *owner, qint64 maxBytes,
                                  const MediaCache::Progress &progress)
{
    std::shared_ptr<FetchJob> job = jobs().value(key).lock();
    const bool fresh = !job;
    if (fresh) {
        job = std::make_shared<FetchJob>(url, key);
        jobs().insert(key, job);
    }
    job->join(owner, maxBytes);
    if (progress)
        QObject::connect(job.get(), &FetchJob::progress, owner ? owner : job.get(), progress);
    if (fresh)
        job->start();
    return job;
}

// A finished copy of `key` within `maxBytes`, if one is known.
std::optional<QString> knownCopy(const QString &key, qint64 maxBytes)
{
    const auto known = copies().constFind(key);
    if (known == copies().cend())
        return std::nullopt;
    if (!QFileInfo::exists(known->path)) {
        copies().remove(key);
        return std::nullopt;
    }
    if (known->bytes > maxBytes)
        throw MediaTooLargeError(maxBytes);
    return known->path;
}

QString outcomeOf(const FetchJob &job, qint64 maxBytes)
{
    if (const std::exception_ptr failure = job.failure())
        std::rethrow_exception(failure);
    if (job.bytes() > maxBytes)
        throw MediaTooLargeError(maxBytes);
    return job.path();
}

void checkAddress(const QUrl &url)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw MediaFileError("The media address is not valid");
}

} // namespace

QCoro::Task<QString> MediaCache::localCopy(QUrl url, QObject *owner, qint64 maxBytes, Progress progress)
{
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (QFileInfo(path).size() > maxBytes)
            throw MediaTooLargeError(maxBytes);
        co_await probeMediaFile(path);
        co_return QString(path);
    }
    checkAddress(url);
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const auto known = knownCopy(key, maxBytes))
        co_return QString(*known);
    const std::shared_ptr<FetchJob> job = joinJob(url, key, owner, maxBytes, progress);
    if (!job->isFinished())
        co_await qCoro(job.get(), &FetchJob::finished);
    co_return outcomeOf(*job, maxBytes);
}

QCoro::Task<PlayableMedia> MediaCache::playable(QUrl url, QObject *owner, qint64 maxBytes, Progress progress)
{
    if (url.isLocalFile())
        co_return PlayableMedia{co_await localCopy(url, owner, maxBytes), nullptr};
    checkAddress(url);
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const auto known = knownCopy(key, maxBytes))
        co_return PlayableMedia{*known, nullptr};
    const std::shared_ptr<FetchJob> job = joinJob(url, key, owner, maxBytes, progress);
    // Every piece that arrives, and the end, wake the wait; it lives in this frame, so
    // it outlasts the job's signals.
    WakeGate gate;
    QObject::connect(job.get(), &FetchJob::progress, &gate, [&gate] { gate.wake(); });
    QObject::connect(job.get(), &FetchJob::finished, &gate, [&gate] { gate.wake(); });
    while (!job->isFinished()) {
        if (auto growing = job->openableCopy())
            co_return PlayableMedia{QString(), std::move(growing)};
        co_await gate;
    }
    co_return PlayableMedia{outcomeOf(*job, maxBytes), nullptr};
}

void MediaCache::setSilenceLimit(std::chrono::milliseconds silence)
{
    silenceLimit() = silence.count() > 0 ? silence : kDefaultSilenceLimit;
}

int MediaCache::running()
{
    int n = 0;
    for (const auto &job : std::as_const(jobs()))
        n += job.expired() ? 0 : 1;
    return n;
}

void MediaCache::forget(const QUrl &url)
{
    // A player may still read the old file: on this system an open file outlives its
    // name, so it plays on while the next opening downloads the new one.
    const auto it = copies().constFind(url.toString(QUrl::FullyEncoded));
    if (it == copies().cend())
        return;
    QFile::remove(it->path);
    copies().erase(it);
}

void MediaCache::clear()
{
    for (const Copy &copy : std::as_const(copies()))
        QFile::remove(copy.path);
    copies().clear();
}

#include "media_cache.moc"
