#include "platform/vstgui/platform/iplatformframe.h"

#include "platform/vstgui/genericoptionmenutheme.h"
#include "platform/vstgui/linux_native_surface.h"
#include "platform/vstgui/offscreen/offscreen_platform_frame.h"

namespace VSTGUI {

void IPlatformFrame::setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme)
{
    if (use && theme)
        menu_theme_ = std::make_shared<GenericOptionMenuTheme>(*theme);
    else
        menu_theme_.reset();
}

std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                    void* parent, PlatformType parentType)
{
    if (!parent || !callback)
        return nullptr;
    if (parentType != PlatformType::kDefaultNative && parentType != PlatformType::kX11EmbedWindowID)
        return nullptr;
    const auto* surface = static_cast<const LinuxNativeSurface*>(parent);
    if (!surface->x11_display) {
        int w = surface->width > 0 ? surface->width : static_cast<int>(size.getWidth());
        int h = surface->height > 0 ? surface->height : static_cast<int>(size.getHeight());
        if (w <= 0 || h <= 0)
            return nullptr;
        return std::make_unique<OffscreenPlatformFrame>(callback, w, h);
    }
    if (!surface->x11_window)
        return nullptr;
    return createX11PlatformFrame(callback, size, surface->x11_display, surface->x11_window);
}

} // namespace VSTGUI
