#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

// The venue film's player: opens a network video, then plays it silently in a loop and
// hands out its current picture. One small interface so the TV's film scene runs the
// same with Qt Multimedia, on a machine without video playback and in tests.
class FilmPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FilmPlayer() override = default;

    // Starts opening `url`; `initialised` or `failed` follows.
    virtual void open(const QUrl &url) = 0;
    // Volume 0, looping on, playback started; `playing` or `failed` follows.
    virtual void start() = 0;
    virtual qint64 position() const = 0; // ms
    virtual qint64 duration() const = 0; // ms, 0 while unknown
    virtual QImage frame() const = 0;    // the picture on screen, null before the first
    // Plays again from the start: a film whose playback stalled.
    virtual void restart() { start(); }

    using Factory = std::function<FilmPlayer *(QObject *parent)>;
    // A new player of the installed kind (Qt Multimedia unless a test set another).
    static FilmPlayer *create(QObject *parent);
    // Empty restores Qt Multimedia.
    static void setFactory(Factory factory);

Q_SIGNALS:
    void initialised();
    void playing();
    void failed();
    // Position or duration changed (the progress bar listens to this alone).
    void progressChanged();
    void frameChanged();
};

// Qt Multimedia (the media module's player): QMediaPlayer into a QVideoSink, without an
// audio output (the film is silent on the wall). Null when the module cannot be loaded.
std::unique_ptr<FilmPlayer> createMultimediaFilmPlayer(QObject *parent);
