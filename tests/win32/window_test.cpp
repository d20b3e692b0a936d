// The editor's popup window under Wine (on Xvfb).
#include "framework/win32/activation_context.h"
#include "framework/win32/module_win32.h"
#include "framework/utils.h"
#include "framework/window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <thread>

namespace {

// Every test asks with the adapters' icon name, so whichever runs first
// registers the class with the icon.
vx1::window_class& the_class()
{
    return vx1::get_window_class("vx_icon");
}

HWND hwnd_of(const vx1::window& w)
{
    // The framework hands out the handle as an untyped pointer; this casts it for the Win32 calls.
    return static_cast<HWND>(w.get_window_handle());
}

RECT window_rect(HWND h)
{
    // Zero-initialised, so a failed GetWindowRect leaves an all-zero rectangle instead of garbage.
    RECT r{};
    ::GetWindowRect(h, &r);
    return r;
}

TEST(PopupWindow, OneClassWhateverIconLaterCallsName)
{
    vx1::window_class& first = the_class();
    // Other names, the empty one included, return the same object, so the icon chosen at the first
    // call stays.
    EXPECT_EQ(&vx1::get_window_class("another_icon"), &first);
    EXPECT_EQ(&vx1::get_window_class(""), &first);

    const auto w = first.create_window({320, 200}, "Huedial", nullptr);
    ASSERT_TRUE(w->is_valid());
    // The icon is read from the window's class, so it is the one the class was registered with.
    const HICON class_icon = reinterpret_cast<HICON>(::GetClassLongPtrA(hwnd_of(*w), GCLP_HICON));
    EXPECT_NE(class_icon, nullptr) << "the icon group VX_ICON.ICO of the module";
    // LoadIconA returns the existing handle for an icon the module already loaded, so equality
    // shows the class icon is the module's VX_ICON.ICO.
    EXPECT_EQ(class_icon, ::LoadIconA(vx1::win32::plugin_module(), "VX_ICON.ICO"));
}

TEST(PopupWindow, ClassNameIsTheModuleHandleInSixteenUpperCaseHexDigits)
{
    const auto w = the_class().create_window({320, 200}, "Huedial", nullptr);
    ASSERT_TRUE(w->is_valid());
    char class_name[64] = {};
    ::GetClassNameA(hwnd_of(*w), class_name, sizeof class_name);

    const HMODULE module = vx1::win32::plugin_module();
    char written_by_runtime[32] = {};
    ::_snprintf(written_by_runtime, sizeof written_by_runtime, "%p", static_cast<void*>(module));
    EXPECT_EQ(std::string(class_name), std::string("vx_window") + written_by_runtime);
    char hex[32] = {};
    // Sixteen zero-padded upper-case digits; for example, a handle at 0x180000000 gives
    // 0000000180000000.
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)));
    EXPECT_EQ(std::string(class_name), std::string("vx_window") + hex);
}

TEST(PopupWindow, ExactClientSizeCentredVisibleAndFocused)
{
    const auto w = the_class().create_window({1024, 528}, "Huedial \xc3\x84", nullptr);
    ASSERT_TRUE(w->is_valid());
    const HWND h = hwnd_of(*w);
    // While the window lives, its native handle and its window handle are the same value.
    EXPECT_EQ(w->get_native_handle(), w->get_window_handle());
    EXPECT_EQ(w->get_creator_thread_id(), ::GetCurrentThreadId());
    EXPECT_FALSE(w->has_content());

    RECT client{};
    // The requested 1024 x 528 is the client area, so the frame and caption are added outside it.
    ASSERT_TRUE(::GetClientRect(h, &client));
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_EQ(client.bottom - client.top, 528);

    const RECT outer = window_rect(h);
    const int outer_width = outer.right - outer.left;
    const int outer_height = outer.bottom - outer.top;
    // Centring uses the outer rectangle and integer division; for example, a 1920-wide screen and
    // a 1040-wide outer window give a left edge of (1920 - 1040) / 2 = 440.
    EXPECT_EQ(outer.left, (::GetSystemMetrics(SM_CXSCREEN) - outer_width) / 2);
    EXPECT_EQ(outer.top, (::GetSystemMetrics(SM_CYSCREEN) - outer_height) / 2);

    // Windows adds WS_CLIPSIBLINGS to every window with a caption.
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & ~static_cast<DWORD>(WS_CLIPSIBLINGS);
    // The exact style bits are pinned, with WS_CLIPSIBLINGS masked out, so any change of window
    // style fails here.
    EXPECT_EQ(style, 0x90C80000u) << std::hex << style;
    EXPECT_TRUE(::IsWindowVisible(h));
    // Creation also gives the new window the keyboard focus.
    EXPECT_EQ(::GetFocus(), h);
    char title[64] = {};
    ::GetWindowTextA(h, title, sizeof title);
    EXPECT_STREQ(title, "Huedial \xc3\x84") << "the title's bytes go to the window unchanged";
}

