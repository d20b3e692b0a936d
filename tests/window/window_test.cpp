// The editor's popup window on Linux: an X11 top-level window checked from a
// second connection as a window manager would see it, and the offscreen
// record that lets the editor run without a display.
#include "framework/editor_loop_pacing.h"
#include "framework/posix/x11_display.h"
#include "framework/window.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/linux_native_surface.h"
#include "platform/vstgui/offscreen/scripted_user.h"
#include "private_xvfb.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "x_observer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using huedial_test::scoped_env;
using window_test::x_observer;

// Reads a window's native handle as the surface it points to; the handle must be non-null, so this
// is used only on windows that were actually created.
const VSTGUI::LinuxNativeSurface& surface_of(const vx1::window& w)
{
    return *static_cast<const VSTGUI::LinuxNativeSurface*>(w.get_native_handle());
}

TEST(WindowClass, OneClassWhateverTheIconNameAndTheFirstIconStays)
{
    // Any name returns the same class object, and the icon chosen by the first call stays for
    // every window the class makes.
    vx1::window_class& first = vx1::get_window_class("vx_icon");
    vx1::window_class& second = vx1::get_window_class("another_icon");
    EXPECT_EQ(&first, &second);

    x_observer observer;
    // Without an X server the icon cannot be checked, so the test passes on the class identity
    // alone.
    if (!observer.ok())
        return;
    auto w = second.create_window({100, 100}, "icon", nullptr);
    EXPECT_FALSE(observer.cardinal_property(surface_of(*w).x11_window, "_NET_WM_ICON").empty())
        << "the test program carries vx_icon images, none named another_icon";
}

TEST(HeadlessWindow, IsAnOffscreenSurfaceOfTheAskedSize)
{
    // With DISPLAY unset, create_window makes an offscreen record: a surface with no display and
    // window id 0, but with the asked width and height.
    scoped_env display("DISPLAY", std::nullopt);
    auto w = vx1::get_window_class("vx_icon").create_window({1024, 528}, "Vexmora - Huedial", nullptr);
    ASSERT_TRUE(w);
    ASSERT_NE(w->get_native_handle(), nullptr);
    EXPECT_EQ(w->get_window_handle(), w->get_native_handle());
    const VSTGUI::LinuxNativeSurface& surface = surface_of(*w);
    EXPECT_EQ(surface.x11_display, nullptr);
    EXPECT_EQ(surface.x11_window, 0u);
    EXPECT_EQ(surface.width, 1024);
    EXPECT_EQ(surface.height, 528);
    // The creating thread is recorded as its kernel thread id; only that thread may pump, as the
    // next test shows.
    EXPECT_EQ(w->get_creator_thread_id(), static_cast<std::uint32_t>(::gettid()));
    EXPECT_TRUE(w->is_valid());
    EXPECT_FALSE(w->has_content());
    EXPECT_EQ(w->get_content(), nullptr);
    EXPECT_TRUE(w->pump_messages());
    w->show();

    // destroy clears the window handle but keeps the surface at the same address, and a second
    // destroy is harmless.
    w->destroy();
    EXPECT_FALSE(w->is_valid());
    EXPECT_EQ(w->get_window_handle(), nullptr);
    EXPECT_EQ(w->get_native_handle(), &surface) << "the native handle outlives destroy";
    w->destroy();
    EXPECT_FALSE(w->is_valid());
}

TEST(HeadlessWindow, PumpsOnlyOnTheCreatorThread)
{
    scoped_env display("DISPLAY", std::nullopt);
    auto w = vx1::get_window_class("vx_icon").create_window({300, 200}, "t", nullptr);
    bool pumped = true;
    // A pump from any thread other than the creator's returns false.
    std::thread([&] { pumped = w->pump_messages(); }).join();
    EXPECT_FALSE(pumped);
    EXPECT_TRUE(w->pump_messages());
}

TEST(HeadlessWindow, AnEmptySizeMakesNoWindow)
{
    scoped_env display("DISPLAY", std::nullopt);
    // A zero width makes a record with no surface at all, still tied to the creating thread, and
    // destroy on it is harmless.
    auto w = vx1::get_window_class("vx_icon").create_window({0, 528}, "t", nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->get_native_handle(), nullptr);
    EXPECT_EQ(w->get_window_handle(), nullptr);
    EXPECT_FALSE(w->is_valid());
    EXPECT_EQ(w->get_creator_thread_id(), static_cast<std::uint32_t>(::gettid()));
    w->destroy();
}

