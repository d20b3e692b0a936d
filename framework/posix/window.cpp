// The editor's popup window on Linux: an X11 top-level window on a connection
// of its own, or an offscreen surface when there is no X server, so the editor
// also runs headless.
#include "framework/window.h"

#include "framework/posix/modal_windows.h"
#include "framework/posix/window_icon.h"
#include "framework/posix/x11_display.h"
#include "framework/posix/x11_events.h"
#include "platform/vstgui/linux_native_surface.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

namespace vx1 {

namespace {

std::uint32_t current_thread_id()
{
    return static_cast<std::uint32_t>(::gettid());
}

// How long create_window waits for the window manager to map the window
// before it gives the focus to it.
constexpr std::chrono::milliseconds map_wait{1000};

struct window_atoms {
    Atom wm_protocols = None;
    Atom wm_delete_window = None;
    Atom net_wm_icon = None;
    Atom net_wm_window_type = None;
    Atom net_wm_window_type_dialog = None;
    Atom net_wm_window_type_normal = None;
    Atom net_wm_pid = None;
    Atom net_wm_name = None;
    Atom net_wm_icon_name = None;
    Atom utf8_string = None;
};

window_atoms intern_atoms(Display* d)
{
    char* names[] = {
        const_cast<char*>("WM_PROTOCOLS"),
        const_cast<char*>("WM_DELETE_WINDOW"),
        const_cast<char*>("_NET_WM_ICON"),
        const_cast<char*>("_NET_WM_WINDOW_TYPE"),
        const_cast<char*>("_NET_WM_WINDOW_TYPE_DIALOG"),
        const_cast<char*>("_NET_WM_WINDOW_TYPE_NORMAL"),
        const_cast<char*>("_NET_WM_PID"),
        const_cast<char*>("_NET_WM_NAME"),
        const_cast<char*>("_NET_WM_ICON_NAME"),
        const_cast<char*>("UTF8_STRING"),
    };
    Atom atoms[std::size(names)] = {};
    XInternAtoms(d, names, static_cast<int>(std::size(names)), False, atoms);
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],
            atoms[5], atoms[6], atoms[7], atoms[8], atoms[9]};
}

// Centred on the monitor, truncated toward zero; a window larger than the
// monitor gets a negative offset.
int centred(int start, int extent, int size)
{
    return start + (extent - size) / 2;
}

} // namespace

struct window::platform_state {
    // Null for an offscreen window.
    Display* display = nullptr;
    std::optional<posix::x11_error_trap> error_trap;
    window_atoms atoms;
    // What the native handles point to; x11_window turns 0 once the window is gone.
    VSTGUI::LinuxNativeSurface surface;
    std::uint32_t creator_thread = window::no_thread;

    ~platform_state();
    // One event from the window's connection, as its pump hands it on. With
    // modal set, pointer and key input and the close box are dropped.
    void handle(XEvent& event, window& owner, bool modal);
};

namespace {

// The X windows of every thread, for the modal wait of their creator thread.
struct open_windows {
    std::mutex mutex;
    std::vector<std::pair<window::platform_state*, window*>> all;
};

// Kept for the life of the process: a window may close from a static
// destructor that runs after this file's statics are gone (a module's global
// component torn down at exit).
open_windows& the_open_windows()
{
    static open_windows* const windows = new open_windows;
    return *windows;
}

void register_open_window(window::platform_state* state, window* owner)
{
    open_windows& windows = the_open_windows();
    std::lock_guard lock(windows.mutex);
    windows.all.emplace_back(state, owner);
}

// The calling thread's windows; only that thread registers, pumps and
// forgets them, so they stay while it uses them.
std::vector<std::pair<window::platform_state*, window*>> own_open_windows()
{
    open_windows& windows = the_open_windows();
    std::lock_guard lock(windows.mutex);
    std::vector<std::pair<window::platform_state*, window*>> own;
    for (const auto& entry : windows.all)
        if (entry.first->creator_thread == current_thread_id())
            own.push_back(entry);
    return own;
}

bool is_user_input(const XEvent& event)
{
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
        return true;
    default:
        return false;
    }
}

// Where the pointer is over the window now, from the window under it on the
// screen down to the window: false when another window covers that spot, the
// pointer is off the window or on another screen.
bool pointer_over(Display* d, Window own, int& x, int& y, unsigned int& state)
{
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0;
    if (!XQueryPointer(d, own, &root, &child, &root_x, &root_y, &x, &y, &state))
        return false;
    // Windows nest only so deep; the walk stops at a leaf in any case.
    constexpr int deepest = 64;
    Window under = root;
    for (int depth = 0; depth < deepest && under != 0; ++depth) {
        if (under == own)
            return true;
        int wx = 0, wy = 0;
        unsigned int mask = 0;
        Window next = 0;
        if (!XQueryPointer(d, under, &root, &next, &root_x, &root_y, &wx, &wy, &mask))
            return false;
        under = next;
    }
    return false;
}

