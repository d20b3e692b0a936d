// The editor's layout, its controls bound to the effect's parameters, its
// idle work and its closing.
#include <algorithm>
#include <cmath>
#include <string>

#include "editor/vx_button.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "editor/vx_progress_bar.h"
#include "editor/vx_rounded_grey_slider.h"
#include "framework/parameter.h"
#include "platform/vstgui/testing/frame_probe.h"
#include "tests/editor_view/editor_view_fixture.h"
#include "tests/support/scoped_env.h"
#include "theme/effect/vault.h"

namespace vx1::test {
namespace {

using namespace VSTGUI;

std::string tooltip_of(CView* view)
{
    // Returns an empty string when the view has no tooltip attribute.
    std::uint32_t size = 0;
    if (!view->getAttributeSize(kCViewTooltipAttribute, size))
        return {};
    std::string text(size, '\0');
    view->getAttribute(kCViewTooltipAttribute, size, text.data(), size);
    // The stored attribute can end in NUL bytes, and these are stripped so comparisons match plain
    // text.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

TEST_F(editor_view_test, PanelElementsLandOnTheirRectanglesWithTheShippedImages)
{
    open_editor();
    auto* sliders = &view->get_sliders();
    // The cases below read the sliders as Hue, Chroma and Luminance in that order.
    ASSERT_EQ(sliders->size(), 3u);
    struct Case {
        const char* element;
        CView* view;
        CRect expected;
    } cases[] = {
        {"theme menu", view->get_theme_menu(), CRect(56, 40, 396, 63)},
        {"theme name field", view->get_theme_name_field(), CRect(56, 40, 372, 63)},
        {"import button", view->get_import_button(), CRect(402, 40, 426, 62)},
        {"progress bar", view->get_progress_bar(), CRect(56, 70, 396, 77)},
        {"update notice", view->get_update_notice(), CRect(56, 70, 396, 84)},
        {"wheel pad", view->get_wheel_pad(), CRect(71, 108, 411, 448)},
        {"Hue row", (*sliders)[0], CRect(71, 488, 411, 526)},
        {"Chroma row", (*sliders)[1], CRect(71, 548, 411, 586)},
        {"Luminance row", (*sliders)[2], CRect(71, 608, 411, 646)},
    };
    // ASSERT_NE ends the test at the first element that does not exist, so no null view is
    // dereferenced.
    for (const Case& c : cases) {
        ASSERT_NE(c.view, nullptr) << c.element;
        EXPECT_EQ(c.view->getViewSize(), c.expected) << c.element;
    }

    // Around the panel: the preview left, the column right under the toolbar's place.
    const CRect frame_size = view->get_frame()->getViewSize();
    const CCoord W = frame_size.getWidth(), H = frame_size.getHeight();
    // The column is 494 wide at the right edge and starts at y 64. The preview fills the rest of
    // the width.
    EXPECT_EQ(view->get_preview_scroller()->getViewSize(), CRect(0, 0, W - 494, H));
    EXPECT_EQ(view->get_column_scroller()->getViewSize(), CRect(W - 494, 64, W, H));
    // The container is at least 760 high. With a frame 768 high the visible column is 704, so the
    // 760 container scrolls. With a frame 1080 high the container grows to 1016 and does not
    // scroll.
    EXPECT_EQ(view->get_column_scroller()->getContainerSize(), CRect(0, 0, 494, std::max<CCoord>(760, H - 64)));
    EXPECT_EQ(view->get_column_scroller()->getScrollbarWidth(), 12);

    // Tags, texts and the handle's travel.
    EXPECT_EQ(view->get_theme_menu()->getTag(), static_cast<std::int32_t>(id_from_name("Theme UID")));
    // The import button's tag is a fixed constant, not a parameter id.
    EXPECT_EQ(view->get_import_button()->getTag(), 0x6C6F6164);
    EXPECT_EQ((*sliders)[0]->getTag(), static_cast<std::int32_t>(id_from_name("Hue")));
    EXPECT_EQ((*sliders)[2]->getTag(), static_cast<std::int32_t>(id_from_name("Luminance")));
    EXPECT_EQ(view->get_wheel_pad()->get_angle_tag(), id_from_name("Angle"));
    EXPECT_EQ(view->get_update_notice()->getText(), "The Theme list has been updated.");
    EXPECT_FALSE(view->get_progress_bar()->isVisible());
    // Alt is the default-value modifier, which AltClickOnASliderRestoresItsDefault relies on.
    EXPECT_EQ(CControl::kDefaultValueModifier, kAlt);
    for (CControl* slider : *sliders) {
        EXPECT_EQ(slider->getMin(), 0.f);
        EXPECT_EQ(slider->getMax(), 200.f);
        EXPECT_EQ(slider->getDefaultValue(), 100.f);
    }
}

// The right column scrolls only when it is lower than the panel; then the
// scroll bar shows beside the panel. When it does not scroll there is no
// scroll bar and the panel fills the column: what is drawn beside and below
// the controls is the panel's own background.
TEST_F(editor_view_test, ColumnShowsAScrollBarOnlyWhenItScrolls)
{
    struct column_case {
        const char* screen;
        bool scrolls;
    };
    const column_case cases[] = {{"1024x768", true}, {"1920x1080", false}, {"3840x2160", false}};
    for (const column_case& c : cases) {
        SCOPED_TRACE(c.screen);
        // The screen size is set for this iteration's open_editor only.
        const huedial_test::scoped_env screen("HUEDIAL_HEADLESS_SCREEN_SIZE", std::string(c.screen));
        open_editor();
        CFrame* frame = view->get_frame();
        const CRect logical = frame->getLogicalSize();
        const CCoord W = logical.getWidth(), H = logical.getHeight();
        // This guards the case table: if the frame's height does not match what the case assumes,
        // the checks below would test the wrong branch.
        ASSERT_EQ(H - 64 < 760, c.scrolls) << "the case's screen gives the column height it is about";
        CScrollView* column = view->get_column_scroller();
        CScrollbar* bar = column->getVerticalScrollbar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), c.scrolls);
        CView* panel = view->get_wheel_pad()->getParentView();
        // When the column scrolls, the panel is 494 minus the 12-wide bar, 482 wide, at the
        // container's 760 height. Otherwise it fills the column.
        EXPECT_EQ(panel->getViewSize(), c.scrolls ? CRect(0, 0, 482, 760) : CRect(0, 0, 494, H - 64));

        // Drawn: a spot inside the panel beside the controls, the column's
        // right strip and its last rows show the same panel background when
        // nothing scrolls; the scroll bar's black strip when it does.
        const auto image = Testing::renderFrame(frame);
        const double zoom = frame->getZoom();
        // Logical coordinates are scaled by the zoom to find the pixel in the rendered image.
        const auto at = [&](CCoord x, CCoord y) {
            return image.pixel(static_cast<int>(x * zoom), static_cast<int>(y * zoom));
        };
        const CColor panel_inside = at(W - 494 + 20, 64 + 300);
        // Six pixels from the right edge lies inside the 12-wide strip where the scroll bar goes.
        const CColor right_strip = at(W - 6, 64 + 300);
        const CColor bottom_rows = at(W - 494 + 20, H - 8);
        if (c.scrolls) {
            EXPECT_EQ(right_strip, CColor(0, 0, 0, 255));
        } else {
            EXPECT_EQ(right_strip, panel_inside);
            EXPECT_EQ(bottom_rows, panel_inside);
        }
        // Closed in every iteration so the next open_editor starts with a new view and window.
        close_editor();
    }
}

TEST_F(editor_view_test, GermanHostGivesGermanTexts)
{
    // Language 1 is passed to the host, and the texts checked below are German.
    open_editor(1);
    EXPECT_EQ(view->get_update_notice()->getText(), "Die Theme-Liste wurde aktualisiert.");
    EXPECT_EQ(tooltip_of(view->get_import_button()), "Theme importieren (Ordner auswählen)");
}

TEST_F(editor_view_test, PadDragWritesAngleAndStrengthQuietlyAsOneUndoStep)
{
    open_editor();
    view->idle();
    CVXColorWheelXYPad* pad = view->get_wheel_pad();
    ASSERT_TRUE(pad->getMouseEnabled()) << "the built-in theme has a wheel";
    const float angle_before = value_of("Angle"), strength_before = value_of("Strength");
    // Cleared so that only events caused by the drag are checked.
    host->events.clear();

    const CPoint centre = centre_in_frame(pad);
    // To the left of the centre, half way to the rim: angle 90.
    Testing::drag(view->get_frame(), centre, CPoint(centre.x - 80, centre.y), kLButton, 6);

    EXPECT_NEAR(value_of("Angle"), 90.f, 1.f);
    // The expected strength is the drag distance as a percentage of the rim radius, which is half
    // the 340 pad times radius_fraction. With a fraction of 0.94 this is 80 / 159.8 × 100, about
    // 50.
    EXPECT_NEAR(value_of("Strength"), 80 / (170 * pad->radius_fraction()) * 100, 2.f);
    for (const host_event_v1& event : host->events)
        EXPECT_NE(event.type, host_event_type::parameter_changed) << "written without notification";

    // The first undo restores both values, so angle and strength were stored in the same step.
    component->undo();
    EXPECT_EQ(value_of("Angle"), angle_before);
    EXPECT_EQ(value_of("Strength"), strength_before);
    // A second undo must not bring the drag's angle back, because its moves were not stored as
    // separate steps.
    component->undo();
    EXPECT_EQ(value_of("Angle"), angle_before) << "the whole drag was one step";
    component->redo();
    EXPECT_NEAR(value_of("Angle"), 90.f, 1.f);
}

TEST_F(editor_view_test, ParametersChangedElsewhereMoveThePadAndTheSliders)
{
    open_editor();
    auto angle = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter("Angle"));
    auto strength = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter("Strength"));
    auto chroma = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter("Chroma"));
    // These changes come from the parameters, not from the editor's controls.
    strength->set_float(50, true);
    angle->set_float(135, true);
    chroma->set_normalized(0.25f, true);

    EXPECT_NEAR(view->get_wheel_pad()->get_angle(), 135.f, 0.5f);
    EXPECT_NEAR(view->get_wheel_pad()->get_strength(), 50.f, 0.5f);
    // Chroma at normalized 0.25 on the slider's 0 to 200 range gives 50.
    EXPECT_FLOAT_EQ(view->get_sliders()[1]->getValue(), 50.f);
    EXPECT_FLOAT_EQ(view->get_sliders()[0]->getValue(), 100.f) << "Hue untouched";

    // A slider moved by the user writes its parameter quietly.
    CControl* hue = view->get_sliders()[0];
    // 0.75 normalized on 0 to 200 is 150, which the slider writes to Hue.
    hue->setValueNormalized(0.75f);
    hue->valueChanged();
    EXPECT_FLOAT_EQ(value_of("Hue"), 150.f);
}

