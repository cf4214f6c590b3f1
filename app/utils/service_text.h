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

} // namespace ServiceText
