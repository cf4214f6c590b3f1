#pragma once

// A scroll area is a container, not a control: Tab should move between the things in
// it, not stop on the area itself, which a screen reader could only call "scroll area".
// Every plain QScrollArea without an accessible name is left out of the Tab chain as it
// is polished (a click still gives it focus, so the keys scroll it); one that should be
// a Tab stop carries a translated accessible name.
namespace UnnamedContainers {

// Puts the application-wide rule in place (idempotent). It runs by itself when the
// application object is created; the host calls it too so a static build keeps it.
void install();

} // namespace UnnamedContainers
