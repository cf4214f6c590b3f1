#include "services/ui/router/router_animations.h"

#include "platform/reduced_motion.h"

namespace {
bool gEnabled = true;
std::chrono::milliseconds gDrawerDelay{100};

bool reducedMotion()
{
    const auto layer = ReducedMotion::instance();
    return layer && layer->enabled();
}
} // namespace

bool RouterAnimations::enabled() { return gEnabled; }
void RouterAnimations::setEnabled(bool on) { gEnabled = on; }
int RouterAnimations::crossFadeMs() { return gEnabled ? 180 : 0; }
int RouterAnimations::shellForwardMs() { return gEnabled ? 220 : 0; }
int RouterAnimations::shellReverseMs() { return gEnabled ? 300 : 0; }
int RouterAnimations::rootForwardMs() { return gEnabled && !reducedMotion() ? shellForwardMs() : 0; }
int RouterAnimations::rootReverseMs() { return gEnabled && !reducedMotion() ? shellReverseMs() : 0; }
std::chrono::milliseconds RouterAnimations::drawerOpenDelay() { return gDrawerDelay; }
void RouterAnimations::setDrawerOpenDelay(std::chrono::milliseconds delay) { gDrawerDelay = delay; }
