#pragma once

#include <QCoroTask>
#include <QWidget>

#include "services/ui/router/retranslatable_page.h"
#include "widgets/common/localized_texts.h"

#include <array>

class AuthProvider;
class Navigator;
class QLabel;
class QPushButton;
class SignInButton;
class SignInField;

// "/change-password": a signed-in user whose account must change its password sets a
// new one before using the app.
class ChangePasswordScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    ChangePasswordScreen(AuthProvider *auth, Navigator *navigator, QWidget *parent = nullptr);

    enum class RowState { neutral, met, unmet };
    static constexpr int kRequirementCount = 5;
    // Which of the five requirements, in their order, the password meets.
    static std::array<bool, kRequirementCount> requirements(const QString &password);
    RowState rowState(int index) const;

    bool isBusy() const { return m_busy; }
    void submit();

    // Sets every text in the current language; what was typed and shown stays.
    void retranslate() override;

Q_SIGNALS:
    void finishedSubmission();

private:
    void build();
    void followPassword();
    void setBusy(bool busy);
    QCoro::Task<void> send();
    // Shows the inputs' validation messages; true when the password may be sent.
    bool validateForm();
    QCoro::Task<void> signOut();

    AuthProvider *m_auth;
    Navigator *m_navigator;
    bool m_busy = false;
    bool m_signingOut = false; // a sign-out is waiting for the service
    bool m_newHidden = true;
    bool m_confirmHidden = true;
    // One request id for this screen's password change: the service ties it to the
    // body, so sending the same password again after a lost answer is the same request.
    QString m_requestId;
    SignInField *m_new = nullptr;
    SignInField *m_confirm = nullptr;
    SignInButton *_submit = nullptr;
    QPushButton *m_logout = nullptr;
    std::array<QLabel *, kRequirementCount> m_rowIcons{};
    std::array<QLabel *, kRequirementCount> m_rowTexts{};
    std::array<RowState, kRequirementCount> m_rowStates{};
    LocalizedTexts m_texts;
};
