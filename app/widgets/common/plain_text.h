#pragma once

#include <QString>

class QLabel;

// Text in this app comes from the service and from other users (names, titles, notes,
// messages): Qt would guess that anything looking like HTML is rich text and render it,
// images and all. So every label shows plain text, tooltips included, whoever created
// it; the few labels that build their own markup from escaped parts opt in, visibly,
// through allowMarkup.
namespace PlainText {

// The property a label carries when it may render rich text.
inline constexpr const char *kMarkupProperty = "orvelaMarkup";

// Puts the application-wide guard in place (idempotent). It runs by itself when the
// application object is created; the host calls it too so a static build keeps it.
void install();

// Lets `label` render `markup`, which the caller built from escaped parts
// (QString::toHtmlEscaped on every outside text).
void allowMarkup(QLabel *label, const QString &markup);

// Whether `label` opted in to markup.
bool allowsMarkup(const QLabel *label);

} // namespace PlainText
