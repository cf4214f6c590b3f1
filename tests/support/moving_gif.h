#pragma once

// A small moving GIF: one whole frame of one colour for each colour given (at most
// four), each shown `delayCs` hundredths of a second, played for ever. Header-only.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>

namespace testsupport {

namespace detail {

// Writes codes of a varying width least significant bit first, as GIF packs them.
struct GifBits
{
    QByteArray bytes;
    quint32 pending = 0;
    int count = 0;

    void put(int code, int width)
    {
        pending |= quint32(code) << count;
        count += width;
        while (count >= 8) {
            bytes += char(pending & 0xFF);
            pending >>= 8;
            count -= 8;
        }
    }
    void flush()
    {
        if (count > 0)
            bytes += char(pending & 0xFF);
        pending = 0;
        count = 0;
    }
};

// A little-endian 16-bit field, as GIF writes its sizes and delays.
inline void putLe16(QByteArray &gif, int value)
{
    gif += char(value & 0xFF);
    gif += char((value >> 8) & 0xFF);
}

// The signature, a logical screen of `screen` and a global table of four colours.
inline QByteArray gifWithScreen(QSize screen, const QList<QColor> &colours)
{
    QByteArray gif("GIF89a");
    putLe16(gif, screen.width());
    putLe16(gif, screen.height());
    gif += char(0x81); // a global table of four colours
    gif += char(0);
    gif += char(0);
    for (int i = 0; i < 4; ++i) {
        const QColor c = colours.value(i, Qt::black);
        gif += char(c.red());
        gif += char(c.green());
        gif += char(c.blue());
    }
    return gif;
}

// An image descriptor at the top left, then its codes in sub-blocks of at most 255
// bytes and the block that ends them.
inline void putImage(QByteArray &gif, QSize frame, int minCodeSize, const QByteArray &codes)
{
    gif += char(0x2C);
    putLe16(gif, 0);
    putLe16(gif, 0);
    putLe16(gif, frame.width());
    putLe16(gif, frame.height());
    gif += char(0);
    gif += char(minCodeSize);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += char(0);
}

} // namespace detail

inline QByteArray movingGif(QSize size, const QList<QColor> &colours, int delayCs)
{
    QByteArray gif = detail::gifWithScreen(size, colours);
    // Played for ever.
    gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int frame = 0; frame < colours.size() && frame < 4; ++frame) {
        gif += QByteArray("\x21\xF9\x04\x04", 4); // kept under the next frame
        detail::putLe16(gif, delayCs);
        gif += char(0);
        gif += char(0);
        // Two-bit pixels, three-bit codes throughout: the table is cleared before it would grow.
        detail::GifBits bits;
        const qint64 pixels = qint64(size.width()) * size.height();
        for (qint64 p = 0; p < pixels; ++p) {
            if (p % 2 == 0)
                bits.put(4, 3);
            bits.put(frame, 3);
        }
        bits.put(5, 3);
        bits.flush();
        detail::putImage(gif, size, 2, bits.bytes);
    }
    gif += char(0x3B);
    return gif;
}

} // namespace testsupport
