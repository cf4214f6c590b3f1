#pragma once

#include <QCoroTask>

// Asks the operating system once per shell for what notifications, voice messages and
// video need.
class PermissionsService
{
public:
    static PermissionsService &instance();

    // Notification, then microphone, then camera, each awaited. A refusal, or a platform
    // that fails to answer, is not a failure: the features ask again when used.
    QCoro::Task<void> requestInitialPermissions();

private:
    PermissionsService() = default;
};
