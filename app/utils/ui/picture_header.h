#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

// What a picture's own header says it will cost to decode, read before any decoder sees
// it. A decoder's reader bounds only the picture it hands back; the decoder's own work
// and buffers follow from the header alone (a progressive JPEG keeps every coefficient
// of the picture, a PNG inflates every row, a GIF walks every pixel of every frame
// however small its screen), so a few hundred bytes that claim a gigantic picture are
// judged here, from those bytes, and never reach a decoder.
//
// Only formats judged here are decoded: a picture in any other format (or none) is
// refused, whichever decoders the machine happens to have.
namespace PictureHeader {

enum class Format { Unknown, Png, Jpeg, Gif, WebP, Bmp };

enum class Outcome {
    // Within every bound.
    Accepted,
    // Over a bound, damaged, or a format not decoded here.
    Refused,
    // The bytes end before the header does (only while a picture is still arriving).
    NeedMore,
};

struct Bounds
{
    // The most pixels a decoder may make room for.
    qint64 pixels = 0;
    // The most pixels a picture read smaller (JPEG, PNG) may declare.
    qint64 scaledSourcePixels = 0;
    // The most bytes a decoder may hold beside the picture it makes.
    qint64 heldBytes = 0;
    // The most bytes a PNG's rows may inflate to.
    qint64 inflatedBytes = 0;
};

struct Verdict
{
    Outcome outcome = Outcome::NeedMore;
    Format format = Format::Unknown;
    // The picture's size (a GIF's: its screen, which every frame is drawn on).
    QSize size;
    // What the decoder holds beside its picture: a JPEG read in several scans keeps every
    // coefficient of the whole picture.
    qint64 heldBytes = 0;
    // Bytes a PNG's rows inflate to.
    qint64 inflatedBytes = 0;
    // A GIF's frames (all of them when the bytes were whole).
    int frames = 0;
    // Why it was refused, for the tests and the log; empty when accepted.
    const char *reason = "";

    bool accepted() const { return outcome == Outcome::Accepted; }
    bool refused() const { return outcome == Outcome::Refused; }
};

// The format the bytes start with, Unknown when none judged here.
Format formatOf(QByteArrayView bytes);

// Qt's name of the format, for its reader ("png", "jpeg", ...); empty for Unknown.
QByteArray readerFormat(Format format);

// Judges `bytes`, the start of a picture or all of it (`whole`). While a picture is
// still arriving a header that ends in the bytes at hand is judged as well (NeedMore
// otherwise); once the bytes are whole, a header that never ends is refused.
Verdict judge(QByteArrayView bytes, bool whole, const Bounds &bounds);

} // namespace PictureHeader
