// The X11 platform frame on a real window under Xvfb: what it draws reaches
// the X server (read back from a second connection), exposes are answered
// from its back buffer, and X events sent to the window as a server or window
// manager would send them reach the frame's callback in the toolkit's terms.
#include "framework/window.h"
#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/linux_native_surface.h"
#include "platform/vstgui/platform/iplatformframe.h"
#include "x_observer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;
using window_test::x_observer;

// One call to the frame's callback: its kind is in what, and each kind fills only the fields it
// needs.
struct recorded {
    explicit recorded(std::string w, CPoint p = {}, std::int32_t b = 0) : what(std::move(w)), where(p), buttons(b) {}

    std::string what;
    CPoint where;
    std::int32_t buttons = 0;
    float distance = 0;
    CMouseWheelAxis axis = kMouseWheelAxisY;
    VstKeyCode key;
    bool state = false;
};

// Records every call; draws with the colour of the moment.
class recording_callback : public IPlatformFrameCallback {
public:
    // Each draw is counted and its rectangle kept, then filled with fill, so the pixels read back
    // show which call painted which area.
    void platformDrawRect(CDrawContext* context, const CRect& rect) override
    {
        ++draws;
        drawn.push_back(rect);
        context->setFillColor(fill);
        context->drawRect(rect, kDrawFilled);
    }
    // The mouse handlers keep the point and the bits of the button state and report the event as
    // handled.
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        calls.emplace_back("down", where, buttons());
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        calls.emplace_back("moved", where, buttons());
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        calls.emplace_back("up", where, buttons());
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override
    {
        calls.emplace_back("exited", where, buttons());
        return kMouseEventHandled;
    }
    // Wheel turns also keep the axis and the distance.
    bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) override
    {
        recorded r("wheel", where, buttons());
        r.axis = axis;
        r.distance = distance;
        calls.push_back(r);
        return true;
    }
    bool platformOnKeyDown(VstKeyCode& key) override
    {
        recorded r("keydown");
        r.key = key;
        calls.push_back(r);
        return true;
    }
    bool platformOnKeyUp(VstKeyCode& key) override
    {
        recorded r("keyup");
        r.key = key;
        calls.push_back(r);
        return true;
    }
    void platformOnActivate(bool state) override
    {
        recorded r("activate");
        r.state = state;
        calls.push_back(r);
    }
    // The only hook with a side effect: on_closed lets a test act from inside the callback, for
    // instance by destroying the frame.
    void platformOnWindowClosed() override
    {
        calls.emplace_back("closed");
        if (on_closed)
            on_closed();
    }

    // Starts red, so the first full draw paints the whole window red.
    CColor fill = CColor(255, 0, 0, 255);
    int draws = 0;
    std::vector<CRect> drawn;
    std::vector<recorded> calls;
    std::function<void()> on_closed;
};

// Colours as 0xRRGGBB, the form in which the pixels read back are compared.
constexpr std::uint32_t red = 0xff0000;
constexpr std::uint32_t blue = 0x0000ff;

class X11Frame : public ::testing::Test {
protected:
    // Builds a real 200 x 100 X window and a platform frame on its surface; id keeps the X id
    // because the surface sets its own to 0 once the window ends.
    void SetUp() override
    {
        if (!observer.ok())
            GTEST_SKIP() << "no X server (scripts/test.sh starts Xvfb)";
        window = vx1::get_window_class("vx_icon").create_window({200, 100}, "frame", nullptr);
        surface = static_cast<LinuxNativeSurface*>(window->get_native_handle());
        ASSERT_NE(surface->x11_window, 0u);
        frame = createPlatformFrame(&callback, CRect(0, 0, 200, 100), surface, PlatformType::kDefaultNative);
        ASSERT_TRUE(frame);
        id = surface->x11_window;
    }

