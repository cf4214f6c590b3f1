#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the router needs to know about the signed-in user. The session provider adapts
// its own user record to this.
struct SessionUser
{
    // The active role by its wire name: "ADMIN", "MANAGER", "SUPPORT", "USER" or "KIOSK".
    QString role;
    // "APPROVED" once the account may use the app; anything else holds it back.
    QString accessStatus;
    bool mustChangePassword = false;
};

// The router's view of the session: who is signed in and whether the session check is
// still running. `changed` re-runs the redirect for the current location.
class SessionSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SessionSource() override = default;

    virtual bool isLoading() const = 0;
    virtual std::optional<SessionUser> user() const = 0;

Q_SIGNALS:
    void changed();
};
