#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

// A media file that cannot be used as one: not a sound or video file, cut short, or an
// address that names no file. Its text is for the log; the user is told by the caller.
class MediaFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A media file over the cap its caller set; nothing of it is kept.
class MediaTooLargeError : public MediaFileError
{
public:
    explicit MediaTooLargeError(qint64 capBytes);
    qint64 capBytes() const { return m_cap; }

private:
    qint64 m_cap;
};

// The download was dropped because everyone who waited for it went away.
class MediaFetchCancelled : public std::runtime_error
{
public:
    MediaFetchCancelled() : std::runtime_error("The media download was cancelled") {}
};

// What the first bytes of a file say it is.
enum class MediaContainer {
    unknown,
    isoMedia,      // MP4, MOV, M4A, 3GP
    matroska,      // MKV, WebM
    ogg,
    avi,
    wave,
    mpegAudio,     // MP3 (with or without an ID3 tag)
    adts,          // raw AAC
    flac,
    mpegProgram,
    mpegTransport,
    flv,
    asf,           // WMV, WMA
};

// Names the container from a file's first bytes (64 are enough); unknown for text, web
// pages, documents and pictures.
MediaContainer sniffMediaContainer(const QByteArray &head);

// Reads a local file on a worker thread and answers its container. An ISO media file
// must hold its index box ("moov") within its length, so a download cut short is caught
// here rather than by the player. Throws MediaFileError.
QCoro::Task<MediaContainer> probeMediaFile(QString path);

class GrowingFile;

// What a player opens: a whole local copy, or the copy a download is still writing.
struct PlayableMedia
{
    QString path;                          // the whole copy, when it is there
    std::shared_ptr<GrowingFile> growing;  // else the copy as it grows
};

// Local copies of the sound and video files the players open. Qt Multimedia opens a
// stream inside QMediaPlayer::setSource, on the calling thread: given a network address,
// the window would stand still until the server answered. So every network address is
// downloaded with our own network code (a limit on silence, none on the whole exchange:
// a long video on a slow link takes as long as it takes; a size cap; streamed to the
// disk, never held in memory). A player either waits for the whole copy, probed off the
// GUI thread, or plays the copy while it grows, once its index has arrived.
//
// Copies live in a folder of the app's temporary location for the session; one address
// is downloaded once however many players and tiles ask for it at the same time.
class MediaCache
{
public:
    // The largest file a chat can carry, for the players and the viewer.
    static constexpr qint64 kPlaybackCap = qint64(1024) * 1024 * 1024;
    // A chat tile only wants the first frame: a larger video shows no still.
    static constexpr qint64 kPreviewCap = qint64(64) * 1024 * 1024;
    static constexpr std::chrono::milliseconds kDefaultSilenceLimit{30000};
    // What a player reads past the index while it opens (the first packets it looks at
    // for the streams' details) must be there before it opens, on the GUI thread.
    static constexpr qint64 kOpenMargin = qint64(3) * 1024 * 1024;

    // The path of a verified local copy of `url`. A local file is probed and answered as
    // it is; an http(s) address is downloaded (or taken from the copies already made).
    // The download stops when `owner` is destroyed and no one else waits for the same
    // address; a null owner waits to the end. Throws RequestTimeoutException,
    // ConnectionFailedException, DownloadError (a reply other than 200),
    // MediaTooLargeError, MediaFileError or MediaFetchCancelled.
    // `progress` hears the bytes received and the announced total (-1 when unknown)
    // while a download runs, for as long as `owner` lives.
    using Progress = std::function<void(qint64 received, qint64 total)>;
    static QCoro::Task<QString> localCopy(QUrl url, QObject *owner, qint64 maxBytes = kPlaybackCap,
                                          Progress progress = {});

    // What a player opens for `url`: the whole copy as `localCopy` gives it, or, for a
    // fast-start MP4 or MOV whose length the server announced, the growing copy as soon
    // as its index and the first of its data are there. Throws what `localCopy` throws
    // while it waits; the outcome of a download that goes on is heard through
    // `localCopy` on the same address.
    static QCoro::Task<PlayableMedia> playable(QUrl url, QObject *owner, qint64 maxBytes = kPlaybackCap,
                                               Progress progress = {});

    // Tests shorten the silence limit; zero restores the default.
    static void setSilenceLimit(std::chrono::milliseconds silence);
    // Downloads running now (tests wait for none).
    static int running();
    // Forgets and deletes every finished copy (sign-out, tests).
    static void clear();
    // Forgets the copy of one address, so the next request downloads it again (the
    // service's file changed).
    static void forget(const QUrl &url);
};
