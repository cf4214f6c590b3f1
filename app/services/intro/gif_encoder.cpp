/*
 * Turns RGBA pictures into an animated GIF held in memory. Each frame passes through
 * quantizeFrame(), which keeps the colours of a picture that has at most 256 and otherwise trains
 * a ColourNetwork on it and dithers the pixels through a NearestCache. The encoder hands the
 * palette and indices to giflib, whose output callback appends to the Writer's bytes. The first
 * addFrame() opens the stream and fixes the size, and finish() closes it and returns the bytes.
 * Failures of giflib surface as GifError.
 */
#include "services/intro/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

namespace {

// ---- Colour network: 256 neurons learn the picture's colours from a sample of its
// pixels; then a sorted index finds the nearest neuron of a colour quickly.

class ColourNetwork
{
public:
    static constexpr int kNetSize = 256;

    // Keeps the pointer, not a copy, so the pixels must stay alive until learn() has read them.
    // The neurons start as a grey ramp: neuron 128 gets (128 << 12) / 256 = 2048, which is grey
    // 128 in the learning scale.
    ColourNetwork(const uint8_t *rgb, int pixels, int sampleFactor)
        : m_rgb(rgb), m_lengthCount(pixels * 3), m_sampleFactor(std::max(1, sampleFactor))
    {
        for (int i = 0; i < kNetSize; ++i) {
            const int v = (i << (kNetBiasShift + 8)) / kNetSize;
            m_r[i] = m_g[i] = m_b[i] = v;
            m_freq[i] = kIntBias / kNetSize;
            m_bias[i] = 0;
        }
    }

    // Must run before palette() or nearest(), which read the m_net and m_index filled at its end.
    // Each sampled pixel pulls a neuron and its neighbours towards its colour, while the pull
    // (alpha) and the reach (rad) shrink step by step.
    void learn()
    {
        int sampleFactor = m_sampleFactor;
        if (m_lengthCount < kMinPictureBytes)
            sampleFactor = 1;
        const int alphaDec = 30 + (sampleFactor - 1) / 3;
        const int samplePixels = m_lengthCount / (3 * sampleFactor);
        // At factor 10, 1280 × 720 pixels give 92160 samples, so the strengths drop every 921. The
        // minimum of 1 keeps `i % delta` from dividing by zero.
        int delta = std::max(1, samplePixels / kCycles);
        int alpha = kInitAlpha;
        int radius = kInitRadius;
        int rad = radius >> kRadiusBiasShift;
        if (rad <= 1)
            rad = 0;
        setRadPower(rad, alpha);

        // A stride of a prime number of pixels that does not divide the pixel count spreads the
        // samples over the picture and returns to a pixel only after visiting all the others.
        int step;
        if (m_lengthCount < kMinPictureBytes)
            step = 3;
        else if (m_lengthCount % kPrime1 != 0)
            step = 3 * kPrime1;
        else if (m_lengthCount % kPrime2 != 0)
            step = 3 * kPrime2;
        else if (m_lengthCount % kPrime3 != 0)
            step = 3 * kPrime3;
        else
            step = 3 * kPrime4;

        int pix = 0;
        for (int i = 0; i < samplePixels;) {
            const int r = m_rgb[pix] << kNetBiasShift;
            const int g = m_rgb[pix + 1] << kNetBiasShift;
            const int b = m_rgb[pix + 2] << kNetBiasShift;
            const int j = contest(r, g, b);
            alterSingle(alpha, j, r, g, b);
            if (rad)
                alterNeighbours(rad, j, r, g, b);
            pix += step;
            // One subtraction is enough: the prime strides start at 1509 bytes of data, and the
            // longest is 3 × 503 = 1509.
            if (pix >= m_lengthCount)
                pix -= m_lengthCount;
            ++i;
            if (i % delta == 0) {
                alpha -= alpha / alphaDec;
                radius -= radius / kRadiusDec;
                rad = radius >> kRadiusBiasShift;
                // A reach of 1 covers no neighbour, only the neuron alterSingle() has already
                // moved.
                if (rad <= 1)
                    rad = 0;
                setRadPower(rad, alpha);
            }
        }
        unbias();
        buildIndex();
    }

    std::vector<std::array<uint8_t, 3>> palette() const
    {
        std::vector<std::array<uint8_t, 3>> out(kNetSize);
        for (const auto &n : m_net)
            out[n[3]] = {uint8_t(n[0]), uint8_t(n[1]), uint8_t(n[2])};
        return out;
    }

