#pragma once

#include <QValidator>

// Keeps a user-name field in its sanitized form while the user types or pastes.
// QLineEdit takes the text this validator rewrites, so the field never shows a
// character that sign-in would drop.
class CorporateUserValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