// The pointer's crossings and moves were dropped with the input while a
// dialog was up: the window hears that the pointer left, and where it is now
// when it is over the window, so no hover or tooltip stays with a view the
// pointer left meanwhile. Both go to the front of the window's queue and are
// handled at its next pump: the callback that ran the dialog (a button acting
// on its release) has returned by then and cannot undo them.
void report_pointer_after_dialog(Display* d, Window own)
{
    int x = 0, y = 0;
    unsigned int state = 0;
    const bool over = pointer_over(d, own, x, y, state);

    if (over) {
        XEvent move{};
        move.xmotion.type = MotionNotify;
        move.xmotion.display = d;
        move.xmotion.window = own;
        move.xmotion.x = x;
        move.xmotion.y = y;
        move.xmotion.state = state;
        move.xmotion.same_screen = True;
        XPutBackEvent(d, &move);
    }
    XEvent leave{};
    leave.xcrossing.type = LeaveNotify;
    leave.xcrossing.display = d;
    leave.xcrossing.window = own;
    leave.xcrossing.x = x;
    leave.xcrossing.y = y;
    leave.xcrossing.state = state;
    leave.xcrossing.mode = NotifyNormal;
    leave.xcrossing.detail = NotifyAncestor;
    XPutBackEvent(d, &leave);
}

} // namespace

window::platform_state::~platform_state()
{
    if (!display)
        return;
    {
        open_windows& windows = the_open_windows();
        std::lock_guard lock(windows.mutex);
        std::erase_if(windows.all, [this](const auto& entry) { return entry.first == this; });
    }
    posix::close_x11_event_sinks(display);
    error_trap.reset();
    XCloseDisplay(display);
}

void window::platform_state::handle(XEvent& event, window& owner, bool modal)
{
    const Window own = surface.x11_window;
    if (own != 0 && event.xany.window == own) {
        if (event.type == ClientMessage && event.xclient.message_type == atoms.wm_protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms.wm_delete_window) {
            // The close box is input too: a window that owns a modal dialog
            // does not close under it.
            if (!modal)
                owner.destroy();
            return;
        }
        if (event.type == DestroyNotify && event.xdestroywindow.window == own && !event.xany.send_event) {
            // Gone without us (a notice from the server, not one another
            // client made up): forget it, there is nothing left to destroy.
            owner.window_handle_ = nullptr;
            surface.x11_window = 0;
        }
    }
    if (modal && is_user_input(event))
        return;
    posix::dispatch_x11_event(event);
}

namespace posix {

std::vector<int> modal_window_connections()
{
    std::vector<int> connections;
    for (const auto& [state, owner] : own_open_windows())
        connections.push_back(ConnectionNumber(state->display));
    return connections;
}

void pump_modal_windows()
{
    for (const auto& [state, owner] : own_open_windows()) {
        Display* d = state->display;
        while (XPending(d) > 0) {
            XEvent event{};
            XNextEvent(d, &event);
            state->handle(event, *owner, true);
        }
    }
}

void finish_modal_windows()
{
    for (const auto& [state, owner] : own_open_windows())
        XSync(state->display, False);
    pump_modal_windows();
    for (const auto& [state, owner] : own_open_windows())
        if (state->surface.x11_window != 0)
            report_pointer_after_dialog(state->display, state->surface.x11_window);
}

} // namespace posix

window::window() = default;

window::~window()
{
    destroy();
}

void window::show()
{
    if (platform_ && platform_->display)
        XFlush(platform_->display);
}

bool window::pump_messages()
{
    if (current_thread_id() != creator_thread_id_)
        return false;
    if (!platform_)
        return true;
    if (!platform_->display) {
        // The scripted user's close box on an offscreen surface.
        if (platform_->surface.close_requested)
            destroy();
        return true;
    }
    Display* d = platform_->display;
    while (XPending(d) > 0) {
        XEvent event{};
        XNextEvent(d, &event);
        platform_->handle(event, *this, false);
    }
    return true;
}

bool window::is_valid() const
{
    if (!window_handle_)
        return false;
    return !platform_ || !platform_->display || platform_->surface.x11_window != 0;
}

bool window::has_content() const
{
    return content_ != nullptr;
}

void window::clear_content()
{
    content_ = nullptr;
}

