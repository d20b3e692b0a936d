/*
 * Answers questions about the X server without letting X errors end the process. open_x_display
 * opens a connection, retrying refusals. x11_error_trap sends the errors of one connection into a
 * per-display counter, through a process-wide Xlib handler installed by the first trap.
 * x_monitor_rect reads the window's geometry under a trap, so a stale id yields no rectangle. It
 * then picks from RandR's monitors the one the window overlaps most, else the primary, else the
 * first. x_monitor_size and x_desktop_dpi each open their own display_ptr connection and close it
 * on return.
 */
#include "framework/posix/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace vx1::posix {

namespace {

// Lets unique_ptr close the connection on every return path of the functions below.
struct display_closer {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using display_ptr = std::unique_ptr<Display, display_closer>;

display_ptr open_display()
{
    return display_ptr(open_x_display());
}

// Xlib's error handler is process-wide; the trapped connections are listed
// here with their error counts, everything else goes to the previous handler.
std::mutex trap_mutex;
std::map<Display*, std::pair<int, int>>* trapped = nullptr; // display -> (traps, errors)
XErrorHandler previous_handler = nullptr;

// Runs inside Xlib for each error. Returning 0 swallows an error on a trapped connection. The
// previous handler is read under the lock but called after the lock is released, so trap_mutex is
// not held while that handler runs.
int trap_error(Display* d, XErrorEvent* error)
{
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(trap_mutex);
        if (trapped) {
            const auto it = trapped->find(d);
            if (it != trapped->end()) {
                ++it->second.second;
                return 0;
            }
        }
        previous = previous_handler;
    }
    return previous ? previous(d, error) : 0;
}

struct rect {
    long x = 0, y = 0, width = 0, height = 0;
};

// Area shared by two rectangles, 0 when they only touch or are apart. For a = {0, 0, 100, 100} and
// b = {50, 80, 100, 100}: w = 100 - 50 = 50 and h = 100 - 80 = 20, giving 1000.
long overlap(const rect& a, const rect& b)
{
    const long w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const long h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return (w > 0 && h > 0) ? w * h : 0;
}

// The window's position relative to its root, plus its size. Returns nullopt when either request
// fails or raises an X error, as a destroyed window's id does.
std::optional<rect> window_rect(Display* d, Window w)
{
    x11_error_trap trap(d);
    XWindowAttributes attributes{};
    rect r;
    bool ok = XGetWindowAttributes(d, w, &attributes) != 0;
    if (ok) {
        int root_x = 0, root_y = 0;
        Window child = 0;
        ok = XTranslateCoordinates(d, w, attributes.root, 0, 0, &root_x, &root_y, &child) != 0;
        r = {root_x, root_y, attributes.width, attributes.height};
    }
    // caught() syncs first, so errors of the two requests above have arrived before they are
    // counted.
    if (!ok || trap.caught() > 0)
        return std::nullopt;
    return r;
}

} // namespace

Display* open_x_display()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    constexpr int attempts = 5;
    auto pause = std::chrono::milliseconds(10);
    // Five tries in all, with pauses of 10, 20, 40 and 80 ms between them. The last refusal
    // returns null without sleeping.
    for (int attempt = 1;; ++attempt, pause *= 2) {
        if (Display* d = XOpenDisplay(name))
            return d;
        if (attempt == attempts)
            return nullptr;
        std::this_thread::sleep_for(pause);
    }
}

bool x_display_available()
{
    return open_display() != nullptr;
}

x11_error_trap::x11_error_trap(Display* display) : display_(display)
{
    // Syncing first delivers the errors of earlier requests before the trap is registered, so they
    // are not counted against it.
    XSync(display_, False);
    std::lock_guard lock(trap_mutex);
    if (!trapped) {
        trapped = new std::map<Display*, std::pair<int, int>>;
        // The handler is installed once and stays installed. Connections without a trap pass
        // through it to previous_handler.
        previous_handler = XSetErrorHandler(trap_error);
    }
    auto& entry = (*trapped)[display_];
    ++entry.first;
    // Nested traps share one count, and each measures from its own baseline.
    baseline_ = entry.second;
}

x11_error_trap::~x11_error_trap()
{
    // Syncing before unregistering counts this trap's late errors here, instead of passing them to
    // the previous handler.
    XSync(display_, False);
    std::lock_guard lock(trap_mutex);
    const auto it = trapped->find(display_);
    if (--it->second.first == 0)
        trapped->erase(it);
}

int x11_error_trap::caught() const
{
    XSync(display_, False);
    std::lock_guard lock(trap_mutex);
    // The entry exists as long as this trap lives, so at() finds it.
    return trapped->at(display_).second - baseline_;
}

std::optional<screen_size> x_monitor_size(native_window_handle window)
{
    display_ptr display = open_display();
    if (!display)
        return std::nullopt;
    // The native handle carries the X window id in its pointer value.
    const auto w = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window));
    const monitor_rect m = x_monitor_rect(display.get(), w);
    return screen_size{m.width, m.height};
}

monitor_rect x_monitor_rect(Display* d, unsigned long window)
{
    const int screen = DefaultScreen(d);
    // The fallback when RandR is absent or lists no monitors: the whole default screen at the
    // origin.
    const monitor_rect whole{0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};

    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(d, &event_base, &error_base))
        return whole;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(d, RootWindow(d, screen), True, &count);
    if (!monitors || count <= 0) {
        if (monitors)
            XRRFreeMonitors(monitors);
        return whole;
    }

    int chosen = 0;
    for (int i = 0; i < count; ++i)
        if (monitors[i].primary) {
            chosen = i;
            break;
        }
    if (window) {
        if (const std::optional<rect> r = window_rect(d, window)) {
            // best starts at 0, so only a real overlap overrides the primary. An off-screen
            // window, or one whose geometry cannot be read, keeps the primary. On ties the earlier
            // monitor wins.
            long best = 0;
            for (int i = 0; i < count; ++i) {
                const rect m{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
                const long area = overlap(*r, m);
                if (area > best) {
                    best = area;
                    chosen = i;
                }
            }
        }
    }
    const monitor_rect result{monitors[chosen].x, monitors[chosen].y, monitors[chosen].width,
                              monitors[chosen].height};
    XRRFreeMonitors(monitors);
    return result;
}

std::optional<double> x_desktop_dpi()
{
    display_ptr display = open_display();
    if (!display)
        return std::nullopt;
    const char* resources = XResourceManagerString(display.get());
    if (!resources)
        return std::nullopt;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db)
        return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    double dpi = 0;
    // The resource is looked up by name and class. Leading blanks are skipped because from_chars
    // does not skip them, and text after the number is ignored, so " 96.5x" gives 96.5. A value
    // that does not parse, or is zero, negative or infinite, leaves dpi at 0 and yields nullopt.
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const char* text = value.addr;
        const char* end = text + std::strlen(text);
        while (text < end && (*text == ' ' || *text == '\t'))
            ++text;
        const auto [last, error] = std::from_chars(text, end, dpi);
        if (error != std::errc() || !(dpi > 0) || !std::isfinite(dpi))
            dpi = 0;
    }
    // value.addr points into the database, so dpi is parsed before the database is destroyed.
    XrmDestroyDatabase(db);
    if (dpi > 0)
        return dpi;
    return std::nullopt;
}

} // namespace vx1::posix
