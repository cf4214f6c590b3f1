#include "utils/ui/picture_header.h"

#include <QtEndian>

#include <algorithm>
#include <array>

namespace PictureHeader {
namespace {

// Bytes from a position, or nothing when the bytes end first.
struct Bytes
{
    QByteArrayView all;

    bool has(qsizetype at, qsizetype count) const { return at >= 0 && count >= 0 && at + count <= all.size(); }
    quint8 u8(qsizetype at) const { return quint8(all[at]); }
    quint32 be16(qsizetype at) const { return qFromBigEndian<quint16>(all.data() + at); }
    quint32 be32(qsizetype at) const { return qFromBigEndian<quint32>(all.data() + at); }
    quint32 le16(qsizetype at) const { return qFromLittleEndian<quint16>(all.data() + at); }
    quint32 le24(qsizetype at) const { return u8(at) | (u8(at + 1) << 8) | (u8(at + 2) << 16); }
    quint32 le32(qsizetype at) const { return qFromLittleEndian<quint32>(all.data() + at); }
    qint32 le32s(qsizetype at) const { return qFromLittleEndian<qint32>(all.data() + at); }
};

Verdict refusedFor(Format format, const char *reason)
{
    Verdict v;
    v.outcome = Outcome::Refused;
    v.format = format;
    v.reason = reason;
    return v;
}

// The bytes ended before the header did: more may come, or, when they were whole, the
// picture has no header to judge.
Verdict endedEarly(Format format, bool whole)
{
    if (whole)
        return refusedFor(format, "the header ends early");
    Verdict v;
    v.outcome = Outcome::NeedMore;
    v.format = format;
    return v;
}

Verdict accepted(Format format, QSize size)
{
    Verdict v;
    v.outcome = Outcome::Accepted;
    v.format = format;
    v.size = size;
    return v;
}

qint64 roundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

// PNG: the header chunk comes first and tells everything the rows cost.
Verdict judgePng(const Bytes &b, bool whole, const Bounds &bounds)
{
    constexpr Format f = Format::Png;
    if (!b.has(8, 25))
        return endedEarly(f, whole);
    if (b.be32(8) != 13 || b.all.sliced(12, 4) != QByteArrayView("IHDR"))
        return refusedFor(f, "no header chunk");
    const qint64 width = b.be32(16);
    const qint64 height = b.be32(20);
    const int depth = b.u8(24);
    const int colour = b.u8(25);
    const int interlace = b.u8(28);
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return refusedFor(f, "no size");
    int channels = 0;
    bool depthFits = false;
    switch (colour) {
    case 0:
        channels = 1;
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 2:
        channels = 3;
        depthFits = depth == 8 || depth == 16;
        break;
    case 3:
        channels = 1;
        depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 4:
        channels = 2;
        depthFits = depth == 8 || depth == 16;
        break;
    case 6:
        channels = 4;
        depthFits = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    if (!depthFits || b.u8(26) != 0 || b.u8(27) != 0 || interlace > 1)
        return refusedFor(f, "a header no decoder reads");
    const qint64 pixels = width * height;
    if (pixels > bounds.scaledSourcePixels)
        return refusedFor(f, "too many pixels");
    // Every row inflates to its filter byte and its samples, whatever size it is shown at.
    const qint64 inflated = height * (1 + (width * channels * depth + 7) / 8);
    if (inflated > bounds.inflatedBytes) {
        Verdict v = refusedFor(f, "its rows inflate past the budget");
        v.inflatedBytes = inflated;
        return v;
    }
    Verdict v = accepted(f, QSize(int(width), int(height)));
    v.inflatedBytes = inflated;
    return v;
}

bool isFrameMarker(int code)
{
    // Start of frame, except the codes that share the range (tables, extensions).
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// JPEG: the frame header tells the picture and its components; the first scan tells
// whether the decoder reads it in one pass or must keep every coefficient of the whole
// picture until its last scan (progressive, or components in scans of their own).
Verdict judgeJpeg(const Bytes &b, bool whole, const Bounds &bounds)
{
    constexpr Format f = Format::Jpeg;
    struct Component
    {
        int h = 1;
        int v = 1;
    };
    bool haveFrame = false;
    bool progressive = false;
    qint64 width = 0;
    qint64 height = 0;
    std::array<Component, 4> components{};
    int count = 0;
    int inScan = 0;

    qsizetype at = 2;
    for (;;) {
        // Bytes between segments are skipped, as the decoder does, up to the next marker.
        while (b.has(at, 1) && b.u8(at) != 0xFF)
            ++at;
        while (b.has(at, 1) && b.u8(at) == 0xFF)
            ++at;
        if (!b.has(at, 1))
            return endedEarly(f, whole);
        const int code = b.u8(at++);
        if (code == 0xD8 || code == 0xD9)
            return refusedFor(f, "no scan");
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue;
        if (!b.has(at, 2))
            return endedEarly(f, whole);
        const qsizetype length = qsizetype(b.be16(at));
        if (length < 2)
            return refusedFor(f, "a damaged segment");
        const qsizetype body = at + 2;
        if (isFrameMarker(code)) {
            if (haveFrame)
                return refusedFor(f, "two frames");
            // Baseline, extended and progressive, Huffman or arithmetic coded: what the
            // decoder reads. Lossless and hierarchical pictures it refuses anyway.
            if (code != 0xC0 && code != 0xC1 && code != 0xC2 && code != 0xC9 && code != 0xCA)
                return refusedFor(f, "a kind of JPEG no decoder here reads");
            if (!b.has(body, 6))
                return endedEarly(f, whole);
            if (b.u8(body) != 8)
                return refusedFor(f, "not 8 bits a sample");
            height = b.be16(body + 1);
            width = b.be16(body + 3);
            count = b.u8(body + 5);
            if (width == 0 || height == 0)
                return refusedFor(f, "no size");
            if (count != 1 && count != 3 && count != 4)
                return refusedFor(f, "a number of components no decoder here reads");
            if (length != 8 + 3 * count)
                return refusedFor(f, "a damaged frame header");
            if (!b.has(body + 6, 3 * count))
                return endedEarly(f, whole);
            for (int c = 0; c < count; ++c) {
                const int sampling = b.u8(body + 6 + 3 * c + 1);
                components[std::size_t(c)] = {sampling >> 4, sampling & 0x0F};
                if (components[std::size_t(c)].h < 1 || components[std::size_t(c)].h > 4
                    || components[std::size_t(c)].v < 1 || components[std::size_t(c)].v > 4)
                    return refusedFor(f, "a damaged frame header");
            }
            progressive = code == 0xC2 || code == 0xCA;
            haveFrame = true;
        } else if (code == 0xDA) {
            if (!haveFrame)
                return refusedFor(f, "a scan before its frame");
            if (!b.has(body, 1))
                return endedEarly(f, whole);
            inScan = b.u8(body);
            if (inScan < 1 || inScan > count)
                return refusedFor(f, "a damaged scan header");
            break;
        }
        at = body + length - 2;
    }

    const qint64 pixels = width * height;
    if (pixels > bounds.scaledSourcePixels)
        return refusedFor(f, "too many pixels");
    const bool severalScans = progressive || inScan < count;
    qint64 held = 0;
    if (severalScans) {
        // The decoder's whole-picture buffer: two bytes for each of the 64 coefficients of
        // every block of every component, at full size whatever size it is read at, the
        // blocks rounded up to whole sampling units.
        int hMax = 1;
        int vMax = 1;
        for (int c = 0; c < count; ++c) {
            hMax = std::max(hMax, components[std::size_t(c)].h);
            vMax = std::max(vMax, components[std::size_t(c)].v);
        }
        for (int c = 0; c < count; ++c) {
            const Component &k = components[std::size_t(c)];
            const qint64 across = roundUp((width * k.h + hMax * 8 - 1) / (hMax * 8), k.h);
            const qint64 down = roundUp((height * k.v + vMax * 8 - 1) / (vMax * 8), k.v);
            held += across * down * 64 * 2;
        }
    }
    if (held > bounds.heldBytes) {
        Verdict v = refusedFor(f, "its decoder would hold more than the budget");
        v.heldBytes = held;
        return v;
    }
    Verdict v = accepted(f, QSize(int(width), int(height)));
    v.heldBytes = held;
    return v;
}

// GIF: the screen every frame is drawn on, then each frame's place on it. A frame is
// walked pixel by pixel whatever part of it shows, so none may be larger than the screen.
Verdict judgeGif(const Bytes &b, bool whole, const Bounds &bounds)
{
    constexpr Format f = Format::Gif;
    if (!b.has(0, 13))
        return endedEarly(f, whole);
    qint64 screenWidth = b.le16(6);
    qint64 screenHeight = b.le16(8);
    const bool screenGiven = screenWidth > 0 && screenHeight > 0;
    if (screenWidth * screenHeight > bounds.pixels)
        return refusedFor(f, "too many pixels");
    const int flags = b.u8(10);
    qsizetype at = 13 + ((flags & 0x80) ? 3 * (qsizetype(2) << (flags & 0x07)) : 0);
    int frames = 0;
    // Sub-blocks of data: a length byte, that many bytes, until a length of zero.
    const auto skipBlocks = [&b](qsizetype &p) {
        for (;;) {
            if (!b.has(p, 1))
                return false;
            const int size = b.u8(p);
            p += 1 + size;
            if (size == 0)
                return true;
        }
    };
    const auto done = [&](bool ended) {
        if (ended && !whole) {
            Verdict v = endedEarly(f, false);
            v.frames = frames;
            return v;
        }
        // A picture cut short shows the frames it has; one with none is not a picture.
        if (frames == 0)
            return refusedFor(f, "no frame");
        Verdict v = accepted(f, QSize(int(screenWidth), int(screenHeight)));
        v.frames = frames;
        return v;
    };
    for (;;) {
        if (!b.has(at, 1))
            return done(true);
        const int block = b.u8(at);
        if (block == 0x3B)
            return done(false);
        if (block == 0x21) {
            at += 2;
            if (!skipBlocks(at))
                return done(true);
            continue;
        }
        if (block != 0x2C)
            return done(false); // the decoder stops at what it does not know
        if (!b.has(at, 10))
            return done(true);
        const qint64 left = b.le16(at + 1);
        const qint64 top = b.le16(at + 3);
        const qint64 width = b.le16(at + 5);
        const qint64 height = b.le16(at + 7);
        const int frameFlags = b.u8(at + 9);
        if (!screenGiven && frames == 0) {
            // A screen of no size takes the first frame's.
            screenWidth = left + width;
            screenHeight = top + height;
            if (screenWidth * screenHeight > bounds.pixels)
                return refusedFor(f, "too many pixels");
        }
        if (width > screenWidth || height > screenHeight)
            return refusedFor(f, "a frame larger than its screen");
        ++frames;
        at += 10 + ((frameFlags & 0x80) ? 3 * (qsizetype(2) << (frameFlags & 0x07)) : 0);
        at += 1; // the code size
        if (!skipBlocks(at))
            return done(true);
    }
}

// WebP: the first chunk tells the picture's (or the animation's canvas') size.
Verdict judgeWebP(const Bytes &b, bool whole, const Bounds &bounds)
{
    constexpr Format f = Format::WebP;
    if (!b.has(12, 8))
        return endedEarly(f, whole);
    const QByteArrayView chunk = b.all.sliced(12, 4);
    qint64 width = 0;
    qint64 height = 0;
    if (chunk == QByteArrayView("VP8 ")) {
        if (!b.has(20, 10))
            return endedEarly(f, whole);
        if (b.u8(23) != 0x9D || b.u8(24) != 0x01 || b.u8(25) != 0x2A)
            return refusedFor(f, "a damaged header");
        width = b.le16(26) & 0x3FFF;
        height = b.le16(28) & 0x3FFF;
    } else if (chunk == QByteArrayView("VP8L")) {
        if (!b.has(20, 5))
            return endedEarly(f, whole);
        if (b.u8(20) != 0x2F)
            return refusedFor(f, "a damaged header");
        const quint32 bits = b.le32(21);
        width = (bits & 0x3FFF) + 1;
        height = ((bits >> 14) & 0x3FFF) + 1;
    } else if (chunk == QByteArrayView("VP8X")) {
        if (!b.has(20, 10))
            return endedEarly(f, whole);
        width = qint64(b.le24(24)) + 1;
        height = qint64(b.le24(27)) + 1;
    } else {
        return refusedFor(f, "a damaged header");
    }
    if (width == 0 || height == 0)
        return refusedFor(f, "no size");
    // Decoded whole before any scaling.
    if (width * height > bounds.pixels)
        return refusedFor(f, "too many pixels");
    return accepted(f, QSize(int(width), int(height)));
}

// BMP: the size follows the file header; its pixels are read straight into the picture.
Verdict judgeBmp(const Bytes &b, bool whole, const Bounds &bounds)
{
    constexpr Format f = Format::Bmp;
    if (!b.has(14, 4))
        return endedEarly(f, whole);
    const quint32 info = b.le32(14);
    qint64 width = 0;
    qint64 height = 0;
    if (info == 12) {
        if (!b.has(18, 4))
            return endedEarly(f, whole);
        width = b.le16(18);
        height = b.le16(20);
    } else if (info >= 40 && info <= 124) {
        if (!b.has(18, 8))
            return endedEarly(f, whole);
        width = b.le32s(18);
        // Negative: stored top row first.
        height = std::abs(qint64(b.le32s(22)));
    } else {
        return refusedFor(f, "a header no decoder reads");
    }
    if (width <= 0 || height <= 0)
        return refusedFor(f, "no size");
    if (width * height > bounds.pixels)
        return refusedFor(f, "too many pixels");
    return accepted(f, QSize(int(width), int(height)));
}

} // namespace

Format formatOf(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)))
        return Format::Png;
    if (bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)))
        return Format::Jpeg;
    if (bytes.startsWith(QByteArrayView("GIF87a")) || bytes.startsWith(QByteArrayView("GIF89a")))
        return Format::Gif;
    if (bytes.size() >= 12 && bytes.startsWith(QByteArrayView("RIFF")) && bytes.sliced(8, 4) == QByteArrayView("WEBP"))
        return Format::WebP;
    if (bytes.startsWith(QByteArrayView("BM")))
        return Format::Bmp;
    return Format::Unknown;
}

QByteArray readerFormat(Format format)
{
    switch (format) {
    case Format::Png:
        return QByteArrayLiteral("png");
    case Format::Jpeg:
        return QByteArrayLiteral("jpeg");
    case Format::Gif:
        return QByteArrayLiteral("gif");
    case Format::WebP:
        return QByteArrayLiteral("webp");
    case Format::Bmp:
        return QByteArrayLiteral("bmp");
    case Format::Unknown:
        break;
    }
    return {};
}

Verdict judge(QByteArrayView bytes, bool whole, const Bounds &bounds)
{
    // The longest signature told apart here.
    if (bytes.size() < 12 && !whole)
        return endedEarly(Format::Unknown, false);
    const Bytes b{bytes};
    switch (formatOf(bytes)) {
    case Format::Png:
        return judgePng(b, whole, bounds);
    case Format::Jpeg:
        return judgeJpeg(b, whole, bounds);
    case Format::Gif:
        return judgeGif(b, whole, bounds);
    case Format::WebP:
        return judgeWebP(b, whole, bounds);
    case Format::Bmp:
        return judgeBmp(b, whole, bounds);
    case Format::Unknown:
        break;
    }
    return refusedFor(Format::Unknown, "not a format decoded here");
}

} // namespace PictureHeader
