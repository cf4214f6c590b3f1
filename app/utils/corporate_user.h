#pragma once

#include <QString>

#include <optional>

class QLineEdit;

// The corporate user name typed at sign-in and in the access request.
class CorporateUser
{
public:
    static constexpr int kMaxLength = 64;
    static constexpr int kMinLength = 3;

    // Lower-cased, trimmed, cut at the first "@", and kept to a-z, 0-9, ".", "_" and "-".
    static QString sanitize(const QString &text);
    // None when valid, else the translated reason. Judged on the sanitized form.
    static std::optional<QString> validate(const std::optional<QString> &text);

    // Limits the field to 64 characters and replaces what is typed or pasted with its
    // sanitized form, caret at the end. Defined in the widget library (utils/ui).
    static void inputFormatters(QLineEdit *field);
};
