#pragma once

#include "widgets/kiosk/film_player.h"

// Qt Multimedia's film player for the wall: QMediaPlayer into a QVideoSink, without an
// audio output (the film is silent on the wall).
FilmPlayer *newMultimediaFilmPlayer(QObject *parent);