    // What the X server shows in the window once it has done what the frame asked.
    std::vector<std::uint32_t> shown()
    {
        // The frame's requests go through the window's own connection, so that connection is
        // synced before the observer reads the pixels through its own.
        XSync(static_cast<Display*>(surface->x11_display), False);
        return observer.pixels(id, 200, 100);
    }

    // Pixels are stored row by row, 200 to a row.
    static std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y) { return pixels.at(y * 200 + x); }

    // Builds a button event as the server would deliver it; time drives the double-click rule.
    XEvent button_event(int type, unsigned button, int x, int y, unsigned state, Time time)
    {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = id;
        e.xbutton.root = DefaultRootWindow(observer.display());
        e.xbutton.button = button;
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.state = state;
        e.xbutton.time = time;
        e.xbutton.same_screen = True;
        return e;
    }

    // The keycode comes from the observer's keyboard map; both connections talk to the same
    // server.
    XEvent key_event(int type, KeySym keysym, unsigned state)
    {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.window = id;
        e.xkey.root = DefaultRootWindow(observer.display());
        e.xkey.keycode = XKeysymToKeycode(observer.display(), keysym);
        e.xkey.state = state;
        e.xkey.same_screen = True;
        return e;
    }

    void send(XEvent event)
    {
        // With an empty event mask, XSendEvent delivers to the client that created the window,
        // here the window's own connection; the sync makes sure the event is sent before the pump.
        XSendEvent(observer.display(), id, False, NoEventMask, &event);
        XSync(observer.display(), False);
    }

    // What the frame made of the events so far, delivered by the window's pump.
    std::vector<recorded> pumped()
    {
        // The pump reads the window's connection and hands the frame its events, which become the
        // callback's calls.
        window->pump_messages();
        // What the frame asked of the server is done before anyone looks.
        XSync(static_cast<Display*>(surface->x11_display), False);
        std::vector<recorded> calls = std::move(callback.calls);
        // A moved-from vector is valid but not guaranteed empty, so clear makes the next round
        // start fresh.
        callback.calls.clear();
        return calls;
    }

    x_observer observer;
    recording_callback callback;
    std::shared_ptr<vx1::window> window;
    LinuxNativeSurface* surface = nullptr;
    std::unique_ptr<IPlatformFrame> frame;
    Window id = 0;
};

TEST_F(X11Frame, DrawsOntoTheWindowAndRedrawsOnlyWhatWasInvalidated)
{
    // The frame presents itself as an embedded X window whose representation is the X id.
    EXPECT_EQ(frame->getPlatformType(), PlatformType::kX11EmbedWindowID);
    EXPECT_EQ(frame->getPlatformRepresentation(), reinterpret_cast<void*>(std::uintptr_t{id}));
    CRect size;
    ASSERT_TRUE(frame->getSize(size));
    EXPECT_EQ(size, CRect(0, 0, 200, 100));

    frame->doPendingDraws();
    ASSERT_EQ(callback.draws, 1) << "a new frame draws all of itself once";
    EXPECT_EQ(callback.drawn.back(), CRect(0, 0, 200, 100));
    std::vector<std::uint32_t> pixels = shown();
    ASSERT_EQ(pixels.size(), 200u * 100u);
    EXPECT_EQ(at(pixels, 0, 0), red);
    EXPECT_EQ(at(pixels, 199, 99), red);

    callback.fill = CColor(0, 0, 255, 255);
    // The two overlapping rects merge into their bounding box, (10.5, 20) to (70, 50), rounded
    // outward to whole pixels, giving (10, 20, 70, 50); the bottom of 40.2 lies inside that box
    // anyway.
    frame->invalidRect(CRect(10.5, 20, 60, 40.2));
    frame->invalidRect(CRect(50, 30, 70, 50));
    frame->doPendingDraws();
    ASSERT_EQ(callback.draws, 2) << "invalidations gather into one draw";
    EXPECT_EQ(callback.drawn.back(), CRect(10, 20, 70, 50)) << "whole pixels, rounded outward";
    pixels = shown();
    EXPECT_EQ(at(pixels, 10, 20), blue);
    EXPECT_EQ(at(pixels, 69, 49), blue);
    // The pixels just outside the box on each side (x 9, x 70, y 50) keep the first red.
    EXPECT_EQ(at(pixels, 9, 20), red);
    EXPECT_EQ(at(pixels, 70, 49), red);
    EXPECT_EQ(at(pixels, 69, 50), red);

    // With no invalid area left, doPendingDraws does nothing.
    frame->doPendingDraws();
    EXPECT_EQ(callback.draws, 2) << "nothing invalid, nothing drawn";
}

