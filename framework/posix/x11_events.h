#pragma once
// The hand-over of X events from the window that pumps them to whoever draws
// into an X window (the editor toolkit's X11 frames). A window's pump_messages
// reads its connection's queue on the creator thread and hands every event
// that it does not handle itself to the sink registered for the event's window.
struct _XDisplay;
union _XEvent;

namespace vx1::posix {

class x11_event_sink {
public:
    virtual void handle_x11_event(const _XEvent& event) = 0;
    // The connection is about to close (its window record goes away): forget
    // every resource made on it, no X call may follow.
    virtual void x11_display_closing() = 0;

protected:
    ~x11_event_sink() = default;
};

// One sink per window; a later registration for the same window replaces the
// earlier one. Sinks are registered, called and removed on the thread that
// pumps the connection.
void add_x11_event_sink(_XDisplay* display, unsigned long window, x11_event_sink* sink);
void remove_x11_event_sink(x11_event_sink* sink);

// Hands the event to the sink of its display and window; false when there is none.
bool dispatch_x11_event(const _XEvent& event);

// Tells every sink on the display that it closes, and forgets them.
void close_x11_event_sinks(_XDisplay* display);

} // namespace vx1::posix
