#pragma once

#include "services/ui/router/route_types.h"

// The app's routes, one line per screen, and its shell. Its definition includes every
// screen, so only the root view (and tests that assemble the app) include this.
RouterConfig appRouterConfig();
