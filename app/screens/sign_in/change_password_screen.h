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

    bool isBusy() const { return _busy; }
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

    AuthProvider *_auth;
    Navigator *_navigator;
    bool _busy = false;
    bool _newHidden = true;
    bool _confirmHidden = true;
    SignInField *_new = nullptr;
    SignInField *_confirm = nullptr;
    SignInButton *_submit = nullptr;
    QPushButton *_logout = nullptr;
    std::array<QLabel *, kRequirementCount> _rowIcons{};
    std::array<QLabel *, kRequirementCount> _rowTexts{};
    std::array<RowState, kRequirementCount> _rowStates{};
    LocalizedTexts _texts;
};
