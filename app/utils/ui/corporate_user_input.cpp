#include "utils/ui/corporate_user_input.h"

#include "utils/corporate_user.h"

#include <QLineEdit>

QValidator::State CorporateUserValidator::validate(QString &input, int &pos) const
{
    // The length limit comes first, as with the field's own maximum length, so a long
    // paste is cut before it is cleaned.
    const QString limited = input.left(CorporateUser::kMaxLength);
    const QString clean = CorporateUser::sanitize(limited);
    if (clean != input) {
        input = clean;
        pos = int(clean.size());
    }
    return Acceptable;
}

void CorporateUserValidator::fixup(QString &input) const
{
    input = CorporateUser::sanitize(input.left(CorporateUser::kMaxLength));
}

void CorporateUser::inputFormatters(QLineEdit *field)
{
    if (!field)
        return;
    field->setMaxLength(kMaxLength);
    field->setValidator(new CorporateUserValidator(field));
    // Text already in the field (a remembered name) gets the same treatment.
    const QString clean = sanitize(field->text());
    if (clean != field->text())
        field->setText(clean);
}
