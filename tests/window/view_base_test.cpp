// The view base cview_v1: its preferred size, opening and closing in a popup
// window, its listeners and the undo steps of control gestures. The window is
// the offscreen one (no display) unless a test needs a real X server.
#include "framework/debug_output.h"
#include "framework/parameter.h"
#include "framework/test_support.h"
#include "framework/view_base.h"
#include "framework/window.h"
#include "platform/vstgui/ccontrol.h"
#include "private_xvfb.h"
#include "support/scoped_env.h"
#include "x_observer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using huedial_test::scoped_env;
using vx1::test::test_component;

// Records what the base calls on the view it builds.
class probe_view : public vx1::cview_v1 {
public:
    using cview_v1::cview_v1;

    // Counts each call so tests can check how often open built the content; reopening after a
    // close builds it again.
    void create_content() override { ++contents; }
    // Records the id and notify flag of each presented parameter in call order, with invalid_id
    // for a null parameter, then hands on to the base so the view's listeners are still told.
    void on_parameter_changed(std::shared_ptr<vx1::iparameter_v1> parameter, bool notify) override
    {
        presented.emplace_back(parameter ? parameter->get_id() : vx1::invalid_id, notify);
        cview_v1::on_parameter_changed(std::move(parameter), notify);
    }

    int contents = 0;
    std::vector<std::pair<vx1::id_t, bool>> presented;
};

// Listener that records what it is told; during runs after each recording, so a test can change
// the listener set in the middle of a telling.
class recording_listener : public vx1::iparameter_change_listener_v1 {
public:
    void on_parameter_changed(std::shared_ptr<vx1::iparameter_v1> parameter, bool notify) override
    {
        heard.emplace_back(parameter ? parameter->get_name() : "", notify);
        if (during)
            during();
    }

    std::vector<std::pair<std::string, bool>> heard;
    std::function<void()> during;
};

// A host that knows the editor's parent window.
class parent_host : public vx1::test::recording_host {
public:
    using recording_host::recording_host;
    // Gives the view the host's parent window and succeeds only once a test has set parent, so
    // with a null parent the view falls back to the primary monitor.
    bool get_parent_window(vx1::native_window_handle& out) override
    {
        out = parent;
        return parent != nullptr;
    }
    vx1::native_window_handle parent = nullptr;
};

// A component with its host and a probe view that is its current view; the
// windows are offscreen.
struct view_fixture {
    // The view holds the component, which holds the host, and set_view makes the view the
    // component's current one, so parameter changes and undo reach it. The no_display member is
    // declared first, so DISPLAY is already unset when these run and is restored only after all of
    // them are destroyed.
    view_fixture()
    {
        component = std::make_shared<test_component>();
        host = std::make_shared<parent_host>(component);
        component->attach_host(host);
        view = std::make_shared<probe_view>(component);
        component->set_view(view);
    }

    // The default 1024 x 528 is the smallest preferred size, the one the table below gives for
    // small screens.
    std::shared_ptr<vx1::window> make_window(vx1::tSize size = {1024, 528})
    {
        return vx1::get_window_class("vx_icon").create_window(size, "Vexmora - Huedial", nullptr);
    }

    std::shared_ptr<vx1::cparameter_continuous_v1> angle()
    {
        return component->parameter<vx1::cparameter_continuous_v1>("Angle");
    }

    scoped_env no_display{"DISPLAY", std::nullopt};
    std::shared_ptr<test_component> component;
    std::shared_ptr<parent_host> host;
    std::shared_ptr<probe_view> view;
};

