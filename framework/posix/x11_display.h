#pragma once
// What the utilities ask the X server. Each question opens its own short
// connection, and only when DISPLAY is set; without a server every question
// answers "unknown" instead of failing.
#include "framework/native_window.h"

#include <cstdint>
#include <optional>

struct _XDisplay;

namespace vx1::posix {

// A new connection to the server named by DISPLAY, or null when DISPLAY is not
// set or the server keeps refusing. A busy server drops connection attempts
// now and then, so a refusal is tried again a few times.
_XDisplay* open_x_display();

// DISPLAY is set and the server accepts a connection.
bool x_display_available();

struct screen_size {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The monitor holding the X window (the one it overlaps most), or the primary
// monitor for a null, unknown or off-screen window; nullopt without a server.
std::optional<screen_size> x_monitor_size(native_window_handle window);

struct display_dpi {
    double x = 0;
    double y = 0;
};

// The Xft.dpi resource when set, else the screen's pixels per physical inch;
// nullopt without a server.
std::optional<display_dpi> x_display_dpi();

} // namespace vx1::posix
