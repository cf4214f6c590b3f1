#include "platform/ui/media_player.h"

#include "platform/ui/media_module.h"
#include "services/media_cache.h"

#include <QTimer>

#include <stdexcept>

namespace {
MediaPlayer::Factory &playerFactorySlot()
{
    static MediaPlayer::Factory factory;
    return factory;
}

std::shared_ptr<VideoFrameSource> &frameSlot()
{
    static std::shared_ptr<VideoFrameSource> layer;
    return layer;
}

// Where the media module is missing: every source fails, as a file that cannot be
// played does, and the page says so in its usual words.
class UnavailableMediaPlayer : public MediaPlayer
{
public:
    using MediaPlayer::MediaPlayer;
    void setSource(const QUrl &url) override
    {
        if (url.isEmpty())
            return;
        // The failure is posted to the event loop, so a caller that connects to `failed` just
        // after setSource still hears it. With `this` as context, the call is dropped if the
        // player is deleted first.
        QTimer::singleShot(0, this, [this] {
            const QString message = QStringLiteral("Media playback is not available on this computer");
            fail(std::make_exception_ptr(MediaFileError(message.toStdString())), message);
        });
    }
    void play() override {}
    void pause() override {}
    void seek(qint64) override {}
    void setMuted(bool) override {}
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    State state() const override { return State::stopped; }
    bool hasSoundOutput() const override { return false; }
};

class UnavailableFrameSource : public VideoFrameSource
{
public:
    QCoro::Task<VideoStill> firstFrame(QUrl) override
    {
        throw std::runtime_error("Video playback is not available on this computer");
        // Never reached, but its presence makes this a coroutine, so the throw surfaces when the
        // task is awaited and not at the call.
        co_return VideoStill();
    }
};
} // namespace

void ensureMediaBackend()
{
    // A variable set to an empty value counts as unset and is overwritten.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

MediaPlayer *MediaPlayer::create(QObject *parent)
{
    if (playerFactorySlot())
        return playerFactorySlot()(parent);
    if (MediaPlayer *player = MediaModule::createMediaPlayer(parent))
        return player;
    return new UnavailableMediaPlayer(parent);
}

void MediaPlayer::setFactory(Factory factory)
{
    playerFactorySlot() = std::move(factory);
}

void MediaPlayer::fail(std::exception_ptr cause, const QString &message)
{
    // Stored before the signal, so a slot on `failed` can already read failure().
    m_failure = std::move(cause);
    Q_EMIT failed(message);
}

std::shared_ptr<VideoFrameSource> VideoFrameSource::instance()
{
    if (!frameSlot())
        frameSlot() = MediaModule::createVideoFrameSource();
    if (!frameSlot())
        frameSlot() = std::make_shared<UnavailableFrameSource>();
    return frameSlot();
}

void VideoFrameSource::setInstance(std::shared_ptr<VideoFrameSource> layer)
{
    frameSlot() = std::move(layer);
}