TEST_F(editor_view_test, AltClickOnASliderRestoresItsDefault)
{
    open_editor();
    view->idle();
    auto hue = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter("Hue"));
    hue->set_float(30, true);
    CControl* slider = view->get_sliders()[0];
    ASSERT_FLOAT_EQ(slider->getValue(), 30.f);
    // Alt held with the left button, at the slider's centre in frame coordinates.
    Testing::click(view->get_frame(), centre_in_frame(slider), CButtonState(kLButton | kAlt));
    EXPECT_FLOAT_EQ(value_of("Hue"), 100.f);
}

TEST_F(editor_view_test, OneIdleRefreshesTheCurrentThemeBeforeRebuildingTheMenu)
{
    open_editor();
    view->idle();
    const std::int32_t before = view->get_theme_menu()->getNbEntries();
    // The new theme is not yet in the menu, which changes only at the next idle.
    add_to_collection(make_test_theme(0x7e571001, "Added", 1, {0, 180}));

    std::vector<std::int32_t> entries_at_refresh;
    host->on_refresh = [&] { entries_at_refresh.push_back(view->get_theme_menu()->getNbEntries()); };
    // The three requests are pending together, and the single idle below handles them.
    EXPECT_TRUE(view->request_ui_refresh(3));
    EXPECT_TRUE(view->request_ui_refresh(1));
    EXPECT_FALSE(view->request_ui_refresh(2));
    view->idle();
    // The refresh saw the old entry count, so the host refresh came before the menu rebuild, and
    // it happened once.
    EXPECT_EQ(entries_at_refresh, std::vector<std::int32_t>{before}) << "theme refreshed first, once";
    EXPECT_EQ(view->get_theme_menu()->getNbEntries(), before + 1);

    entries_at_refresh.clear();
    view->idle();
    EXPECT_TRUE(entries_at_refresh.empty()) << "each request runs once";
}

