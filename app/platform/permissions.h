#pragma once

#include <QCoroTask>

#include <memory>

enum class Permission { notification, microphone, camera };

enum class PermissionStatus { granted, denied, limited, permanentlyDenied, restricted };

// The operating system's permission prompts.
class Permissions
{
public:
    virtual ~Permissions() = default;
    virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
    // Asks the user where the platform has a prompt; answers the resulting status.
    virtual QCoro::Task<PermissionStatus> request(Permission permission) = 0;

    static std::shared_ptr<Permissions> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<Permissions> layer);
};

// Desktop Linux has no per-application prompts for notifications, the microphone or
// the camera: access is governed by the session and device permissions, so every
// permission reads as granted and a request shows nothing.
class DesktopPermissions : public Permissions
{
public:
    QCoro::Task<PermissionStatus> status(Permission permission) override;
    QCoro::Task<PermissionStatus> request(Permission permission) override;
};
