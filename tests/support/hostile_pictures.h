#pragma once

// Pictures made to cost a decoder far more than their bytes, each valid enough for its
// decoder to set to work: a JPEG whose frame claims 16384 x 16384 pixels in a couple of
// hundred bytes (read in several scans, the decoder keeps two bytes for every
// coefficient of the whole picture: 1.5 GiB for three components, 2 GiB for four), a GIF
// whose one frame is far larger than the screen it is drawn on (its every pixel walked
// by the decoder), and a 16-bit PNG whose rows inflate to gigabytes. Header-only, for
// the tests and the benchmarks; whoever includes it links zlib (black_png.h).

#include "black_png.h"
#include "moving_gif.h"

#include <QByteArray>
#include <QSize>
#include <QtEndian>

namespace testsupport {

namespace detail {

inline QByteArray jpegSegment(quint8 marker, const QByteArray &body)
{
    QByteArray out;
    out += char(0xFF);
    out += char(marker);
    QByteArray length(2, Qt::Uninitialized);
    qToBigEndian(quint16(body.size() + 2), length.data());
    return out + length + body;
}

// A Huffman table of one code, one bit long, for the value `value`.
inline QByteArray oneCodeTable(quint8 tableClass, quint8 value)
{
    QByteArray body;
    body += char(tableClass << 4);
    QByteArray counts(16, '\0');
    counts[0] = 1;
    body += counts;
    body += char(value);
    return body;
}

} // namespace detail

// A JPEG of `side` x `side` pixels with `components` components (1, 3 or 4), each
// sampled in full, and one short scan: progressive (its first, DC-only scan of every
// component) or baseline whose first scan carries only the first component. Either way
// the decoder must keep every coefficient of the picture until scans that never come.
// `interleaved` (baseline only) puts every component in the one scan instead: read in a
// single pass, it holds almost nothing.
inline QByteArray hostileJpeg(int side, int components, bool progressive, bool interleaved = false)
{
    using detail::jpegSegment;
    QByteArray jpeg("\xFF\xD8", 2);
    QByteArray tableOfSteps(1, '\0');
    tableOfSteps += QByteArray(64, '\x01');
    jpeg += jpegSegment(0xDB, tableOfSteps);
    QByteArray frame;
    frame += char(8);
    QByteArray size(4, Qt::Uninitialized);
    qToBigEndian(quint16(side), size.data());
    qToBigEndian(quint16(side), size.data() + 2);
    frame += size;
    frame += char(components);
    for (int c = 0; c < components; ++c) {
        frame += char(c + 1);
        frame += char(0x11);
        frame += char(0);
    }
    jpeg += jpegSegment(progressive ? 0xC2 : 0xC0, frame);
    jpeg += jpegSegment(0xC4, detail::oneCodeTable(0, 0));
    if (!progressive)
        jpeg += jpegSegment(0xC4, detail::oneCodeTable(1, 0x00));
    const int inScan = progressive || interleaved ? components : 1;
    QByteArray scan;
    scan += char(inScan);
    for (int c = 0; c < inScan; ++c) {
        scan += char(c + 1);
        scan += char(0);
    }
    scan += char(0);                       // first coefficient
    scan += char(progressive ? 0 : 63);    // last coefficient
    scan += char(0);                       // successive approximation
    jpeg += jpegSegment(0xDA, scan);
    // Zero bits: blocks of nothing, far fewer than the picture holds.
    jpeg += QByteArray(64, '\0');
    jpeg += QByteArray("\xFF\xD9", 2);
    return jpeg;
}

// A GIF whose screen is `screen` and whose one frame is `frame` (larger), its pixels
// coded so that each code stands for thousands of them: `codes` codes, about 1.5 bytes
// each, cover about 4,000 pixels each once the code table is full (4,000 codes fill it).
inline QByteArray gifFrameBeyondScreen(QSize screen, QSize frame, int codes)
{
    QByteArray gif = detail::gifWithScreen(screen, {Qt::black, Qt::white, Qt::red, Qt::blue});
    constexpr int kMinCodeSize = 2;
    // Each code after the first is the one the table is about to define: its string is
    // the previous one with its first pixel again, so the strings grow by one each time;
    // once the table is full, its last code is repeated.
    detail::GifBits bits;
    const int clear = 1 << kMinCodeSize;
    int width = kMinCodeSize + 1;
    bits.put(clear, width);
    bits.put(0, width);
    int next = clear + 2;
    for (int i = 1; i < codes; ++i) {
        if (next < 4096) {
            bits.put(next, width);
            ++next;
            if (next >= (1 << width) && width < 12)
                ++width;
        } else {
            bits.put(4095, width);
        }
    }
    bits.put(clear + 1, width);
    bits.flush();
    detail::putImage(gif, frame, kMinCodeSize, bits.bytes);
    gif += char(0x3B);
    return gif;
}

// A black 16-bit RGBA PNG: eight bytes a pixel once inflated, for a few hundred times
// fewer sent.
inline QByteArray deepPng(QSize size)
{
    return blackPng(size, 16, 6);
}

} // namespace testsupport
