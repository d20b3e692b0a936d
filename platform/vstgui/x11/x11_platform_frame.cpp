/*
 * Runs the toolkit's frame on an X11 window that it does not own. The constructor adds an event
 * mask, a copy GC and an event-sink registration, and dropXResources takes them back, leaving
 * display_ null so every method returns early. invalidRect only records rects; doPendingDraws
 * paints them into the back pixmap and copies them to the window. Because any callback may destroy
 * the frame, loops hold a copy of alive_ and stop once it turns false.
 */
#include "platform/vstgui/x11/x11_platform_frame.h"

#include "platform/vstgui/cairo/cairo_draw_context.h"
#include "platform/vstgui/x11/x11_input.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <cairo-xlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace VSTGUI {

namespace {

// ORed with the owner's mask; StructureNotifyMask brings the ConfigureNotify and DestroyNotify
// events handled below.
constexpr long frameEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask |
                                FocusChangeMask | StructureNotifyMask;

// Types not listed, kCursorDefault among them, give XC_left_ptr.
unsigned int fontCursorFor(CCursorType type)
{
    switch (type) {
    case kCursorWait: return XC_watch;
    case kCursorHSize: return XC_sb_h_double_arrow;
    case kCursorVSize: return XC_sb_v_double_arrow;
    case kCursorSizeAll: return XC_fleur;
    case kCursorNESWSize: return XC_bottom_left_corner;
    case kCursorNWSESize: return XC_bottom_right_corner;
    case kCursorCopy: return XC_plus;
    case kCursorNotAllowed: return XC_X_cursor;
    case kCursorHand: return XC_hand2;
    case kCursorIBeam: return XC_xterm;
    case kCursorDefault: break;
    }
    return XC_left_ptr;
}

CPoint pointOf(int x, int y)
{
    return CPoint(static_cast<CCoord>(x), static_cast<CCoord>(y));
}

// Events of one window that the frame takes from the queue itself. The
// window's close request (a ClientMessage) and its destruction are left for
// the pump of the window's owner, which must learn of both; the pump hands
// them on to the frame.
struct WindowEvents {
    Window window;
};

// Predicate for XCheckIfEvent. For example, a ClientMessage close request to the window returns
// False and stays queued for the owner's pump, while an Expose of the same window is taken.
Bool isFrameEvent(Display*, XEvent* event, XPointer arg)
{
    const auto* filter = reinterpret_cast<const WindowEvents*>(arg);
    const bool ownersEvent = event->type == ClientMessage || event->type == DestroyNotify;
    return event->xany.window == filter->window && !ownersEvent ? True : False;
}

} // namespace

// The initial rect is ignored; the size comes from the window's attributes, read in make.
std::unique_ptr<IPlatformFrame> createX11PlatformFrame(IPlatformFrameCallback* callback, const CRect&,
                                                       void* x11Display, unsigned long x11Window)
{
    if (!callback || !x11Display || !x11Window)
        return nullptr;
    return X11PlatformFrame::make(callback, static_cast<Display*>(x11Display), x11Window);
}

// The trap covers only the attribute query, so a window id that no longer exists shows as a caught
// error and yields nullptr. A failed back buffer destroys the frame through its destructor, which
// undoes what the constructor set up.
std::unique_ptr<X11PlatformFrame> X11PlatformFrame::make(IPlatformFrameCallback* callback, Display* display,
                                                         Window window)
{
    XWindowAttributes attributes{};
    {
        vx1::posix::x11_error_trap trap(display);
        if (!XGetWindowAttributes(display, window, &attributes) || trap.caught() > 0)
            return nullptr;
    }
    std::unique_ptr<X11PlatformFrame> frame(new X11PlatformFrame(callback, display, window, attributes));
    if (!frame->makeBackBuffer())
        return nullptr;
    return frame;
}

X11PlatformFrame::X11PlatformFrame(IPlatformFrameCallback* callback, Display* display, Window window,
                                   const XWindowAttributes& attributes)
    : callback_(callback),
      display_(display),
      window_(window),
      visual_(attributes.visual),
      depth_(attributes.depth),
      width_(attributes.width),
      height_(attributes.height),
      baseEventMask_(attributes.your_event_mask)
{
    // A stale window must never end the process through Xlib's default
    // error handler.
    errorTrap_.emplace(display_);
    // Event selection is per client connection, so this replaces whatever the connection had
    // selected on the window. The owner's mask from your_event_mask stays in the union, and
    // dropXResources sets it back.
    XSelectInput(display_, window_, baseEventMask_ | frameEventMask);
    // Held keys repeat as presses only, without a release between them.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
    copyGC_ = XCreateGC(display_, window_, 0, nullptr);
    // Otherwise every XCopyArea in present would make the server send a NoExpose event.
    XSetGraphicsExposures(display_, copyGC_, False);
    vx1::posix::add_x11_event_sink(display_, window_, this);
    pending_.setWhole(width_, height_);
}