TEST(HeadlessWindow, TheScriptedUsersCloseBoxEndsTheRecordAtTheNextPump)
{
    scoped_env display("DISPLAY", std::nullopt);
    huedial_test::temp_folder folder;
    const std::string script = (folder / "close.txt").string();
    // The script, read from the file the variable names, waits one pass and then clicks the close
    // box.
    std::ofstream(script) << "wait 1\nclose\n";
    scoped_env play(VSTGUI::kEditorScriptVariable, script);

    auto w = vx1::get_window_class("vx_icon").create_window({300, 200}, "scripted", nullptr);
    auto* frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, 300, 200), nullptr);
    ASSERT_TRUE(frame->open(w->get_native_handle()));
    int passes = 0;
    // The loop of an editor dialog: messages, then the frame's idle.
    while (w->is_valid() && passes < 100) {
        EXPECT_TRUE(w->pump_messages());
        frame->idle();
        ++passes;
    }
    frame->close();
    EXPECT_EQ(passes, 3) << "wait, close, then the pump that ends the window";
    EXPECT_FALSE(w->is_valid());
    EXPECT_EQ(w->get_window_handle(), nullptr);
    EXPECT_NE(w->get_native_handle(), nullptr) << "the native handle outlives the close box";
    w->destroy();
    // Gone: the pause of an editor loop returns at once instead of waiting.
    vx1::wait_for_window_messages(*w, std::chrono::hours(1));
}

class X11Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // observer is a second connection to the display named by DISPLAY; without it every test
        // of this fixture is skipped.
        if (!observer.ok())
            GTEST_SKIP() << "no X server (scripts/test.sh starts Xvfb)";
    }

    // parent, when given, is an X window id cast to the handle type.
    std::shared_ptr<vx1::window> make(vx1::tSize size, const std::string& title,
                                      vx1::native_window_handle parent = nullptr)
    {
        return vx1::get_window_class("vx_icon").create_window(size, title, parent);
    }

    x_observer observer;
};

TEST_F(X11Window, ClientAreaOfTheAskedSizeCentredOnTheScreen)
{
    auto w = make({1024, 528}, "Vexmora - Huedial");
    ASSERT_TRUE(w->is_valid());
    const VSTGUI::LinuxNativeSurface& surface = surface_of(*w);
    ASSERT_NE(surface.x11_display, nullptr);
    ASSERT_NE(surface.x11_window, 0u);
    EXPECT_EQ(w->get_window_handle(), w->get_native_handle());
    EXPECT_EQ(surface.width, 1024);
    EXPECT_EQ(surface.height, 528);

    const auto geometry = observer.geometry(surface.x11_window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 1024);
    EXPECT_EQ(geometry->height, 528);
    // Centring uses integer halves of the spare space: on a 1280 x 1024 screen, x is (1280 - 1024)
    // / 2 = 128 and y is (1024 - 528) / 2 = 248.
    EXPECT_EQ(geometry->x, (observer.screen_width() - 1024) / 2);
    EXPECT_EQ(geometry->y, (observer.screen_height() - 528) / 2);
    // create_window returns with the window already mapped and focused, so no wait is needed
    // before these checks.
    EXPECT_TRUE(geometry->viewable) << "visible when create_window returns";
    EXPECT_EQ(observer.focus(), surface.x11_window);
}

TEST_F(X11Window, TitledFixedSizedAndAskingForTheCloseRequest)
{
    // The title's non-ASCII bytes must come back unchanged from _NET_WM_NAME.
    const std::string title = "Vexmora - Huedial \xc3\xa4\xe2\x82\xac"; // UTF-8 bytes kept
    auto w = make({640, 360}, title);
    const Window id = surface_of(*w).x11_window;
    EXPECT_EQ(observer.utf8_property(id, "_NET_WM_NAME"), title);
    EXPECT_TRUE(observer.has_protocol(id, "WM_DELETE_WINDOW"));

    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(observer.display(), id, &hints, &supplied));
    // Equal minimum and maximum sizes tell the window manager that the window cannot be resized.
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_EQ(hints.min_width, 640);
    EXPECT_EQ(hints.max_width, 640);
    EXPECT_EQ(hints.min_height, 360);
    EXPECT_EQ(hints.max_height, 360);
    EXPECT_TRUE(hints.flags & USPosition) << "the window manager keeps the centred place";
}

