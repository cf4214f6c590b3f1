#include "services/tickets/ui/playback_watch.h"

#include "platform/ui/media_player.h"
#include "services/tickets/ui/media_timers.h"

#include <QPointer>

#include <memory>

namespace PlaybackWatch {

void watch(MediaPlayer *player, QObject *owner, std::function<void()> stuck)
{
    struct Run
    {
        int generation = 0;
        bool playing = false;
        qint64 lastPosition = -1;
    };
    auto run = std::make_shared<Run>();
    auto onStuck = std::make_shared<std::function<void()>>(std::move(stuck));
    QPointer<MediaPlayer> guard(player);
    // Every sign of life starts the wait again; only a whole wait in silence counts.
    const auto arm = [run, onStuck, guard, owner] {
        const int generation = ++run->generation;
        MediaTimers::schedule(std::chrono::milliseconds(kStallLimitMs), owner, [run, onStuck, guard, generation] {
            if (!guard || generation != run->generation || !run->playing)
                return;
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
        if (playing)
            arm();
        else
            ++run->generation;
    });
    QObject::connect(player, &MediaPlayer::positionChanged, owner, [run, arm](qint64 ms) {
        if (ms == run->lastPosition)
            return;
        run->lastPosition = ms;
        if (run->playing)
            arm();
    });
}

} // namespace PlaybackWatch
