// The Win32 platform frame inside the editor's popup window: the child
// window's messages as the toolkit's events, and its back buffer on screen.
#include "framework/window.h"
#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/platform/iplatformframe.h"
#include "platform/vstgui/win32/win32_platform_frame.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

enum class kind { down, moved, up, exited, wheel, key_down, key_up, activate, closed };

// Each record names which recorder callback appended it; the key tests keep only key_down records
// and the focus test expects only activate records.
struct event {
    // The constructor takes only kind, point and buttons; wheel, key and activate records set
    // their own field after construction, and the rest keep their defaults.
    event(kind what_, CPoint where_ = {}, std::int32_t buttons_ = 0) : what(what_), where(where_), buttons(buttons_) {}
    kind what;
    CPoint where;
    // The button and modifier state as bits, compared directly against combinations such as
    // kLButton | kShift.
    std::int32_t buttons = 0;
    CMouseWheelAxis axis = kMouseWheelAxisY;
    float distance = 0;
    // Read only for key_down and key_up records.
    VstKeyCode key;
    // Read only for activate records: false when the window loses activation, true when it gets it
    // back.
    bool state = false;
};

// Records what the frame reports and paints in one colour.
class recorder : public IPlatformFrameCallback {
public:
    // Held in arrival order; tests clear it before each message, so index 0 is the event that
    // message caused.
    std::vector<event> events;
    // One rectangle per platformDrawRect call; its size counts how many times views were asked to
    // draw.
    std::vector<CRect> drawn;
    // Opaque red by default, so the first back buffer pixel reads 0xFFFF0000; the draw test
    // switches to blue to tell the redrawn part from the rest.
    CColor paint_colour{255, 0, 0, 255};
    // Run inside the next mouse down (a view that closes the frame).
    std::function<void()> on_down;

