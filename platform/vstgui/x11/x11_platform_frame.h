#pragma once
// The platform frame on an X11 window: cairo draws through Xlib into a back
// buffer pixmap of the window's size, and the changed part is copied onto the
// window, so a partial redraw never shows half-drawn views. X events of the
// window become the toolkit's events. Events arrive two ways: the window's
// own pump hands them over (as an event sink of the window's connection), and
// processEvents takes those of this window still waiting in the queue.
#include "framework/posix/x11_display.h"
#include "framework/posix/x11_events.h"
#include "platform/vstgui/platform/iplatformframe.h"
#include "platform/vstgui/platform/pending_draw_area.h"

#include <X11/Xlib.h>

#include <cairo.h>

#include <map>
#include <memory>
#include <optional>

namespace VSTGUI {

class X11PlatformFrame : public IPlatformFrame, public vx1::posix::x11_event_sink {
public:
    // Null when the window cannot be asked for its size and visual.
    static std::unique_ptr<X11PlatformFrame> make(IPlatformFrameCallback* callback, Display* display,
                                                  Window window);
    ~X11PlatformFrame() noexcept override;

    bool getSize(CRect& size) const override;
    bool setSize(const CRect& size) override;
    bool getCurrentMousePosition(CPoint& mousePosition) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    bool setMouseCursor(CCursorType type) override;
    bool invalidRect(const CRect& rect) override;
    void doPendingDraws() override;
    void processEvents() override;
    PlatformType getPlatformType() const override { return PlatformType::kX11EmbedWindowID; }
    void* getPlatformRepresentation() const override;

    // vx1::posix::x11_event_sink
    void handle_x11_event(const XEvent& event) override;
    void x11_display_closing() override;

    // Two presses of one button closer than this (and a few pixels apart)
    // make a double click.
    static constexpr unsigned long doubleClickMilliseconds = 400;
    static constexpr int doubleClickDistance = 4;

private:
    X11PlatformFrame(IPlatformFrameCallback* callback, Display* display, Window window,
                     const XWindowAttributes& attributes);

    bool makeBackBuffer();
    void dropBackBuffer();
    void dropXResources();
    // Copies the rect (pixels, clipped to the window) from the back buffer onto the window.
    void present(const CRect& rect);
    // Where the pointer is over the window and what is held; false without a window.
    bool queryPointer(int& x, int& y, unsigned int& state) const;
    void onButtonPress(const XButtonEvent& event);
    void onKey(const XKeyEvent& event);

    IPlatformFrameCallback* callback_;
    Display* display_;
    Window window_;
    // Cleared when the window is destroyed: nothing is drawn onto it any more.
    bool windowAlive_ = true;
    Visual* visual_;
    int depth_;
    int width_;
    int height_;
    // What the window's owner asked for; given back when the frame goes.
    long baseEventMask_;
    std::optional<vx1::posix::x11_error_trap> errorTrap_;
    Pixmap backPixmap_ = 0;
    cairo_surface_t* backSurface_ = nullptr;
    GC copyGC_ = nullptr;
    // Whether the back buffer holds the whole frame as last drawn (outside
    // the pending rect), so exposes are answered by copying.
    bool backBufferDrawn_ = false;
    PendingDrawArea pending_;
    std::map<CCursorType, Cursor> cursors_;
    CCursorType cursor_ = kCursorDefault;

    unsigned int lastPressButton_ = 0;
    Time lastPressTime_ = 0;
    int lastPressX_ = 0;
    int lastPressY_ = 0;
    bool lastPressWasDouble_ = false;

    // Shared with event handlers running when the frame might go away inside
    // a callback (a close box, a view that closes the frame).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace VSTGUI
