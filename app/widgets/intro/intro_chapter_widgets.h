#pragma once

#include "services/intro/intro_chapters.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <vector>

#include <QVariantAnimation>

// The pieces of the intro chapters page (IntroScreen): painted so that every piece
// follows the pager's fractional position continuously.
namespace IntroUi {

inline constexpr QColor kGrey{0x9C, 0xA3, 0xAF};
inline constexpr QColor kTrack{0x27, 0x27, 0x2A};

// The faint grid, `offset` px along x, faded out towards the bottom left.
void paintGrid(QPainter &p, const QRectF &area, double offset);
// The soft glow in `accent` over the disc `halo` (strongest at the centre, gone at 70% of
// the radius), drawn as a circle of it would be, within `area`.
void paintHalo(QPainter &p, const QRect &area, const QRectF &halo, QColor accent);
// The rounded square behind a chapter's icon: `tile` with corners of `radius`, outlined
// and filled with the painter's pen and brush, as one drawRoundedRect of it would be.
void paintTile(QPainter &p, const QRectF &tile, double radius);

// The phone drawing (body, screen, notch, icon, placeholder lines and button) of width
// `a` in accent `c`, with room for its glow around it; `bodyRect` receives where the
// body lies in the picture. With a `part` (in the whole picture's coordinates) only that
// part is drawn and returned, for a phone that is partly outside the window.
QImage phonePicture(double a, const QColor &c, const QString &icon, QRectF *bodyRect = nullptr,
                    const QRect &part = {});
// Where the body lies in the whole picture of width `a`, and the whole picture's size.
QRectF phoneBody(double a);
QSize phonePictureSize(double a);

// Shared by the chapter parts' own files.

QColor withAlpha(QColor c, double alpha);

QFont pixelFont(const char *family, double px, QFont::Weight weight, double spacing = 0);

} // namespace IntroUi
