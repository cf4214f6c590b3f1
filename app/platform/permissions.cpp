/*
 * Holds one process-wide permissions layer, replaceable through setInstance, and a desktop layer
 * that answers granted without waiting.
 */
#include "platform/permissions.h"

namespace {
std::shared_ptr<Permissions> &permissionsSlot()
{
    static std::shared_ptr<Permissions> layer;
    return layer;
}
} // namespace

std::shared_ptr<Permissions> Permissions::instance()
{
    // An empty slot is filled here, which is how setting null brings the desktop layer back on the
    // next call.
    if (!permissionsSlot())
        permissionsSlot() = std::make_shared<DesktopPermissions>();
    return permissionsSlot();
}

void Permissions::setInstance(std::shared_ptr<Permissions> layer)
{
    permissionsSlot() = std::move(layer);
}

QCoro::Task<PermissionStatus> DesktopPermissions::status(Permission)
{
    co_return PermissionStatus::granted;
}

QCoro::Task<PermissionStatus> DesktopPermissions::request(Permission)
{
    co_return PermissionStatus::granted;
}
