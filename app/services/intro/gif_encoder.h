#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A GIF that could not be written; its text says why.
class GifError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Up to 256 colours chosen for one picture, and the picture as indices into them.
struct QuantizedFrame
{
    std::vector<std::array<uint8_t, 3>> palette; // RGB, at most 256 entries
    std::vector<uint8_t> indices;                // one per pixel, row by row
};

// Picks the palette of a picture of `width` × `height` RGBA pixels (alpha ignored)
// with a self-organising colour network that learns from every `sampleFactor`-th
// pixel (1 is the slowest and best), then maps the pixels onto it with Floyd–Steinberg
// error diffusion, each row left to right.
QuantizedFrame quantizeFrame(const uint8_t *rgba, int width, int height, int sampleFactor = 10);

// Writes an animated GIF89a that loops forever: every frame covers the whole picture
// with a local colour table of 256 entries (unused ones black), a delay of its own and
// "restore to background" disposal. There is no global colour table.
class GifEncoder
{
public:
    GifEncoder();
    ~GifEncoder();
    GifEncoder(const GifEncoder &) = delete;
    GifEncoder &operator=(const GifEncoder &) = delete;

    // `rgba` holds width × height × 4 bytes; every frame has the first frame's size.
    // Throws GifError.
    void addFrame(const uint8_t *rgba, int width, int height, int delayCentiseconds);
    void addFrame(const QByteArray &rgba, int width, int height, int delayCentiseconds);
    int frameCount() const { return m_frames; }

    // The finished file, or none when no frame was added. The encoder is spent after.
    // Throws GifError.
    std::optional<QByteArray> finish();

private:
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    int m_frames = 0;
    int m_width = 0;
    int m_height = 0;
};
