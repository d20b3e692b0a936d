// The editor's road on a real X server: a view opened in a 1024 x 528 popup
// window draws its toolkit frame there (read back from the server), a real
// click reaches a control and becomes an undo step, and the window manager's
// close request closes the view.
#include "framework/parameter.h"
#include "framework/test_support.h"
#include "framework/view_base.h"
#include "framework/window.h"
#include "platform/vstgui/ccontrol.h"
#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/cframe.h"
#include "platform/vstgui/linux_native_surface.h"
#include "x_observer.h"

#include "framework/posix/process_launch.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) clash with its names.
#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace VSTGUI;

// The test reads these exact colours back from the server as pixels, so the three must differ.
const CColor editor_grey(47, 47, 47, 255);
const CColor swatch_off(200, 40, 40, 255);
const CColor swatch_on(40, 200, 40, 255);

// A control that switches between 0 and 1 on every left click, as one gesture.
class swatch : public CControl {
public:
    using CControl::CControl;

    // Fills its whole rectangle in its state's colour, so one pixel inside tells its value;
    // setDirty(false) marks it drawn.
    void draw(CDrawContext* context) override
    {
        context->setFillColor(getValue() > 0.5f ? swatch_on : swatch_off);
        context->drawRect(getViewSize(), kDrawFilled);
        setDirty(false);
    }

    // beginEdit and endEdit bracket the change so the host sees one gesture, which the test undoes
    // in one step; invalid() asks for a redraw, and the result declines move and up events.
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        if (!buttons.isLeftButton())
            return kMouseEventNotHandled;
        beginEdit();
        // Toggles: a value above 0.5 becomes 0, anything else becomes 1.
        setValue(getValue() > 0.5f ? 0.f : 1.f);
        valueChanged();
        endEdit();
        invalid();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    CLASS_METHODS(swatch, CControl)
};

// An editor in miniature: a frame on the window's native handle with one
// swatch bound to "Enabled".
class swatch_view : public vx1::cview_v1 {
public:
    using cview_v1::cview_v1;

    void create_content() override
    {
        // Here the window's native handle is a LinuxNativeSurface, whose size sets the frame's
        // size.
        const auto* surface = static_cast<const LinuxNativeSurface*>(window_->get_native_handle());
        frame = new CFrame(CRect(0, 0, surface->width, surface->height), nullptr);
        // When the frame cannot open on the surface, it is closed and frame is left null, which
        // the test checks.
        if (!frame->open(window_->get_native_handle())) {
            frame->close();
            frame = nullptr;
            return;
        }
        frame->setBackgroundColor(editor_grey);
        const auto component = component_.lock();
        // The control's tag is the Enabled parameter's id, which valueChanged uses to find the
        // parameter again.
        const auto tag = static_cast<std::int32_t>(vx1::id_from_name("Enabled"));
        // Spans x 100 to 300 and y 100 to 200; this view listens for its changes, and the test
        // samples pixels inside it and at its edges.
        control = new swatch(CRect(100, 100, 300, 200), this, tag);
        frame->addView(control);
    }

    bool idle() override
    {
        // Returns false whenever the base idle does, for example when called off the window's
        // thread, as the test checks.
        if (!cview_v1::idle())
            return false;
        if (frame)
            frame->idle();
        return true;
    }

    void close() override
    {
        // Nulling both pointers after closing the frame makes a second close, from the destructor
        // or the test, do nothing here.
        if (frame) {
            frame->close();
            frame = nullptr;
            control = nullptr;
        }
        cview_v1::close();
    }

    ~swatch_view() override { swatch_view::close(); }

    void valueChanged(CControl* changed) override
    {
        // Maps the control back through its tag: only a boolean parameter is set, true when the
        // value is above 0.5.
        if (const auto component = component_.lock())
            if (auto enabled = std::dynamic_pointer_cast<vx1::cparameter_boolean_v1>(
                    component->get_parameter_by_id(static_cast<vx1::id_t>(changed->getTag()))))
                enabled->set_bool(changed->getValue() > 0.5f, false);
    }

    CFrame* frame = nullptr;
    swatch* control = nullptr;
};

