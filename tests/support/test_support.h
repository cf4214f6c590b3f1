#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QSize>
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

// `dayOfWeek` (1 Monday .. 7 Sunday) three weeks from today at 10:10 on the venue's
// clock: a working day far enough ahead that no notice period, past hour or demo booking
// is in the way, whatever day and zone the tests run in. Screens and the stand-in are
// set to share it.
QDateTime weekdayAhead(int dayOfWeek = 2);

// Turns a mouse wheel by `notches` (negative: towards the user, the page moves down)
// over `w` at `at` (its middle when not given), as a real wheel reaches the window:
// Qt then gives the focus to a widget that takes it by wheel before anything else sees
// the turn, which an event sent straight to the widget never does. Returns after the
// turn was delivered.
void turnWheel(QWidget *w, int notches, QPoint at = QPoint(-1, -1));

// A picture of `size` filled with `fill`, as the bytes of a PNG file.
QByteArray pngBytes(QSize size, const QColor &fill = Qt::darkCyan);

} // namespace testsupport
