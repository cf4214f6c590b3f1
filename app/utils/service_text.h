#pragma once

#include <QString>

// Text written by the service, made fit to be shown: a reply or a pushed notification
// can carry any amount of it.
namespace ServiceText {

// Longest error message of a reply the user is shown, in UTF-16 units.
inline constexpr qsizetype kMaxErrorMessage = 300;

// `text` cut to at most `limit` units ending in "…", never inside a surrogate pair;
// shorter text is returned as it is.
QString cut(const QString &text, qsizetype limit);

// `text` as the label of a button, check box or radio button: Qt reads "&" there as the
// mark of a keyboard shortcut ("Tech & Design" would show "Tech _Design"), so each one
// is doubled to show as itself.
QString asButtonText(const QString &text);

} // namespace ServiceText
