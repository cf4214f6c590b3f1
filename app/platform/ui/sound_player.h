#pragma once

#include <QString>

#include <functional>
#include <memory>

// Plays one short sound from the program's assets. Each showing that needs a sound
// creates its own player; dropping the player stops and releases it. Both calls may
// fail (thrown); callers that treat sound as optional swallow the failure.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // `asset` is a path inside the assets folder, "sounds/intro-reveal.wav". Starts it
    // and returns at once.
    virtual void play(const QString &asset) = 0;
    virtual void stop() = 0;

    using Factory = std::function<std::unique_ptr<SoundPlayer>()>;
    static std::unique_ptr<SoundPlayer> create();
    // Tests install a factory of fakes; an empty one restores the system player.
    static void setFactory(Factory factory);
};
