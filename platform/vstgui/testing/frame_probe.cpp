/*
 * Drives a CFrame without a window: renderFrame paints the whole frame through a Cairo context
 * into a packed premultiplied image, offscreenImage copies an offscreen frame's own pixels, and
 * writePNG stores either. The event helpers call the frame's platform entry points directly, first
 * telling an offscreen platform frame where the pointer is and which buttons are down.
 */
#include "platform/vstgui/testing/frame_probe.h"

#include "platform/vstgui/cairo/cairo_bitmap.h"
#include "platform/vstgui/cairo/cairo_draw_context.h"
#include "platform/vstgui/offscreen/offscreen_platform_frame.h"

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace VSTGUI::Testing {

namespace {

// Only offscreen platform frames keep the pointer state; other frames just get the event.
void note_mouse(CFrame* frame, CPoint where, CButtonState buttons)
{
    if (auto* off = dynamic_cast<OffscreenPlatformFrame*>(frame->getPlatformFrame()))
        off->setMouseState(where, buttons);
}

// Copies row by row because the source stride may exceed four bytes per pixel, leaving rows packed
// at width pixels.
FrameImage from_surface(const std::uint8_t* data, int w, int h, int stride)
{
    FrameImage image;
    image.width = w;
    image.height = h;
    image.argb.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&image.argb[std::size_t(y) * w], data + std::size_t(y) * stride, std::size_t(w) * 4);
    return image;
}

} // namespace

CColor FrameImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CColor(0, 0, 0, 0);
    std::uint32_t v = argb[std::size_t(y) * width + x];
    unsigned a = v >> 24;
    // Undoes premultiplication with rounding, clamped to 255, and zero alpha gives zero channels;
    // e.g. alpha 128 with a stored 64 gives (64*255+64)/128 = 128.
    auto un = [a](unsigned c) { return static_cast<std::uint8_t>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0); };
    return CColor(un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), static_cast<std::uint8_t>(a));
}

FrameImage renderFrame(CFrame* frame)
{
    if (!frame)
        return {};
    // Pending draws run first so the picture matches the frame's current state.
    if (frame->getPlatformFrame())
        frame->getPlatformFrame()->doPendingDraws();
    const int w = static_cast<int>(frame->getViewSize().getWidth());
    const int h = static_cast<int>(frame->getViewSize().getHeight());
    if (w <= 0 || h <= 0)
        return {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    {
        // The context lives in this block so it is released before the surface is flushed and
        // read.
        auto context = owned(new CairoDrawContext(surface, CRect(0, 0, w, h), 1.));
        context->beginDraw();
        frame->platformDrawRect(context, CRect(0, 0, w, h));
        context->endDraw();
    }
    // Cairo needs a flush before its pixel data is read directly.
    cairo_surface_flush(surface);
    FrameImage image = from_surface(cairo_image_surface_get_data(surface), w, h, cairo_image_surface_get_stride(surface));
    cairo_surface_destroy(surface);
    return image;
}

FrameImage offscreenImage(CFrame* frame)
{
    // Frames of any other platform type give an empty image.
    auto* off = frame ? dynamic_cast<OffscreenPlatformFrame*>(frame->getPlatformFrame()) : nullptr;
    if (!off)
        return {};
    const auto* data = reinterpret_cast<const std::uint8_t*>(off->pixels());
    if (!data)
        return {};
    return from_surface(data, off->width(), off->height(), off->stride());
}

bool writePNG(const FrameImage& image, const std::string& path)
{
    std::string error;
    return writePNG(image, path, error);
}

bool writePNG(const FrameImage& image, const std::string& path, std::string& error)
{
    std::vector<std::uint8_t> png;
    // The image is packed, so each row is its width times four bytes.
    if (!encodePNG(reinterpret_cast<const std::uint8_t*>(image.argb.data()), image.width, image.height,
                   image.width * 4, png)) {
        error = "cannot encode the frame as a PNG";
        return false;
    }
    return vx1::write_whole_file(vx1::path_from_utf8(path), png.data(), png.size(), error);
}

CMouseEventResult mouseDown(CFrame* frame, CPoint where, CButtonState buttons)
{
    note_mouse(frame, where, buttons);
    return frame->platformOnMouseDown(where, buttons);
}

CMouseEventResult mouseMove(CFrame* frame, CPoint where, CButtonState buttons)
{
    note_mouse(frame, where, buttons);
    return frame->platformOnMouseMoved(where, buttons);
}

CMouseEventResult mouseUp(CFrame* frame, CPoint where, CButtonState buttons)
{
    // The pointer state records no buttons after the release, though the frame is still told which
    // ones went up.
    note_mouse(frame, where, 0);
    return frame->platformOnMouseUp(where, buttons);
}

CMouseEventResult mouseExit(CFrame* frame, CPoint where) { return frame->platformOnMouseExited(where, 0); }

void click(CFrame* frame, CPoint where, CButtonState buttons)
{
    mouseDown(frame, where, buttons);
    mouseUp(frame, where, buttons);
}

void drag(CFrame* frame, CPoint from, CPoint to, CButtonState buttons, int steps)
{
    mouseDown(frame, from, buttons);
    // At least one move is sent; e.g. from x 0 to 8 in 4 steps the moves go to 2, 4, 6 and 8, the
    // last on the end point.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        CPoint p(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        mouseMove(frame, p, buttons);
    }
    mouseUp(frame, to, buttons);
}

bool wheel(CFrame* frame, CPoint where, float distance, CMouseWheelAxis axis, CButtonState buttons)
{
    note_mouse(frame, where, buttons);
    return frame->platformOnMouseWheel(where, axis, distance, buttons);
}

bool keyDown(CFrame* frame, VstKeyCode key) { return frame->platformOnKeyDown(key); }
bool keyUp(CFrame* frame, VstKeyCode key) { return frame->platformOnKeyUp(key); }

VstKeyCode character(std::int32_t c, unsigned char modifiers)
{
    VstKeyCode k;
    k.character = c;
    k.modifier = modifiers;
    return k;
}

VstKeyCode virtualKey(unsigned char virt, unsigned char modifiers)
{
    VstKeyCode k;
    k.virt = virt;
    k.modifier = modifiers;
    return k;
}

void typeText(CFrame* frame, const std::string& utf8)
{
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = c;
        // The lead byte gives the count of continuation bytes and the mask keeps its payload bits;
        // e.g. "é" as C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            cp = c & (0x3F >> extra);
        // A sequence cut short at the end uses the bytes present; continuation bytes are not
        // checked.
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        keyDown(frame, character(static_cast<std::int32_t>(cp)));
        keyUp(frame, character(static_cast<std::int32_t>(cp)));
    }
}

} // namespace VSTGUI::Testing
