/*
 * Gives each page transition its length in milliseconds, or 0 when animations are switched off or
 * reduced motion is on. Both conditions are read at every call, so a change counts from the next
 * transition; the drawer delay is a separate setting that ignores them.
 */
#include "services/ui/router/router_animations.h"

#include "platform/reduced_motion.h"

namespace {
bool gEnabled = true;
std::chrono::milliseconds gDrawerDelay{100};

bool reducedMotion()
{
    // Without an instance, motion counts as not reduced.
    const auto layer = ReducedMotion::instance();
    return layer && layer->enabled();
}
} // namespace

bool RouterAnimations::enabled() { return gEnabled; }
void RouterAnimations::setEnabled(bool on) { gEnabled = on; }
namespace {
int moving(int ms) { return gEnabled && !reducedMotion() ? ms : 0; }
} // namespace

int RouterAnimations::crossFadeMs() { return moving(180); }
int RouterAnimations::shellForwardMs() { return moving(220); }
int RouterAnimations::shellReverseMs() { return moving(300); }
int RouterAnimations::rootForwardMs() { return shellForwardMs(); }
int RouterAnimations::rootReverseMs() { return shellReverseMs(); }
std::chrono::milliseconds RouterAnimations::drawerOpenDelay() { return gDrawerDelay; }
void RouterAnimations::setDrawerOpenDelay(std::chrono::milliseconds delay) { gDrawerDelay = delay; }