TEST_F(editor_view_test, EffectAsksItsOpenEditorToShowRestoredStateAndPreviews)
{
    open_editor();
    view->idle();
    host->refreshes = 0;
    // Restoring state only marks work for the editor, so no refresh happens yet.
    ASSERT_TRUE(component->set_state(component->get_state(), true));
    EXPECT_EQ(host->refreshes, 0) << "only a request; the editor's idle does the work";
    view->idle();
    EXPECT_EQ(host->refreshes, 1);

    auto result = std::make_shared<image>(8, 4, image_format::argb_float);
    // A render result sent to the host reaches the open editor's preview.
    host->handle_event(host_event_v1(host_event_type::render_result, invalid_id, nullptr, result));
    EXPECT_EQ(view->get_preview()->preview_image().width, 8u);

    // A closed editor is left alone.
    view->close();
    auto later = std::make_shared<image>(16, 4, image_format::argb_float);
    host->handle_event(host_event_v1(host_event_type::render_result, invalid_id, nullptr, later));
    host->refreshes = 0;
    ASSERT_TRUE(component->set_state(component->get_state(), true));
    view->idle();
    EXPECT_EQ(host->refreshes, 0);
}

TEST_F(editor_view_test, FlagsSetWhileClosedWaitForAnOpenView)
{
    open_editor();
    view->idle();
    host->refreshes = 0;
    close_editor();
    // A view that was never opened accepts the request but cannot act on it.
    auto closed = std::dynamic_pointer_cast<huedial_ui>(component->create_view());
    EXPECT_TRUE(closed->request_ui_refresh(1));
    // idle returns false when there is no window.
    EXPECT_FALSE(closed->idle()) << "no window";
    EXPECT_EQ(host->refreshes, 0);
}

