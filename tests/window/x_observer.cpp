/*
 * Opens a second Xlib connection of its own and uses it to inspect windows and act on them as an
 * outside client would: reading geometry, focus, properties and pixels, and creating, destroying,
 * closing windows or replacing RandR monitors. Queries that may reach a window that no longer
 * exists run under an x11_error_trap and turn a caught error into an empty result. Requests that
 * change server state end with XSync, so they have been sent and processed before the call
 * returns. Every method uses display_ without testing it, so callers check ok() first.
 */
#include "x_observer.h"

#include "framework/posix/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <thread>

namespace window_test {

// open_x_display may yield null when no server is reachable; the destructor and ok() both allow
// for that.
x_observer::x_observer() : display_(vx1::posix::open_x_display()) {}

x_observer::~x_observer()
{
    if (display_)
        XCloseDisplay(display_);
}

int x_observer::screen_width() const
{
    return DisplayWidth(display_, DefaultScreen(display_));
}

int x_observer::screen_height() const
{
    return DisplayHeight(display_, DefaultScreen(display_));
}

// Attribute x and y are relative to the parent, so the screen position comes from translating the
// client origin (0,0) into the root window. IsViewable holds only when the window and all its
// ancestors are mapped.
std::optional<window_geometry> x_observer::geometry(unsigned long window) const
{
    vx1::posix::x11_error_trap trap(display_);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes) || trap.caught())
        return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &child);
    // Checked again because the window can vanish between the two requests.
    if (trap.caught())
        return std::nullopt;
    return window_geometry{x, y, attributes.width, attributes.height,
                           attributes.map_state == IsViewable};
}

bool x_observer::gone_soon(unsigned long window) const
{
    // Polls geometry every 5 ms. A window that still exists once the two-second deadline has
    // passed gives false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (geometry(window)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

unsigned long x_observer::focus() const
{
    Window focused = 0;
    int revert = 0;
    // The result can also be None or PointerRoot rather than a real window.
    XGetInputFocus(display_, &focused, &revert);
    return focused;
}

std::string x_observer::utf8_property(unsigned long window, const char* name) const
{
    const Atom property = XInternAtom(display_, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The length is counted in 32-bit units, so at most 256 KiB is read. Any type is accepted, but
    // only 8-bit data is kept; a missing property or another format gives an empty string.
    if (XGetWindowProperty(display_, window, property, 0, 1 << 16, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8)
            value.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return value;
}

std::vector<unsigned long> x_observer::cardinal_property(unsigned long window, const char* name) const
{
    const Atom property = XInternAtom(display_, name, False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> value;
    if (XGetWindowProperty(display_, window, property, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        // Only 32-bit items are kept; anything else leaves the vector empty.
        if (format == 32) {
            // Xlib hands 32-bit items out in longs, sign-extended.
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                value.push_back(items[i] & 0xffffffffUL);
        }
        XFree(data);
    }
    return value;
}

bool x_observer::has_protocol(unsigned long window, const char* protocol) const
{
    const Atom wanted = XInternAtom(display_, protocol, False);
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    // Fails when WM_PROTOCOLS is missing, which leaves found false.
    if (XGetWMProtocols(display_, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == wanted;
        XFree(protocols);
    }
    return found;
}

unsigned long x_observer::make_window(int x, int y, int width, int height)
{
    const int screen = DefaultScreen(display_);
    // Border width, border pixel and background pixel are all 0.
    const Window w = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height),
                                         0, 0, 0);
    XMapWindow(display_, w);
    XSync(display_, False);
    return w;
}

void x_observer::destroy_window(unsigned long window)
{
    // XSync runs while the trap is alive, so an error from destroying a window that is already
    // gone is caught here.
    vx1::posix::x11_error_trap trap(display_);
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

void x_observer::send_delete_window(unsigned long window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

bool x_observer::set_monitors(const std::vector<monitor>& monitors)
{
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // Versions are compared as major*100+minor: 1.5 gives 105 and passes, 1.4 gives 104 and is
    // refused.
    if (!XRRQueryExtension(display_, &event_base, &error_base) ||
        !XRRQueryVersion(display_, &major, &minor) || major * 100 + minor < 105)
        return false;
    vx1::posix::x11_error_trap trap(display_);
    const Window root = DefaultRootWindow(display_);
    for (const monitor& m : monitors) {
        // Allocates one monitor description with no outputs; it is released again right after it
        // is sent.
        XRRMonitorInfo* info = XRRAllocateMonitor(display_, 0);
        info->name = XInternAtom(display_, m.name.c_str(), False);
        info->primary = m.primary;
        info->automatic = False;
        info->x = m.x;
        info->y = m.y;
        info->width = m.width;
        info->height = m.height;
        // The physical size in millimetres is set to a quarter of the pixel size, e.g. 1920 px
        // gives 480 mm.
        info->mwidth = m.width / 4;
        info->mheight = m.height / 4;
        XRRSetMonitor(display_, root, info);
        XRRFreeMonitors(info);
    }
    if (trap.caught())
        return false;
    int count = 0;
    // Reads back the active monitors. A request counts as applied when some monitor matches its x,
    // width and primary flag; y and height are not compared. An empty request list gives true
    // whenever the read succeeds.
    XRRMonitorInfo* now = XRRGetMonitors(display_, root, True, &count);
    bool all = now != nullptr;
    for (const monitor& m : monitors) {
        bool found = false;
        // Once a monitor has gone unmatched, all is false and later monitors are not scanned.
        for (int i = 0; all && i < count; ++i)
            found = found || (now[i].x == m.x && now[i].width == m.width && bool(now[i].primary) == m.primary);
        all = all && found;
    }
    if (now)
        XRRFreeMonitors(now);
    return all;
}

std::vector<std::uint32_t> x_observer::pixels(unsigned long window, int width, int height) const
{
    vx1::posix::x11_error_trap trap(display_);
    // The rectangle starts at the window origin. A size that reaches outside the window raises an
    // error, which the trap turns into an empty result.
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    if (!image || trap.caught())
        return out;
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xffffff));
    XDestroyImage(image);
    return out;
}

} // namespace window_test
