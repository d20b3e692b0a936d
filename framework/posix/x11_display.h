#pragma once
// What the utilities ask the X server. Each question opens its own short
// connection, and only when DISPLAY is set; without a server every question
// answers "unknown" instead of failing.
#include "framework/native_window.h"

#include <cstdint>
#include <optional>

struct _XDisplay;

namespace vx1::posix {

// While one lives, X errors on its connection are counted instead of reaching
// Xlib's process-wide handler, whose default ends the process: a window id
// gone stale must never take the host down. Errors of other connections still
// go to the handler that was installed before. Errors arrive asynchronously:
// sync the connection before asking caught().
class x11_error_trap {
public:
    explicit x11_error_trap(_XDisplay* display);
    ~x11_error_trap();
    x11_error_trap(const x11_error_trap&) = delete;
    x11_error_trap& operator=(const x11_error_trap&) = delete;

    // Errors on the connection since this trap was set (traps nest), after
    // syncing it.
    int caught() const;

private:
    _XDisplay* display_;
    int baseline_ = 0; // the connection's error count when the trap was set
};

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

struct monitor_rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The same choice on an open connection, with the monitor's place on the
// screen; window is an X window id, 0 for none.
monitor_rect x_monitor_rect(_XDisplay* display, unsigned long window);

// The dots per inch the desktop asks toolkits to draw at: the Xft.dpi
// resource of the server's resource database. nullopt without a server, or
// when the desktop sets none (or a value that is not a positive number). The
// screen's physical size is not consulted: monitors report it unreliably, and
// toolkits draw at their natural size unless the desktop says otherwise.
std::optional<double> x_desktop_dpi();

} // namespace vx1::posix
