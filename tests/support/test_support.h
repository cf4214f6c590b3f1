#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace testsupport {

// Whether the label would draw its text as markup (rich text, Markdown, or automatic
// text that looks rich).
bool rendersMarkup(const QLabel *label);

// Sets the light or dark theme and applies it to the application.
void setDarkTheme(bool dark);

// Saves a picture of `w` as `name` in the folder ORVELA_SCREENSHOT_DIR names (the test
// program's folder when none is named), after pending events; false when it could not.
bool saveScreenshot(QWidget *w, const QString &name);

// A widget and up to three of its parents, by object name or class, for messages.
QString widgetPath(const QWidget *w);

// The root of the source tree, for tests that read the code itself.
QString sourceDir();

} // namespace testsupport
