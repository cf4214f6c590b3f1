#pragma once

#include "platform/ui/media_player.h"

#include <QPointer>

#include <memory>
#include <optional>

// Qt Multimedia's player (the FFmpeg backend). It opens a stream inside setSource, on
// this thread: a network address is therefore copied to the disk (MediaCache) and the
// player only ever opens local files: the whole copy, or a fast-start MP4 while its copy
// grows, once its index and first data are there. Seeking then stays within what has
// arrived, and every wait of the backend's reader ends before the player stops.
class QtMediaPlayer : public MediaPlayer
{
    Q_OBJECT
public:
    explicit QtMediaPlayer(QObject *parent = nullptr);
    ~QtMediaPlayer() override;

    void setSource(const QUrl &url) override;
    void play() override;
    void pause() override;
    void seek(qint64 ms) override;
    void stop() override;
    void setMuted(bool muted) override;
    qint64 position() const override;
    qint64 duration() const override;
    State state() const override;
    bool hasSoundOutput() const override;

private:
    void connectFrames();
    QCoro::Task<void> openCopy(QUrl url, int generation);
    void applyPending();
    // Ends every read of a growing copy and lets it go.
    void dropDevice();
    static QString textOf(const std::exception_ptr &cause);
    // The latest position a seek may ask while the copy still grows.
    qint64 seekLimit() const;
    class QMediaPlayer *m_player = nullptr;
    class GrowingFileDevice *m_device = nullptr;
    std::shared_ptr<class GrowingFile> m_growing;
    // While a copy is made: what was asked of the player meanwhile.
    bool m_opening = false;
    bool m_playWhenOpen = false;
    std::optional<qint64> m_seekWhenOpen;
    int m_generation = 0;
    QPointer<QObject> m_copyOwner;
    class QAudioOutput *m_output = nullptr;
    class QVideoSink *m_sink = nullptr;
    State m_state = State::stopped;
};

// Loads the video silently, takes the first frame it shows, and stops. A network
// address is copied to the disk first (up to the preview cap), off the GUI's way.
class QtVideoFrameSource : public VideoFrameSource
{
public:
    static inline constexpr int kTimeLimitMs = 20000;
    QCoro::Task<VideoStill> firstFrame(QUrl url) override;
    QCoro::Task<VideoStill> firstFrameFor(QUrl url, QObject *owner) override;

private:
    QCoro::Task<VideoStill> stillOfLocalFile(QUrl url);
};
