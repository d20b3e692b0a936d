// The filter's editor dialog through the real module, headless: a scripted
// user edits in the offscreen editor and closes it, and the full-size pass
// renders what was set (or nothing, after reset-and-close).
#include "ps_test_support.h"

#include "hosts/pshost/ps_handles.h"
#include "platform/vstgui/offscreen/scripted_user.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_selectors.h"
#include "tests/support/scoped_env.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>

using namespace pstest;

namespace {

// On this screen the editor is 1728 x 923; the controls' places in it.
constexpr const char* screen_size = "1920x1080";
constexpr const char* drag_the_pad = "drag 1474 342 1550 250";
constexpr const char* drag_the_hue_slider = "drag 1474 576 1560 576";
constexpr const char* reset_and_close = "click 1641 47";

// A script for the scripted user of every editor opened while this lives.
class scripted_user {
public:
    explicit scripted_user(const std::string& name, const std::vector<std::string>& lines)
        : path_((scratch_dir() / name).string()), screen_("HUEDIAL_HEADLESS_SCREEN_SIZE", screen_size),
          script_(VSTGUI::kEditorScriptVariable, path_)
    {
        std::ofstream out(path_);
        for (const std::string& line : lines)
            out << line << "\n";
    }

private:
    std::string path_;
    huedial_test::scoped_env screen_;
    huedial_test::scoped_env script_;
};

std::string filter_command(const std::string& arguments)
{
    return std::string("env -u DISPLAY ") + HUEDIAL_FILTER_PATH + " " + arguments;
}

// The options the --gui run printed for the values it rendered with.
std::string graded_options(const std::string& output)
{
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("values set in the editor: (--angle [^\n]*)\n")))
        return {};
    return m[1];
}

double option_value(const std::string& options, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(options, m, std::regex("--" + name + " ([-0-9.e]+)")))
        return -1;
    return std::stod(m[1]);
}

// The left of the editor, where the preview is, from an editor screenshot.
std::vector<std::uint16_t> preview_part(const std::vector<std::uint16_t>& rgba)
{
    constexpr std::size_t editor_width = 1728, preview_right = 1100;
    std::vector<std::uint16_t> out;
    for (std::size_t i = 0; i < rgba.size(); ++i)
        if (i / 4 % editor_width < preview_right)
            out.push_back(rgba[i]);
    return out;
}

struct loaded_filter {
    pshost::ps_host host;
    loaded_filter() : host(fresh_module_copy()) { EXPECT_TRUE(host.loaded()) << host.load_error(); }
};

} // namespace

TEST(EditorDialog, EditThenCloseRendersTheWholeImageWithTheValuesSet)
{
    const std::string input = test_png("dialog-in.png", 200, 150, 8);
    const std::string by_hand = (scratch_dir() / "dialog-by-hand.png").string();
    const std::string by_options = (scratch_dir() / "dialog-by-options.png").string();
    const std::string shown_before = (scratch_dir() / "dialog-before.png").string();
    const std::string shown_after = (scratch_dir() / "dialog-after.png").string();
    command_result r;
    {
        scripted_user user("edit.txt", {"wait 3", "screenshot " + shown_before, drag_the_pad, "wait 2",
                                        drag_the_hue_slider, "wait 2", "screenshot " + shown_after, "close"});
        r = run_command(filter_command("--gui --angle 40 --strength 20 " + input + " " + by_hand));
    }
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(preview_part(png_pixels(shown_before)), preview_part(png_pixels(shown_after)))
        << "the preview was rendered again while the user edited";
    const std::string options = graded_options(r.output);
    ASSERT_FALSE(options.empty()) << r.output;
    EXPECT_NE(option_value(options, "angle"), 40) << options;
    EXPECT_GT(option_value(options, "strength"), 20) << "the pad's handle moved away from the centre: " << options;
    EXPECT_GT(option_value(options, "hue"), 100) << options;
    EXPECT_EQ(option_value(options, "chroma"), 100) << options;
    EXPECT_EQ(option_value(options, "luminance"), 100) << options;

    r = run_command(filter_command(options + " " + input + " " + by_options));
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::uint16_t> in = png_pixels(input), hand = png_pixels(by_hand), given = png_pixels(by_options);
    ASSERT_EQ(hand.size(), in.size());
    EXPECT_EQ(hand, given) << "the values printed are exactly the values rendered";
    EXPECT_NE(hand, in);
}

