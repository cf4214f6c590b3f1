#pragma once

#include <QString>

#include <memory>

// The short sound under the watch's logo film. Either call may fail; callers ignore
// failures, and the film runs silent.
class IntroSound
{
public:
    virtual ~IntroSound() = default;
    virtual void play(const QString &asset) = 0;
    virtual void stop() = 0;

    // The layer a test set, or null: the intro then plays through the system's own
    // sound player, one per showing.
    static std::shared_ptr<IntroSound> instance();
    // Null restores the system's sound.
    static void setInstance(std::shared_ptr<IntroSound> layer);
};