    // The palette index nearest to the colour (sum of channel distances).
    int nearest(int r, int g, int b) const
    {
        // Above the largest possible distance, 3 × 255 = 765, so the first neuron looked at
        // becomes the best so far.
        int bestD = 1000;
        int best = 0;
        int i = m_index[g];
        int j = i - 1;
        while (i < kNetSize || j >= 0) {
            if (i < kNetSize) {
                const auto &p = m_net[i];
                int dist = p[1] - g;
                // Green alone is already as far off as the best match, and the sort by green means
                // it gets no closer on this side. With g = 100 and a best distance of 12, the
                // upward walk ends at the first green of 112 or more.
                if (dist >= bestD) {
                    i = kNetSize;
                } else {
                    ++i;
                    // The difference is negative when g lies above every green in the net, since
                    // the walk then starts at the last neuron.
                    dist = std::abs(dist) + std::abs(p[0] - r);
                    if (dist < bestD) {
                        dist += std::abs(p[2] - b);
                        if (dist < bestD) {
                            bestD = dist;
                            best = p[3];
                        }
                    }
                }
            }
            if (j >= 0) {
                const auto &p = m_net[j];
                int dist = g - p[1];
                if (dist >= bestD) {
                    j = -1;
                } else {
                    --j;
                    dist = std::abs(dist) + std::abs(p[0] - r);
                    if (dist < bestD) {
                        dist += std::abs(p[2] - b);
                        if (dist < bestD) {
                            bestD = dist;
                            best = p[3];
                        }
                    }
                }
            }
        }
        return best;
    }

private:
    static constexpr int kPrime1 = 499, kPrime2 = 491, kPrime3 = 487, kPrime4 = 503;
    static constexpr int kMinPictureBytes = 3 * kPrime4;
    static constexpr int kMaxNetPos = kNetSize - 1;
    // Colours carry 4 extra low bits while learning (200 is held as 3200), so pulls of less than
    // one 8-bit level still count.
    static constexpr int kNetBiasShift = 4;
    static constexpr int kCycles = 100;
    static constexpr int kIntBiasShift = 16;
    static constexpr int kIntBias = 1 << kIntBiasShift;
    static constexpr int kGammaShift = 10;
    static constexpr int kBetaShift = 10;
    static constexpr int kBeta = kIntBias >> kBetaShift;
    static constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
    static constexpr int kInitRad = kNetSize >> 3;
    static constexpr int kRadiusBiasShift = 6;
    static constexpr int kRadiusBias = 1 << kRadiusBiasShift;
    static constexpr int kInitRadius = kInitRad * kRadiusBias;
    static constexpr int kRadiusDec = 30;
    static constexpr int kAlphaBiasShift = 10;
    static constexpr int kInitAlpha = 1 << kAlphaBiasShift;
    static constexpr int kRadBiasShift = 8;
    static constexpr int kRadBias = 1 << kRadBiasShift;
    static constexpr int kAlphaRadBShift = kAlphaBiasShift + kRadBiasShift;
    static constexpr int kAlphaRadBias = 1 << kAlphaRadBShift;

