// The options button's dialog through the real module, headless: a scripted
// user drags on the wheel pad, moves a slider and closes the editor; the host
// sees exactly those parameters pushed, the sequence data flattened with them
// and every frame it handed out checked in.
#include "aex_test_support.h"
#include "hosts/aehost/host_failures.h"
#include "hosts/aehost/host_viewer.h"
#include "hosts/aehost/suite_registry.h"
#include "hosts/aehost/host_world.h"
#include "hosts/render/png_file.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using aetest::loaded_module;

// Frame pixels of the editor at its headless size (1728 x 923): the wheel
// pad's centre, the Hue slider's handle, and a point inside the preview.
constexpr int wheel_x = 1474, wheel_y = 342;
constexpr int hue_x = 1474, hue_y = 576;
constexpr int preview_x = 600, preview_y = 460;

// Component parameters in host order (host index = component index + 1).
enum param : int { bypass = 1, angle, strength, hue, chroma, luminance };

class EditorDialog : public ::testing::Test {
protected:
    void SetUp() override { aehost::clear_call_failures(); }
    void TearDown() override { aehost::clear_call_failures(); }

    // Plays the script for the next dialog; its screenshot goes to shot().
    void play(const std::string& steps)
    {
        std::ofstream(script_path()) << steps;
        play_.emplace("HUEDIAL_EDITOR_SCRIPT", script_path().string());
    }
    fs::path script_path() const { return folder_ / "user.txt"; }
    fs::path shot() const { return folder_ / "editor.png"; }

    // A layer whose colour tells the time it was asked for.
    static void time_coloured_layer(aehost::effect_instance& inst)
    {
        inst.layer = [](A_long time, aehost::owned_world& frame) {
            frame = aehost::owned_world(64, 48, false);
            const PF_Pixel colour = time == 7 ? PF_Pixel{255, 200, 40, 90} : PF_Pixel{255, 20, 180, 60};
            for (A_long y = 0; y < 48; ++y)
                for (A_long x = 0; x < 64; ++x)
                    *frame.pixel8(x, y) = colour;
            return true;
        };
    }