TEST_F(X11Window, TransientForTheParent)
{
    const Window parent = observer.make_window(100, 100, 400, 300);
    // The X window id passes through uintptr_t because the handle type is a pointer.
    auto w = make({320, 200}, "child", reinterpret_cast<vx1::native_window_handle>(std::uintptr_t{parent}));
    Window owner = 0;
    ASSERT_TRUE(XGetTransientForHint(observer.display(), surface_of(*w).x11_window, &owner));
    EXPECT_EQ(owner, parent);

    auto alone = make({320, 200}, "alone");
    // A window made without a parent carries no transient hint, so XGetTransientForHint fails.
    EXPECT_FALSE(XGetTransientForHint(observer.display(), surface_of(*alone).x11_window, &owner));
}

TEST_F(X11Window, AStaleParentCentresOnThePrimaryScreen)
{
    const Window parent = observer.make_window(0, 0, 50, 50);
    // The parent is destroyed before use; creation must still succeed, centring the window as if
    // there were no parent.
    observer.destroy_window(parent);
    auto w = make({400, 300}, "orphan", reinterpret_cast<vx1::native_window_handle>(std::uintptr_t{parent}));
    ASSERT_TRUE(w->is_valid());
    const auto geometry = observer.geometry(surface_of(*w).x11_window);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->x, (observer.screen_width() - 400) / 2);
}

TEST_F(X11Window, TheCloseBoxDestroysItAtTheNextPump)
{
    auto w = make({1024, 528}, "close me");
    const Window id = surface_of(*w).x11_window;
    // The delete request is sent the way a window manager sends it when the close box is clicked.
    observer.send_delete_window(id);

    bool pumped_elsewhere = true;
    // Only the creator thread may act on the request; from here the pump returns false and the
    // window stays valid.
    std::thread([&] { pumped_elsewhere = w->pump_messages(); }).join();
    EXPECT_FALSE(pumped_elsewhere);
    EXPECT_TRUE(w->is_valid()) << "another thread leaves the request waiting";

    // The creator's pump destroys the window: the window handle goes, the surface stays with its X
    // id set to 0, and the X window disappears shortly after.
    EXPECT_TRUE(w->pump_messages());
    EXPECT_FALSE(w->is_valid());
    EXPECT_EQ(w->get_window_handle(), nullptr);
    EXPECT_NE(w->get_native_handle(), nullptr);
    EXPECT_EQ(surface_of(*w).x11_window, 0u);
    EXPECT_TRUE(observer.gone_soon(id)) << "the X window is gone";
    // destroy and pump after the close are both harmless.
    w->destroy();
    EXPECT_TRUE(w->pump_messages());
}

TEST_F(X11Window, TheLoopsPauseEndsWhenAMessageArrives)
{
    auto w = make({200, 100}, "waiting");
    EXPECT_TRUE(w->pump_messages());
    // From another client while the window's thread waits.
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The 50 ms delay lets the main thread enter its wait before the message is sent.
        observer.send_delete_window(surface_of(*w).x11_window);
    });
    // The hour-long wait returns as soon as the close request arrives, and the next pump acts on
    // it.
    vx1::wait_for_window_messages(*w, std::chrono::hours(1));
    sender.join();
    EXPECT_TRUE(w->pump_messages());
    EXPECT_FALSE(w->is_valid()) << "what ended the pause was the close request";
}

TEST_F(X11Window, DestroyAndTheRecordsEndRemoveTheXWindow)
{
    auto w = make({200, 100}, "destroyed");
    const Window id = surface_of(*w).x11_window;
    w->destroy();
    EXPECT_FALSE(w->is_valid());
    EXPECT_TRUE(observer.gone_soon(id));

    Window kept = 0;
    {
        auto dropped = make({200, 100}, "dropped");
        kept = surface_of(*dropped).x11_window;
        ASSERT_TRUE(observer.geometry(kept));
    }
    EXPECT_TRUE(observer.gone_soon(kept));
}

TEST_F(X11Window, AWindowDestroyedBehindItsBackIsNoLongerValid)
{
    auto w = make({200, 100}, "killed");
    // Another client destroys the X window; the next pump notices, the record becomes invalid, and
    // destroy afterwards is harmless.
    observer.destroy_window(surface_of(*w).x11_window);
    EXPECT_TRUE(w->pump_messages());
    EXPECT_FALSE(w->is_valid());
    w->destroy();
}

