#pragma once

#include <QStringList>

class QWidget;

namespace testsupport {

// Walks the accessibility tree under `root` (what a screen reader lists) and returns
// one line per object the keyboard reaches (Tab) that would be read out badly: no
// name, a name that is an identifier or an icon's glyph name rather than words, or no
// role. Empty when every focusable object is named in words with a role.
QStringList accessibilityProblems(QWidget *root);

// Every focusable object under `root` as "role: name" lines, for messages.
QStringList focusableObjects(QWidget *root);

} // namespace testsupport
