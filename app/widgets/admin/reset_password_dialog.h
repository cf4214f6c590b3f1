/*
 * Asks for a user's new password on top of AdminDialog, with accessors for the field and its error
 * label.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

class QLabel;
class QLineEdit;

namespace AdminUi {

class ResetPasswordDialog : public AdminDialog
{
    Q_OBJECT
public:
    ResetPasswordDialog(QWidget *host, const User &user);
    QLineEdit *passwordField() const { return m_password; }
    QLabel *passwordError() const { return m_error; }

protected:
    // Returns nullopt when the password breaks a rule, after the error label has been filled and
    // shown.
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    QLineEdit *m_password = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace AdminUi