TEST(EditorDialog, ResetAndCloseEndsCancelledWithTheImageUnchanged)
{
    pshost::ps_document doc = pattern_document(64, 48, 16);
    const std::vector<std::uint32_t> before = samples_of(doc);
    loaded_filter f;
    f.host.set_document(&doc);
    scripted_user user("reset.txt", {"wait 3", drag_the_pad, "wait 2", reset_and_close, "wait 100"});
    EXPECT_EQ(f.host.run_from_menu(), userCanceledErr);
    EXPECT_EQ(samples_of(doc), before);
    EXPECT_EQ(pshost::handle_bytes(f.host.parameters_handle()), std::vector<std::uint8_t>{0});

    // The cancel was taken by that run: the next run renders again.
    EXPECT_EQ(f.host.play(settings_action(40, 100)), noErr);
    EXPECT_NE(samples_of(doc), before);

    // The command writes nothing.
    const std::string input = test_png("dialog-cancel-in.png", 40, 30, 8);
    const std::string out = (scratch_dir() / "dialog-cancel-out.png").string();
    const command_result r = run_command(filter_command("--gui " + input + " " + out));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("huedial-filter: the filter was cancelled"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(EditorDialog, OnlyRunsWithTheDialogShowTheEditor)
{
    loaded_filter f;
    // A user who cancels whenever the editor shows.
    scripted_user user("cancel.txt", {"wait 2", reset_and_close, "wait 100"});
    struct Case {
        const char* run;
        std::function<OSErr()> play;
        OSErr result;
    } cases[] = {
        {"action without its dialog", [&] { return f.host.play(settings_action(40, 100)); }, noErr},
        {"repeat", [&] { return f.host.repeat_last(); }, noErr},
        {"action with its dialog", [&] { return f.host.play(settings_action(40, 100, true)); }, userCanceledErr},
        {"menu", [&] { return f.host.run_from_menu(); }, userCanceledErr},
    };
    for (const Case& c : cases) {
        pshost::ps_document doc = pattern_document(16, 12, 8);
        const std::vector<std::uint32_t> before = samples_of(doc);
        f.host.set_document(&doc);
        EXPECT_EQ(c.play(), c.result) << c.run;
        EXPECT_EQ(samples_of(doc) == before, c.result == userCanceledErr) << c.run;
        f.host.set_document(nullptr);
    }
}

TEST(EditorDialog, ThePreviewIsAtMost1400WideAndShownThroughTheMonitorConversion)
{
    pshost::ps_document doc = pattern_document(2800, 300, 8);
    loaded_filter f;
    f.host.set_document(&doc);
    std::vector<std::int16_t> row_lengths;
    f.host.set_monitor_conversion([&](ColorSpace_T, const std::uint8_t* in, std::uint8_t* out, std::int16_t count) {
        row_lengths.push_back(count);
        std::copy(in, in + 4 * count, out);
        return SPErr(kSPNoError);
    });
    scripted_user user("preview.txt", {"wait 3", "close"});
    ASSERT_EQ(f.host.run_from_menu(), noErr);
    // One colour at a time for the wheel's handle, rows of the preview for the picture.
    ASSERT_FALSE(row_lengths.empty());
    EXPECT_EQ(*std::max_element(row_lengths.begin(), row_lengths.end()), 1400);
    EXPECT_EQ(f.host.progress_calls().size(), 300u / 8 + 1) << "the full-size pass followed";
}

TEST(EditorDialog, AnEditorThatClosesAtOnceGoesOnWithTheFullSizePass)
{
    // The tools refuse such a script before anything runs (exit status 2,
    // nothing written); a host that opens the dialog all the same sees the
    // editor close at once and the full-size pass render the values it holds.
    pshost::ps_document refused = pattern_document(120, 90, 16);
    pshost::ps_document plain = pattern_document(120, 90, 16);
    {
        loaded_filter f;
        f.host.set_document(&refused);
        scripted_user user("refused.txt", {"wait 3", drag_the_pad, "leave"});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(f.host.play(settings_action(40, 100, true)), noErr);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown command \"leave\""), std::string::npos);
    }
    loaded_filter f;
    f.host.set_document(&plain);
    EXPECT_EQ(f.host.play(settings_action(40, 100)), noErr);
    EXPECT_EQ(samples_of(refused), samples_of(plain));
    EXPECT_NE(samples_of(refused), samples_of(pattern_document(120, 90, 16)));
}

TEST(EditorDialog, WithoutAComponentTheDialogEndsWithNilHandle)
{
    // This test program holds the adapter; its component is made only by the
    // tests that ask for it (ctest runs every test in a process of its own).
    if (vx1::get_component())
        GTEST_SKIP() << "an earlier test in this process made the adapter's component";
    pshost::ps_document doc = pattern_document(8, 8, 8);
    const std::vector<std::uint32_t> before = samples_of(doc);
    in_process_globals call(doc);
    EXPECT_FALSE(vx1::ps_run_editor(call.g));
    EXPECT_EQ(call.result, nilHandleErr);
    EXPECT_EQ(samples_of(doc), before);
}

TEST(EditorDialog, ToolsRefuseADialogNobodyCouldClose)
{
    const std::string input = test_png("dialog-nobody.png", 8, 8, 8);
    const std::string out = (scratch_dir() / "dialog-nobody-out.png").string();
    const std::string no_user = std::string("env -u DISPLAY -u ") + VSTGUI::kEditorScriptVariable + " ";
    const std::string commands[] = {
        no_user + HUEDIAL_FILTER_PATH + " --gui " + input + " " + out,
        no_user + HUEDIAL_PSHOST_PATH + " menu " + input + " " + out,
    };
    for (const std::string& command : commands) {
        const command_result r = run_command(command);
        EXPECT_EQ(r.status, 2) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("needs an X display (DISPLAY) or an editor script (HUEDIAL_EDITOR_SCRIPT)"),
                  std::string::npos)
            << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