    huedial_test::scoped_env no_display_{"DISPLAY", std::nullopt};
    huedial_test::scoped_env no_server_{"HUEDIAL_THEME_SERVER_URL", std::string("http://127.0.0.1:9/none")};
    fs::path folder_ = [] {
        fs::path p = aetest::scratch_dir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    std::optional<huedial_test::scoped_env> play_;
};

aehost::rgba_image read_shot(const fs::path& p)
{
    aehost::rgba_image img;
    std::string error;
    EXPECT_TRUE(aehost::read_png(p.string(), img, error)) << error;
    return img;
}

std::array<int, 3> rgb_at(const aehost::rgba_image& img, int x, int y)
{
    std::size_t i = (std::size_t(y) * img.width + std::size_t(x)) * 4;
    return {img.rgba8[i], img.rgba8[i + 1], img.rgba8[i + 2]};
}

TEST_F(EditorDialog, DragAndSliderPushExactlyThoseParametersAndFlattenTheState)
{
    loaded_module m;
    auto inst = m.new_applied_instance();
    time_coloured_layer(*inst);
    const long worlds_before = aehost::live_world_count();
    // Up and left from the wheel's centre (angle 45), the Hue handle to the right.
    const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    play("wait 3\ndrag " + at(wheel_x, wheel_y) + " " + at(wheel_x - 54, wheel_y - 52) + "\nwait 2\ndrag " +
         at(hue_x, hue_y) + " " + at(hue_x + 86, hue_y) + "\nwait 2\nclose\n");
    EXPECT_EQ(m.host->setup_record().options_button_name, "Open GUI");
    ASSERT_EQ(m.host->press_options_button(*inst), PF_Err_NONE);

    for (int p : {angle, strength, hue})
        EXPECT_EQ(inst->streams[std::size_t(p)].set_count, 1) << "parameter " << p;
    for (int p : {bypass, chroma, luminance})
        EXPECT_EQ(inst->streams[std::size_t(p)].set_count, 0) << "parameter " << p;
    const double a = inst->params[angle].u.fs_d.value, s = inst->params[strength].u.fs_d.value,
                 h = inst->params[hue].u.fs_d.value;
    EXPECT_NEAR(a, 45.0, 15.0);
    EXPECT_GT(s, 10.0);
    EXPECT_GT(h, 110.0);

    // The sequence data already holds the new state: no flatten of the host's own.
    aetest::sequence_bytes seq = aetest::read_sequence(inst->sequence_data);
    EXPECT_FLOAT_EQ(aetest::state_float(seq.state, angle - 1), float(a));
    EXPECT_FLOAT_EQ(aetest::state_float(seq.state, strength - 1), float(s));
    EXPECT_FLOAT_EQ(aetest::state_float(seq.state, hue - 1), float(h));

    EXPECT_EQ(inst->frames_checked_out, 0);
    EXPECT_EQ(inst->open_effect_refs, 0);
    EXPECT_EQ(aehost::live_world_count(), worlds_before);

    // The next render uses them: the same as an instance given the values by hand.
    aehost::owned_world in(16, 8, false), out(16, 8, false), expected(16, 8, false);
    for (A_long x = 0; x < 16; ++x)
        for (A_long y = 0; y < 8; ++y)
            *in.pixel8(x, y) = {255, std::uint8_t(x * 16), std::uint8_t(y * 32), 200};
    ASSERT_EQ(m.host->render_frame(*inst, in.world, out.world), PF_Err_NONE);
    auto by_hand = m.new_applied_instance();
    for (auto [p, v] : {std::pair{angle, a}, {strength, s}, {hue, h}}) {
        ASSERT_TRUE(aehost::ae_host::set_value(*by_hand, p, v));
        m.host->user_changed_param(*by_hand, p);
    }
    ASSERT_EQ(m.host->render_frame(*by_hand, in.world, expected.world), PF_Err_NONE);
    EXPECT_EQ(out.pixels, expected.pixels);
    EXPECT_NE(out.pixels, in.pixels);
    m.host->sequence_setdown(*by_hand);
    m.host->sequence_setdown(*inst);
}

TEST_F(EditorDialog, PremiereShowsTheInputLayerAtTheCurrentTime)
{
    loaded_module m(PF_APPL_ID_PREMIERE_PRO);
    auto inst = m.new_applied_instance();
    time_coloured_layer(*inst);
    inst->current_time = 7;
    const long worlds_before = aehost::live_world_count();
    play("wait 3\nscreenshot " + shot().string() + "\nclose\n");
    ASSERT_EQ(m.host->do_dialog(*inst), PF_Err_NONE);
    const std::array<int, 3> seen = rgb_at(read_shot(shot()), preview_x, preview_y);
    EXPECT_NEAR(seen[0], 200, 2);
    EXPECT_NEAR(seen[1], 40, 2);
    EXPECT_NEAR(seen[2], 90, 2);
    EXPECT_EQ(inst->frames_checked_out, 0);
    EXPECT_EQ(aehost::live_world_count(), worlds_before);
    m.host->sequence_setdown(*inst);
}

// After Effects: the preview shows the frame in any project depth, through
// the active viewer's colour transform when the viewer has one.
TEST_F(EditorDialog, PreviewShowsTheFrameInTheViewersColours)
{
    struct viewer_case {
        const char* name;
        int project_bits;
        aehost::viewer_transform transform;
        std::array<int, 3> shown;
    };
    const auto inverting = [](const PF_PixelFloat& p) {
        return PF_PixelFloat{p.alpha, 1 - p.red, 1 - p.green, 1 - p.blue};
    };
    const viewer_case cases[] = {
        {"no transform", 8, nullptr, {20, 180, 60}},
        {"inverting viewer", 8, inverting, {235, 75, 195}},
        {"float project", 32, nullptr, {20, 180, 60}},
        {"float project, inverting viewer", 32, inverting, {235, 75, 195}},
    };
    for (const viewer_case& c : cases) {
        SCOPED_TRACE(c.name);
        aehost::reset_viewer();
        aehost::viewer().transform = c.transform;
        loaded_module m;
        m.host->set_project_bit_depth(c.project_bits);
        auto inst = m.new_applied_instance();
        time_coloured_layer(*inst);
        play("wait 3\nscreenshot " + shot().string() + "\nclose\n");
        ASSERT_EQ(m.host->do_dialog(*inst), PF_Err_NONE);
        EXPECT_EQ(inst->frames_checked_out, 0);
        const std::array<int, 3> seen = rgb_at(read_shot(shot()), preview_x, preview_y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(seen[std::size_t(k)], c.shown[std::size_t(k)], 3) << k;
        m.host->sequence_setdown(*inst);
    }
    aehost::reset_viewer();
}

// What becomes of the dialog when the host has no instance behind the
// command, or cannot deliver the frame.
TEST_F(EditorDialog, MissingInstanceRefusesAndMissingFrameShowsNoPreview)
{
    struct failure_case {
        const char* name;
        A_u_long appl_id;
        const char* failing_call; // null: none
        bool drop_sequence_data;
        bool foreign_id;
        PF_Err result;
        bool opens;
        bool empty_layer = false;
    };
    const failure_case cases[] = {
        {"no sequence data", PF_APPL_ID_AFTER_EFFECTS, nullptr, true, false, PF_Err_INTERNAL_STRUCT_DAMAGED, false},
        {"no component", PF_APPL_ID_AFTER_EFFECTS, nullptr, false, true, PF_Err_INTERNAL_STRUCT_DAMAGED, false},
        {"frame not rendered", PF_APPL_ID_AFTER_EFFECTS, "AEGP_RenderAndCheckoutLayerFrame", false, false,
         PF_Err_NONE, true},
        {"no receipt world", PF_APPL_ID_AFTER_EFFECTS, "AEGP_GetReceiptWorld", false, false, PF_Err_NONE, true},
        {"layer not checked out", PF_APPL_ID_PREMIERE_PRO, "checkout_param", false, false, PF_Err_NONE, true},
        // Checked out, but without pixels: it goes back all the same.
        {"empty layer", PF_APPL_ID_PREMIERE_PRO, nullptr, false, false, PF_Err_NONE, true, true},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        aehost::clear_call_failures();
        if (c.failing_call)
            aehost::fail_call(c.failing_call);
        fs::remove(shot());
        loaded_module m(c.appl_id);
        auto inst = m.new_applied_instance();
        time_coloured_layer(*inst);
        if (c.empty_layer)
            inst->layer = [](A_long, aehost::owned_world& frame) {
                frame = aehost::owned_world(0, 0, false);
                return true;
            };
        const long worlds_before = aehost::live_world_count();
        PF_Handle kept = inst->sequence_data;
        std::vector<std::uint8_t> foreign;
        if (c.drop_sequence_data)
            inst->sequence_data = nullptr;
        if (c.foreign_id) {
            foreign = aehost::handle_bytes(kept);
            foreign[8] ^= 0xFF;
            inst->sequence_data = aehost::handle_from_bytes(foreign);
        }
        play("wait 3\nscreenshot " + shot().string() + "\nclose\n");
        EXPECT_EQ(m.host->do_dialog(*inst), c.result);
        EXPECT_EQ(fs::exists(shot()), c.opens);
        if (c.opens) {
            // The preview stays empty: the frame's colours are nowhere.
            const std::array<int, 3> seen = rgb_at(read_shot(shot()), preview_x, preview_y);
            EXPECT_FALSE(std::abs(seen[0] - 20) <= 2 && std::abs(seen[1] - 180) <= 2) << seen[0] << "," << seen[1];
        }
        EXPECT_EQ(inst->frames_checked_out, 0);
        EXPECT_EQ(inst->open_effect_refs, 0);
        if (c.foreign_id)
            aehost::dispose_handle(inst->sequence_data);
        inst->sequence_data = kept;
        m.host->sequence_setdown(*inst);
        EXPECT_EQ(aehost::live_world_count(), worlds_before);
    }
}

// A suite the host does not offer ends the dialog with 516 before anything
// opens, and whatever the grabber had taken goes back.
TEST_F(EditorDialog, MissingSuiteEndsTheDialogAndGivesBackWhatWasTaken)
{
    struct suite_case {
        const char* name;
        int version;
    };
    const suite_case cases[] = {
        {kAEGPEffectSuite, kAEGPEffectSuiteVersion1},
        {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1},
        {kAEGPItemSuite, kAEGPItemSuiteVersion13},
        {kPFColorSettingsSuite, kPFColorSettingsSuiteVersion3},
        {kAEGPLayerRenderOptionsSuite, kAEGPLayerRenderOptionsSuiteVersion2},
        {kAEGPRenderSuite, kAEGPRenderSuiteVersion8},
        {kAEGPRenderSuite, kAEGPRenderSuiteVersion5},
    };
    for (const suite_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
        fs::remove(shot());
        loaded_module m;
        auto inst = m.new_applied_instance();
        time_coloured_layer(*inst);
        const long worlds_before = aehost::live_world_count(), suites_before = aehost::outstanding_suite_count();
        play("screenshot " + shot().string() + "\nclose\n");
        aehost::withdraw_suite(c.name, c.version);
        EXPECT_EQ(m.host->do_dialog(*inst), PF_Err_BAD_CALLBACK_PARAM);
        aehost::restore_withdrawn_suites();
        EXPECT_FALSE(fs::exists(shot()));
        EXPECT_EQ(inst->frames_checked_out, 0);
        EXPECT_EQ(inst->open_effect_refs, 0);
        EXPECT_EQ(aehost::live_world_count(), worlds_before);
        EXPECT_EQ(aehost::outstanding_suite_count(), suites_before);
        m.host->sequence_setdown(*inst);
    }
}

} // namespace