    // Fills the whole rectangle it is given, so every pixel the frame asks for shows paint_colour
    // afterwards.
    void platformDrawRect(CDrawContext* context, const CRect& rect) override
    {
        drawn.push_back(rect);
        context->setFillColor(paint_colour);
        context->drawRect(rect, kDrawFilled);
    }
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        // Recorded before on_down runs, so the event is kept even when on_down destroys the frame.
        events.push_back({kind::down, where, buttons});
        if (on_down)
            on_down();
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override
    {
        events.push_back({kind::moved, where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override
    {
        events.push_back({kind::up, where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override
    {
        events.push_back({kind::exited, where, buttons});
        return kMouseEventHandled;
    }
    bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) override
    {
        // The wheel axis and distance do not fit the constructor, so they are copied onto the
        // record before it is stored.
        event e{kind::wheel, where, buttons};
        e.axis = axis;
        e.distance = distance;
        events.push_back(e);
        return true;
    }
    bool platformOnKeyDown(VstKeyCode& key) override
    {
        event e{kind::key_down};
        e.key = key;
        events.push_back(e);
        return true;
    }
    bool platformOnKeyUp(VstKeyCode& key) override
    {
        event e{kind::key_up};
        e.key = key;
        events.push_back(e);
        return true;
    }
    void platformOnActivate(bool state) override
    {
        event e{kind::activate};
        e.state = state;
        events.push_back(e);
    }
    void platformOnWindowClosed() override { events.push_back({kind::closed}); }
};

// Shift, Control and Alt as the thread's key state says, for key messages
// sent without a keyboard.
class held_keys {
public:
    // Copies the saved state and sets the high bit (0x80, meaning held down) of Shift, Control and
    // Menu from the flags; every other key keeps its saved state.
    held_keys(bool shift, bool control, bool alt)
    {
        ::GetKeyboardState(saved_);
        BYTE state[256];
        std::copy(std::begin(saved_), std::end(saved_), state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = control ? 0x80 : 0;
        state[VK_MENU] = alt ? 0x80 : 0;
        ::SetKeyboardState(state);
    }
    // Restores the saved state, so each case starts from the keyboard as it was before the case.
    ~held_keys() { ::SetKeyboardState(saved_); }

private:
    BYTE saved_[256] = {};
};

// A popup of the editor's class with a frame of 320 x 200 in it.
class frame_test : public ::testing::Test {
protected:
    // The event list is cleared last, so each test sees only what its own messages cause and not
    // what creating the windows reported.
    void SetUp() override
    {
        // Popup and frame are both 320 x 200, so the child's client area covers the whole back
        // buffer that read_back copies.
        popup = vx1::get_window_class("vx_icon").create_window({320, 200}, "frame", nullptr);
        ASSERT_TRUE(popup->is_valid());
        auto made = createPlatformFrame(&callback, CRect(0, 0, 320, 200), popup->get_window_handle(),
                                        PlatformType::kDefaultNative);
        ASSERT_TRUE(made);
        // The cast relies on the native frame made here being a Win32PlatformFrame, whose
        // backBufferPixels and className the tests use.
        frame.reset(static_cast<Win32PlatformFrame*>(made.release()));
        // The frame's platform representation is its child window, which receives every message
        // sent by send.
        child = static_cast<HWND>(frame->getPlatformRepresentation());
        ASSERT_TRUE(::IsWindow(child));
        callback.events.clear();
    }
    // The frame goes first, while the popup that parents its child window still exists.
    void TearDown() override
    {
        frame.reset();
        popup.reset();
    }

    // SendMessageW runs the child's window procedure before returning, so the callback's records
    // are complete when send returns.
    LRESULT send(UINT message, WPARAM w, LPARAM l) { return ::SendMessageW(child, message, w, l); }

    // The client area of the child as the screen shows it: 0xAARRGGBB words.
    std::vector<std::uint32_t> read_back()
    {
        // 320 x 200 = 64000 words, one per pixel, row after row.
        std::vector<std::uint32_t> pixels(320 * 200);
        const HDC window_dc = ::GetDC(child);
        const HDC memory = ::CreateCompatibleDC(window_dc);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 320;
        // A negative height makes a top-down bitmap, so pixel (x, y) sits at index y * 320 + x, as
        // the tests index it.
        info.bmiHeader.biHeight = -200;
        info.bmiHeader.biPlanes = 1;
        // 32 bits per pixel with zeroed compression is blue, green, red, alpha in memory, which
        // reads back as 0xAARRGGBB on a little-endian word.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        // bits points into the section's memory; it stays valid only while the bitmap exists, so
        // the copy below comes before DeleteObject.
        const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, 320, 200, window_dc, 0, 0, SRCCOPY);
        ::GdiFlush();
        // GdiFlush has run just before, so any batched BitBlt has finished writing the bits read
        // here.
        std::copy_n(static_cast<std::uint32_t*>(bits), pixels.size(), pixels.data());
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(child, window_dc);
        // The old bitmap was selected back in before the section was deleted, as GDI will not
        // delete a bitmap selected into a device context.
        return pixels;
    }

    recorder callback;
    std::shared_ptr<vx1::window> popup;
    std::unique_ptr<Win32PlatformFrame> frame;
    HWND child = nullptr;
};

constexpr std::uint32_t rgb_of(std::uint32_t pixel)
{
    // Drops the alpha byte and compares colour only; for example, 0xFFFF0000 gives 0xFF0000.
    return pixel & 0xFFFFFF;
}

TEST_F(frame_test, AChildOfThePopupWithItsOwnClass)
{
    EXPECT_EQ(::GetParent(child), static_cast<HWND>(popup->get_window_handle()));
    EXPECT_TRUE(::GetWindowLongW(child, GWL_STYLE) & WS_CHILD);
    char class_name[64] = {};
    ::GetClassNameA(child, class_name, sizeof class_name);
    EXPECT_STREQ(class_name, Win32PlatformFrame::className());
    // rfind with position 0 tests for a prefix: it yields 0 only when the name starts with
    // "vx_frame".
    EXPECT_EQ(std::string(class_name).rfind("vx_frame", 0), 0u);
    EXPECT_TRUE(::GetClassLongW(child, GCL_STYLE) & CS_DBLCLKS) << "double clicks arrive as messages";
    RECT client{};
    ::GetClientRect(child, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(::GetFocus(), child) << "the popup's focus passes to the views";
    EXPECT_EQ(frame->getPlatformType(), PlatformType::kHWND);
}

// A null handle, a value that is no window, the X11 platform type and a null callback each give no
// frame; only a real window with kHWND and a callback gives one.
TEST(PlatformFrameFactory, OnlyAWindowHandleMakesAFrame)
{
    recorder callback;
    EXPECT_FALSE(createPlatformFrame(&callback, CRect(0, 0, 10, 10), nullptr, PlatformType::kHWND));
    EXPECT_FALSE(createPlatformFrame(&callback, CRect(0, 0, 10, 10), reinterpret_cast<void*>(0x1234),
                                     PlatformType::kHWND))
        << "no window";
    const auto popup = vx1::get_window_class("vx_icon").create_window({64, 64}, "frame", nullptr);
    EXPECT_FALSE(createPlatformFrame(&callback, CRect(0, 0, 10, 10), popup->get_window_handle(),
                                     PlatformType::kX11EmbedWindowID));
    EXPECT_FALSE(createPlatformFrame(nullptr, CRect(0, 0, 10, 10), popup->get_window_handle(), PlatformType::kHWND));
    EXPECT_TRUE(createPlatformFrame(&callback, CRect(0, 0, 10, 10), popup->get_window_handle(), PlatformType::kHWND));
}

// The second draw uses blue, so blue marks the pixels of the second rectangle and red the pixels
// that were not redrawn.
TEST_F(frame_test, DrawsOnlyWhatWasInvalidatedAndPaintsFromTheBackBuffer)
{
    frame->doPendingDraws();
    ASSERT_EQ(callback.drawn.size(), 1u);
    EXPECT_EQ(callback.drawn[0], CRect(0, 0, 320, 200)) << "a new frame draws everything";
    ASSERT_NE(frame->backBufferPixels(), nullptr);
    // With alpha 255, premultiplying leaves the colour unchanged: alpha FF, red FF, green and blue
    // 00.
    EXPECT_EQ(frame->backBufferPixels()[0], 0xFFFF0000u) << "premultiplied opaque red";

    callback.paint_colour = CColor(0, 0, 255, 255);
    // Edges are rounded outward to whole pixels: left 100.5 to 100, top 50.25 to 50, while 120 and
    // 60 stay.
    frame->invalidRect(CRect(100.5, 50.25, 120, 60));
    frame->doPendingDraws();
    ASSERT_EQ(callback.drawn.size(), 2u);
    EXPECT_EQ(callback.drawn[1], CRect(100, 50, 120, 60)) << "whole pixels, rounded outward";
    const auto shown = read_back();
    // Pixel (110, 55) lies inside 100..120 by 50..60; pixel (10, 10) lies outside it.
    EXPECT_EQ(rgb_of(shown[55 * 320 + 110]), 0x0000FFu) << "the redrawn part";
    EXPECT_EQ(rgb_of(shown[10 * 320 + 10]), 0xFF0000u) << "the rest as it was";

    // The system asks for the whole window: the back buffer answers, no view draws.
    ::InvalidateRect(child, nullptr, TRUE);
    ::UpdateWindow(child);
    // The paint the system asked for came from the back buffer alone: the view draw count is
    // unchanged.
    EXPECT_EQ(callback.drawn.size(), 2u);
    // A return of 1 tells the system the background is handled, so the child window is never
    // cleared before it paints.
    EXPECT_EQ(send(WM_ERASEBKGND, 0, 0), 1) << "never erased first";
    EXPECT_EQ(rgb_of(read_back()[55 * 320 + 110]), 0x0000FFu);

    // The rectangle lies wholly beyond the 320 x 200 buffer, so nothing of it is left to draw
    // after clipping.
    frame->invalidRect(CRect(400, 400, 500, 500));
    frame->doPendingDraws();
    EXPECT_EQ(callback.drawn.size(), 2u) << "outside the window: nothing to draw";
}

TEST_F(frame_test, MouseButtonsCaptureAndDoubleClicks)
{
    // One message per step: the event it must produce, the buttons reported, and whether the child
    // holds the mouse capture afterwards.
    struct step {
        UINT message;
        WPARAM flags;
        int x, y;
        kind expected;
        std::int32_t buttons;
        bool captured_after;
    };
    // The move to (-5, 300) packs -5 into a WORD as 0xFFFB, so it comes back as -5 only when read
    // signed. Capture lasts while any button is held: right up keeps it because MK_LBUTTON is
    // still set. Downs and ups report only the message's own button plus modifiers, never the
    // other buttons held.
    const step steps[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20, kind::down, kLButton, true},
        {WM_MOUSEMOVE, MK_LBUTTON, -5, 300, kind::moved, kLButton, true},
        {WM_LBUTTONUP, 0, -5, 300, kind::up, kLButton, false},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 11, 21, kind::down, kLButton | kDoubleClick, true},
        {WM_LBUTTONUP, 0, 11, 21, kind::up, kLButton, false},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, 30, 40, kind::down, kRButton | kControl, true},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT, 30, 40, kind::down, kLButton | kShift, true},
        {WM_RBUTTONUP, MK_LBUTTON, 30, 40, kind::up, kRButton, true},
        {WM_LBUTTONUP, 0, 30, 40, kind::up, kLButton, false},
        {WM_MBUTTONDOWN, MK_MBUTTON, 1, 2, kind::down, kMButton, true},
        {WM_MBUTTONUP, 0, 1, 2, kind::up, kMButton, false},
        {WM_MOUSEMOVE, MK_SHIFT, 7, 8, kind::moved, kShift, false},
    };
    for (const step& s : steps) {
        callback.events.clear();
        send(s.message, s.flags, MAKELPARAM(static_cast<WORD>(s.x), static_cast<WORD>(s.y)));
        ASSERT_EQ(callback.events.size(), 1u) << s.message;
        const event& e = callback.events[0];
        EXPECT_EQ(e.what, s.expected) << s.message;
        EXPECT_EQ(e.where, CPoint(s.x, s.y)) << s.message << " (coordinates are signed)";
        EXPECT_EQ(e.buttons, s.buttons) << s.message;
        EXPECT_EQ(::GetCapture() == child, s.captured_after) << s.message;
    }
    callback.events.clear();
    // The child receives WM_MOUSELEAVE when the pointer leaves it, and the recorder logs it as an
    // exited event.
    send(WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(callback.events.size(), 1u);
    EXPECT_EQ(callback.events[0].what, kind::exited);
}

TEST_F(frame_test, WheelStepsOnBothAxesAtTheClientPosition)
{
    // Wheel messages carry screen coordinates, so the client point (30, 40) is converted first;
    // the event must report (30, 40) again.
    POINT screen{30, 40};
    ::ClientToScreen(child, &screen);
    const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    struct wheel_case {
        UINT message;
        short delta;
        WORD flags;
        CMouseWheelAxis axis;
        float distance;
        std::int32_t buttons;
    };
    // The distance is delta / WHEEL_DELTA: 120 gives 1, -240 gives -2 and 30 gives 0.25.
    // WM_MOUSEHWHEEL is the X axis, and the key flags in the low word become kControl and
    // kLButton.
    const wheel_case cases[] = {
        {WM_MOUSEWHEEL, WHEEL_DELTA, 0, kMouseWheelAxisY, 1.f, 0},
        {WM_MOUSEWHEEL, -2 * WHEEL_DELTA, 0, kMouseWheelAxisY, -2.f, 0},
        {WM_MOUSEWHEEL, WHEEL_DELTA / 4, 0, kMouseWheelAxisY, 0.25f, 0},
        {WM_MOUSEHWHEEL, WHEEL_DELTA, 0, kMouseWheelAxisX, 1.f, 0},
        {WM_MOUSEHWHEEL, -WHEEL_DELTA, 0, kMouseWheelAxisX, -1.f, 0},
        {WM_MOUSEWHEEL, WHEEL_DELTA, MK_CONTROL | MK_LBUTTON, kMouseWheelAxisY, 1.f, kControl | kLButton},
    };
    for (const wheel_case& c : cases) {
        callback.events.clear();
        // Delta goes in the high word as a WORD; -240 becomes 0xFF10, so it must be read back as
        // signed.
        send(c.message, MAKEWPARAM(c.flags, static_cast<WORD>(c.delta)), at);
        ASSERT_EQ(callback.events.size(), 1u);
        const event& e = callback.events[0];
        EXPECT_EQ(e.what, kind::wheel);
        EXPECT_EQ(e.axis, c.axis) << c.delta;
        EXPECT_EQ(e.distance, c.distance) << c.delta;
        EXPECT_EQ(e.buttons, c.buttons) << c.delta;
        EXPECT_EQ(e.where, CPoint(30, 40)) << "screen position made a client one";
    }
}

struct key_message {
    UINT message;
    WPARAM w;
    // lParam defaults to 0; cases that need the extended or Alt context bit set it.
    LPARAM l = 0;
};

struct key_case {
    const char* name;
    bool shift, control, alt;
    // Messages are sent in order while the case's Shift, Control and Alt are held via held_keys.
    std::vector<key_message> messages;
    // What reaches the views as key downs, in order.
    std::vector<VstKeyCode> expected;
};

VstKeyCode character(char32_t c, unsigned char modifier = 0)
{
    VstKeyCode key;
    key.character = static_cast<std::int32_t>(c);
    key.modifier = modifier;
    return key;
}

VstKeyCode virtual_key(unsigned char virt, unsigned char modifier = 0)
{
    VstKeyCode key;
    key.virt = virt;
    key.modifier = modifier;
    return key;
}

// Bit 24 of lParam marks an extended key; on VK_RETURN it tells keypad Enter (VKEY_ENTER) from the
// main Return key (VKEY_RETURN).
constexpr LPARAM extended = 1 << 24;
// Bit 29 is the context code, set when Alt is held, as on WM_SYSKEYDOWN and WM_SYSCHAR.
constexpr LPARAM alt_context = 1 << 29;

TEST_F(frame_test, KeysAsTheLinuxFrameReportsThem)
{
    // A key reported by its virtual key swallows the WM_CHAR that follows, so each case yields one
    // event. Control+Z sends 0x1A but reports 'z' with MODIFIER_CONTROL. Control and Alt together
    // as AltGr give the typed character with no modifier. A surrogate pair becomes one character,
    // a lone low surrogate nothing, and WM_DEADCHAR nothing.
    const key_case cases[] = {
        {"arrow", false, false, false, {{WM_KEYDOWN, VK_LEFT}}, {virtual_key(VKEY_LEFT)}},
        {"page down", false, false, false, {{WM_KEYDOWN, VK_NEXT}}, {virtual_key(VKEY_PAGEDOWN)}},
        {"function key", false, false, false, {{WM_KEYDOWN, VK_F5}}, {virtual_key(VKEY_F5)}},
        {"return", false, false, false, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}}, {virtual_key(VKEY_RETURN)}},
        {"keypad enter", false, false, false, {{WM_KEYDOWN, VK_RETURN, extended}, {WM_CHAR, '\r'}},
         {virtual_key(VKEY_ENTER)}},
        {"backspace", false, false, false, {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}}, {virtual_key(VKEY_BACK)}},
        {"escape", false, false, false, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}, {virtual_key(VKEY_ESCAPE)}},
        {"shift tab", true, false, false, {{WM_KEYDOWN, VK_TAB}, {WM_CHAR, '\t'}},
         {virtual_key(VKEY_TAB, MODIFIER_SHIFT)}},
        {"shift key", true, false, false, {{WM_KEYDOWN, VK_SHIFT}}, {virtual_key(VKEY_SHIFT, MODIFIER_SHIFT)}},
        {"letter", false, false, false, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}, {character('a')}},
        {"shifted letter", true, false, false, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}},
         {character('A', MODIFIER_SHIFT)}},
        {"space", false, false, false, {{WM_KEYDOWN, VK_SPACE}, {WM_CHAR, ' '}}, {character(' ')}},
        {"keypad digit", false, false, false, {{WM_KEYDOWN, VK_NUMPAD5}, {WM_CHAR, '5'}}, {character('5')}},
        {"umlaut", false, false, false, {{WM_KEYDOWN, VK_OEM_7}, {WM_CHAR, 0xE4}}, {character(U'\u00e4')}},
        {"euro sign", false, true, true, {{WM_KEYDOWN, 'E'}, {WM_CHAR, 0x20AC}}, {character(U'\u20ac')}},
        {"control letter", false, true, false, {{WM_KEYDOWN, 'Z'}, {WM_CHAR, 0x1A}},
         {character('z', MODIFIER_CONTROL)}},
        {"control shift letter", true, true, false, {{WM_KEYDOWN, 'Z'}, {WM_CHAR, 0x1A}},
         {character('z', MODIFIER_CONTROL | MODIFIER_SHIFT)}},
        {"control digit", false, true, false, {{WM_KEYDOWN, '0'}}, {character('0', MODIFIER_CONTROL)}},
        {"alt letter", false, false, true, {{WM_SYSKEYDOWN, 'X', alt_context}, {WM_SYSCHAR, 'x', alt_context}},
         {character('x', MODIFIER_ALTERNATE)}},
        {"AltGr types its character", false, true, true, {{WM_KEYDOWN, 'Q'}, {WM_CHAR, '@'}}, {character('@')}},
        {"surrogate pair", false, false, false, {{WM_CHAR, 0xD83D}, {WM_CHAR, 0xDE00}}, {character(U'\U0001F600')}},
        {"lone low surrogate", false, false, false, {{WM_CHAR, 0xDE00}}, {}},
        {"dead key, then its letter", false, false, false,
         {{WM_KEYDOWN, VK_OEM_6}, {WM_DEADCHAR, '^'}, {WM_KEYDOWN, 'E'}, {WM_CHAR, 0xEA}},
         {character(U'\u00ea')}},
    };
    for (const key_case& c : cases) {
        // Scoped to one iteration: the keyboard state is restored before the next case sets its
        // own.
        const held_keys held(c.shift, c.control, c.alt);
        callback.events.clear();
        for (const key_message& m : c.messages)
            send(m.message, m.w, m.l);
        // Only key downs are compared; any key ups or other records are ignored.
        std::vector<VstKeyCode> got;
        for (const event& e : callback.events)
            if (e.what == kind::key_down)
                got.push_back(e.key);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].character, c.expected[i].character) << c.name;
            EXPECT_EQ(got[i].virt, c.expected[i].virt) << c.name;
            EXPECT_EQ(got[i].modifier, c.expected[i].modifier) << c.name;
        }
    }
}