TEST_F(X11Frame, ExposedPartsComeBackFromTheBackBuffer)
{
    frame->doPendingDraws();
    // Consumes the expose of the mapping, so the later pump sees only the one made here.
    pumped(); // the expose of the window's mapping
    // Another client paints over the window, then the server asks for it back.
    Display* d = observer.display();
    // The observer paints the whole window green with its own graphics context, over the frame's
    // red.
    GC gc = XCreateGC(d, id, 0, nullptr);
    XSetForeground(d, gc, 0x00ff00);
    XFillRectangle(d, id, gc, 0, 0, 200, 100);
    XFreeGC(d, gc);
    XSync(d, False);
    ASSERT_EQ(at(shown(), 100, 50), 0x00ff00u);

    // With exposures True, XClearArea makes the server send an expose for 20,10 to 119,59; the
    // frame answers it by copying from its back buffer, so only that area turns red again.
    XClearArea(d, id, 20, 10, 100, 50, True);
    XSync(d, False);
    pumped();
    const std::vector<std::uint32_t> pixels = shown();
    EXPECT_EQ(at(pixels, 20, 10), red);
    EXPECT_EQ(at(pixels, 119, 59), red);
    EXPECT_EQ(at(pixels, 120, 60), 0x00ff00u) << "outside the exposed part nothing was copied";
    EXPECT_EQ(callback.draws, 1) << "an expose copies, it does not redraw the views";
}

TEST_F(X11Frame, MouseButtonsWithModifiersAndDoubleClicks)
{
    // Times are in ms. The press at 1300 comes 300 after the one at 1000 and is a double click;
    // the press at 1400 would be a third click and is a plain one. The right-button presses 500
    // apart are too far apart for a double click.
    send(button_event(ButtonPress, Button1, 10, 20, ShiftMask, 1000));
    // The release's state already holds Button1Mask, since X reports the state as it was before
    // the event; the frame still reports only left and shift.
    send(button_event(ButtonRelease, Button1, 11, 21, ShiftMask | Button1Mask, 1050));
    send(button_event(ButtonPress, Button1, 12, 20, 0, 1300));
    send(button_event(ButtonPress, Button1, 12, 20, 0, 1400)); // a third press is no double click
    // Control, Mod1 and Mod4 become kControl, kAlt and kApple, as checked below.
    send(button_event(ButtonPress, Button3, 50, 60, ControlMask | Mod1Mask | Mod4Mask, 5000));
    send(button_event(ButtonPress, Button3, 50, 60, 0, 5500)); // too late
    send(button_event(ButtonPress, Button2, 5, 5, 0, 9000));
    const auto calls = pumped();
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].what, "down");
    EXPECT_EQ(calls[0].where, CPoint(10, 20));
    EXPECT_EQ(calls[0].buttons, kLButton | kShift);
    EXPECT_EQ(calls[1].what, "up");
    EXPECT_EQ(calls[1].where, CPoint(11, 21));
    EXPECT_EQ(calls[1].buttons, kLButton | kShift);
    EXPECT_EQ(calls[2].buttons, kLButton | kDoubleClick);
    EXPECT_EQ(calls[3].buttons, kLButton);
    EXPECT_EQ(calls[4].buttons, kRButton | kControl | kAlt | kApple);
    EXPECT_EQ(calls[5].buttons, kRButton);
    EXPECT_EQ(calls[6].buttons, kMButton);
}

