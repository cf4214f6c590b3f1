#pragma once

#include <QImage>
#include <QSize>

class QIODevice;

// Decodes a PNG straight to a smaller size while its rows are read: each row is
// averaged into the row of the result it falls in, so memory holds the result, one
// source row and one row of sums, never the whole picture. Qt's own PNG reader makes
// room for the whole picture before it scales, which a 48-megapixel scan cannot have.
namespace ScaledPng {

// Whether `device` (read from its current position, which is left as it was) starts
// with a PNG signature.
bool isPng(QIODevice *device);

// The PNG in `device`, from its current position, averaged down to `target` (each side
// at most the picture's own). A null image when it is not a PNG, is damaged, is wider
// or taller than `maxSide`, or is interlaced and not at least halved in height (only
// its every other row is read).
QImage read(QIODevice *device, QSize target, int maxSide = 1 << 20);

} // namespace ScaledPng
