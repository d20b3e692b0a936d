/*
 * Keeps one process-wide list that maps a display and X window to the sink receiving its events.
 * add_x11_event_sink drops any earlier entry for the same window or the same sink, so each sink
 * watches only one window. dispatch_x11_event looks up the target under sinks_mutex and calls it
 * after unlocking. close_x11_event_sinks collects and unregisters a display's sinks before telling
 * each of them.
 */
#include "framework/posix/x11_events.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace vx1::posix {

namespace {

struct registration {
    Display* display;
    Window window;
    x11_event_sink* sink;
};

// Windows of several threads may be pumped at once; the list is short.
std::mutex sinks_mutex;
// A function-local static is built on first use, whenever a registration comes.
std::vector<registration>& sinks()
{
    static std::vector<registration> all;
    return all;
}

} // namespace

void add_x11_event_sink(Display* display, unsigned long window, x11_event_sink* sink)
{
    std::lock_guard lock(sinks_mutex);
    auto& all = sinks();
    std::erase_if(all, [&](const registration& r) {
        return r.sink == sink || (r.display == display && r.window == window);
    });
    all.push_back({display, window, sink});
}

void remove_x11_event_sink(x11_event_sink* sink)
{
    std::lock_guard lock(sinks_mutex);
    std::erase_if(sinks(), [&](const registration& r) { return r.sink == sink; });
}

bool dispatch_x11_event(const XEvent& event)
{
    x11_event_sink* target = nullptr;
    {
        std::lock_guard lock(sinks_mutex);
        for (const registration& r : sinks())
            if (r.display == event.xany.display && r.window == event.xany.window) {
                target = r.sink;
                break;
            }
    }
    // Called unlocked: a sink may remove itself or others while handling.
    if (!target)
        return false;
    target->handle_x11_event(event);
    return true;
}

void close_x11_event_sinks(Display* display)
{
    std::vector<x11_event_sink*> closing;
    {
        std::lock_guard lock(sinks_mutex);
        auto& all = sinks();
        for (const registration& r : all)
            if (r.display == display)
                closing.push_back(r.sink);
        std::erase_if(all, [&](const registration& r) { return r.display == display; });
    }
    // The sinks are told after the lock is released and after their removal, so dispatch no longer
    // finds them, and a sink may call back into the list.
    for (x11_event_sink* sink : closing)
        sink->x11_display_closing();
}

} // namespace vx1::posix
