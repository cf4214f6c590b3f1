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

// `text` someone else wrote (a name, a ticket's title, a notification), as it is shown:
// the characters that steer the direction of what follows them (direction marks,
// embeddings, overrides, isolates) are taken out, so the text reads in the order it is
// stored and cannot pass for other words: "Ueli " + a right-to-left override +
// "resU nimdA" shows as "Ueli resU nimdA", never as "Ueli Admin User". Letters of
// right-to-left scripts keep their own direction. For showing only: what is copied or
// sent keeps the text as it was written.
QString inStoredOrder(const QString &text);

// Whether `c` is one of the characters inStoredOrder takes out.
bool steersDirection(QChar c);

} // namespace ServiceText