TEST(PopupWindow, OwnedByTheParentAndCentredOnItsMonitor)
{
    const auto parent = the_class().create_window({200, 100}, "host", nullptr);
    ASSERT_TRUE(parent->is_valid());
    // Passing a parent handle makes the window owned by that window, which GW_OWNER reports.
    const auto w = the_class().create_window({640, 480}, "Huedial", parent->get_window_handle());
    ASSERT_TRUE(w->is_valid());
    EXPECT_EQ(::GetWindow(hwnd_of(*w), GW_OWNER), hwnd_of(*parent));

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(hwnd_of(*parent), MONITOR_DEFAULTTOPRIMARY), &monitor));
    const RECT outer = window_rect(hwnd_of(*w));
    const RECT& m = monitor.rcMonitor;
    // The monitor rectangle's left and top offsets are added, so centring still holds on a monitor
    // that does not start at 0.
    EXPECT_EQ(outer.left, m.left + (m.right - m.left - (outer.right - outer.left)) / 2);
    EXPECT_EQ(outer.top, m.top + (m.bottom - m.top - (outer.bottom - outer.top)) / 2);
}

TEST(PopupWindow, LargerThanTheScreenStartsBeforeIt)
{
    const int screen_width = ::GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = ::GetSystemMetrics(SM_CYSCREEN);
    // 301 and 201 pixels larger than the screen, so the outer size is sure to exceed it.
    const auto w = the_class().create_window({screen_width + 301, screen_height + 201}, "Huedial", nullptr);
    ASSERT_TRUE(w->is_valid());
    const RECT outer = window_rect(hwnd_of(*w));
    EXPECT_LT(outer.left, 0);
    EXPECT_LT(outer.top, 0);
    // With a negative difference, C++ division truncates toward zero: for example (1920 - 2229) /
    // 2 = -309 / 2 gives -154, not -155.
    EXPECT_EQ(outer.left, (screen_width - (outer.right - outer.left)) / 2) << "truncated toward zero";
    EXPECT_EQ(outer.top, (screen_height - (outer.bottom - outer.top)) / 2);
}

TEST(PopupWindow, CloseMessageDestroysItAndTheRecordNoticesIt)
{
    const auto w = the_class().create_window({1024, 528}, "Huedial", nullptr);
    ASSERT_TRUE(w->is_valid());
    const HWND h = hwnd_of(*w);
    // Posted rather than sent, so WM_CLOSE waits in the queue until pump_messages dispatches it.
    ASSERT_TRUE(::PostMessageA(h, WM_CLOSE, 0, 0));
    EXPECT_TRUE(w->pump_messages());
    EXPECT_FALSE(w->is_valid());
    EXPECT_FALSE(::IsWindow(h));
    // Destroying a window that is already gone has no effect and leaves the record invalid.
    w->destroy(); // nothing left to destroy
    EXPECT_FALSE(w->is_valid());
    EXPECT_EQ(w->get_native_handle(), h) << "the native handle stays";
}

