#include "platform/haptics.h"

namespace {
std::shared_ptr<Haptics> &slot()
{
    static std::shared_ptr<Haptics> layer;
    return layer;
}
} // namespace

std::shared_ptr<Haptics> Haptics::instance()
{
    if (!slot())
        slot() = std::make_shared<NoHaptics>();
    return slot();
}

void Haptics::setInstance(std::shared_ptr<Haptics> layer)
{
    slot() = std::move(layer);
}
