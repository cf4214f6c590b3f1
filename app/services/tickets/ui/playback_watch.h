#pragma once

#include <QObject>

#include <functional>

class MediaPlayer;

// Where no sound server runs, a sound player can say it plays and hardly advance (a
// millisecond per update): the button would stay on Pause at 00:00 for good while the
// stuck player spins. The watch measures, over each stretch of kStallLimitMs of wall
// time spent playing, how much sound was played; less than a kMinShareOfWallTime-th of
// that time is a stuck player, and `stuck` is called once for that run; the caller says
// so and stops the player.
namespace PlaybackWatch {
inline constexpr int kStallLimitMs = 4000;
inline constexpr int kMinShareOfWallTime = 4;
inline constexpr qint64 kUpdateSlackMs = 250;
void watch(MediaPlayer *player, QObject *owner, std::function<void()> stuck);
} // namespace PlaybackWatch