TEST(PopupWindow, PumpingFromAnotherThreadLeavesTheQueueAlone)
{
    const auto w = the_class().create_window({320, 200}, "Huedial", nullptr);
    ASSERT_TRUE(w->is_valid());
    constexpr UINT probe = WM_APP + 7;
    ASSERT_TRUE(::PostMessageA(hwnd_of(*w), probe, 0, 0));
    bool pumped = true;
    // A Win32 thread's queue holds only the messages for its own windows, so pumping from another
    // thread returns false and leaves the probe message in place.
    std::thread([&] { pumped = w->pump_messages(); }).join();
    EXPECT_FALSE(pumped);
    MSG message{};
    // PM_NOREMOVE only looks, so the check itself does not consume the message.
    EXPECT_TRUE(::PeekMessageA(&message, hwnd_of(*w), probe, probe, PM_NOREMOVE)) << "still waiting";
    // Back on the creating thread, the pump dispatches the message and the queue has none left.
    EXPECT_TRUE(w->pump_messages());
    EXPECT_FALSE(::PeekMessageA(&message, hwnd_of(*w), probe, probe, PM_NOREMOVE));
}

TEST(PopupWindow, DestroyAndTheLastOwnerBothRemoveTheWindow)
{
    auto w = the_class().create_window({320, 200}, "Huedial", nullptr);
    HWND h = hwnd_of(*w);
    w->destroy();
    EXPECT_FALSE(w->is_valid());
    // After destroy the window handle reads null, while the native handle keeps the old value.
    EXPECT_EQ(w->get_window_handle(), nullptr);
    EXPECT_EQ(w->get_native_handle(), h);
    EXPECT_FALSE(::IsWindow(h));

    w = the_class().create_window({320, 200}, "Huedial", nullptr);
    h = hwnd_of(*w);
    ASSERT_TRUE(::IsWindow(h));
    // Dropping the last shared_ptr destroys the window without an explicit destroy call.
    w.reset();
    EXPECT_FALSE(::IsWindow(h));
}

// Each loaded module registers a class named after its own handle, and
// removes it when it unloads.
TEST(PopupWindow, AModuleRegistersItsOwnClassUntilItUnloads)
{
    const HMODULE module = ::LoadLibraryA(WIN32_WINDOW_MODULE);
    ASSERT_NE(module, nullptr) << ::GetLastError();
    auto probe = reinterpret_cast<int (*)(char*, int)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "probe_window_class_name")));
    ASSERT_NE(probe, nullptr);
    char name[64] = {};
    // The module's export opens a window of its own class and returns the class name's length, 0
    // on failure.
    ASSERT_GT(probe(name, sizeof name), 0);
    char hex[32] = {};
    // The expected name is built from the loaded module's handle, not from this test's module, so
    // each module has a class of its own.
    std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)));
    EXPECT_EQ(std::string(name), std::string("vx_window") + hex);
    WNDCLASSA found{};
    EXPECT_TRUE(::GetClassInfoA(module, name, &found));
    ASSERT_TRUE(::FreeLibrary(module));
    // The freed module's handle value no longer names a module, and the lookup now fails.
    EXPECT_FALSE(::GetClassInfoA(module, name, &found)) << "unregistered when the module unloaded";
}

TEST(PopupWindow, ScreenSizeOfTheWindowsMonitor)
{
    const auto w = the_class().create_window({320, 200}, "Huedial", nullptr);
    std::int32_t width = 0, height = 0;
    vx1::get_utils()->get_screen_size(w->get_window_handle(), width, height);
    // Xvfb has one monitor: the whole screen.
    EXPECT_EQ(width, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, ::GetSystemMetrics(SM_CYSCREEN));
}

TEST(PopupWindow, ModuleActivationContextOnlyWhenSwitchedOn)
{
    {
        // By default no activation context is made, so the scope stays inactive.
        const vx1::win32::module_activation_scope off;
        EXPECT_FALSE(off.active());
    }
    // Turns module activation contexts on for the scope and window creation that follow, and off
    // again before the final check.
    vx1::win32::use_module_activation_context(true);
    {
        const vx1::win32::module_activation_scope on;
        EXPECT_TRUE(on.active()) << "made from the program's isolation-aware manifest";
        HANDLE current = nullptr;
        // GetCurrentActCtx adds a reference, which ReleaseActCtx gives back.
        EXPECT_TRUE(::GetCurrentActCtx(&current));
        EXPECT_NE(current, nullptr);
        if (current)
            ::ReleaseActCtx(current);
    }
    // A window created while the switch is on must still be valid.
    const auto w = the_class().create_window({320, 200}, "Huedial", nullptr);
    vx1::win32::use_module_activation_context(false);
    EXPECT_TRUE(w->is_valid());
}

} // namespace
