#pragma once

#include <windows.h>

namespace orvela::host {

constexpr UINT kBaseDpi = 96;

struct Point { int x; int y; };
struct Size { int width; int height; };
struct Frame { int x; int y; int width; int height; };

// Logical pixels to physical pixels for a monitor's DPI, truncated the way the
// window frame is handed to CreateWindow.
constexpr Frame ScaleFrame(Point origin, Size size, UINT dpi)
{
    const double scale = static_cast<double>(dpi) / kBaseDpi;
    return Frame{static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
                 static_cast<int>(size.width * scale), static_cast<int>(size.height * scale)};
}

} // namespace orvela::host
