#include "services/watch/intro_sound.h"

namespace {
std::shared_ptr<IntroSound> &slot()
{
    static std::shared_ptr<IntroSound> layer;
    return layer;
}
} // namespace

std::shared_ptr<IntroSound> IntroSound::instance()
{
    return slot();
}

void IntroSound::setInstance(std::shared_ptr<IntroSound> layer)
{
    slot() = std::move(layer);
}
