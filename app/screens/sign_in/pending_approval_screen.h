#pragma once

#include <QCoroTask>
#include <QWidget>

#include "services/ui/router/retranslatable_page.h"

#include <chrono>

class AuthProvider;
class LanguageSelector;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class SignInButton;

// "/pending-approval": where a signed-in user waits for a manager's decision. It checks
// the decision by itself every 20 seconds and on demand, lets a turned-down user ask
// again, and lets the user sign out. The router takes the user on once approved.
class PendingApprovalScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    // Sets every text in the current language; the polling and its state stay.
    void retranslate() override;
    explicit PendingApprovalScreen(AuthProvider *auth, QWidget *parent = nullptr,
                                   std::chrono::milliseconds interval = kInterval);

    static constexpr std::chrono::milliseconds kInterval{20000};

    bool isChecking() const { return m_checking; }
    bool isRequestingAgain() const { return m_requestingAgain; }
    QTimer *pollTimer() const { return m_timer; }

    // A check of the decision; `feedback` says "No decision yet." when nothing changed.
    void check(bool feedback);
    void requestAgain();

Q_SIGNALS:
    void checkFinished();
    void requestAgainFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void rebuild();
    QCoro::Task<void> runCheck(bool feedback);
    QCoro::Task<void> runRequestAgain();
    QCoro::Task<void> signOut();

    AuthProvider *m_auth;
    QTimer *m_timer;
    bool m_checking = false;
    bool m_requestingAgain = false;

    QLabel *m_badgeDot = nullptr;
    QLabel *_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QFrame *m_reasonBox = nullptr;
    QLabel *m_reason = nullptr;
    QFrame *m_identity = nullptr;
    QLabel *m_identityName = nullptr;
    QLabel *m_identityLogin = nullptr;
    SignInButton *m_primary = nullptr;
    QPushButton *m_signOut = nullptr;
    LanguageSelector *m_language = nullptr;
};
