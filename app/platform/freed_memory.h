#pragma once

#include <chrono>

// The lobby screens run for days and open and close a video player every few
// minutes. Each player's decoder threads leave freed blocks in the allocator's
// per-thread pools, which the C library keeps instead of handing back: resident
// memory then stands far above what the program holds. Asking for them back
// once the player is gone keeps the figure honest for whoever watches the
// machine.
namespace FreedMemory {

// Hands freed memory back to the system after `delay`; calls within the delay
// are folded into one. Does nothing where the allocator has no such call.
void returnSoon(std::chrono::milliseconds delay = std::chrono::seconds(2));

// At once, for measuring.
void returnNow();

} // namespace FreedMemory
