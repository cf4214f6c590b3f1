#pragma once

class QPlainTextEdit;

// Holds a multi-line field to at most `maxChars` characters the way a one-line field's
// maximum length does: what is typed or pasted into a full field is cut from the end
// of what came in, never from the text already there, and the cursor stays where the
// kept part of the insert ends. The cut joins the edit that caused it, so one undo
// takes back both.
namespace TextLimit {

void hold(QPlainTextEdit *edit, int maxChars);

} // namespace TextLimit
