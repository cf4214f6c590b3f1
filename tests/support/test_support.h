#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace testsupport {

// Whether the label would draw its text as markup (rich text, Markdown, or automatic
// text that looks rich).
bool rendersMarkup(const QLabel *label);

// A widget and up to three of its parents, by object name or class, for messages.
QString widgetPath(const QWidget *w);

// The root of the source tree, for tests that read the code itself.
QString sourceDir();

} // namespace testsupport
