// The toolbar inside the whole editor: its place above the column, its
// buttons acting on the effect through the frame, and its life as a
// parameter-change listener ending with the frame that holds it.
#include "editor/vx_plugin_toolbar.h"
#include "framework/parameter.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "tests/editor_view/editor_view_fixture.h"

namespace vx1::test {
namespace {

using namespace VSTGUI;

// Counts what reaches it; registered beside the toolbar.
struct counting_listener : iparameter_change_listener_v1 {
    void on_parameter_changed(std::shared_ptr<iparameter_v1>, bool) override { ++told; }
    int told = 0;
};

class toolbar_in_editor_test : public editor_view_test {
protected:
    void SetUp() override
    {
        editor_view_test::SetUp();
        CVSTGUITimer::setClockForTesting([this] { return now; });
    }

    void TearDown() override
    {
        editor_view_test::TearDown();
        CVSTGUITimer::setClockForTesting(nullptr);
    }

    // One idle of the editor after the toolbar's tick fell due.
    void idle_after_tick()
    {
        now += CVXPluginToolbar::tick_milliseconds + 1;
        view->idle();
    }

    void set_hue(float value)
    {
        std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter("Hue"))->set_float(value, true);
    }

    static bool delete_enabled(const CVXPluginToolbar* toolbar)
    {
        return toolbar->get_delete_button()->getMouseEnabled();
    }

    std::uint64_t now = 1000;
};

TEST_F(toolbar_in_editor_test, ToolbarSitsAboveTheColumnWithUndoAndRedoShown)
{
    open_editor();
    CVXPluginToolbar* toolbar = view->get_toolbar();
    ASSERT_NE(toolbar, nullptr);
    const CRect frame_size = view->get_frame()->getViewSize();
    const CCoord W = frame_size.getWidth();
    EXPECT_EQ(toolbar->getParentView(), view->get_frame());
    EXPECT_EQ(toolbar->getViewSize(), CRect(W - 494, 0, W, 64));
    EXPECT_EQ(view->get_column_scroller()->getViewSize().top, toolbar->getViewSize().bottom);

    // The rows lay out as in a toolbar of its own, undo leftmost of the right group.
    struct Case {
        const char* child;
        CView* view;
        CRect expected;
    } cases[] = {
        {"help", toolbar->get_help_button(), CRect(451, 5, 474, 27)},
        {"preset menu", toolbar->get_preset_menu(), CRect(20, 5, 205, 27)},
        {"undo", toolbar->get_undo_button(), CRect(343, 5, 366, 27)},
        {"redo", toolbar->get_redo_button(), CRect(370, 5, 393, 27)},
        {"bypass", toolbar->get_bypass_button(), CRect(451, 5, 474, 27)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.view, nullptr) << c.child;
        EXPECT_EQ(c.view->getViewSize(), c.expected) << c.child;
    }
    EXPECT_TRUE(toolbar->get_undo_button()->isVisible());
    EXPECT_TRUE(toolbar->get_redo_button()->isVisible());

    // It hears parameter changes: a change no longer matches the chosen preset.
    toolbar->update_delete_button(true);
    set_hue(30);
    EXPECT_FALSE(delete_enabled(toolbar));
}

TEST_F(toolbar_in_editor_test, BypassAndUndoClickedInTheEditorActOnTheEffect)
{
    open_editor();
    CVXPluginToolbar* toolbar = view->get_toolbar();
    idle_after_tick();
    CVXButton* bypass = toolbar->get_bypass_button();
    ASSERT_EQ(bypass->getValue(), 1.f) << "lit: the effect is active";

    Testing::click(view->get_frame(), centre_in_frame(bypass));
    EXPECT_TRUE(component->get_bypass());
    Testing::click(view->get_frame(), centre_in_frame(bypass));
    EXPECT_FALSE(component->get_bypass());

    // A change made elsewhere as one step; undo brings Hue and its slider back.
    component->push_undo_state(true);
    set_hue(30);
    component->push_undo_state(false);
    ASSERT_FLOAT_EQ(view->get_sliders()[0]->getValue(), 30.f);
    host->refreshes = 0;
    Testing::click(view->get_frame(), centre_in_frame(toolbar->get_undo_button()));
    EXPECT_FLOAT_EQ(value_of("Hue"), 100.f);
    EXPECT_FLOAT_EQ(view->get_sliders()[0]->getValue(), 100.f);
    EXPECT_GE(host->refreshes, 1) << "a new preview is asked for";
    Testing::click(view->get_frame(), centre_in_frame(toolbar->get_redo_button()));
    EXPECT_FLOAT_EQ(value_of("Hue"), 30.f);

    // Bypass switched on by undo shows at the next tick.
    component->push_undo_state(true);
    component->set_bypass(true);
    component->push_undo_state(false);
    component->undo();
    component->redo();
    idle_after_tick();
    EXPECT_EQ(bypass->getValue(), 0.f);
}

TEST_F(toolbar_in_editor_test, CloseButtonRevertsAndEndsTheEditor)
{
    open_editor();
    set_hue(30);
    Testing::click(view->get_frame(), centre_in_frame(view->get_toolbar()->get_close_button()));
    EXPECT_FLOAT_EQ(value_of("Hue"), 100.f) << "back to the state the editor opened with";
    EXPECT_FALSE(view->is_open());
    // As the host adapter ends its loop.
    view->close();
    EXPECT_EQ(view->get_frame(), nullptr);
    set_hue(50);
}

TEST_F(toolbar_in_editor_test, AfterCloseAParameterChangeReachesNobody)
{
    open_editor();
    counting_listener other;
    view->add_parameter_change_listener(&other);
    // Held beyond the frame only so that the test can look at it afterwards.
    const SharedPointer<CVXPluginToolbar> toolbar = view->get_toolbar();
    set_hue(30);
    ASSERT_EQ(other.told, 1);

    view->close();
    EXPECT_EQ(view->get_toolbar(), nullptr);
    toolbar->update_delete_button(true);
    set_hue(40);
    view->on_parameter_changed(parameter("Hue"), true);
    EXPECT_TRUE(delete_enabled(toolbar));
    EXPECT_EQ(other.told, 1);
}

TEST_F(toolbar_in_editor_test, FramesGoneWithoutHoldingTheToolbarLeaveNoListenerBehind)
{
    // Under the address sanitizer a change told to a destroyed toolbar
    // would be a use after free.
    open_editor();
    ASSERT_NE(view->get_toolbar(), nullptr);
    view->create_content();
    set_hue(30);
    view->close();
    set_hue(40);
    view->on_parameter_changed(parameter("Hue"), true);
    view->refresh_all_parameters(true);
    EXPECT_FALSE(view->is_open());
}

TEST_F(toolbar_in_editor_test, RebuiltContentTellsOnlyTheNewToolbar)
{
    open_editor();
    const SharedPointer<CVXPluginToolbar> old_toolbar = view->get_toolbar();

    // The content built again while the view stays open replaces the frame.
    view->create_content();
    CVXPluginToolbar* new_toolbar = view->get_toolbar();
    ASSERT_NE(new_toolbar, nullptr);
    ASSERT_NE(new_toolbar, old_toolbar.get());
    ASSERT_TRUE(view->is_open());

    old_toolbar->update_delete_button(true);
    new_toolbar->update_delete_button(true);
    set_hue(25);
    EXPECT_TRUE(delete_enabled(old_toolbar)) << "the toolbar of the closed frame is not told";
    EXPECT_FALSE(delete_enabled(new_toolbar));
}

} // namespace
} // namespace vx1::test
