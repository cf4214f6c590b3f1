/*
 * Asks for the reason of a rejection on top of AdminDialog, with accessors for the text field and
 * its counter.
 */
#pragma once

#include "models/user.h"
#include "widgets/admin/admin_dialog.h"

#include <QVariantMap>

class QLabel;
class QPlainTextEdit;

namespace AdminUi {

class RejectUserDialog : public AdminDialog
{
    Q_OBJECT
public:
    RejectUserDialog(QWidget *host, const User &user);
    QPlainTextEdit *reasonField() const { return m_reason; }
    QLabel *counter() const { return m_counter; }

protected:
    // Never returns nullopt, as the reason may be left empty.
    std::optional<QVariantMap> values() override;
    void setInputsEnabled(bool enabled) override;

private:
    QPlainTextEdit *m_reason = nullptr;
    // Rewritten on each text change, in the form used/limit.
    QLabel *m_counter = nullptr;
};

} // namespace AdminUi
