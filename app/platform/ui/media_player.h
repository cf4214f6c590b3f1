#pragma once

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Picks Qt Multimedia's backend before its first use: the FFmpeg one unless the
// environment (QT_MEDIA_BACKEND) names another. GStreamer stops a clip with sound when
// the machine has no sound output (its audio stream is left unlinked); FFmpeg plays
// on silently, so lengths and frames are still read.
void ensureMediaBackend();

// Plays one address: sound through the default output, video frames to whoever
// listens to `frame`. Position and duration are in milliseconds.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    enum class State { stopped, playing, paused, completed };

    using QObject::QObject;
    ~MediaPlayer() override = default;

    // Starts loading; `durationChanged` or `failed` follows. Never waits on the network:
    // play, pause and seek asked meanwhile are applied once the media is open.
    virtual void setSource(const QUrl &url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 ms) = 0;
    // Ends playback and lets the backend rest; play starts again from the start.
    virtual void stop() { pause(); }
    // A preview plays silently beside whatever else sounds.
    virtual void setMuted(bool muted) = 0;

    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual State state() const = 0;
    // False where the machine has no sound output: the media still loads and runs,
    // nothing is heard.
    virtual bool hasSoundOutput() const = 0;

    // What made the last `failed`, when the layer knows it (a download's time-out, a
    // refused reply, a file that is no media): callers turn it into the user's text.
    std::exception_ptr failure() const { return m_failure; }

    // A new player owned by `parent`; tests install a factory of fakes.
    using Factory = std::function<MediaPlayer *(QObject *parent)>;
    static MediaPlayer *create(QObject *parent);
    // Empty restores the Qt Multimedia player of the media module.
    static void setFactory(Factory factory);

Q_SIGNALS:
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    // The media is open and can play, whether or not it told its length (a stream
    // without one reports 0 and never a `durationChanged`).
    void opened();
    void stateChanged(MediaPlayer::State state);
    // The frame shown now, for video sources.
    void frame(const QImage &image);
    // A network source is being fetched before it opens: bytes so far and the total
    // (-1 when the server does not say).
    void loadingProgress(qint64 received, qint64 total);
    // The source cannot be played; the text says why (not translated).
    void failed(const QString &message);

protected:
    // Keeps the cause and says `failed`.
    void fail(std::exception_ptr cause, const QString &message);

private:
    std::exception_ptr m_failure;
};

// What a chat tile needs of a video without playing it.
struct VideoStill
{
    QImage frame;       // the first frame, at the video's own size
    qint64 durationMs = 0;
};

// Reads a video's first frame and length.
class VideoFrameSource
{
public:
    virtual ~VideoFrameSource() = default;
    // Throws std::runtime_error when the video cannot be read.
    virtual QCoro::Task<VideoStill> firstFrame(QUrl url) = 0;
    // The same for a tile that may go away meanwhile: the work for it stops with
    // `owner` (a network download with it, when no one else waits for that file).
    virtual QCoro::Task<VideoStill> firstFrameFor(QUrl url, QObject *owner)
    {
        Q_UNUSED(owner);
        return firstFrame(std::move(url));
    }

    static std::shared_ptr<VideoFrameSource> instance();
    // Null restores the Qt Multimedia layer of the media module.
    static void setInstance(std::shared_ptr<VideoFrameSource> layer);
};