// alive_ is cleared first so that a processEvents or doPendingDraws loop whose callback deleted
// this frame stops. The sink is removed before the X resources, so no event reaches a half-torn
// frame.
X11PlatformFrame::~X11PlatformFrame() noexcept
{
    *alive_ = false;
    vx1::posix::remove_x11_event_sink(this);
    dropXResources();
}

// Also runs from x11_display_closing; the null display_ it leaves makes a second call do nothing.
// dropBackBuffer runs while display_ is still set, because it frees the pixmap only when there is
// a display.
void X11PlatformFrame::dropXResources()
{
    if (!display_)
        return;
    dropBackBuffer();
    for (const auto& [type, cursor] : cursors_)
        XFreeCursor(display_, cursor);
    cursors_.clear();
    if (copyGC_)
        XFreeGC(display_, copyGC_);
    copyGC_ = nullptr;
    if (windowAlive_)
        XSelectInput(display_, window_, baseEventMask_);
    XFlush(display_);
    errorTrap_.reset();
    display_ = nullptr;
    windowAlive_ = false;
}

void X11PlatformFrame::x11_display_closing()
{
    dropXResources();
}

// The pixmap takes the window's depth so that XCopyArea onto the window matches. Each call marks
// the whole frame pending and clears backBufferDrawn_, so a new buffer is fully painted before any
// expose is answered by copying.
bool X11PlatformFrame::makeBackBuffer()
{
    dropBackBuffer();
    if (!display_ || width_ <= 0 || height_ <= 0)
        return false;
    backPixmap_ = XCreatePixmap(display_, window_, static_cast<unsigned>(width_),
                                static_cast<unsigned>(height_), static_cast<unsigned>(depth_));
    backSurface_ = cairo_xlib_surface_create(display_, backPixmap_, visual_, width_, height_);
    backBufferDrawn_ = false;
    pending_.setWhole(width_, height_);
    return cairo_surface_status(backSurface_) == CAIRO_STATUS_SUCCESS;
}

// The cairo surface is finished before the pixmap it draws into is freed.
void X11PlatformFrame::dropBackBuffer()
{
    if (backSurface_) {
        cairo_surface_finish(backSurface_);
        cairo_surface_destroy(backSurface_);
        backSurface_ = nullptr;
    }
    if (backPixmap_ && display_)
        XFreePixmap(display_, backPixmap_);
    backPixmap_ = 0;
    backBufferDrawn_ = false;
}

bool X11PlatformFrame::getSize(CRect& size) const
{
    size = CRect(0, 0, width_, height_);
    return true;
}

// Only width and height count: CRect(10, 10, 410, 310) asks for 400 × 300. An unchanged size
// returns true without a new buffer; otherwise the result is that of makeBackBuffer.
bool X11PlatformFrame::setSize(const CRect& size)
{
    const int width = static_cast<int>(size.getWidth());
    const int height = static_cast<int>(size.getHeight());
    if (!display_ || width <= 0 || height <= 0)
        return false;
    if (width == width_ && height == height_)
        return true;
    width_ = width;
    height_ = height;
    if (windowAlive_)
        XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    return makeBackBuffer();
}

// x and y are relative to window_. XQueryPointer returns False when the pointer is on another
// screen, which gives false here.
bool X11PlatformFrame::queryPointer(int& x, int& y, unsigned int& state) const
{
    if (!display_ || !windowAlive_)
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0;
    return XQueryPointer(display_, window_, &root, &child, &rootX, &rootY, &x, &y, &state) != 0;
}

bool X11PlatformFrame::getCurrentMousePosition(CPoint& mousePosition) const
{
    int x = 0, y = 0;
    unsigned int state = 0;
    if (!queryPointer(x, y, state))
        return false;
    mousePosition = pointOf(x, y);
    return true;
}

