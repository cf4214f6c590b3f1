#pragma once

// A valid PNG of any size whose every pixel is black (8-bit grey 0): 40000 x 40000 of
// them is about 1.6 MB to send and 1.6 billion pixels to decode. Made in milliseconds
// without ever holding the picture: its rows are all zero bytes, so the compressed
// stream is one block of rows, compressed once and flushed to a byte boundary with no
// reference behind it, repeated. Header-only, for the tests and the benchmarks; whoever
// includes it links zlib.

#include <QByteArray>
#include <QSize>
#include <QtEndian>

#include <zlib.h>

namespace testsupport {

namespace detail {

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    QByteArray crc(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return out + crc;
}

// `rows` rows of `rowBytes` zero bytes, raw-deflated and fully flushed: a piece that can
// follow any other such piece in one stream.
inline QByteArray zeroRowsDeflated(qint64 rowBytes, qint64 rows)
{
    const QByteArray raw(rowBytes * rows, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(raw.size())) + 64), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace detail

// `bitDepth` and `colourType` as PNG's header has them (8-bit grey by default; 16 and 6
// for 16-bit RGBA, eight bytes a pixel).
inline QByteArray blackPng(QSize size, int bitDepth = 8, int colourType = 0)
{
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // The filter byte, then the pixels' samples.
    const qint64 rowBytes = (qint64(size.width()) * channels * bitDepth + 7) / 8 + 1;
    const qint64 rowsPerPiece = std::max<qint64>(1, 4'000'000 / rowBytes);
    const qint64 pieces = size.height() / rowsPerPiece;
    const qint64 rest = size.height() % rowsPerPiece;

    QByteArray stream("\x78\x01", 2);
    if (pieces > 0) {
        const QByteArray piece = detail::zeroRowsDeflated(rowBytes, rowsPerPiece);
        stream.reserve(stream.size() + piece.size() * pieces + 64);
        for (qint64 i = 0; i < pieces; ++i)
            stream += piece;
    }
    if (rest > 0)
        stream += detail::zeroRowsDeflated(rowBytes, rest);
    stream += QByteArray("\x03\x00", 2); // the last block: empty, fixed codes
    // Adler-32 of zero bytes only: the first sum stays 1, the second counts them.
    const quint32 adler = quint32(((rowBytes * size.height()) % 65521) << 16) | 1u;
    QByteArray check(4, Qt::Uninitialized);
    qToBigEndian(adler, check.data());
    stream += check;

    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = char(bitDepth);
    header[9] = char(colourType);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += detail::pngChunk("IHDR", header);
    // In pieces of a megabyte, as writers do.
    constexpr qsizetype kPiece = 1 << 20;
    for (qsizetype at = 0; at < stream.size(); at += kPiece)
        png += detail::pngChunk("IDAT", stream.mid(at, kPiece));
    png += detail::pngChunk("IEND", {});
    return png;
}

} // namespace testsupport