TEST_F(X11Window, IconFromTheModulesImagesOfTheRightSize)
{
    auto w = make({200, 100}, "icon");
    // _NET_WM_ICON holds a width, a height, then width times height pixels for each image, so a
    // single 16 x 16 image gives 2 + 256 entries.
    const std::vector<unsigned long> icon =
        observer.cardinal_property(surface_of(*w).x11_window, "_NET_WM_ICON");
    // The test program carries a 16 and a 32 pixel image; its "32" image is
    // really 20 pixels wide and is left out.
    ASSERT_EQ(icon.size(), 2u + 16 * 16);
    EXPECT_EQ(icon[0], 16u);
    EXPECT_EQ(icon[1], 16u);
    EXPECT_EQ(icon[2], 0xff2080c0u) << "opaque pixel, straight ARGB";
    EXPECT_EQ(icon[2 + 16 * 16 - 1], 0x80ff0000u) << "half-transparent red stays unpremultiplied";
}

TEST(X11ErrorTrap, CountsTheErrorsOfItsConnectionSinceItWasSet)
{
    x_observer first, second;
    if (!first.ok() || !second.ok())
        GTEST_SKIP() << "no X server (scripts/test.sh starts Xvfb)";
    // A window made and then destroyed gives an id the server no longer knows, so each request on
    // it raises one error.
    const Window bogus = first.make_window(0, 0, 10, 10);
    first.destroy_window(bogus);

    vx1::posix::x11_error_trap outer(first.display());
    vx1::posix::x11_error_trap on_second(second.display());
    XWindowAttributes attributes{};
    // XGetWindowAttributes waits for the server's reply, so the error has already arrived when
    // caught() is read.
    XGetWindowAttributes(first.display(), bogus, &attributes);
    EXPECT_EQ(outer.caught(), 1);
    {
        vx1::posix::x11_error_trap inner(first.display());
        EXPECT_EQ(inner.caught(), 0) << "errors before it was set are not its own";
        XGetWindowAttributes(first.display(), bogus, &attributes);
        EXPECT_EQ(inner.caught(), 1);
    }
    // The error raised inside the inner scope counts for every trap on that connection, so outer
    // reaches 2.
    EXPECT_EQ(outer.caught(), 2) << "nested traps all see the error";
    EXPECT_EQ(on_second.caught(), 0) << "another connection's errors are not counted";
}

TEST(X11WindowMonitors, CentredOnTheParentsMonitorElseThePrimary)
{
    // A private 3000 x 1000 server is split into two monitors: LEFT, the primary, 1000 wide at x
    // 0, and RIGHT, 2000 wide at x 1000.
    window_test::private_xvfb server(3000, 1000);
    if (!server.ok())
        GTEST_SKIP() << "cannot start a private Xvfb";
    scoped_env display("DISPLAY", server.name());
    x_observer observer;
    ASSERT_TRUE(observer.ok());
    if (!observer.set_monitors({{"LEFT", 0, 0, 1000, 1000, true}, {"RIGHT", 1000, 0, 2000, 1000, false}}))
        GTEST_SKIP() << "the X server cannot set monitors";

    const Window parent = observer.make_window(1500, 100, 300, 200);
    auto on_right = vx1::get_window_class("vx_icon").create_window(
        {1024, 528}, "right", reinterpret_cast<vx1::native_window_handle>(std::uintptr_t{parent}));
    auto g = observer.geometry(surface_of(*on_right).x11_window);
    ASSERT_TRUE(g);
    // On RIGHT, x = 1000 + (2000 - 1024) / 2 = 1488 and y = (1000 - 528) / 2 = 236.
    EXPECT_EQ(g->x, 1000 + (2000 - 1024) / 2);
    EXPECT_EQ(g->y, (1000 - 528) / 2);

    // Wider than the primary monitor: a negative offset, truncated toward zero.
    auto on_primary = vx1::get_window_class("vx_icon").create_window({1025, 528}, "primary", nullptr);
    g = observer.geometry(surface_of(*on_primary).x11_window);
    ASSERT_TRUE(g);
    // (1000 - 1025) / 2 is -12.5, truncated to -12; below, (1000 - 1101) / 2 is -50.5, truncated
    // to -50.
    EXPECT_EQ(g->x, -12);
    EXPECT_EQ(g->y, 236);
    auto wider = vx1::get_window_class("vx_icon").create_window({1101, 528}, "wider", nullptr);
    g = observer.geometry(surface_of(*wider).x11_window);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->x, -50);
}

} // namespace
