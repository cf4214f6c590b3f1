/*
 * Asks for a new password for a user and returns it under the key password. On confirm, values()
 * lets AdminRules judge the text; a problem is shown under the field and nothing is returned, so
 * the dialog stays open.
 */
#include "widgets/admin/reset_password_dialog.h"

#include "l10n/l10n.h"
#include "services/admin/admin_rules.h"
#include "utils/service_text.h"
#include "widgets/admin/admin_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace AdminUi {

ResetPasswordDialog::ResetPasswordDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("resetPasswordDialog"), L10n::tr("Reset Password"),
                  L10n::trArgs("Reset password for %s", {ServiceText::inStoredOrder(user.name())}), L10n::tr("Reset"), QColor(0xFFF05E1B))
{
    addText(L10n::tr("New Password"), QStringLiteral("resetPasswordLabel"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("resetPasswordField"));
    m_password->setAccessibleName(L10n::tr("New Password"));
    // Shows dots instead of the characters while typing.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(L10n::tr("Min. 8 characters"));
    body()->addWidget(m_password);
    m_error = addError(QStringLiteral("resetPasswordError"));
    // The message goes away as soon as the user edits the text; it is judged again only on the
    // next confirm.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_error->hide(); });
    present();
    m_password->setFocus();
}

std::optional<QVariantMap> ResetPasswordDialog::values()
{
    const QString problem = AdminRules::passwordProblem(m_password->text());
    m_error->setText(problem.isEmpty() ? QString() : L10n::tr(problem));
    m_error->setVisible(!problem.isEmpty());
    if (!problem.isEmpty())
        return std::nullopt;
    // Not trimmed, unlike a name: blanks at either end are part of the password.
    return QVariantMap{{QStringLiteral("password"), m_password->text()}};
}

void ResetPasswordDialog::setInputsEnabled(bool enabled)
{
    m_password->setEnabled(enabled);
}

} // namespace AdminUi