TEST_F(editor_view_test, CloseSwitchesBypassOffQuietlyAndReleasesTheFrame)
{
    open_editor();
    component->set_bypass(true);
    ASSERT_TRUE(component->get_bypass());
    host->events.clear();
    view->close();
    EXPECT_FALSE(component->get_bypass());
    for (const host_event_v1& event : host->events)
        EXPECT_NE(event.type, host_event_type::parameter_changed);
    EXPECT_EQ(view->get_frame(), nullptr);
    EXPECT_FALSE(view->is_open());
    // A negative download percentage is read here as no download running.
    EXPECT_LT(get_vault()->get_download_percentage(), 0.f) << "downloads stopped";
    // Changes after closing reach no control.
    std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter("Hue"))->set_float(20, true);
    view->request_ui_refresh(1);
    host->refreshes = 0;
    view->idle();
    EXPECT_EQ(host->refreshes, 0);
}

TEST_F(editor_view_test, StretchedMenuImageKeepsItsCapsAndRepeatsTheEdgeColumn)
{
    open_editor();
    auto source = owned(new CBitmap(CPoint(40, 10), 1.));
    {
        // The pixel access is destroyed at the end of this block, before the bitmap is stretched.
        auto access = CBitmapPixelAccess::create(source, false);
        for (std::uint32_t y = 0; y < 10; ++y)
            for (std::uint32_t x = 0; x < 40; ++x) {
                access->setPosition(x, y);
                // Each source column x has red value x × 5, so a red value in the result shows
                // which source column it came from.
                access->setColor(CColor(static_cast<std::uint8_t>(x * 5), 0, 0, 255));
            }
    }
    auto stretched = huedial_ui::stretch_bitmap_to_width(view->get_frame(), source, 100);
    ASSERT_TRUE(stretched);
    EXPECT_EQ(stretched->getWidth(), 100);
    EXPECT_EQ(stretched->getHeight(), 10);
    auto access = CBitmapPixelAccess::create(stretched, false);
    auto red_at = [&](std::uint32_t x) {
        CColor c;
        access->setPosition(x, 5);
        access->getColor(c);
        return static_cast<int>(c.red);
    };
    // The width grows from 40 to 100. The left cap is kept at columns 0 to 9, so x 3 keeps red 15.
    EXPECT_EQ(red_at(3), 15);        // left cap as it is
    // Columns 10 to 89 repeat source column 10, whose red value is 50.
    EXPECT_EQ(red_at(50), 50);       // the column at x = 10 repeated
    EXPECT_EQ(red_at(89), 50);
    // The right cap, source 30 to 39, is placed at 90 to 99, so x 95 takes source 35, which has
    // red 175.
    EXPECT_EQ(red_at(95), 35 * 5);   // right cap: source x 30 + 5
}

} // namespace
} // namespace vx1::test
