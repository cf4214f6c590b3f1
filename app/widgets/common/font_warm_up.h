#pragma once

// Fontconfig reads its configuration (dozens of XML files) and the system's font list
// the first time anything asks for a font: on a cold start that is about a tenth of the
// time to the first frame, spent on the GUI thread just before the first text is laid
// out. `start` does it on a thread of its own from the top of `main`, while the
// application object is made and the window prepared; the first font lookup of the
// program calls `wait` and finds it done (or waits for the rest).
//
// Only fontconfig runs on that thread, never Qt. Where fontconfig is not what Qt uses
// (no fontconfig at build time) both are no-ops.
namespace FontWarmUp {

// Starts the thread once; a later call does nothing.
void start();

// Returns once the thread (if any) has finished. Safe to call from the GUI thread any
// number of times, and before `start` (it returns at once).
void wait();

} // namespace FontWarmUp
