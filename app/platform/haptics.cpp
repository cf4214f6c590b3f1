/*
 * Keeps the process-wide Haptics in one slot, which instance() fills with the silent NoHaptics
 * whenever it is empty.
 */
#include "platform/haptics.h"

namespace {
std::shared_ptr<Haptics> &hapticsSlot()
{
    static std::shared_ptr<Haptics> layer;
    return layer;
}
} // namespace

std::shared_ptr<Haptics> Haptics::instance()
{
    if (!hapticsSlot())
        hapticsSlot() = std::make_shared<NoHaptics>();
    return hapticsSlot();
}

void Haptics::setInstance(std::shared_ptr<Haptics> layer)
{
    hapticsSlot() = std::move(layer);
}
