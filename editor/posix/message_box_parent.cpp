#include "editor/message_box_parent.h"

#include <cstdint>

#include "vstgui/linux_native_surface.h"

namespace vx1 {

// The record's handles point to the frame's surface; the utilities take the
// X11 window id (none for an offscreen surface).
native_window_handle message_box_parent(const window& editor_window)
{
    const auto* surface = static_cast<const VSTGUI::LinuxNativeSurface*>(editor_window.get_native_handle());
    if (!surface)
        return nullptr;
    return reinterpret_cast<native_window_handle>(static_cast<std::uintptr_t>(surface->x11_window));
}

} // namespace vx1
