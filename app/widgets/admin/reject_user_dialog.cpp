/*
 * Asks for an optional reason before an access request is rejected, with a counter that shows how
 * much of the allowed length is used. TextLimit holds the text to the limit, the counter follows
 * each change, and values() returns the text under the key reason.
 */
#include "widgets/admin/reject_user_dialog.h"

#include "l10n/l10n.h"
#include "services/admin/admin_rules.h"
#include "utils/service_text.h"
#include "widgets/admin/admin_look.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/icon.h"
#include "widgets/common/text_limit.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>

namespace AdminUi {

RejectUserDialog::RejectUserDialog(QWidget *host, const User &user)
    : AdminDialog(host, QStringLiteral("rejectUserDialog"), L10n::tr("Reject User"),
                  L10n::trArgs("Reject the access request from %s? The account is kept — they will see the reason and can request again.",
                               {ServiceText::inStoredOrder(user.name())}),
                  L10n::tr("Reject"), QColor(0xFFEF4444))
{
    addText(L10n::tr("Reason (optional)"), QStringLiteral("rejectReasonLabel"));
    m_reason = new QPlainTextEdit(this);
    m_reason->setObjectName(QStringLiteral("rejectReason"));
    m_reason->setAccessibleName(L10n::tr("Reason (optional)"));
    m_reason->setPlaceholderText(L10n::tr("Shown to the person"));
    // Tab would otherwise type a tab character and trap the keyboard in the field.
    m_reason->setTabChangesFocus(true);
    const int line = m_reason->fontMetrics().lineSpacing();
    // Room for two lines of the field's font plus 26 pixels: with a line spacing of 17 that makes
    // 60.
    m_reason->setFixedHeight(2 * line + 26);
    body()->addWidget(m_reason);
    auto *under = new QHBoxLayout;
    auto *note = AdminLook::plainLabel(L10n::tr("Without e-mail, this is the only explanation they get."), this);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AdminLook::muted(dark())));
    under->addWidget(note, 1);
    m_counter = AdminLook::plainLabel(QStringLiteral("0/%1").arg(AdminRules::kReasonMaxLength), this);
    m_counter->setObjectName(QStringLiteral("rejectReasonCounter"));
    // The labels from plainLabel() wrap by default; the counter has to stay on one line beside the
    // note.
    m_counter->setWordWrap(false);
    m_counter->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AdminLook::muted(dark())));
    under->addWidget(m_counter, 0, Qt::AlignTop);
    body()->addLayout(under);
    TextLimit::hold(m_reason, AdminRules::kReasonMaxLength);   // before the counter, which hears the kept text
    connect(m_reason, &QPlainTextEdit::textChanged, this, [this] {
        // size() counts UTF-16 units, so an emoji outside the basic plane adds two.
        m_counter->setText(QStringLiteral("%1/%2").arg(m_reason->toPlainText().size()).arg(AdminRules::kReasonMaxLength));
    });
    present();
    m_reason->setFocus();
}

std::optional<QVariantMap> RejectUserDialog::values()
{
    // The reason is optional: an empty text goes out as it is and never blocks the rejection.
    return QVariantMap{{QStringLiteral("reason"), m_reason->toPlainText()}};
}

void RejectUserDialog::setInputsEnabled(bool enabled)
{
    m_reason->setEnabled(enabled);
}

} // namespace AdminUi