TEST_F(X11Frame, WheelButtonsTurnTheWheelsAndNeverPress)
{
    struct wheel_case {
        unsigned button;
        CMouseWheelAxis axis;
        float distance;
    };
    const wheel_case cases[] = {
        {4, kMouseWheelAxisY, 1.f},
        {5, kMouseWheelAxisY, -1.f},
        {6, kMouseWheelAxisX, -1.f},
        {7, kMouseWheelAxisX, 1.f},
    };
    for (const wheel_case& c : cases) {
        // Buttons 4 and 5 turn the vertical wheel by +1 and -1, 6 and 7 the horizontal one by -1
        // and +1; the release gives no call, and only the shift modifier shows in the buttons.
        send(button_event(ButtonPress, c.button, 30, 40, ShiftMask, 100));
        send(button_event(ButtonRelease, c.button, 30, 40, ShiftMask, 110));
        const auto calls = pumped();
        ASSERT_EQ(calls.size(), 1u) << "button " << c.button;
        EXPECT_EQ(calls[0].what, "wheel");
        EXPECT_EQ(calls[0].axis, c.axis);
        EXPECT_EQ(calls[0].distance, c.distance);
        EXPECT_EQ(calls[0].where, CPoint(30, 40));
        EXPECT_EQ(calls[0].buttons, kShift);
    }
}

TEST_F(X11Frame, MotionCrossingAndFocus)
{
    // Five motion events queued before one pump collapse into a single move to the last point,
    // 104,50.
    for (int x = 0; x < 5; ++x) {
        XEvent e{};
        e.xmotion.type = MotionNotify;
        e.xmotion.window = id;
        e.xmotion.x = 100 + x;
        e.xmotion.y = 50;
        e.xmotion.state = Button1Mask | ControlMask;
        e.xmotion.same_screen = True;
        send(e);
    }
    auto calls = pumped();
    ASSERT_EQ(calls.size(), 1u) << "a burst of motion is one move";
    EXPECT_EQ(calls[0].what, "moved");
    EXPECT_EQ(calls[0].where, CPoint(104, 50));
    EXPECT_EQ(calls[0].buttons, kLButton | kControl);

    XEvent crossing{};
    crossing.xcrossing.type = EnterNotify;
    crossing.xcrossing.window = id;
    crossing.xcrossing.x = 3;
    crossing.xcrossing.y = 4;
    // An entry becomes a move to where the pointer entered and a normal leave becomes an exit; the
    // grab leave gives no call.
    crossing.xcrossing.mode = NotifyNormal;
    send(crossing);
    crossing.xcrossing.type = LeaveNotify;
    crossing.xcrossing.x = -1;
    send(crossing);
    crossing.xcrossing.mode = NotifyGrab; // a grab moving the pointer's owner is no leave
    send(crossing);
    XEvent focus{};
    focus.xfocus.type = FocusIn;
    focus.xfocus.window = id;
    focus.xfocus.mode = NotifyNormal;
    focus.xfocus.detail = NotifyNonlinear;
    // FocusIn and FocusOut become activate with true and false.
    send(focus);
    focus.xfocus.type = FocusOut;
    send(focus);
    calls = pumped();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].what, "moved");
    EXPECT_EQ(calls[0].where, CPoint(3, 4));
    EXPECT_EQ(calls[1].what, "exited");
    EXPECT_EQ(calls[1].where, CPoint(-1, 4));
    EXPECT_EQ(calls[2].what, "activate");
    EXPECT_TRUE(calls[2].state);
    EXPECT_EQ(calls[3].what, "activate");
    EXPECT_FALSE(calls[3].state);
}