void window::destroy()
{
    if (!is_valid())
        return;
    window_handle_ = nullptr;
    if (!platform_ || !platform_->display)
        return;
    // A frame drawing on the surface sees the window gone before it is.
    const Window gone = platform_->surface.x11_window;
    platform_->surface.x11_window = 0;
    XDestroyWindow(platform_->display, gone);
    XFlush(platform_->display);
}

window_class::window_class(const std::string& icon_name) : icon_name_(icon_name) {}

window_class::~window_class() = default;

window_class& get_window_class(const std::string& icon_name)
{
    static window_class the_class(icon_name);
    return the_class;
}

std::shared_ptr<window> window_class::create_window(tSize size, const std::string& title,
                                                    native_window_handle parent)
{
    std::shared_ptr<window> record(new window);
    record->platform_ = std::make_unique<window::platform_state>();
    window::platform_state& state = *record->platform_;
    state.surface.width = size.width;
    state.surface.height = size.height;
    record->creator_thread_id_ = current_thread_id();

    // X refuses windows without pixels; such a size makes no window at all.
    if (size.width <= 0 || size.height <= 0)
        return record;

    Display* d = posix::open_x_display();
    if (!d) {
        record->window_handle_ = &state.surface;
        record->native_handle_ = &state.surface;
        return record;
    }
    state.display = d;
    state.error_trap.emplace(d);
    state.atoms = intern_atoms(d);
    const window_atoms& atoms = state.atoms;

    const auto owner = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    const posix::monitor_rect monitor = posix::x_monitor_rect(d, owner);
    const int x = centred(monitor.x, monitor.width, size.width);
    const int y = centred(monitor.y, monitor.height, size.height);

    const int screen = DefaultScreen(d);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    posix::x11_error_trap creating(d);
    const Window w = XCreateWindow(
        d, RootWindow(d, screen), x, y, static_cast<unsigned>(size.width),
        static_cast<unsigned>(size.height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    if (w == 0 || creating.caught() > 0)
        return record;

    // Placed where asked and of a fixed size: not resizable, like the
    // Windows popup.
    XSizeHints* size_hints = XAllocSizeHints();
    size_hints->flags = USPosition | PPosition | PSize | PMinSize | PMaxSize;
    size_hints->x = x;
    size_hints->y = y;
    size_hints->width = size_hints->min_width = size_hints->max_width = size.width;
    size_hints->height = size_hints->min_height = size_hints->max_height = size.height;
    XWMHints* wm_hints = XAllocWMHints();
    wm_hints->flags = InputHint | StateHint;
    wm_hints->input = True;
    wm_hints->initial_state = NormalState;
    XClassHint* class_hint = XAllocClassHint();
    class_hint->res_name = const_cast<char*>("vx_window");
    class_hint->res_class = const_cast<char*>("vx_window");
    Xutf8SetWMProperties(d, w, title.c_str(), title.c_str(), nullptr, 0, size_hints, wm_hints,
                         class_hint);
    XFree(size_hints);
    XFree(wm_hints);
    XFree(class_hint);
    // The title's bytes unchanged, whatever the process's locale.
    for (const Atom name : {atoms.net_wm_name, atoms.net_wm_icon_name})
        XChangeProperty(d, w, name, atoms.utf8_string, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()),
                        static_cast<int>(title.size()));

    Atom protocols[] = {atoms.wm_delete_window};
    XSetWMProtocols(d, w, protocols, 1);
    const long pid = ::getpid();
    XChangeProperty(d, w, atoms.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Atom type = owner ? atoms.net_wm_window_type_dialog : atoms.net_wm_window_type_normal;
    XChangeProperty(d, w, atoms.net_wm_window_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (owner)
        XSetTransientForHint(d, w, owner);
    const std::vector<unsigned long> icon = posix::load_window_icon(icon_name_);
    if (!icon.empty())
        XChangeProperty(d, w, atoms.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));

    XMapRaised(d, w);
    XSync(d, False);
    // A window manager maps the window in its own time; the focus can only go
    // to a viewable window. The MapNotify is taken from the queue, every other
    // event stays for pump_messages.
    const auto deadline = std::chrono::steady_clock::now() + map_wait;
    XEvent mapped{};
    while (!XCheckTypedWindowEvent(d, w, MapNotify, &mapped) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);

    state.surface.x11_display = d;
    state.surface.x11_window = w;
    state.creator_thread = record->creator_thread_id_;
    record->window_handle_ = &state.surface;
    record->native_handle_ = &state.surface;
    register_open_window(&state, record.get());
    return record;
}

} // namespace vx1