// Runs the editor loop's idle until done() or the time-out.
bool idle_until(vx1::cview_v1& view, const std::function<bool()>& done)
{
    // Polls every 5 ms for up to ten seconds, calling idle before each check so drawing and
    // messages are processed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        view.idle();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::uint32_t rgb(const CColor& c)
{
    // Packs the colour as 0xRRGGBB; for example, 200, 40, 40 gives 0xC82828, which must equal the
    // observer's pixel value.
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

TEST(RealWindow, OpensDrawsTakesAClickAndClosesThroughTheWindowManager)
{
    window_test::x_observer observer;
    if (!observer.ok())
        GTEST_SKIP() << "no X server (scripts/test.sh starts Xvfb)";

    auto component = std::make_shared<vx1::test::test_component>();
    component->attach_host(std::make_shared<vx1::test::recording_host>(component));
    auto view = std::make_shared<swatch_view>(component);
    component->set_view(view);
    auto enabled = component->parameter<vx1::cparameter_boolean_v1>("Enabled");
    // Starts false, so the swatch first draws in its off colour.
    enabled->set_bool(false, false);

    // The adapters' calling order.
    auto window = vx1::get_window_class("vx_icon").create_window({1024, 528}, "Vexmora - Huedial", nullptr);
    ASSERT_TRUE(view->open(window));
    window->show();
    ASSERT_TRUE(view->is_open());
    ASSERT_NE(view->frame, nullptr) << "the frame opened on the real window";
    const Window id = static_cast<const LinuxNativeSurface*>(window->get_native_handle())->x11_window;

    const auto geometry = observer.geometry(id);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->width, 1024);
    EXPECT_EQ(geometry->height, 528);
    // The server must see the window centred on its screen by integer division.
    EXPECT_EQ(geometry->x, (observer.screen_width() - 1024) / 2);
    EXPECT_EQ(geometry->y, (observer.screen_height() - 528) / 2);

    Display* own = static_cast<Display*>(static_cast<const LinuxNativeSurface*>(window->get_native_handle())->x11_display);
    auto shown = [&] {
        // XSync flushes the view's own connection, so the observer's read includes its drawing.
        XSync(own, False);
        return observer.pixels(id, 1024, 528);
    };
    // Row-major index into the 1024-wide image; at() checks bounds instead of reading past an
    // empty result.
    auto at = [](const std::vector<std::uint32_t>& p, int x, int y) { return p.at(y * 1024 + x); };
    ASSERT_TRUE(idle_until(*view, [&] {
        const auto p = shown();
        return !p.empty() && at(p, 150, 150) == rgb(swatch_off);
    })) << "the frame's drawing reaches the X server";
    auto pixels = shown();
    EXPECT_EQ(at(pixels, 0, 0), rgb(editor_grey));
    EXPECT_EQ(at(pixels, 1023, 527), rgb(editor_grey));
    // Samples both sides of each swatch edge: 99 and 300 lie outside, 100 and 299 inside, so the
    // right and bottom edges are exclusive.
    EXPECT_EQ(at(pixels, 99, 150), rgb(editor_grey));
    EXPECT_EQ(at(pixels, 100, 100), rgb(swatch_off));
    EXPECT_EQ(at(pixels, 299, 199), rgb(swatch_off));
    EXPECT_EQ(at(pixels, 300, 150), rgb(editor_grey));

    bool idled_elsewhere = true;
    std::thread([&] { idled_elsewhere = view->idle(); }).join();
    EXPECT_FALSE(idled_elsewhere) << "messages are pumped on the window's thread only";

    // A click as the user makes it: through the server's pointer.
    if (!vx1::posix::find_program("xdotool").empty()) {
        // 200, 150 from the window's origin lies inside the swatch.
        const std::string x = std::to_string(geometry->x + 200), y = std::to_string(geometry->y + 150);
        // --sync waits for the pointer to arrive before the click.
        ASSERT_EQ(vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", x, y, "click", "1"}), 0);
        ASSERT_TRUE(idle_until(*view, [&] { return at(shown(), 150, 150) == rgb(swatch_on); }))
            << "the click reached the control, which redrew";
        EXPECT_TRUE(enabled->get_bool());
        component->undo();
        EXPECT_FALSE(enabled->get_bool()) << "the click's gesture is one undo step";
    }

    // A WM_DELETE_WINDOW request, as a window manager sends it.
    observer.send_delete_window(id);
    ASSERT_TRUE(idle_until(*view, [&] { return !view->is_open(); })) << "the close request closes the view";
    EXPECT_FALSE(window->is_valid());
    EXPECT_TRUE(observer.gone_soon(id)) << "the X window is gone";
    // clear_content and close must still work on a window that is already gone, and close leaves
    // frame null.
    window->clear_content();
    view->close();
    EXPECT_EQ(view->frame, nullptr);
}

} // namespace
