#pragma once

#include "widgets/kiosk/film_player.h"

// A film player the test drives: it records what the scene asked of it and reports
// whatever the test makes it report.
class FakeFilmPlayer : public FilmPlayer
{
public:
    using FilmPlayer::FilmPlayer;

    void open(const QUrl &url) override { opened = url; }
    void start() override { ++starts; }
    void restart() override { ++restarts; }
    qint64 position() const override { return pos; }
    qint64 duration() const override { return len; }
    QImage frame() const override { return picture; }

    void initialise() { Q_EMIT initialised(); }
    void play() { Q_EMIT playing(); }
    void fail() { Q_EMIT failed(); }
    void moveTo(qint64 position, qint64 length)
    {
        pos = position;
        len = length;
        Q_EMIT progressChanged();
    }

    QUrl opened;
    int starts = 0;
    int restarts = 0;
    qint64 pos = 0;
    qint64 len = 0;
    QImage picture;
};
