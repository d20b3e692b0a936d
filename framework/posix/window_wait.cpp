// Waiting for a window's messages under Linux: the X connection of the
// window's surface becomes readable.
#include "framework/editor_loop_pacing.h"

#include "platform/vstgui/linux_native_surface.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <thread>

namespace vx1 {

void wait_for_window_messages(const window& w, std::chrono::milliseconds longest)
{
    if (!w.is_valid() || longest.count() <= 0)
        return;
    const auto* surface = static_cast<const VSTGUI::LinuxNativeSurface*>(w.get_native_handle());
    if (!surface || !surface->x11_display) {
        std::this_thread::sleep_for(longest);
        return;
    }
    auto* d = static_cast<Display*>(surface->x11_display);
    // Events already read into Xlib's queue would never wake the poll.
    if (XPending(d) > 0)
        return;
    pollfd connection{ConnectionNumber(d), POLLIN, 0};
    ::poll(&connection, 1, static_cast<int>(longest.count()));
}

} // namespace vx1
