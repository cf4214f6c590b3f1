/*
 * Creates the one shared AreaHooks on first use, with showAreaApprovalPanel as its opener; callers
 * get a reference, so replacing the opener affects them all.
 */
#include "services/areas/ui/area_hooks.h"

#include "screens/areas/area_approval_panel.h"

AreaHooks &AreaHooks::instance()
{
    static AreaHooks hooks{&showAreaApprovalPanel};
    return hooks;
}
