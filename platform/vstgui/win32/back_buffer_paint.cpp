/*
 * Wraps a caller's 32-bit premultiplied pixel buffer in a GDI+ bitmap and draws a frame's views
 * into a rectangle of it. paint draws only after a successful attach. Each attach replaces the
 * previous wrap, and detach drops it.
 */
#include "platform/vstgui/win32/back_buffer_paint.h"

#include "platform/vstgui/gdiplus/gdiplus_draw_context.h"

namespace VSTGUI {

BackBufferCanvas::BackBufferCanvas() = default;

BackBufferCanvas::~BackBufferCanvas() = default;

bool BackBufferCanvas::attach(std::uint32_t* pixels, int width, int height)
{
    detach();
    if (!session_.ok() || !pixels || width <= 0 || height <= 0)
        return false;
    // The stride is width * 4 bytes per row. GDI+ draws straight into the caller's pixels rather
    // than a copy.
    bitmap_ = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB,
                                                reinterpret_cast<BYTE*>(pixels));
    if (bitmap_->GetLastStatus() != Gdiplus::Ok) {
        bitmap_.reset();
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void BackBufferCanvas::detach()
{
    bitmap_.reset();
    width_ = height_ = 0;
}

bool BackBufferCanvas::paint(IPlatformFrameCallback* callback, const CRect& rect)
{
    if (!bitmap_ || !callback)
        return false;
    auto* context = new GdiplusDrawContext(bitmap_.get(), CRect(0, 0, width_, height_));
    if (!context->graphics()) {
        context->forget();
        return false;
    }
    context->beginDraw();
    context->setClipRect(rect);
    callback->platformDrawRect(context, rect);
    context->endDraw();
    // Releasing the creator reference ends the context on this path and on the failure path above.
    context->forget();
    return true;
}

} // namespace VSTGUI
