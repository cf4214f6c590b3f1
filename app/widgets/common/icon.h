#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

// Icons are glyphs of the Material Icons font, named by their ligature names
// ("event_note", "add_circle_outline"). The font is loaded once, from the program's
// resources (the system's copy only when a build lacks it); names the font lacks fall
// back to a close older glyph.
namespace Icon {

// The icon font at `pixelSize`.
QFont font(int pixelSize);

// True when the font was found and loaded. Loading registers the family, so widgets
// that name it in a style sheet find it too; start-up calls this before any page.
bool available();
// The file the font was loaded from; empty when none was found.
QString fontFile();

// The ligature text to draw for `name` (after the fallback table).
QString glyph(const QString &name);
// Labels that show an icon (drawn in the icon font, or made by label()) are pictures to
// assistive technology, never their glyph's name: named when their owner gives them a
// name that tells what they mean, hidden from a screen reader otherwise (decoration
// beside words that say it all). Installed with the first use of the font.
void installAccessibility();
// Makes `label` such a picture: a dot, a mark or an icon that only decorates.
void markDecorative(QLabel *label);

QLabel *label(const QString &name, int size, const QColor &colour, QWidget *parent = nullptr);
// A label showing the glyph as text in the icon font (for colours set by style sheets).
QLabel *glyphLabel(const QString &name, int pixelSize, QWidget *parent = nullptr);
QPixmap pixmap(const QString &name, int size, const QColor &colour, qreal devicePixelRatio = 1.0);

// Draws `name` centred in `rect`.
void paint(QPainter &painter, const QRectF &rect, const QString &name, int size,
           const QColor &colour);

} // namespace Icon
