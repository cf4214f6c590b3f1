#pragma once

#include "services/ui/router/route_types.h"

// The app's routes (the route rows of services/router/route_rows.h, each with its
// screen) and its shell. Its definition includes every screen, so only the root view
// (and tests that assemble the app) include this.
RouterConfig appRouterConfig();
