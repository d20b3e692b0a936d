#pragma once
// The one place where the Windows platform frame meets the draw device: the
// frame's views are drawn into its back buffer through GDI+.
#include "platform/vstgui/gdiplus/gdiplus_session.h"
#include "platform/vstgui/platform/iplatformframe.h"

#include <cstdint>
#include <memory>

namespace Gdiplus {
class Bitmap;
}

namespace VSTGUI {

// A premultiplied GDI+ bitmap over the pixels of a frame's back buffer (a
// top-down 32-bit DIB section), and the GDI+ session that keeps GDI+ running
// while the frame lives.
class BackBufferCanvas {
public:
    BackBufferCanvas();
    ~BackBufferCanvas();
    BackBufferCanvas(const BackBufferCanvas&) = delete;
    BackBufferCanvas& operator=(const BackBufferCanvas&) = delete;
    // Wraps the buffer's pixels (width x height words, rows top first); the
    // pixels outlive the canvas or the next attach.
    bool attach(std::uint32_t* pixels, int width, int height);
    void detach();
    // Draws rect (whole pixels inside the buffer) of the callback's views;
    // false when nothing could be drawn.
    bool paint(IPlatformFrameCallback* callback, const CRect& rect);

private:
    GdiplusSession session_;
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
    int width_ = 0;
    int height_ = 0;
};

} // namespace VSTGUI
