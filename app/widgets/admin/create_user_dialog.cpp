/*
 * Asks for a new account's name, login nickname and first roles, and hands them on as a map with
 * the keys name, nickname and roles. The constructor fills the shared dialog's body from top to
 * bottom and shows the dialog once the fields exist. On confirm, values() puts both texts through
 * AdminRules and either returns the map or shows the problems under their fields and returns
 * nothing. setInputsEnabled() closes and reopens the same three inputs.
 */
#include "widgets/admin/create_user_dialog.h"

#include "l10n/l10n.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace AdminUi {

CreateUserDialog::CreateUserDialog(QWidget *host, UserRole viewerRole)
    : AdminDialog(host, QStringLiteral("createUserDialog"), L10n::tr("Create New User"), {}, L10n::tr("Create"),
                  QColor(0xFFF05E1B))
{
    addText(L10n::tr("Name"), QStringLiteral("createUserNameLabel"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("createUserName"));
    m_name->setAccessibleName(L10n::tr("Name"));
    m_name->setPlaceholderText(QStringLiteral("Maria Silva"));
    m_name->setMaxLength(120);
    body()->addWidget(m_name);
    m_nameError = addError(QStringLiteral("createUserNameError"));
    body()->addSpacing(6);
    addText(L10n::tr("Nickname (login)"), QStringLiteral("createUserNicknameLabel"));
    m_nickname = new QLineEdit(this);
    m_nickname->setObjectName(QStringLiteral("createUserNickname"));
    m_nickname->setAccessibleName(L10n::tr("Nickname (login)"));
    m_nickname->setPlaceholderText(L10n::trArgs("e.g. %s", {QStringLiteral("maria.silva")}));
    m_nickname->setMaxLength(64);
    body()->addWidget(m_nickname);
    m_nicknameError = addError(QStringLiteral("createUserNicknameError"));
    addText(L10n::tr("A one-time password is generated and shown after creating — pass it on, it cannot be recovered later."),
            QStringLiteral("createUserNote"), true);
    body()->addSpacing(8);
    addText(L10n::tr("Roles"), QStringLiteral("createUserRolesLabel"));
    // The offered roles depend on who is looking. USER starts out chosen, so the form is never
    // sent without a role just because the ticks were left alone.
    m_roles = new RoleTicks(AdminRules::createRolesOffered(viewerRole), {UserRole::USER}, dark(), this);
    m_roles->setObjectName(QStringLiteral("createUserRoles"));
    body()->addWidget(m_roles);
    // textEdited reports the user's own edits, not setText(). An error hides at the first
    // keystroke and comes back only when values() runs again.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameError->hide(); });
    connect(m_nickname, &QLineEdit::textEdited, this, [this] { m_nicknameError->hide(); });
    present();
    m_name->setFocus();
}

std::optional<QVariantMap> CreateUserDialog::values()
{
    // Both fields are checked before anything returns, so two mistakes show up together.
    const QString nameProblem = AdminRules::nameProblem(m_name->text());
    const QString nickProblem = AdminRules::nicknameProblem(m_nickname->text());
    m_nameError->setText(nameProblem.isEmpty() ? QString() : L10n::tr(nameProblem));
    m_nameError->setVisible(!nameProblem.isEmpty());
    m_nicknameError->setText(nickProblem.isEmpty() ? QString() : L10n::tr(nickProblem));
    m_nicknameError->setVisible(!nickProblem.isEmpty());
    // Focus goes to the topmost field with a problem: the name if both are wrong, the nickname
    // only if the name passed.
    if (!nameProblem.isEmpty() || !nickProblem.isEmpty()) {
        (nameProblem.isEmpty() ? m_nickname : m_name)->setFocus();
        return std::nullopt;
    }
    // The checks above saw the text as typed; the map gets it without outer blanks, so " Ana " is
    // sent as "Ana".
    return QVariantMap{{QStringLiteral("name"), m_name->text().trimmed()},
                       {QStringLiteral("nickname"), m_nickname->text().trimmed()},
                       {QStringLiteral("roles"), AdminRules::wireNames(m_roles->chosen())}};
}

void CreateUserDialog::setInputsEnabled(bool enabled)
{
    m_name->setEnabled(enabled);
    m_nickname->setEnabled(enabled);
    m_roles->setTicksEnabled(enabled);
}

} // namespace AdminUi