bool X11PlatformFrame::getCurrentMouseButtons(CButtonState& buttons) const
{
    int x = 0, y = 0;
    unsigned int state = 0;
    if (!queryPointer(x, y, state))
        return false;
    buttons = X11::heldState(state);
    return true;
}

// Font cursors are made on first use and cached per type until dropXResources frees them.
// kCursorDefault undefines the cursor, so the window shows its parent's.
bool X11PlatformFrame::setMouseCursor(CCursorType type)
{
    if (!display_ || !windowAlive_)
        return false;
    if (type == cursor_)
        return true;
    if (type == kCursorDefault) {
        XUndefineCursor(display_, window_);
    } else {
        auto it = cursors_.find(type);
        if (it == cursors_.end())
            it = cursors_.emplace(type, XCreateFontCursor(display_, fontCursorFor(type))).first;
        XDefineCursor(display_, window_, it->second);
    }
    XFlush(display_);
    cursor_ = type;
    return true;
}

bool X11PlatformFrame::invalidRect(const CRect& rect)
{
    pending_.add(rect, width_, height_);
    return true;
}

// Parts are taken out before drawing, so rects invalidated by draw callbacks wait for the next
// call. The copy of alive_ is checked after each callback; once the frame is gone, nothing of it
// is touched. Only when all parts are drawn is the buffer marked drawn and copied to the window.
void X11PlatformFrame::doPendingDraws()
{
    if (!display_ || !backSurface_ || pending_.isEmpty())
        return;
    const std::vector<CRect> parts = pending_.takeParts();
    const auto alive = alive_;
    auto* context = new CairoDrawContext(backSurface_, CRect(0, 0, width_, height_));
    for (const CRect& rect : parts) {
        context->beginDraw();
        context->setClipRect(rect);
        callback_->platformDrawRect(context, rect);
        context->endDraw();
        if (!*alive)
            break;
    }
    context->forget();
    if (!*alive)
        return;
    cairo_surface_flush(backSurface_);
    backBufferDrawn_ = true;
    for (const CRect& rect : parts)
        present(rect);
}

// Coordinates are truncated to whole pixels: a rect from 10.5 to 20.5 across is copied from x 10
// with width 10.
void X11PlatformFrame::present(const CRect& rect)
{
    if (!display_ || !windowAlive_ || !backPixmap_)
        return;
    const int x = static_cast<int>(rect.left);
    const int y = static_cast<int>(rect.top);
    const int w = static_cast<int>(rect.getWidth());
    const int h = static_cast<int>(rect.getHeight());
    if (w <= 0 || h <= 0)
        return;
    XCopyArea(display_, backPixmap_, window_, copyGC_, x, y, static_cast<unsigned>(w),
              static_cast<unsigned>(h), x, y);
    XFlush(display_);
}

void* X11PlatformFrame::getPlatformRepresentation() const
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window_));
}

// XCheckIfEvent never blocks, so the loop ends once no matching event is queued. alive and
// display_ are checked for every event, because a handler's callback may destroy the frame or
// close the display.
void X11PlatformFrame::processEvents()
{
    if (!display_)
        return;
    const auto alive = alive_;
    WindowEvents filter{window_};
    XEvent event{};
    while (*alive && display_ &&
           XCheckIfEvent(display_, &event, isFrameEvent, reinterpret_cast<XPointer>(&filter)))
        handle_x11_event(event);
}

