#include "platform/ui/sound_player.h"

#include "platform/ui/media_module.h"

#include <stdexcept>

namespace {
SoundPlayer::Factory &soundFactory()
{
    static SoundPlayer::Factory f;
    return f;
}

// The system player of the media module, loaded on the first play: a screen that only
// may play a sound (the intro film, muted or skipped) loads nothing. Without the module
// every play fails, as on a machine without sound output.
class DeferredSoundPlayer : public SoundPlayer
{
public:
    void play(const QString &asset) override
    {
        if (!m_player)
            m_player = MediaModule::createSoundPlayer();
        if (!m_player)
            throw std::runtime_error("sound is not available on this computer");
        m_player->play(asset);
    }
    void stop() override
    {
        if (m_player)
            m_player->stop();
    }

private:
    std::unique_ptr<SoundPlayer> m_player;
};
} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::create()
{
    if (soundFactory())
        return soundFactory()();
    return std::make_unique<DeferredSoundPlayer>();
}

void SoundPlayer::setFactory(Factory f)
{
    soundFactory() = std::move(f);
}
