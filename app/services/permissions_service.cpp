#include "services/permissions_service.h"

#include "platform/permissions.h"

#include <QDebug>


namespace {
// A refusal may be revisited: the operating system decides whether it shows anything.
// A limited grant only matters for notifications.
bool worthAsking(PermissionStatus status, bool askWhenLimited)
{
    switch (status) {
    case PermissionStatus::denied:
    case PermissionStatus::permanentlyDenied:
        return true;
    case PermissionStatus::limited:
        return askWhenLimited;
    case PermissionStatus::granted:
    case PermissionStatus::restricted:
        return false;
    }
    return false;
}

QCoro::Task<void> requestIfNeeded(Permission permission, bool askWhenLimited)
{
    const auto layer = Permissions::instance();
    try {
        const PermissionStatus status = co_await layer->status(permission);
        if (worthAsking(status, askWhenLimited))
            co_await layer->request(permission);
    } catch (const std::exception &e) {
        qWarning("permission request failed: %s", e.what());
    }
}
} // namespace

PermissionsService &PermissionsService::instance()
{
    static PermissionsService service;
    return service;
}

QCoro::Task<void> PermissionsService::requestInitialPermissions()
{
    co_await requestIfNeeded(Permission::notification, true);
    co_await requestIfNeeded(Permission::microphone, false);
    co_await requestIfNeeded(Permission::camera, false);
}
