#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The intro film's picture at one film time, drawn from the time alone: the black
// stage, the dust, the orange glow, the brand mark with its blur and light sweep, and
// the wordmark, all at the film's opacity. `shorterSide` is the window's shorter side,
// which sizes the mark and the wordmark even when the area is smaller (the GIF square).
namespace CinematicScene {

void paint(QPainter &painter, const QRectF &area, double t, double shorterSide);

// The white brand mark at `height` px with the light band at `sweep` (0..1; outside
// the open interval the mark is plain) — premultiplied ARGB.
QImage markWithSweep(int height, double sweep);

// A Gaussian blur of `sigma` px (three box passes), growing the picture by 3 sigma on
// every side so nothing is cut.
QImage blurred(const QImage &image, double sigma);

inline constexpr const char *kMarkAsset = ":/assets/logos/orvela-mark-w.svg";
inline constexpr const char *kWordmark = "ORVELA SCHEDULER";
inline constexpr const char *kWordmarkFamily = "HouschkaRoundedAlt";

} // namespace CinematicScene
