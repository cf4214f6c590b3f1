#include "platform/permissions.h"

namespace {
std::shared_ptr<Permissions> &slot()
{
    static std::shared_ptr<Permissions> layer;
    return layer;
}
} // namespace

std::shared_ptr<Permissions> Permissions::instance()
{
    if (!slot())
        slot() = std::make_shared<DesktopPermissions>();
    return slot();
}

void Permissions::setInstance(std::shared_ptr<Permissions> layer)
{
    slot() = std::move(layer);
}

QCoro::Task<PermissionStatus> DesktopPermissions::status(Permission)
{
    co_return PermissionStatus::granted;
}

QCoro::Task<PermissionStatus> DesktopPermissions::request(Permission)
{
    co_return PermissionStatus::granted;
}
