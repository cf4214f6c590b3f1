#include "platform/media/qt_media_player.h"

#include "app_start.h"
#include "services/growing_file.h"
#include "services/media_cache.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <coroutine>
#include <limits>
#include <stdexcept>

namespace {
// Ends one wait on the player: the first of a frame, a failure or the time limit.
class StillWait : public QObject
{
public:
    explicit StillWait(QObject *parent) : QObject(parent) {}
    void finish(QString error = {})
    {
        if (m_done)
            return;
        m_done = true;
        m_error = std::move(error);
        // The waiting coroutine resumes from the event loop, never inside the player's
        // signal that ended the wait.
        if (const auto h = m_waiting)
            QMetaObject::invokeMethod(this, [h] { h.resume(); }, Qt::QueuedConnection);
    }
    bool finished() const { return m_done; }
    QString error() const { return m_error; }

    // Awaited on its own terms: QTimer::timeout is a private signal, and awaiting it
    // through a signal awaiter hands the slot a null reference for its private tag.
    struct Ended
    {
        StillWait *wait;
        bool await_ready() const noexcept { return wait->m_done; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wait->m_waiting = waiting; }
        void await_resume() const noexcept {}
    };
    Ended ended() { return Ended{this}; }

private:
    bool m_done = false;
    QString m_error;
    std::coroutine_handle<> m_waiting;
};
} // namespace

QtMediaPlayer::QtMediaPlayer(QObject *parent) : MediaPlayer(parent)
{
    ensureMediaBackend();
    m_player = new QMediaPlayer(this);
    // Without an output device the player runs silently instead of failing.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_output = new QAudioOutput(this);
        m_player->setAudioOutput(m_output);
    }
    connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPlayer::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPlayer::durationChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
        State next = s == QMediaPlayer::PlayingState ? State::playing
                   : s == QMediaPlayer::PausedState  ? State::paused
                                                     : State::stopped;
        if (next == State::stopped && m_player->mediaStatus() == QMediaPlayer::EndOfMedia)
            next = State::completed;
        if (next == m_state)
            return;
        m_state = next;
        Q_EMIT stateChanged(next);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia)
            Q_EMIT opened();
        if (s == QMediaPlayer::EndOfMedia && m_state != State::completed) {
            m_state = State::completed;
            Q_EMIT stateChanged(m_state);
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        const QString message = text.isEmpty() ? QStringLiteral("The media cannot be played") : text;
        fail(std::make_exception_ptr(MediaFileError(message.toStdString())), message);
    });
}

QtMediaPlayer::~QtMediaPlayer()
{
    // Whoever listened may be half destroyed by now (the player goes with its owner).
    blockSignals(true);
    m_player->blockSignals(true);
    // The backend's reader may wait for bytes of a growing copy: it gives up first, so
    // the stop below never waits on the network.
    if (m_device)
        m_device->abort();
    m_player->stop();
    m_player->setSource(QUrl());
    delete m_device;
    m_device = nullptr;
}

void QtMediaPlayer::dropDevice()
{
    if (!m_device)
        return;
    m_device->abort();
    m_player->setSource(QUrl());
    m_device->deleteLater();
    m_device = nullptr;
    m_growing.reset();
}

qint64 QtMediaPlayer::seekLimit() const
{
    if (!m_growing || m_growing->ended())
        return std::numeric_limits<qint64>::max();
    const qint64 total = m_growing->total();
    const qint64 duration = m_player->duration();
    if (total <= 0 || duration <= 0)
        return 0;
    // The data lies in the file in the order it plays: a share of the bytes is about the
    // same share of the time. A margin keeps the reader clear of the edge.
    const double share = double(m_growing->written()) / double(total);
    return std::max<qint64>(0, qint64(share * double(duration)) - 3000);
}

void QtMediaPlayer::connectFrames()
{
    if (m_sink)
        return;
    m_sink = new QVideoSink(this);
    m_player->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &f) {
        if (f.isValid())
            Q_EMIT frame(f.toImage());
    });
}

void QtMediaPlayer::setSource(const QUrl &url)
{
    connectFrames();
    ++m_generation;
    m_playWhenOpen = false;
    m_seekWhenOpen.reset();
    dropDevice();
    if (url.isEmpty() || url.isLocalFile() || url.scheme() == QLatin1String("qrc")) {
        delete m_copyOwner;
        m_opening = false;
        m_player->setSource(url);
        return;
    }
    // Anything from the network (or of a scheme the backend would open itself) goes
    // through a local copy; the previous media stops meanwhile.
    m_opening = true;
    m_player->setSource(QUrl());
    // The copy's download belongs to this source: a new source or the player's end
    // lets it go (and stops it when no one else waits for that file). A child object
    // stands for it, as the player's own end is heard with its signals blocked.
    delete m_copyOwner;
    m_copyOwner = new QObject(this);
    AppStart::runDetached(openCopy(url, m_generation));
}

