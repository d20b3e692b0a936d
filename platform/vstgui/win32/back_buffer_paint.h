#pragma once
// The one place where the Windows platform frame meets the draw device: the
// frame's views are drawn into its back buffer.
#include "platform/vstgui/platform/iplatformframe.h"

#include <windows.h>

#include <cstdint>

namespace VSTGUI {

// Draws rect (whole pixels inside the buffer) of the callback's views into the
// back buffer: a top-down 32-bit DIB section of width x height selected into
// dc, whose premultiplied pixels start at pixels. False when nothing could
// be drawn.
bool paintIntoBackBuffer(IPlatformFrameCallback* callback, HDC dc, std::uint32_t* pixels, int width, int height,
                         const CRect& rect);

} // namespace VSTGUI
