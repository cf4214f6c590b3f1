#pragma once

#include <chrono>

// Durations of the router's page transitions. Tests switch animations off so that every
// navigation completes synchronously (old pages are still deleted later, never inside
// the call that replaced them).
class RouterAnimations
{
public:
    static bool enabled();
    static void setEnabled(bool on);

    // Each is zero while animations are off or the user asked for reduced motion.
    static int crossFadeMs();       // the shell's page area, between pages (180 ms)
    static int shellForwardMs();    // a shell page entering (220 ms)
    static int shellReverseMs();    // a shell page leaving on pop (300 ms)
    // A root page (sign-in, request access, a guest page, the shell as a whole) coming in
    // and going back: as long as a shell page.
    static int rootForwardMs();
    static int rootReverseMs();

    // How long a drawer route waits for its page to leave before opening the drawer.
    static std::chrono::milliseconds drawerOpenDelay();
    static void setDrawerOpenDelay(std::chrono::milliseconds delay);
};
