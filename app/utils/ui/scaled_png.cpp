#include "utils/ui/scaled_png.h"

#include <QColorSpace>
#include <QIODevice>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <vector>

namespace ScaledPng {
namespace {

constexpr int kSignature = 8;

void readBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(out), qint64(length)) != qint64(length))
        png_error(png, "the picture ends early");
}

void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Sums of the source pixels that fall into one row of the result, premultiplied, so a
// transparent pixel does not lend its colour to its neighbours.
struct RowSums
{
    std::vector<std::uint64_t> sums;   // r, g, b, a per column of the result
    std::vector<std::uint64_t> counts; // source pixels per column
    int rows = 0;

    explicit RowSums(int width) : sums(std::size_t(width) * 4), counts(std::size_t(width)) {}

    void add(const png_byte *rgba, const std::vector<int> &column, int width)
    {
        for (int x = 0; x < width; ++x) {
            const png_byte *p = rgba + std::size_t(x) * 4;
            const std::uint32_t a = p[3];
            std::uint64_t *s = &sums[std::size_t(column[x]) * 4];
            s[0] += std::uint32_t(p[0]) * a;
            s[1] += std::uint32_t(p[1]) * a;
            s[2] += std::uint32_t(p[2]) * a;
            s[3] += a;
            ++counts[std::size_t(column[x])];
        }
        ++rows;
    }

    // Writes the averages as premultiplied RGBA and starts again.
    void flush(uchar *out, int width)
    {
        for (int x = 0; x < width; ++x) {
            const std::uint64_t n = std::max<std::uint64_t>(1, counts[std::size_t(x)]);
            const std::uint64_t *s = &sums[std::size_t(x) * 4];
            // The colour sums carry a factor of 255 from the alpha they were weighted by.
            out[x * 4 + 0] = uchar((s[0] + n * 255 / 2) / (n * 255));
            out[x * 4 + 1] = uchar((s[1] + n * 255 / 2) / (n * 255));
            out[x * 4 + 2] = uchar((s[2] + n * 255 / 2) / (n * 255));
            out[x * 4 + 3] = uchar((s[3] + n / 2) / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        rows = 0;
    }
};

struct Reader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

} // namespace

bool isPng(QIODevice *device)
{
    const QByteArray head = device->peek(kSignature);
    return head.size() == kSignature
        && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, kSignature) == 0;
}

QImage read(QIODevice *device, QSize target, int maxSide)
{
    if (!device || !isPng(device) || target.isEmpty())
        return {};
    Reader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!r.png)
        return {};
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return {};
    // Everything libpng may jump out of lives outside this frame, or is plain data.
    QImage result;
    std::vector<png_byte> row;
    std::vector<int> column;
    std::vector<RowSums> sums;
    if (setjmp(png_jmpbuf(r.png)))
        return {};
    png_set_read_fn(r.png, device, readBytes);
    png_set_user_limits(r.png, png_uint_32(maxSide), png_uint_32(maxSide));
    png_read_info(r.png, r.info);

    const int width = int(png_get_image_width(r.png, r.info));
    const int height = int(png_get_image_height(r.png, r.info));
    const int colourType = png_get_color_type(r.png, r.info);
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    const bool interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
    // Every kind of PNG becomes 8-bit RGBA rows.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != png_size_t(width) * 4)
        return {};

    const QSize size(std::clamp(target.width(), 1, width), std::clamp(target.height(), 1, height));
    result = QImage(size, alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    if (result.isNull())
        return {};
    png_charp iccName = nullptr;
    int compression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccLength = 0;
    if (png_get_iCCP(r.png, r.info, &iccName, &compression, &icc, &iccLength) && icc && iccLength > 0)
        result.setColorSpace(QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(icc), int(iccLength))));

    row.resize(std::size_t(width) * 4);
    column.resize(std::size_t(width));
    for (int x = 0; x < width; ++x)
        column[std::size_t(x)] = int(qint64(x) * size.width() / width);
    sums.emplace_back(size.width());
    const auto rowOf = [&](int y) { return int(qint64(y) * size.height() / height); };
    // The result row being summed, and the first one written.
    int current = -1;
    int first = -1;
    const auto finish = [&] {
        if (current < 0 || sums.front().rows == 0)
            return;
        sums.front().flush(result.scanLine(current), size.width());
        if (first < 0)
            first = current;
    };
    const auto take = [&](int y) {
        const int to = rowOf(y);
        if (to != current) {
            finish();
            // A result row no source row fell into (only when an interlaced picture
            // is barely scaled) repeats the one above.
            for (int skipped = current + 1; current >= 0 && skipped < to; ++skipped)
                std::copy_n(result.constScanLine(current), std::size_t(size.width()) * 4, result.scanLine(skipped));
            current = to;
        }
        sums.front().add(row.data(), column, width);
    };

    if (!interlaced) {
        for (int y = 0; y < height; ++y) {
            png_read_row(r.png, row.data(), nullptr);
            take(y);
        }
    } else {
        // Without libpng's interlace handling each pass comes as a small picture of
        // its own. The last pass holds every odd row whole; the six before it are read
        // past (decompressed, not kept), and the odd rows stand for the picture, so it
        // must be at least halved in height. (A picture under 8 pixels a side would
        // have empty passes.)
        if (width < 8 || height < 8 || size.height() * 2 > height)
            return {};
        for (int pass = 0; pass < 6; ++pass)
            for (png_uint_32 y = 0; y < PNG_PASS_ROWS(png_uint_32(height), pass); ++y)
                png_read_row(r.png, row.data(), nullptr);
        for (int k = 0; k < height / 2; ++k) {
            png_read_row(r.png, row.data(), nullptr);
            take(2 * k + 1);
        }
    }
    finish();
    if (first < 0)
        return {};
    for (int y = 0; y < first; ++y)
        std::copy_n(result.constScanLine(first), std::size_t(size.width()) * 4, result.scanLine(y));
    for (int y = current + 1; y < size.height(); ++y)
        std::copy_n(result.constScanLine(current), std::size_t(size.width()) * 4, result.scanLine(y));
    // What follows the last row (text chunks, the end marker) is not needed.
    return result;
}

} // namespace ScaledPng
