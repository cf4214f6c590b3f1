/*
 * Offers the form for a new account on top of AdminDialog, with accessors that expose the fields
 * and their error labels.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/role_ticks.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

class QLabel;
class QLineEdit;

namespace AdminUi {

class CreateUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    CreateUserDialog(QWidget *host, UserRole viewerRole);
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *nicknameField() const { return m_nickname; }
    QLabel *nameError() const { return m_nameError; }
    QLabel *nicknameError() const { return m_nicknameError; }
    RoleTicks *roles() const { return m_roles; }

protected:
    // Returns nullopt after showing what is wrong, which leaves the dialog open for a correction.
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    // Created once in the constructor and owned by Qt's parent chain, so nothing here deletes
    // them.
    QLineEdit *m_name = nullptr;
    QLineEdit *m_nickname = nullptr;
    QLabel *m_nameError = nullptr;
    QLabel *m_nicknameError = nullptr;
    RoleTicks *m_roles = nullptr;
};

} // namespace AdminUi
