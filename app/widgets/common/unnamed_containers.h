#pragma once

// A scroll area is a container, not a control: Tab should move between the things in
// it, not stop on the area itself, which a screen reader could only call "scroll area"
// (and the bus would list as a focusable object without a name). Every plain
// QScrollArea without an accessible name takes no focus at all, as it is polished: the
// area still scrolls to the control that has the keyboard, and the wheel scrolls it.
// One that should be a Tab stop carries a translated accessible name. Every scroll
// area is also read out by ScrollAreaAccessible, which a screen reader cannot crash.
namespace UnnamedContainers {

// Puts the application-wide rule in place (idempotent). It runs by itself when the
// application object is created; the host calls it too so a static build keeps it.
void install();

} // namespace UnnamedContainers
