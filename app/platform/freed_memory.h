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

// The program's table of relocations is read by the loader once, before `main`; its
// pages then stay mapped for nothing (some 0.7 MB of a Release program, a fiftieth of
// what a start holds at its first frame). Called first thing in `main`, this lets them
// go; should anything read the table again the pages come back from the file. Does
// nothing where the program has no such table or the system no such call.
void releaseLoaderTables();

} // namespace FreedMemory
