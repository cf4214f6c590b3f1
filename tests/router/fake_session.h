#pragma once

#include "services/router/session_source.h"

// A session whose state a test sets; every change notifies like the real provider.
class FakeSession : public SessionSource
{
public:
    bool isLoading() const override { return _loading; }
    std::optional<SessionUser> user() const override { return _user; }

    void setLoading(bool loading)
    {
        _loading = loading;
        Q_EMIT changed();
    }
    void signIn(const QString &role, const QString &accessStatus = QStringLiteral("APPROVED"),
                bool mustChangePassword = false)
    {
        _user = SessionUser{role, accessStatus, mustChangePassword};
        Q_EMIT changed();
    }
    void signOut()
    {
        _user.reset();
        Q_EMIT changed();
    }

private:
    bool _loading = false;
    std::optional<SessionUser> _user;
};
