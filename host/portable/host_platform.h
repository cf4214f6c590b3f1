#pragma once

#include <QPalette>
#include <QPoint>
#include <QSize>
#include <QString>

class QScreen;
class QWidget;

namespace orvela::host {

inline const QString kWindowTitle = QStringLiteral("Orvela Scheduler");
// The app resizes and centres the window once it runs; this is only the first frame.
constexpr QPoint kInitialOrigin{10, 10};
constexpr QSize kInitialSize{1280, 720};

enum class ColorScheme { Light, Dark };

// Qt 6.4 has no colour-scheme hint yet; the platform's palette carries the
// choice in the lightness of its window colour.
ColorScheme colorSchemeOf(const QPalette &palette);
ColorScheme systemColorScheme();

// The screen's DPI scale (1.0 at 96 DPI); 1.0 with no screen.
qreal dpiScaleOf(const QScreen *screen);

// Restores a minimised window, shows a hidden one and puts it in front.
void bringForward(QWidget *window);

// The program's window as it first appears: named, titled, at its first place and
// size (logical pixels: Qt applies the screen's scale itself).
void prepareHostWindow(QWidget *window);

} // namespace orvela::host
