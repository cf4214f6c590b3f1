#pragma once

#include <QCoroTask>
#include <QWidget>

#include "services/ui/router/retranslatable_page.h"
#include "widgets/common/localized_texts.h"

#include <exception>

#include <optional>

class LanguageSelector;
class Navigator;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class SignInButton;
class SignInField;

// "/request-access": a person without an account asks for one with their corporate
// user, an optional name and the password they will sign in with once approved.
class RequestAccessScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit RequestAccessScreen(Navigator *navigator, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    bool isSent() const { return m_sent; }
    std::optional<QString> errorMessage() const { return _errorMessage; }

    // "Request access" and Enter in the confirmation input.
    void submit();

    // The first rule the password breaks, or none.
    static std::optional<QString> passwordRule(const QString &password);

    // Sets every text in the current language; what was typed and shown stays.
    void retranslate() override;

Q_SIGNALS:
    void finishedSubmission();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void setBusy(bool busy);
    void setPasswordHidden(bool hidden);
    void setError(std::optional<QString> message);
    void showSent();
    void followUser();
    QCoro::Task<void> send();
    // Shows the inputs' validation messages; true when all are valid.
    bool validateForm();

    Navigator *m_navigator;
    bool m_busy = false;
    bool m_sent = false;
    bool m_passwordHidden = true;
    std::optional<QString> _errorMessage;
    QString m_sentUser;

    QWidget *m_formFace = nullptr;
    QWidget *m_sentFace = nullptr;
    SignInField *m_user = nullptr;
    SignInField *m_name = nullptr;
    SignInField *m_password = nullptr;
    SignInField *m_confirm = nullptr;
    QLabel *m_asLine = nullptr;
    QFrame *m_errorBox = nullptr;
    QLabel *m_errorText = nullptr;
    SignInButton *_submit = nullptr;
    QLabel *m_sentText = nullptr;
    LanguageSelector *m_language = nullptr;
    // The failure the error box shows, so its text follows the language.
    std::exception_ptr m_failure;
    // The request id of the entries last sent: sending them again is a retry of the
    // same request, which the service answers with its first reply.
    QString m_requestId;
    QByteArray m_requestOf;
    LocalizedTexts m_texts;
};
