/*
 * Keeps one process-wide sound layer, null until set; callers get a shared_ptr that shares its
 * ownership.
 */
#include "services/watch/intro_sound.h"

namespace {
std::shared_ptr<IntroSound> &introSoundSlot()
{
    static std::shared_ptr<IntroSound> layer;
    return layer;
}
} // namespace

std::shared_ptr<IntroSound> IntroSound::instance()
{
    return introSoundSlot();
}

void IntroSound::setInstance(std::shared_ptr<IntroSound> layer)
{
    introSoundSlot() = std::move(layer);
}