    // The pull on a neuron i places away falls off as 1 − i²/rad², times alpha. With rad 32 and
    // alpha 1024, distance 16 gives 1024 × 192 = 196608, which is 0.75 of kAlphaRadBias. A rad of
    // 0 skips the loop and so the division; 32 is the most m_radPower holds.
    void setRadPower(int rad, int alpha)
    {
        for (int i = 0; i < rad; ++i)
            m_radPower[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
    }

    // The neuron nearest the colour, with a bias that gives rarely chosen neurons a
    // chance; the frequencies and biases learn which neurons win. The distances are
    // worked out for all neurons first (a loop the compiler vectorises), then searched.
    int contest(int r, int g, int b)
    {
        alignas(32) int dist[kNetSize];
        alignas(32) int biasDist[kNetSize];
        for (int i = 0; i < kNetSize; ++i) {
            const int d = std::abs(m_r[i] - r) + std::abs(m_g[i] - g) + std::abs(m_b[i] - b);
            dist[i] = d;
            // A win lowers a neuron's bias by 65536, which adds 65536 >> 12 = 16 to its distance
            // here, as much as one 8-bit level. Frequent winners thus become harder to choose, and
            // the decay below slowly gives the bias back.
            biasDist[i] = d - (m_bias[i] >> (kIntBiasShift - kNetBiasShift));
            const int betaFreq = m_freq[i] >> kBetaShift;
            m_freq[i] -= betaFreq;
            m_bias[i] += betaFreq << kGammaShift;
        }
        int bestPos = 0;
        int bestBiasPos = 0;
        for (int i = 1; i < kNetSize; ++i) {
            if (dist[i] < dist[bestPos])
                bestPos = i;
            if (biasDist[i] < biasDist[bestBiasPos])
                bestBiasPos = i;
        }
        // The truly nearest neuron is charged for the win, while the caller moves the one nearest
        // after the bias; the two can differ.
        m_freq[bestPos] += kBeta;
        m_bias[bestPos] -= kBetaGamma;
        return bestBiasPos;
    }

    void alterSingle(int alpha, int i, int r, int g, int b)
    {
        m_r[i] -= (alpha * (m_r[i] - r)) / kInitAlpha;
        m_g[i] -= (alpha * (m_g[i] - g)) / kInitAlpha;
        m_b[i] -= (alpha * (m_b[i] - b)) / kInitAlpha;
    }

    void alterNeighbours(int rad, int i, int r, int g, int b)
    {
        // Both bounds are exclusive and stop at the ends of the net. The farthest distance is rad
        // − 1, which keeps m within the entries setRadPower() filled.
        const int lo = std::max(i - rad, -1);
        const int hi = std::min(i + rad, kNetSize);
        int j = i + 1;
        int k = i - 1;
        int m = 1;
        auto pull = [&](int n, int a) {
            m_r[n] -= int((int64_t(a) * (m_r[n] - r)) / kAlphaRadBias);
            m_g[n] -= int((int64_t(a) * (m_g[n] - g)) / kAlphaRadBias);
            m_b[n] -= int((int64_t(a) * (m_b[n] - b)) / kAlphaRadBias);
        };
        while (j < hi || k > lo) {
            const int a = m_radPower[m++];
            if (j < hi)
                pull(j++, a);
            if (k > lo)
                pull(k--, a);
        }
    }

    // Back to 8-bit colours, then a table of neurons sorted by green with the start
    // of each green value, so the search starts near its answer.
    void unbias()
    {
        // The number i travels with the colour because buildIndex() reorders m_net; palette() and
        // nearest() both use it as the palette position.
        for (int i = 0; i < kNetSize; ++i)
            m_net[i] = {std::clamp(m_r[i] >> kNetBiasShift, 0, 255), std::clamp(m_g[i] >> kNetBiasShift, 0, 255),
                        std::clamp(m_b[i] >> kNetBiasShift, 0, 255), i};
    }

    // A selection sort that fills m_index as it goes. A green that occurs points to the middle of
    // its run, a missing one to the first neuron above it: with green 40 at positions 10 to 19 and
    // 50 from 20 on, m_index[40] is (10 + 20) >> 1 = 15 and entries 41 to 49 are 20.
    void buildIndex()
    {
        int previous = 0;
        int start = 0;
        for (int i = 0; i < kNetSize; ++i) {
            int smallPos = i;
            int smallVal = m_net[i][1];
            for (int j = i + 1; j < kNetSize; ++j) {
                if (m_net[j][1] < smallVal) {
                    smallPos = j;
                    smallVal = m_net[j][1];
                }
            }
            if (i != smallPos)
                std::swap(m_net[i], m_net[smallPos]);
            if (smallVal != previous) {
                m_index[previous] = (start + i) >> 1;
                for (int j = previous + 1; j < smallVal; ++j)
                    m_index[j] = i;
                previous = smallVal;
                start = i;
            }
        }
        m_index[previous] = (start + kMaxNetPos) >> 1;
        for (int j = previous + 1; j < 256; ++j)
            m_index[j] = kMaxNetPos;
    }

    const uint8_t *m_rgb;
    int m_lengthCount;
    int m_sampleFactor;
    // While learning: one array per channel (biased by 4 bits). After: sorted RGB and
    // each neuron's palette index.
    alignas(32) std::array<int, kNetSize> m_r{};
    alignas(32) std::array<int, kNetSize> m_g{};
    alignas(32) std::array<int, kNetSize> m_b{};
    std::array<std::array<int, 4>, kNetSize> m_net{};
    std::array<int, 256> m_index{};
    alignas(32) std::array<int, kNetSize> m_bias{};
    alignas(32) std::array<int, kNetSize> m_freq{};
    std::array<int, kInitRad> m_radPower{};
};

// Remembers recent answers of the network: dithered frames repeat colours a lot.
class NearestCache
{
public:
    explicit NearestCache(const ColourNetwork &net) : m_net(net), m_keys(kSize, 0), m_values(kSize) {}

