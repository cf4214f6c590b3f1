#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "services/ui/router/retranslatable_page.h"
#include "widgets/common/localized_texts.h"

class AuthProvider;
class LanguageSelector;
class Navigator;
class QLabel;
class QPushButton;
class SignInButton;
class SignInField;

// The sign-in screen at "/login": corporate user and password, or the device's own user
// check once biometric sign-in is on. After a password sign-in it offers biometric
// sign-in and sends the user on by role; an account still awaiting approval swaps the
// form for a pending-approval panel.
class LoginScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    LoginScreen(AuthProvider *auth, Navigator *navigator, QWidget *parent = nullptr);
    ~LoginScreen() override;

    bool isBusy() const { return m_busy; }
    bool biometricAvailable() const { return m_biometricAvailable; }
    bool biometricEnabled() const { return m_biometricEnabled; }
    bool pendingView() const { return m_pendingView; }
    bool accountCreated() const { return m_accountCreated; }
    bool isWide() const;
    // The opening checks (availability, enabled, automatic prompt) are done.
    bool hasOpened() const { return m_opened; }

    // "Login" and Enter in the password input.
    void submit();
    // The fingerprint button (automatic off) or the prompt on opening (automatic on).
    void startBiometricSignIn(bool automatic);

    // Where a signed-in user goes from a sign-in screen.
    static QString destinationFor(const AuthProvider *auth);
    // Takes a user who has just signed in (or set a password) to that destination,
    // unless the router already went there when the session changed.
    static void goToDestination(Navigator *navigator, const AuthProvider *auth);

    static constexpr int kWideBreakpoint = 980;

    // Sets every text in the current language; what was typed and shown stays.
    void retranslate() override;

Q_SIGNALS:
    // The opening checks (availability, enabled, automatic prompt) are done.
    void opened();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void applyLayout();
    void setBusy(bool busy);
    void setPendingView(bool on, bool accountCreated);
    void refreshBiometricButton();
    void handleFailureText(const QString &text);
    // Shows the inputs' validation messages; true when both inputs are valid.
    bool validateForm();
    QCoro::Task<void> open();
    QCoro::Task<void> passwordSignIn();
    QCoro::Task<void> biometricSignIn(bool automatic);

    AuthProvider *m_auth;
    Navigator *m_navigator;
    bool m_busy = false;
    bool m_biometricAvailable = false;
    bool m_biometricEnabled = false;
    bool m_autoPromptTried = false;
    bool m_pendingView = false;
    bool m_accountCreated = false;
    bool m_opened = false;
    // The keyboard was in the form when the running attempt began.
    bool m_keyboardInForm = false;

    QWidget *m_brandPanel = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_formSide = nullptr;
    QWidget *m_formFace = nullptr;
    QWidget *m_pendingFace = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_eyebrow = nullptr;
    QWidget *m_mark = nullptr;
    SignInField *m_user = nullptr;
    SignInField *m_password = nullptr;
    SignInButton *m_loginButton = nullptr;
    QPushButton *m_requestAccess = nullptr;
    QWidget *m_biometricBox = nullptr;
    QPushButton *m_biometricButton = nullptr;
    QLabel *m_pendingTitle = nullptr;
    QLabel *m_pendingText = nullptr;
    LanguageSelector *m_language = nullptr;
    LocalizedTexts m_texts;
};
