/*
 * Confirms a deletion without any field to fill in.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

namespace AdminUi {

class DeleteUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    DeleteUserDialog(QWidget *host, const User &user);

protected:
    // An empty map still counts as an answer; nullopt would block the confirmation.
    std::optional<QVariantMap> values() override { return QVariantMap(); }
    void setInputsEnabled(bool) override {}
};

} // namespace AdminUi