    int operator()(int r, int g, int b)
    {
        // The added 1 keeps black, which packs to 0, apart from the 0 that marks an empty slot.
        const uint32_t key = (uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) + 1;
        // The top 16 bits of the product choose the slot. Colours that share one evict each other,
        // which costs a new search but no wrong answer, since the whole key is compared.
        const uint32_t slot = (key * 2654435761u) >> (32 - kBits);
        if (m_keys[slot] != key) {
            m_keys[slot] = key;
            m_values[slot] = uint8_t(m_net.nearest(r, g, b));
        }
        return m_values[slot];
    }

private:
    static constexpr int kBits = 16;
    static constexpr size_t kSize = size_t(1) << kBits;
    const ColourNetwork &m_net;
    std::vector<uint32_t> m_keys;
    std::vector<uint8_t> m_values;
};

} // namespace

QuantizedFrame quantizeFrame(const uint8_t *rgba, int width, int height, int sampleFactor)
{
    QuantizedFrame out;
    if (width <= 0 || height <= 0)
        return out;
    const int pixels = width * height;
    std::vector<uint8_t> rgb(size_t(pixels) * 3);
    for (int i = 0; i < pixels; ++i) {
        rgb[size_t(i) * 3] = rgba[size_t(i) * 4];
        rgb[size_t(i) * 3 + 1] = rgba[size_t(i) * 4 + 1];
        rgb[size_t(i) * 3 + 2] = rgba[size_t(i) * 4 + 2];
    }
    // A picture of at most 256 colours (a title card, a flat frame) keeps them exactly:
    // the network would only approximate them, and dithering would then speckle flat
    // areas with neighbouring shades.
    {
        std::unordered_map<uint32_t, uint8_t> exact;
        exact.reserve(257);
        bool few = true;
        for (int i = 0; i < pixels && few; ++i) {
            const uint8_t *c = rgb.data() + size_t(i) * 3;
            const uint32_t key = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            if (exact.find(key) == exact.end()) {
                if (exact.size() == 256)
                    few = false;
                else {
                    // The size before the insertion is the new colour's index and matches its
                    // place in the palette: the first colour gets 0, the 256th gets 255.
                    exact.emplace(key, uint8_t(exact.size()));
                    out.palette.push_back({c[0], c[1], c[2]});
                }
            }
        }
        if (few) {
            out.indices.resize(size_t(pixels));
            for (int i = 0; i < pixels; ++i) {
                const uint8_t *c = rgb.data() + size_t(i) * 3;
                out.indices[size_t(i)] = exact.at(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
            }
            return out;
        }
        out.palette.clear();
    }
    ColourNetwork net(rgb.data(), pixels, sampleFactor);
    net.learn();
    out.palette = net.palette();
    out.indices.resize(size_t(pixels));

    // Floyd–Steinberg: each pixel's rounding error goes 7/16 to the right, 3/16 below
    // left, 5/16 below and 1/16 below right. Errors are kept in sixteenths.
    NearestCache nearest(net);
    // One spare pixel at each end: pixel x keeps its error at x + 1, so shares that fall outside
    // the row land in the padding and need no test.
    std::vector<int> current(size_t(width + 2) * 3, 0);
    std::vector<int> next(size_t(width + 2) * 3, 0);
    for (int y = 0; y < height; ++y) {
        // The swap after each row leaves used errors here, which must not reach another row.
        std::fill(next.begin(), next.end(), 0);
        const uint8_t *row = rgb.data() + size_t(y) * width * 3;
        uint8_t *outRow = out.indices.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            int *err = current.data() + size_t(x + 1) * 3;
            int c[3];
            // Adding 8 with the error's sign rounds to nearest on both sides of zero: 24 gives 2
            // and −24 gives −2. The clamp keeps the colour within the 0 to 255 that m_index
            // covers.
            for (int k = 0; k < 3; ++k)
                c[k] = std::clamp(row[x * 3 + k] + (err[k] + (err[k] >= 0 ? 8 : -8)) / 16, 0, 255);
            const int index = nearest(c[0], c[1], c[2]);
            outRow[x] = uint8_t(index);
            const auto &chosen = out.palette[size_t(index)];
            for (int k = 0; k < 3; ++k) {
                // Measured from the clamped colour, so what the clamp cut off is not passed on. An
                // e of 10 hands out 70, 30, 50 and 10 sixteenths, together the whole error.
                const int e = c[k] - chosen[size_t(k)];
                if (e == 0)
                    continue;
                err[3 + k] += e * 7;
                next[size_t(x) * 3 + k] += e * 3;
                next[size_t(x + 1) * 3 + k] += e * 5;
                next[size_t(x + 2) * 3 + k] += e;
            }
        }
        std::swap(current, next);
    }
    return out;
}

// ---- The file

struct GifEncoder::Writer
{
    QByteArray bytes;
    GifFileType *gif = nullptr;

