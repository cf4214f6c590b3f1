#pragma once

#include "platform/ui/sound_player.h"

#include <memory>

// Qt Multimedia's sound effect. A machine without an audio output plays nothing (the
// call fails), which leaves the picture untouched.
class SystemSoundPlayer : public SoundPlayer
{
public:
    SystemSoundPlayer();
    ~SystemSoundPlayer() override;
    void play(const QString &asset) override;
    void stop() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