TEST_F(X11Frame, KeysAsCharactersOrVirtualKeysWithModifiers)
{
    struct key_case {
        KeySym keysym;
        unsigned state;
        std::int32_t character;
        unsigned char virt;
        unsigned char modifier;
    };
    // Printable keys come through as characters, and shift changes the letter unless control is
    // also held; editing, arrow and function keys come through as virtual keys with no character.
    // Each case sends a press and a release, and both must carry the same code.
    const key_case cases[] = {
        {XK_a, 0, 'a', 0, 0},
        {XK_a, ShiftMask, 'A', 0, MODIFIER_SHIFT},
        {XK_a, ShiftMask | ControlMask, 'a', 0, MODIFIER_SHIFT | MODIFIER_CONTROL},
        {XK_5, Mod1Mask, '5', 0, MODIFIER_ALTERNATE},
        {XK_space, 0, ' ', 0, 0},
        {XK_Return, 0, 0, VKEY_RETURN, 0},
        {XK_KP_Enter, 0, 0, VKEY_ENTER, 0},
        {XK_BackSpace, 0, 0, VKEY_BACK, 0},
        {XK_Tab, ShiftMask, 0, VKEY_TAB, MODIFIER_SHIFT},
        {XK_Escape, 0, 0, VKEY_ESCAPE, 0},
        {XK_Left, ControlMask, 0, VKEY_LEFT, MODIFIER_CONTROL},
        {XK_Delete, 0, 0, VKEY_DELETE, 0},
        {XK_F5, 0, 0, VKEY_F5, 0},
    };
    for (const key_case& c : cases) {
        send(key_event(KeyPress, c.keysym, c.state));
        send(key_event(KeyRelease, c.keysym, c.state));
        const auto calls = pumped();
        ASSERT_EQ(calls.size(), 2u) << XKeysymToString(c.keysym);
        EXPECT_EQ(calls[0].what, "keydown");
        EXPECT_EQ(calls[1].what, "keyup");
        for (const recorded& r : calls) {
            EXPECT_EQ(r.key.character, c.character) << XKeysymToString(c.keysym);
            EXPECT_EQ(r.key.virt, c.virt) << XKeysymToString(c.keysym);
            EXPECT_EQ(r.key.modifier, c.modifier) << XKeysymToString(c.keysym);
        }
    }
}

TEST_F(X11Frame, ProcessEventsTakesTheFramesEventsAndLeavesTheCloseRequest)
{
    // The queue holds a press and a delete request; processEvents handles the press but leaves the
    // close request for the window's pump.
    send(button_event(ButtonPress, Button1, 1, 2, 0, 10));
    observer.send_delete_window(id);
    frame->processEvents();
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].what, "down");
    EXPECT_TRUE(window->is_valid()) << "the close request waits for the window's pump";

    // The pump acts on the close request and ends the window.
    window->pump_messages();
    EXPECT_FALSE(window->is_valid());
    // The destruction comes back as an event; drawing meanwhile is harmless.
    frame->invalidRect(CRect(0, 0, 10, 10));
    frame->doPendingDraws();
    XSync(static_cast<Display*>(surface->x11_display), False);
    frame->processEvents();
    window->pump_messages(); // the owner's pump hands the destruction on
    // It may have done so already; the focus leaving comes first.
    ASSERT_FALSE(callback.calls.empty());
    // The closed notice comes last and exactly once, whether processEvents or the pump delivered
    // it.
    EXPECT_EQ(callback.calls.back().what, "closed");
    EXPECT_EQ(std::count_if(callback.calls.begin(), callback.calls.end(),
                            [](const recorded& r) { return r.what == "closed"; }),
              1);
    // Once the window is gone the cursor cannot be set.
    EXPECT_FALSE(frame->setMouseCursor(kCursorHand)) << "no window, no cursor";
}

TEST_F(X11Frame, AWindowDestroyedByAnotherClientEndsTheWindowAndTellsTheFrame)
{
    observer.destroy_window(id);
    // The sync on the frame's connection brings the destruction event into it before processEvents
    // runs.
    XSync(static_cast<Display*>(surface->x11_display), False);
    frame->processEvents(); // the frame's idle may come first
    // processEvents may handle other events but must not report the window closed; that is left to
    // the window's pump.
    EXPECT_TRUE(callback.calls.empty() || callback.calls.back().what != "closed");
    window->pump_messages();
    EXPECT_FALSE(window->is_valid()) << "the editor loop ends";
    ASSERT_FALSE(callback.calls.empty());
    EXPECT_EQ(callback.calls.back().what, "closed");
}