void X11PlatformFrame::handle_x11_event(const XEvent& event)
{
    if (!display_ || event.xany.window != window_)
        return;
    // A callback may end this frame: nothing below touches it after one.
    switch (event.type) {
    // For example, an expose split into three rects arrives with count 2, 1, 0. Each rect is
    // copied or queued as it comes, and drawing waits for the last.
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        const CRect exposed(e.x, e.y, e.x + e.width, e.y + e.height);
        // What the back buffer holds is current outside the pending rect:
        // copying it answers the expose; anything still pending is drawn.
        if (backBufferDrawn_)
            present(exposed);
        else
            invalidRect(exposed);
        if (e.count == 0)
            doPendingDraws();
        break;
    }
    case ButtonPress:
        onButtonPress(event.xbutton);
        break;
    case ButtonRelease: {
        const XButtonEvent& e = event.xbutton;
        // Releases of wheel buttons 4 to 7 map to 0 and are dropped; their press already gave the
        // wheel step.
        const std::int32_t button = X11::buttonFromNumber(e.button);
        if (button == 0)
            break;
        CPoint where = pointOf(e.x, e.y);
        callback_->platformOnMouseUp(where, CButtonState(button | X11::modifiersFromState(e.state)));
        break;
    }
    case MotionNotify: {
        // Only the latest position matters: a burst of motion becomes one move.
        XMotionEvent e = event.xmotion;
        XEvent newer{};
        // Each later MotionNotify of this window is removed from the queue; other events stay
        // queued.
        while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &newer))
            e = newer.xmotion;
        CPoint where = pointOf(e.x, e.y);
        callback_->platformOnMouseMoved(where, X11::heldState(e.state));
        break;
    }
    case EnterNotify:
    case LeaveNotify: {
        // Crossings caused by grabs are no moves of the pointer.
        const XCrossingEvent& e = event.xcrossing;
        if (e.mode != NotifyNormal)
            break;
        CPoint where = pointOf(e.x, e.y);
        if (event.type == EnterNotify)
            callback_->platformOnMouseMoved(where, X11::heldState(e.state));
        else
            callback_->platformOnMouseExited(where, X11::heldState(e.state));
        break;
    }
    case KeyPress:
    case KeyRelease:
        onKey(event.xkey);
        break;
    case FocusIn:
    case FocusOut:
        // Focus changes caused by grabs, and those with detail NotifyPointer, are not reported as
        // activation.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
            event.xfocus.detail == NotifyPointer)
            break;
        callback_->platformOnActivate(event.type == FocusIn);
        break;
    case ConfigureNotify: {
        // Only the server's own notices tell the size; any client may send
        // one (window managers send them to report a move).
        const XConfigureEvent& e = event.xconfigure;
        if (!e.send_event && (e.width != width_ || e.height != height_)) {
            width_ = e.width;
            height_ = e.height;
            // The new buffer makes the whole frame pending and clears backBufferDrawn_, so
            // following exposes queue redraws instead of copying stale pixels.
            makeBackBuffer();
        }
        break;
    }
    case DestroyNotify:
        // processEvents never takes DestroyNotify, so this event comes from the owner's pump.
        // windowAlive_ is cleared before the callback, so nothing done from the callback sends
        // requests to the destroyed window.
        if (event.xdestroywindow.window != window_ || event.xany.send_event)
            break;
        windowAlive_ = false;
        callback_->platformOnWindowClosed();
        break;
    default:
        break;
    }
}

// Wheel presses leave the double-click state alone. A double click blocks the next one: presses at
// 0, 300 and 600 ms on one spot give single, double, single, even though each gap is within 400
// ms.
void X11PlatformFrame::onButtonPress(const XButtonEvent& e)
{
    const std::int32_t modifiers = X11::modifiersFromState(e.state);
    if (const auto wheel = X11::wheelFromButton(e.button)) {
        callback_->platformOnMouseWheel(pointOf(e.x, e.y), wheel->axis, wheel->distance, CButtonState(modifiers));
        return;
    }
    const std::int32_t button = X11::buttonFromNumber(e.button);
    if (button == 0)
        return;
    const bool isDouble = !lastPressWasDouble_ && e.button == lastPressButton_ &&
                          e.time - lastPressTime_ <= doubleClickMilliseconds &&
                          std::abs(e.x - lastPressX_) <= doubleClickDistance &&
                          std::abs(e.y - lastPressY_) <= doubleClickDistance;
    lastPressButton_ = e.button;
    lastPressTime_ = e.time;
    lastPressX_ = e.x;
    lastPressY_ = e.y;
    lastPressWasDouble_ = isDouble;
    CPoint where = pointOf(e.x, e.y);
    callback_->platformOnMouseDown(where, CButtonState(button | modifiers | (isDouble ? kDoubleClick : 0)));
}

// XLookupString is used only for the keysym; the text it writes is not read. The event is copied
// because XLookupString takes a non-const pointer.
void X11PlatformFrame::onKey(const XKeyEvent& e)
{
    XKeyEvent copy = e;
    KeySym keysym = NoSymbol;
    char text[32];
    XLookupString(&copy, text, sizeof text, &keysym, nullptr);
    auto key = X11::keyCodeFromKeysym(keysym, e.state);
    if (!key)
        return;
    if (e.type == KeyPress)
        callback_->platformOnKeyDown(*key);
    else
        callback_->platformOnKeyUp(*key);
}

} // namespace VSTGUI
