#pragma once

#include <QObject>

#include <functional>

class MediaPlayer;

// Where no sound server runs, a sound player can say it plays and never advance: the
// button would stay on Pause at 00:00 for good while the stuck player spins. The watch
// notices a player that has reported playing for this long without its position moving
// and calls `stuck` once for that run; the caller says so and stops the player.
namespace PlaybackWatch {
inline constexpr int kStallLimitMs = 4000;
void watch(MediaPlayer *player, QObject *owner, std::function<void()> stuck);
} // namespace PlaybackWatch