// Debug lines written while it lives.
struct debug_lines {
    // Installs a sink that collects every debug line; the destructor removes it, so the sink that
    // captures this never outlives the object.
    debug_lines()
    {
        vx1::set_debug_output_sink_for_tests([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~debug_lines() { vx1::set_debug_output_sink_for_tests({}); }
    std::vector<std::string> lines;
};

// The table shows the rule. Width is 90% of the screen width, truncated, never under 1024 and with
// no upper cap: 1138 gives 1024.2, so 1024; 1139 gives 1025.1, so 1025; 3840 gives 3456. Height
// stays 528 while the width is under 1280 (1422 gives 1279) and grows with the width from 1280 on.
// It never exceeds 90% of the screen height: 1423 x 700 gives 630 and 3840 x 1600 gives 1440. A 0
// x 0 screen gives the minimum.
TEST(ViewBasePreferredSize, FromTheMonitorSize)
{
    struct size_case {
        std::int32_t screen_width, screen_height;
        std::int32_t width, height;
    };
    const size_case cases[] = {
        {800, 600, 1024, 528},     {1138, 900, 1024, 528},    {1139, 900, 1025, 528},
        {1280, 720, 1152, 528},    {1422, 2000, 1279, 528},   {1423, 2000, 1280, 684},
        {1423, 700, 1280, 630},    {1440, 900, 1296, 692},    {1920, 1080, 1728, 923},
        {3840, 1600, 3456, 1440},  {0, 0, 1024, 528},
    };
    for (const size_case& c : cases) {
        const vx1::tSize size = vx1::preferred_view_size(c.screen_width, c.screen_height);
        EXPECT_EQ(size.width, c.width) << c.screen_width << " x " << c.screen_height;
        EXPECT_EQ(size.height, c.height) << c.screen_width << " x " << c.screen_height;
    }
}

// The component is gone before the view is made, so the view gets only an expired weak_ptr. With
// DISPLAY unset the screen comes from the environment variable, and 1920 x 1080 gives 1728 x 923,
// as in the table above.
TEST(ViewBasePreferredSize, AsksTheUtilitiesForThePrimaryScreenWithoutAComponent)
{
    scoped_env no_display("DISPLAY", std::nullopt);
    scoped_env screen("HUEDIAL_HEADLESS_SCREEN_SIZE", "1920x1080");
    std::weak_ptr<vx1::icomponent_v1> gone;
    {
        auto component = std::make_shared<test_component>();
        gone = component;
    }
    probe_view view(gone);
    const vx1::tSize size = view.get_preferred_size();
    EXPECT_EQ(size.width, 1728);
    EXPECT_EQ(size.height, 923);
}

TEST(ViewBasePreferredSize, UsesTheMonitorOfTheHostsParentWindow)
{
    window_test::private_xvfb server(3000, 1000);
    if (!server.ok())
        GTEST_SKIP() << "cannot start a private Xvfb";
    scoped_env display("DISPLAY", server.name());
    window_test::x_observer observer;
    ASSERT_TRUE(observer.ok());
    // LEFT is primary and 1000 wide, RIGHT starts at x 1000 and is 2000 x 1000; a server that
    // cannot set monitors skips the test rather than failing it.
    if (!observer.set_monitors({{"LEFT", 0, 0, 1000, 1000, true}, {"RIGHT", 1000, 0, 2000, 1000, false}}))
        GTEST_SKIP() << "the X server cannot set monitors";

    auto component = std::make_shared<test_component>();
    auto host = std::make_shared<parent_host>(component);
    component->attach_host(host);
    probe_view view(component);
    vx1::tSize size = view.get_preferred_size();
    EXPECT_EQ(size.width, 1024) << "no parent: the primary monitor, 1000 pixels wide";
    EXPECT_EQ(size.height, 528);

    // The parent sits at x 1500 on RIGHT, so its monitor is 2000 x 1000: 90% gives 1800 x 900, and
    // the height is at the 90% cap. The X window id travels through the pointer-typed handle via
    // uintptr_t.
    host->parent = reinterpret_cast<vx1::native_window_handle>(std::uintptr_t{observer.make_window(1500, 100, 300, 200)});
    size = view.get_preferred_size();
    EXPECT_EQ(size.width, 1800);
    EXPECT_EQ(size.height, 900);
}

TEST(ViewBase, AnswersItsClassName)
{
    view_fixture fx;
    void* out = nullptr;
    // A known name gives the cview_v1 subobject; an unknown one answers false and sets out back to
    // null, as the check after the second call shows.
    EXPECT_TRUE(fx.view->query_interface("cview_v1", &out));
    EXPECT_EQ(out, static_cast<vx1::cview_v1*>(fx.view.get()));
    EXPECT_FALSE(fx.view->query_interface("iview_v1", &out));
    EXPECT_EQ(out, nullptr);
}

TEST(ViewBase, OpenBuildsPresentsAndStartsAFreshHistory)
{
    view_fixture fx;
    fx.angle()->set_float(90.f, false);
    // Angle is set with notify false while the view is closed, so 90 is the state that opening
    // snapshots.
    fx.component->push_undo_state(true); // no view open: nothing is recorded
    ASSERT_FALSE(fx.view->is_open());
    // Drops anything presented before opening, so the checks see only what open presents.
    fx.view->presented.clear();

    auto window = fx.make_window();
    ASSERT_TRUE(fx.view->open(window));
    EXPECT_TRUE(fx.view->is_open());
    EXPECT_EQ(fx.view->contents, 1);
    // open presents every parameter once, in index order, with notify false.
    ASSERT_EQ(fx.view->presented.size(), static_cast<std::size_t>(fx.component->get_parameter_count()));
    for (int i = 0; i < fx.component->get_parameter_count(); ++i) {
        EXPECT_EQ(fx.view->presented[i].first, fx.component->get_parameter_by_index(i)->get_id());
        EXPECT_FALSE(fx.view->presented[i].second);
    }

    // The state at opening is the snapshot, and there is nothing to undo.
    fx.angle()->set_float(180.f, false);
    // Nothing has been recorded since opening, so undo leaves 180; revert_to_snapshot goes back to
    // 90, the state at open.
    fx.component->undo();
    EXPECT_EQ(fx.angle()->get_float(), 180.f);
    ASSERT_TRUE(fx.component->revert_to_snapshot());
    EXPECT_EQ(fx.angle()->get_float(), 90.f);
}

TEST(ViewBase, OpenRefusesAnOpenViewAndAWindowWithoutHandle)
{
    view_fixture fx;
    debug_lines debug;
    // Each of the three refusals in this test writes the same debug line, hence the three equal
    // lines checked below; none of them builds content.
    EXPECT_FALSE(fx.view->open(nullptr));
    EXPECT_FALSE(fx.view->open(fx.make_window({0, 0}))) << "a window that was never made";
    EXPECT_EQ(fx.view->contents, 0);

    auto first = fx.make_window();
    ASSERT_TRUE(fx.view->open(first));
    auto second = fx.make_window();
    EXPECT_FALSE(fx.view->open(second));
    EXPECT_EQ(fx.view->contents, 1);
    EXPECT_EQ(debug.lines, std::vector<std::string>(3, "Cannot open GUI window."));

    // Destroying an unrelated window must leave the view's own window alone.
    second->destroy();
    EXPECT_TRUE(fx.view->is_open()) << "the view still lives in its first window";
}

TEST(ViewBase, ClosedAsSoonAsTheWindowIsGoneThenReopened)
{
    view_fixture fx;
    auto window = fx.make_window();
    ASSERT_TRUE(fx.view->open(window));
    // The view notices the destruction at once, without a close call, and the later close must
    // then be harmless.
    window->destroy(); // the user's close box
    EXPECT_FALSE(fx.view->is_open()) << "before close is called";
    fx.view->close();
    EXPECT_FALSE(fx.view->is_open());

    auto again = fx.make_window();
    ASSERT_TRUE(fx.view->open(again));
    EXPECT_EQ(fx.view->contents, 2);
    fx.view->close();
    // close destroys the native window, yet the record keeps its native handle.
    EXPECT_FALSE(again->is_valid()) << "close destroys the native window";
    EXPECT_NE(again->get_native_handle(), nullptr) << "the record is kept";
}

TEST(ViewBase, DestroyingAnOpenViewDestroysItsWindow)
{
    view_fixture fx;
    auto window = fx.make_window();
    ASSERT_TRUE(fx.view->open(window));
    // The component's reference goes first, so resetting fx.view destroys the view while it is
    // still open.
    fx.component->set_view(nullptr);
    fx.view.reset();
    EXPECT_FALSE(window->is_valid());
}

TEST(ViewBase, IdlePumpsOnlyOnTheWindowsThread)
{
    view_fixture fx;
    EXPECT_FALSE(fx.view->idle()) << "no window";
    ASSERT_TRUE(fx.view->open(fx.make_window()));
    EXPECT_TRUE(fx.view->idle());
    bool elsewhere = true;
    // idle pumps the window's messages, which only the creating thread may do, so from another
    // thread it returns false.
    std::thread([&] { elsewhere = fx.view->idle(); }).join();
    EXPECT_FALSE(elsewhere);
}

TEST(ViewBaseListeners, EachOnceWhileOpenAndForgottenAtClose)
{
    view_fixture fx;
    recording_listener a, b;
    fx.view->add_parameter_change_listener(&a);
    // Adding the same listener twice still tells it only once per change.
    fx.view->add_parameter_change_listener(&a);
    fx.view->add_parameter_change_listener(&b);
    fx.angle()->set_float(10.f, true);
    EXPECT_TRUE(a.heard.empty()) << "a closed view tells nobody";

    ASSERT_TRUE(fx.view->open(fx.make_window()));
    a.heard.clear();
    b.heard.clear();
    fx.angle()->set_float(20.f, true);
    EXPECT_EQ(a.heard, (std::vector<std::pair<std::string, bool>>{{"Angle", true}}));
    EXPECT_EQ(b.heard, (std::vector<std::pair<std::string, bool>>{{"Angle", true}}));

    fx.view->remove_parameter_change_listener(&b);
    fx.view->remove_parameter_change_listener(&b); // not there any more: ignored
    // A change with notify false still reaches the listeners, and they receive false.
    fx.angle()->set_float(30.f, false);
    EXPECT_EQ(a.heard.size(), 2u);
    EXPECT_EQ(a.heard.back().second, false);
    EXPECT_EQ(b.heard.size(), 1u);

    // close clears the set, so a reopened view tells no one until listeners are added again.
    fx.view->close();
    ASSERT_TRUE(fx.view->open(fx.make_window()));
    a.heard.clear();
    fx.angle()->set_float(40.f, true);
    EXPECT_TRUE(a.heard.empty()) << "close forgot the listeners";
}

TEST(ViewBaseListeners, RefreshPresentsEveryParameterInOrder)
{
    view_fixture fx;
    recording_listener a;
    ASSERT_TRUE(fx.view->open(fx.make_window()));
    fx.view->add_parameter_change_listener(&a);
    // refresh_all_parameters tells each listener about every parameter in index order, with the
    // notify flag it was given.
    fx.view->refresh_all_parameters(true);
    std::vector<std::pair<std::string, bool>> expected;
    for (int i = 0; i < fx.component->get_parameter_count(); ++i)
        expected.emplace_back(fx.component->get_parameter_by_index(i)->get_name(), true);
    EXPECT_EQ(a.heard, expected);
}

TEST(ViewBaseListeners, ChangesToTheSetDuringATellingAreSafe)
{
    view_fixture fx;
    ASSERT_TRUE(fx.view->open(fx.make_window()));
    recording_listener first, second, added;
    // Whichever comes first takes the other out and brings a new one in.
    first.during = [&] {
        fx.view->remove_parameter_change_listener(&second);
        fx.view->add_parameter_change_listener(&added);
    };
    second.during = [&] {
        fx.view->remove_parameter_change_listener(&first);
        fx.view->add_parameter_change_listener(&added);
    };
    fx.view->add_parameter_change_listener(&first);
    fx.view->add_parameter_change_listener(&second);
    // The order of telling is not fixed, so both listeners behave alike: whichever is told first
    // removes the other, which is then skipped, and adds a third that is told only from the next
    // change on.
    fx.angle()->set_float(50.f, true);
    EXPECT_EQ(first.heard.size() + second.heard.size(), 1u) << "the one taken out is not told";
    EXPECT_TRUE(added.heard.empty()) << "one added meanwhile waits for the next change";
    fx.angle()->set_float(60.f, true);
    EXPECT_EQ(added.heard.size(), 1u);
}

// A control of the toolkit, as the editor makes them: the view is its listener.
struct control_holder {
    control_holder(vx1::cview_v1* listener, std::int32_t tag)
        : control(new VSTGUI::CControl(VSTGUI::CRect(0, 0, 10, 10), listener, tag))
    {
    }
    ~control_holder() { control->forget(); }
    VSTGUI::CControl* control;
};

TEST(ViewBaseGestures, OneGestureIsOneUndoStep)
{
    view_fixture fx;
    ASSERT_TRUE(fx.view->open(fx.make_window()));
    // The control's tag is the parameter's id, which is how the view ties the gesture to Angle.
    control_holder slider(fx.view.get(), static_cast<std::int32_t>(fx.angle()->get_id()));

    // beginEdit and endEdit bracket a gesture; all changes between them become a single undo step.
    slider.control->beginEdit();
    EXPECT_TRUE(fx.view->is_editing());
    fx.angle()->set_float(100.f, false);
    fx.angle()->set_float(120.f, false);
    slider.control->endEdit();
    EXPECT_FALSE(fx.view->is_editing());

    slider.control->beginEdit();
    fx.angle()->set_float(200.f, false);
    slider.control->endEdit();

    // Two gestures give two steps: undo goes from 200 to 120, then from 120 to 0, the starting
    // value; redo returns to 120.
    fx.component->undo();
    EXPECT_EQ(fx.angle()->get_float(), 120.f) << "the state after the first gesture";
    fx.component->undo();
    EXPECT_EQ(fx.angle()->get_float(), 0.f) << "the state before it";
    fx.component->redo();
    EXPECT_EQ(fx.angle()->get_float(), 120.f);
}

TEST(ViewBaseGestures, AControlOfNoParameterOnlyMarksTheGesture)
{
    view_fixture fx;
    ASSERT_TRUE(fx.view->open(fx.make_window()));
    const int before = fx.component->history_current();
    // Tag -1 matches no parameter, so the gesture is marked but the history's current and top
    // positions stay where they were.
    control_holder button(fx.view.get(), -1);
    button.control->beginEdit();
    EXPECT_TRUE(fx.view->is_editing());
    button.control->endEdit();
    EXPECT_FALSE(fx.view->is_editing());
    EXPECT_EQ(fx.component->history_current(), before);
    EXPECT_EQ(fx.component->history_top(), before);
}

TEST(ViewBaseGestures, AComponentThatIsGoneOnlyMarksTheGesture)
{
    scoped_env no_display("DISPLAY", std::nullopt);
    std::shared_ptr<probe_view> view;
    {
        auto component = std::make_shared<test_component>();
        component->attach_host(std::make_shared<vx1::test::recording_host>(component));
        // When the block ends the test's pointer to the component goes and the view is left with a
        // component that is gone; the control still uses Angle's id, derived from its name.
        view = std::make_shared<probe_view>(component);
    }
    control_holder control(view.get(), static_cast<std::int32_t>(vx1::id_from_name("Angle")));
    control.control->beginEdit();
    EXPECT_TRUE(view->is_editing());
    control.control->endEdit();
    EXPECT_FALSE(view->is_editing());
    // With no component there is nothing to present.
    view->refresh_all_parameters(true);
    EXPECT_TRUE(view->presented.empty());
}

} // namespace