    // giflib calls this for its output; UserData is the Writer that addFrame() gave to EGifOpen().
    // Returning the full length reports success.
    static int write(GifFileType *gif, const GifByteType *data, int length)
    {
        static_cast<Writer *>(gif->UserData)->bytes.append(reinterpret_cast<const char *>(data), length);
        return length;
    }

    // Closes a stream that finish() did not take over. `bytes` is still alive in the destructor's
    // body, so giflib can write to it while closing.
    ~Writer()
    {
        if (gif) {
            int error = 0;
            EGifCloseFile(gif, &error);
        }
    }
};

namespace {

[[noreturn]] void fail(const char *step, int error)
{
    const char *why = GifErrorString(error);
    throw GifError(std::string("GIF ") + step + ": " + (why ? why : "unknown error"));
}

void check(GifFileType *gif, int result, const char *step)
{
    if (result == GIF_ERROR)
        fail(step, gif->Error);
}

} // namespace

// Defined here, where Writer is complete, because the unique_ptr needs the whole type to destroy
// it.
GifEncoder::GifEncoder() = default;
GifEncoder::~GifEncoder() = default;

void GifEncoder::addFrame(const QByteArray &rgba, int width, int height, int delayCentiseconds)
{
    // Widened before multiplying: 40000 × 40000 × 4 would overflow an int.
    if (rgba.size() < qsizetype(width) * height * 4)
        throw GifError("GIF frame: fewer bytes than its size needs");
    addFrame(reinterpret_cast<const uint8_t *>(rgba.constData()), width, height, delayCentiseconds);
}

void GifEncoder::addFrame(const uint8_t *rgba, int width, int height, int delayCentiseconds)
{
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        throw GifError("GIF frame: impossible size");
    if (!m_writer) {
        m_writer = std::make_unique<Writer>();
        int error = 0;
        m_writer->gif = EGifOpen(m_writer.get(), &Writer::write, &error);
        if (!m_writer->gif)
            fail("open", error);
        // Must come before the screen descriptor, since that call writes the version header.
        EGifSetGifVersion(m_writer->gif, true);
        check(m_writer->gif, EGifPutScreenDesc(m_writer->gif, width, height, 8, 0, nullptr),
              "screen");
        // Loop forever: the application extension "NETSCAPE2.0" with a loop count of 0.
        GifFileType *gif = m_writer->gif;
        check(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "loop");
        check(gif, EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), "loop");
        const GifByteType loop[3] = {1, 0, 0};
        check(gif, EGifPutExtensionBlock(gif, 3, loop), "loop");
        check(gif, EGifPutExtensionTrailer(gif), "loop");
        m_width = width;
        m_height = height;
    } else if (width != m_width || height != m_height) {
        throw GifError("GIF frame: every frame must have the size of the first");
    }
    if (!m_writer->gif)
        throw GifError("GIF frame: the file is already finished");
    GifFileType *gif = m_writer->gif;

    const QuantizedFrame frame = quantizeFrame(rgba, width, height, 10);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delayCentiseconds, 0, 65535);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    check(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), "frame control");

    GifColorType colours[256] = {};
    for (size_t i = 0; i < frame.palette.size() && i < 256; ++i)
        colours[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};
    // giflib makes colour maps only in sizes that are a power of two, so the table has 256 entries
    // however short the palette is.
    ColorMapObject *map = GifMakeMapObject(256, colours);
    if (!map)
        throw GifError("GIF frame: out of memory");
    const int described = EGifPutImageDesc(gif, 0, 0, width, height, false, map);
    // Freed before the result is checked, because check() may throw and the map would leak.
    GifFreeMapObject(map);
    check(gif, described, "frame");
    for (int y = 0; y < height; ++y) {
        auto *row = const_cast<GifPixelType *>(frame.indices.data() + size_t(y) * width);
        check(gif, EGifPutLine(gif, row, width), "pixels");
    }
    // Counted only once the whole frame is written, so finish() does not return a file whose first
    // frame failed.
    ++m_frames;
}

std::optional<QByteArray> GifEncoder::finish()
{
    if (!m_writer || m_frames == 0)
        return std::nullopt;
    int error = 0;
    GifFileType *gif = m_writer->gif;
    // Cleared before the close, so ~Writer() does not close the same stream again when fail()
    // throws.
    m_writer->gif = nullptr;
    if (!gif)
        throw GifError("GIF: the file is already finished");
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        fail("close", error);
    QByteArray out = m_writer->bytes;
    m_writer.reset();
    return out;
}
