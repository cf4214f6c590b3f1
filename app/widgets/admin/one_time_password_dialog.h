#pragma once

#include "widgets/common/adaptive_panel_modal.h"

#include <chrono>

class QLabel;
class QPushButton;

namespace AdminUi {

// Shows a new account's one-time password once, with a control that copies it. Only
// its "Done" button closes it, so a stray click cannot lose the password.
class OneTimePasswordDialog : public ModalOverlay
{
    Q_OBJECT
public:
    OneTimePasswordDialog(QWidget *host, const QString &userName, const QString &login, const QString &password);
    QLabel *passwordLabel() const { return m_password; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *doneButton() const { return m_done; }

    // How long a copied password may stay on the clipboard (tests shorten it).
    static std::chrono::milliseconds clipboardLife();
    static void setClipboardLife(std::chrono::milliseconds life);

protected:
    QRect cardGeometry(const QSize &area) const override;

private:
    QLabel *m_password = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_done = nullptr;
};

} // namespace AdminUi