QCoro::Task<void> QtMediaPlayer::openCopy(QUrl url, int generation)
{
    QPointer<QtMediaPlayer> self(this);
    PlayableMedia media;
    std::exception_ptr cause;
    try {
        // The callback and the task are named before the wait: this compiler destroys a
        // capturing lambda written inside a co_await expression twice.
        auto progress = [this](qint64 received, qint64 total) { Q_EMIT loadingProgress(received, total); };
        auto opening = MediaCache::playable(url, m_copyOwner, MediaCache::kPlaybackCap, progress);
        media = co_await std::move(opening);
    } catch (...) {
        cause = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    m_opening = false;
    if (cause) {
        delete m_copyOwner;
        fail(cause, textOf(cause));
        co_return;
    }
    if (!media.growing) {
        delete m_copyOwner;
        m_player->setSource(QUrl::fromLocalFile(media.path));
        applyPending();
        co_return;
    }

    // Plays the copy while it grows; the download goes on for this player (its owner
    // stays) and its end is heard below.
    m_growing = media.growing;
    m_device = new GrowingFileDevice(m_growing, this);
    m_device->open(QIODevice::ReadOnly);
    // The address's name hints the format to the backend.
    m_player->setSourceDevice(m_device, QUrl(url.fileName()));
    applyPending();
    std::exception_ptr later;
    try {
        auto rest = MediaCache::localCopy(url, m_copyOwner, MediaCache::kPlaybackCap);
        co_await std::move(rest);
    } catch (...) {
        later = std::current_exception();
    }
    if (!self || generation != m_generation)
        co_return;
    delete m_copyOwner;
    if (!later)
        co_return;
    try {
        std::rethrow_exception(later);
    } catch (const MediaFetchCancelled &) {
        co_return;
    } catch (...) {
    }
    // The rest never came (cut short, silence, refused): the player stops and says why.
    dropDevice();
    fail(later, textOf(later));
}

QString QtMediaPlayer::textOf(const std::exception_ptr &cause)
{
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("The media cannot be opened");
}

void QtMediaPlayer::applyPending()
{
    if (m_seekWhenOpen)
        m_player->setPosition(std::min(*m_seekWhenOpen, seekLimit()));
    m_seekWhenOpen.reset();
    if (m_playWhenOpen)
        m_player->play();
    m_playWhenOpen = false;
}

void QtMediaPlayer::play()
{
    if (m_opening) {
        m_playWhenOpen = true;
        return;
    }
    m_player->play();
}

void QtMediaPlayer::pause()
{
    if (m_opening) {
        m_playWhenOpen = false;
        return;
    }
    m_player->pause();
}

void QtMediaPlayer::seek(qint64 ms)
{
    if (m_opening) {
        m_seekWhenOpen = ms;
        return;
    }
    // While the copy grows, a seek stays within what has arrived: the backend seeks on
    // this thread and would wait there for the bytes.
    m_player->setPosition(std::min(ms, seekLimit()));
}

void QtMediaPlayer::stop()
{
    if (m_opening) {
        m_playWhenOpen = false;
        return;
    }
    // A stop seeks to the start on this thread, where it would wait for a reader that
    // waits for bytes: while the copy grows, playback only pauses.
    if (m_growing && !m_growing->ended()) {
        m_player->pause();
        return;
    }
    m_player->stop();
}

void QtMediaPlayer::setMuted(bool muted)
{
    if (m_output)
        m_output->setMuted(muted);
}

qint64 QtMediaPlayer::position() const
{
    return m_player->position();
}

qint64 QtMediaPlayer::duration() const
{
    return m_player->duration();
}

MediaPlayer::State QtMediaPlayer::state() const
{
    return m_state;
}

bool QtMediaPlayer::hasSoundOutput() const
{
    return m_output != nullptr;
}

QCoro::Task<VideoStill> QtVideoFrameSource::firstFrame(QUrl url)
{
    return firstFrameFor(std::move(url), nullptr);
}

QCoro::Task<VideoStill> QtVideoFrameSource::firstFrameFor(QUrl url, QObject *owner)
{
    if (url.isLocalFile())
        co_return co_await stillOfLocalFile(url);
    // The backend would open a network stream on this thread: the tile waits for a
    // local copy instead (a video over the preview cap shows no still).
    const QString path = co_await MediaCache::localCopy(url, owner, MediaCache::kPreviewCap);
    co_return co_await stillOfLocalFile(QUrl::fromLocalFile(path));
}

QCoro::Task<VideoStill> QtVideoFrameSource::stillOfLocalFile(QUrl url)
{
    ensureMediaBackend();
    // No sound output: the still is taken without a sound ever being made.
    auto *player = new QMediaPlayer;
    auto *sink = new QVideoSink(player);
    auto *wait = new StillWait(player);
    player->setVideoSink(sink);
    VideoStill still;
    QObject::connect(sink, &QVideoSink::videoFrameChanged, wait, [&still, wait, player](const QVideoFrame &f) {
        if (wait->finished() || !f.isValid())
            return;
        still.frame = f.toImage();
        if (still.frame.isNull())
            return;
        player->pause();
        wait->finish();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, wait, [wait](QMediaPlayer::Error, const QString &text) {
        wait->finish(text.isEmpty() ? QStringLiteral("The video cannot be read") : text);
    });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, wait, [wait, player](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::InvalidMedia)
            wait->finish(player->errorString().isEmpty() ? QStringLiteral("The video cannot be read")
                                                         : player->errorString());
        else if (s == QMediaPlayer::EndOfMedia)
            wait->finish(QStringLiteral("The video has no picture"));
    });
    QTimer::singleShot(kTimeLimitMs, wait, [wait] { wait->finish(QStringLiteral("The video took too long to open")); });
    player->setSource(url);
    player->play();
    if (!wait->finished())
        co_await wait->ended();
    const QString error = wait->error();
    still.durationMs = player->duration();
    player->stop();
    player->deleteLater();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return VideoStill(still);
}

