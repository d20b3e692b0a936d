/*
 * Implements a platform frame with no window. Views draw through a Cairo context into an ARGB
 * image surface of the frame's size, and invalidations gather in a PendingDrawArea until
 * doPendingDraws or pixels draws them. Mouse state and the cursor are only recorded, for later
 * queries. When the frame was opened on a window surface record, each processEvents plays one step
 * of the scripted user from the environment against the owning CFrame.
 */
#include "platform/vstgui/offscreen/offscreen_platform_frame.h"

#include "platform/vstgui/cairo/cairo_draw_context.h"
#include "platform/vstgui/cframe.h"

#include <cairo.h>

namespace VSTGUI {

namespace {
cairo_surface_t* surface_of(void* s) { return static_cast<cairo_surface_t*>(s); }
} // namespace

OffscreenPlatformFrame::OffscreenPlatformFrame(IPlatformFrameCallback* callback, int width, int height,
                                               LinuxNativeSurface* surface)
    : callback_(callback), width_(width), height_(height), surface_record_(surface)
{
    if (surface_record_)
        user_ = ScriptedUser::fromEnvironment();
    // On failure Cairo returns an error surface rather than null, and usable() checks its status.
    // The whole client is marked pending so that the first draw fills every pixel.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    pending_.setWhole(width_, height_);
}

OffscreenPlatformFrame::~OffscreenPlatformFrame() noexcept { cairo_surface_destroy(surface_of(surface_)); }

bool OffscreenPlatformFrame::usable() const
{
    return cairo_surface_status(surface_of(surface_)) == CAIRO_STATUS_SUCCESS;
}

bool OffscreenPlatformFrame::getSize(CRect& size) const
{
    size = CRect(0, 0, width_, height_);
    return true;
}

bool OffscreenPlatformFrame::setSize(const CRect& size)
{
    int w = static_cast<int>(size.getWidth()), h = static_cast<int>(size.getHeight());
    if (w <= 0 || h <= 0)
        return false;
    if (w == width_ && h == height_)
        return true;
    // Out of memory the frame keeps its old size rather than an image of none.
    cairo_surface_t* resized = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(resized) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(resized);
        return false;
    }
    // The old image is destroyed only after the new one exists. The whole new client is then
    // pending, since its pixels have not been drawn.
    cairo_surface_destroy(surface_of(surface_));
    width_ = w;
    height_ = h;
    surface_ = resized;
    pending_.setWhole(width_, height_);
    return true;
}

bool OffscreenPlatformFrame::getCurrentMousePosition(CPoint& mousePosition) const
{
    mousePosition = mouse_;
    return true;
}

bool OffscreenPlatformFrame::getCurrentMouseButtons(CButtonState& buttons) const
{
    buttons = buttons_;
    return true;
}

bool OffscreenPlatformFrame::setMouseCursor(CCursorType type)
{
    cursor_ = type;
    return true;
}

bool OffscreenPlatformFrame::invalidRect(const CRect& rect)
{
    pending_.add(rect, width_, height_);
    return true;
}

void OffscreenPlatformFrame::doPendingDraws()
{
    if (pending_.isEmpty())
        return;
    auto context = owned(new CairoDrawContext(surface_of(surface_), CRect(0, 0, width_, height_), 1.));
    // Each apart part gets its own begin, clip and end on the one shared context, so two changes
    // far from each other do not redraw the space between them.
    for (const CRect& r : pending_.takeParts()) {
        context->beginDraw();
        context->setClipRect(r);
        callback_->platformDrawRect(context, r);
        context->endDraw();
    }
}

void OffscreenPlatformFrame::processEvents()
{
    // The callback is cast back to CFrame for the testing helpers. A callback of another type
    // gives null, which step ignores.
    if (user_)
        user_->step(dynamic_cast<CFrame*>(callback_), surface_record_);
}

const std::uint32_t* OffscreenPlatformFrame::pixels()
{
    if (!usable())
        return nullptr;
    doPendingDraws();
    // The flush lets Cairo's pending work reach memory before it is read. Rows are stride bytes
    // apart, which may be more than width times four.
    cairo_surface_flush(surface_of(surface_));
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_of(surface_)));
}

int OffscreenPlatformFrame::stride() const { return cairo_image_surface_get_stride(surface_of(surface_)); }

void OffscreenPlatformFrame::setMouseState(const CPoint& where, const CButtonState& buttons)
{
    mouse_ = where;
    buttons_ = buttons;
}

} // namespace VSTGUI
