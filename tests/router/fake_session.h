/*
 * Stands in for the session provider: a test sets the loading flag or the user, and listeners of
 * changed() read the new state back through the overrides.
 */
#pragma once

#include "services/router/session_source.h"

// A session whose state a test sets; every change notifies like the real provider.
class FakeSession : public SessionSource
{
public:
    bool isLoading() const override { return m_loading; }
    std::optional<SessionUser> user() const override { return m_user; }

    void setLoading(bool loading)
    {
        // Stored before the signal, so a slot reading at once sees it.
        m_loading = loading;
        Q_EMIT changed();
    }
    void signIn(const QString &role, const QString &accessStatus = QStringLiteral("APPROVED"),
                bool mustChangePassword = false)
    {
        m_user = SessionUser{role, accessStatus, mustChangePassword};
        Q_EMIT changed();
    }
    void signOut()
    {
        m_user.reset();
        Q_EMIT changed();
    }

private:
    bool m_loading = false;
    std::optional<SessionUser> m_user;
};
