#include "services/tickets/ui/playback_watch.h"

#include "platform/ui/media_player.h"
#include "services/tickets/ui/media_timers.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace PlaybackWatch {

void watch(MediaPlayer *player, QObject *owner, std::function<void()> stuck)
{
    struct Run
    {
        int generation = 0;
        bool playing = false;
        qint64 lastPosition = -1;
        qint64 lastPositionAt = 0; // wall time of the last position heard
        qint64 windowStart = 0;    // wall time the current wait began
        qint64 played = 0;         // sound played within the current wait
    };
    auto run = std::make_shared<Run>();
    auto onStuck = std::make_shared<std::function<void()>>(std::move(stuck));
    QPointer<MediaPlayer> guard(player);
    // Each wait judges the sound played against the wall time it took: a player without
    // a sound output may still report positions, creeping a millisecond at a time, so a
    // position that moves is no sign of life by itself.
    const auto arm = std::make_shared<std::function<void()>>();
    *arm = [run, onStuck, guard, owner, weakArm = std::weak_ptr<std::function<void()>>(arm)] {
        const int generation = ++run->generation;
        run->windowStart = MediaTimers::now();
        run->played = 0;
        MediaTimers::schedule(std::chrono::milliseconds(kStallLimitMs), owner,
                              [run, onStuck, guard, generation, weakArm] {
                                  if (!guard || generation != run->generation || !run->playing)
                                      return;
                                  const qint64 wall = MediaTimers::now() - run->windowStart;
                                  if (run->played * kMinShareOfWallTime >= wall) {
                                      if (const auto again = weakArm.lock())
                                          (*again)();
                                      return;
                                  }
                                  run->playing = false;
                                  ++run->generation;
                                  (*onStuck)();
                              });
    };
    QObject::connect(player, &MediaPlayer::stateChanged, owner, [run, arm](MediaPlayer::State state) {
        const bool playing = state == MediaPlayer::State::playing;
        if (playing == run->playing)
            return;
        run->playing = playing;
        run->lastPositionAt = MediaTimers::now();
        if (playing)
            (*arm)();
        else
            ++run->generation;
    });
    QObject::connect(player, &MediaPlayer::positionChanged, owner, [run](qint64 ms) {
        const qint64 now = MediaTimers::now();
        // A step forward counts as played only as far as the wall clock moved since the
        // last one (with some slack for the player's own update rhythm): a seek forward
        // plays nothing, and a seek back neither.
        if (run->playing && run->lastPosition >= 0 && ms > run->lastPosition)
            run->played += std::min(ms - run->lastPosition, now - run->lastPositionAt + kUpdateSlackMs);
        run->lastPosition = ms;
        run->lastPositionAt = now;
    });
}

} // namespace PlaybackWatch
