// Under Linux a frame opens on a LinuxNativeSurface: offscreen without an X
// display, on the X11 window otherwise.
#include "platform/vstgui/linux_native_surface.h"
#include "platform/vstgui/offscreen/offscreen_platform_frame.h"
#include "platform/vstgui/platform/iplatformframe.h"

#include <new>

namespace VSTGUI {

std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                    void* parent, PlatformType parentType)
{
    if (!parent || !callback)
        return nullptr;
    if (parentType != PlatformType::kDefaultNative && parentType != PlatformType::kX11EmbedWindowID)
        return nullptr;
    auto* surface = static_cast<LinuxNativeSurface*>(parent);
    if (!surface->x11_display) {
        int w = surface->width > 0 ? surface->width : static_cast<int>(size.getWidth());
        int h = surface->height > 0 ? surface->height : static_cast<int>(size.getHeight());
        if (w <= 0 || h <= 0)
            return nullptr;
        auto frame = std::make_unique<OffscreenPlatformFrame>(callback, w, h, surface);
        // Its image is all an offscreen frame has, and only memory (the size
        // is checked above) keeps it from being made. A frame that did not
        // open would leave an editor nobody can close: the scripted user
        // plays through the frame.
        if (!frame->usable())
            throw std::bad_alloc();
        return frame;
    }
    if (!surface->x11_window)
        return nullptr;
    return createX11PlatformFrame(callback, size, surface->x11_display, surface->x11_window);
}

} // namespace VSTGUI