TEST_F(X11Frame, NoticesMadeUpByAnotherClientChangeNothing)
{
    XEvent configure{};
    configure.xconfigure.type = ConfigureNotify;
    configure.xconfigure.event = id;
    configure.xconfigure.window = id;
    configure.xconfigure.width = 30000;
    configure.xconfigure.height = 30000;
    // XSendEvent marks these events as sent by a client; the huge size and the destruction are
    // expected to change nothing: the window stays valid, no call is made and the size stays 200 x
    // 100.
    send(configure);
    XEvent destroyed{};
    destroyed.xdestroywindow.type = DestroyNotify;
    destroyed.xdestroywindow.event = id;
    destroyed.xdestroywindow.window = id;
    send(destroyed);
    const auto calls = pumped();
    EXPECT_TRUE(window->is_valid());
    EXPECT_TRUE(calls.empty());
    CRect size;
    frame->getSize(size);
    EXPECT_EQ(size, CRect(0, 0, 200, 100));
}

TEST_F(X11Frame, ACallbackMayEndTheFrameWhileItIsTold)
{
    // The callback destroys the frame while the frame is still telling it about the close; the
    // test requires that this ends cleanly with the frame reset.
    callback.on_closed = [&] { frame.reset(); };
    observer.destroy_window(id);
    window->pump_messages();
    EXPECT_FALSE(frame);
    EXPECT_FALSE(window->is_valid());
}

TEST_F(X11Frame, CursorsAndPointerQueries)
{
    // kCursorHand appears twice, so a cursor already used is set again.
    for (const CCursorType type : {kCursorHand, kCursorIBeam, kCursorHand, kCursorDefault, kCursorWait})
        EXPECT_TRUE(frame->setMouseCursor(type));
    CPoint where;
    EXPECT_TRUE(frame->getCurrentMousePosition(where));
    CButtonState buttons;
    EXPECT_TRUE(frame->getCurrentMouseButtons(buttons));
    // No button is pressed, so the state is 0.
    EXPECT_EQ(buttons.getButtonState(), 0);
}

TEST_F(X11Frame, OutlivingItsWindowRecordLeavesAnInertFrame)
{
    frame->doPendingDraws();
    // Dropping the record removes the X window; afterwards every frame call either does nothing or
    // reports failure.
    window.reset();
    frame->invalidRect(CRect(0, 0, 200, 100));
    frame->doPendingDraws();
    frame->processEvents();
    EXPECT_FALSE(frame->setMouseCursor(kCursorHand));
    CPoint where;
    EXPECT_FALSE(frame->getCurrentMousePosition(where));
    frame.reset();
}

TEST(X11FrameOpen, RefusesAWindowThatIsGone)
{
    x_observer observer;
    if (!observer.ok())
        GTEST_SKIP() << "no X server (scripts/test.sh starts Xvfb)";
    recording_callback callback;
    auto window = vx1::get_window_class("vx_icon").create_window({50, 50}, "gone", nullptr);
    // A copy of the surface made before destroy keeps the old X id, while destroy marks the
    // record's own surface as gone.
    LinuxNativeSurface stale = *static_cast<LinuxNativeSurface*>(window->get_native_handle());
    window->destroy();
    EXPECT_FALSE(createPlatformFrame(&callback, CRect(0, 0, 50, 50), window->get_native_handle(),
                                     PlatformType::kDefaultNative))
        << "the record's surface says the window is gone";
    // The copy's id names a window the server has destroyed, so creation fails.
    EXPECT_FALSE(createPlatformFrame(&callback, CRect(0, 0, 50, 50), &stale, PlatformType::kDefaultNative))
        << "a stale id is refused by the server";
}

} // namespace
