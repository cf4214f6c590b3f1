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

    bool isBusy() const { return _busy; }
    bool biometricAvailable() const { return _biometricAvailable; }
    bool biometricEnabled() const { return _biometricEnabled; }
    bool pendingView() const { return _pendingView; }
    bool accountCreated() const { return _accountCreated; }
    bool isWide() const;
    // The opening checks (availability, enabled, automatic prompt) are done.
    bool hasOpened() const { return _opened; }

    // "Login" and Enter in the password input.
    void submit();
    // The fingerprint button (automatic off) or the prompt on opening (automatic on).
    void startBiometricSignIn(bool automatic);

    // Where a signed-in user goes from a sign-in screen.
    static QString destinationFor(const AuthProvider *auth);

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

    AuthProvider *_auth;
    Navigator *_navigator;
    bool _busy = false;
    bool _biometricAvailable = false;
    bool _biometricEnabled = false;
    bool _autoPromptTried = false;
    bool _pendingView = false;
    bool _accountCreated = false;
    bool _opened = false;

    QWidget *_brandPanel = nullptr;
    QWidget *_divider = nullptr;
    QWidget *_formSide = nullptr;
    QWidget *_formFace = nullptr;
    QWidget *_pendingFace = nullptr;
    QLabel *_title = nullptr;
    QLabel *_subtitle = nullptr;
    QWidget *_eyebrow = nullptr;
    QWidget *_mark = nullptr;
    SignInField *_user = nullptr;
    SignInField *_password = nullptr;
    SignInButton *_loginButton = nullptr;
    QPushButton *_requestAccess = nullptr;
    QWidget *_biometricBox = nullptr;
    QPushButton *_biometricButton = nullptr;
    QLabel *_pendingTitle = nullptr;
    QLabel *_pendingText = nullptr;
    LanguageSelector *_language = nullptr;
    LocalizedTexts _texts;
};
