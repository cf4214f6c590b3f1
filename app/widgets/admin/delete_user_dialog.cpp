/*
 * Asks for a confirmation before a user is deleted; the question and both buttons come from the
 * base class.
 */
#include "widgets/admin/delete_user_dialog.h"

#include "l10n/l10n.h"
#include "utils/service_text.h"
#include "widgets/admin/admin_dialog.h"

#include <QPushButton>

namespace AdminUi {

DeleteUserDialog::DeleteUserDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("deleteUserDialog"), L10n::tr("Delete User"),
                  L10n::trArgs("Are you sure you want to delete %s? This action cannot be undone.", {ServiceText::inStoredOrder(user.name())}),
                  L10n::tr("Delete"), QColor(0xFFEF4444))
{
    present();
    // The keyboard starts on Cancel, so a stray Space does not delete anybody.
    cancelButton()->setFocus();
}

} // namespace AdminUi