// Typed characters reach the frame through the popup's message pump (the
// editor's idle), not by a direct call: one outside the ANSI code page, a
// Latin letter and a CJK one, arrives as it was typed.
TEST_F(frame_test, ThePumpDeliversCharactersOutsideTheAnsiCodePageWhole)
{
    const std::vector<char32_t> typed = {U'\u0151', U'\u4e2d', U'a'};
    for (char32_t c : typed)
        ASSERT_TRUE(::PostMessageW(child, WM_CHAR, static_cast<WPARAM>(c), 1));
    ASSERT_TRUE(popup->pump_messages());
    std::vector<char32_t> got;
    for (const event& e : callback.events)
        if (e.what == kind::key_down)
            got.push_back(static_cast<char32_t>(e.key.character));
    // Each posted WPARAM must come out as the same character, in posting order.
    EXPECT_EQ(got, typed);
}

TEST_F(frame_test, KeyUpsAndFocus)
{
    struct up_case {
        bool shift;
        WPARAM key;
        VstKeyCode expected;
    };
    const up_case cases[] = {
        {false, VK_LEFT, virtual_key(VKEY_LEFT)},
        {false, 'A', character('a')},
        {true, 'A', character('A', MODIFIER_SHIFT)},
        {false, VK_SPACE, character(' ')},
    };
    for (const up_case& c : cases) {
        const held_keys held(c.shift, false, false);
        callback.events.clear();
        // 0xC0000001 is a repeat count of 1 with bits 30 and 31 set: the key was down and is now
        // being released.
        send(WM_KEYUP, c.key, 0xC0000001);
        ASSERT_EQ(callback.events.size(), 1u) << c.key;
        EXPECT_EQ(callback.events[0].what, kind::key_up);
        // No WM_CHAR follows a key up, so the character comes from the virtual key and Shift: 'A'
        // gives 'a', or 'A' with Shift held.
        EXPECT_EQ(callback.events[0].key.character, c.expected.character) << c.key;
        EXPECT_EQ(callback.events[0].key.virt, c.expected.virt) << c.key;
        EXPECT_EQ(callback.events[0].key.modifier, c.expected.modifier) << c.key;
    }

    // Another window takes the focus; activating the popup again gives it
    // back to the views.
    callback.events.clear();
    // A second window of the same class takes the focus away from the child.
    const auto other = vx1::get_window_class("vx_icon").create_window({64, 64}, "other", nullptr);
    ::SetFocus(static_cast<HWND>(other->get_window_handle()));
    EXPECT_NE(::GetFocus(), child);
    ::SetActiveWindow(static_cast<HWND>(popup->get_window_handle()));
    EXPECT_EQ(::GetFocus(), child);
    ::SetFocus(static_cast<HWND>(popup->get_window_handle()));
    EXPECT_EQ(::GetFocus(), child);
    // Losing and regaining activation are each reported: at least one false record, then a true
    // one last.
    ASSERT_GE(callback.events.size(), 2u);
    for (const event& e : callback.events)
        EXPECT_EQ(e.what, kind::activate);
    EXPECT_FALSE(callback.events.front().state);
    EXPECT_TRUE(callback.events.back().state);
    // DLGC_WANTALLKEYS keeps Tab and Return as key messages for the child, not dialog navigation.
    EXPECT_EQ(send(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS) << "Tab and Return are the views'";
}

TEST_F(frame_test, CursorOfTheViewsOverTheClientArea)
{
    const struct {
        CCursorType type;
        LPCSTR system;
    } cursors[] = {{kCursorHand, IDC_HAND}, {kCursorIBeam, IDC_IBEAM}, {kCursorHSize, IDC_SIZEWE},
                   {kCursorDefault, IDC_ARROW}};
    for (const auto& c : cursors) {
        ASSERT_TRUE(frame->setMouseCursor(c.type));
        // HTCLIENT means the pointer is over the client area; TRUE means the frame has set the
        // cursor itself.
        EXPECT_EQ(send(WM_SETCURSOR, reinterpret_cast<WPARAM>(child), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
        // LoadCursorA with a null module returns the system's shared cursor handle, so comparing
        // handles checks which cursor is set.
        EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, c.system)) << c.type;
    }
}

TEST_F(frame_test, ClosingThePopupTellsTheFrame)
{
    ::SendMessageW(static_cast<HWND>(popup->get_window_handle()), WM_CLOSE, 0, 0);
    // Closing the popup destroys its child window along with it.
    EXPECT_FALSE(::IsWindow(child));
    ASSERT_FALSE(callback.events.empty());
    EXPECT_EQ(callback.events.back().what, kind::closed);
    // The frame object outlives its window: drawing and destroying it afterwards runs with no
    // window left.
    frame->invalidRect(CRect(0, 0, 10, 10));
    frame->doPendingDraws();
    frame.reset(); // nothing left to destroy
}

TEST_F(frame_test, AViewMayCloseTheFrameInsideAnEvent)
{
    // The frame is destroyed from inside its own mouse-down handling, as a view closing the editor
    // would do.
    callback.on_down = [this] { frame.reset(); };
    send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_FALSE(frame);
    EXPECT_FALSE(::IsWindow(child));
    // The capture taken on a button down must not remain on a window that has been destroyed.
    EXPECT_NE(::GetCapture(), child);
}

TEST_F(frame_test, ANewSizeGetsANewBackBuffer)
{
    frame->doPendingDraws();
    callback.drawn.clear();
    // Resizing resizes the child window and replaces the back buffer, so the next draw covers the
    // whole new size once.
    ASSERT_TRUE(frame->setSize(CRect(0, 0, 160, 100)));
    RECT client{};
    ::GetClientRect(child, &client);
    EXPECT_EQ(client.right, 160);
    EXPECT_EQ(client.bottom, 100);
    frame->doPendingDraws();
    ASSERT_EQ(callback.drawn.size(), 1u);
    EXPECT_EQ(callback.drawn[0], CRect(0, 0, 160, 100));
    // A zero width is refused with false.
    EXPECT_FALSE(frame->setSize(CRect(0, 0, 0, 100)));
}

} // namespace
