// huedial-filter --gui in a real window on an X server of the test's own: the
// editor is drawn on the screen, a real pointer drag on the wheel grades the
// image, and the close box renders the output with the new values.
#include "ps_test_support.h"

#include "framework/posix/process_launch.h"
#include "platform/vstgui/offscreen/scripted_user.h"
#include "tests/support/scoped_env.h"
#include "tests/window/private_xvfb.h"
#include "tests/window/x_observer.h"

// After gtest: Xlib's macros clash with its names.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <thread>

using namespace pstest;

namespace {

// The editor on a 1920 x 1080 screen is 1728 x 923; places in it.
constexpr int editor_width = 1728, editor_height = 923;
constexpr int wheel_x = 1474, wheel_y = 342;
constexpr int wheel_top_y = 230; // inside the wheel, in its red and orange part
constexpr int preview_right = 1100;

std::string graded_options(const std::string& output)
{
    std::smatch m;
    return std::regex_search(output, m, std::regex("values set in the editor: (--angle [^\n]*)\n")) ? std::string(m[1]) : "";
}

int channel_spread(std::uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
    return std::max({r, g, b}) - std::min({r, g, b});
}

// Asks again until ready() or about a minute has passed.
template <typename condition>
bool eventually(condition ready)
{
    for (int i = 0; i < 1200; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class screen {
public:
    explicit screen(window_test::x_observer& observer) : observer_(observer) {}
    // The screen's pixels (0xRRGGBB) in the editor's client area.
    std::vector<std::uint32_t> editor(const window_test::window_geometry& at) const
    {
        const std::vector<std::uint32_t> all =
            observer_.pixels(XDefaultRootWindow(observer_.display()), observer_.screen_width(),
                             observer_.screen_height());
        std::vector<std::uint32_t> out;
        if (all.empty())
            return out;
        for (int y = 0; y < editor_height; ++y)
            for (int x = 0; x < editor_width; ++x)
                out.push_back(all[std::size_t(at.y + y) * std::size_t(observer_.screen_width()) + std::size_t(at.x + x)]);
        return out;
    }

private:
    window_test::x_observer& observer_;
};

std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y)
{
    return pixels.empty() ? 0 : pixels[std::size_t(y) * editor_width + std::size_t(x)];
}

std::vector<std::uint32_t> preview_part(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (int(i % editor_width) < preview_right)
            out.push_back(pixels[i]);
    return out;
}

} // namespace

// A screen of its own with xdotool's pointer on it, and no scripted user.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (vx1::posix::find_program("xdotool").empty())
            GTEST_SKIP() << "no xdotool";
        server_.emplace(1920, 1080);
        if (!server_->ok())
            GTEST_SKIP() << "cannot start a private Xvfb";
        display_.emplace("DISPLAY", server_->name());
        no_script_.emplace(VSTGUI::kEditorScriptVariable, std::nullopt);
        observer_.emplace();
        ASSERT_TRUE(observer_->ok());
    }

    // The editor's window once it is shown; 0 when it is not within a minute.
    static unsigned long wait_for_editor()
    {
        const command_result found = run_command("timeout 60 xdotool search --sync --name '^Vexmora - Huedial$'");
        return found.status == 0 ? std::stoul(found.output) : 0;
    }

    window_test::x_observer& observer() { return *observer_; }

private:
    std::optional<window_test::private_xvfb> server_;
    std::optional<huedial_test::scoped_env> display_;
    std::optional<huedial_test::scoped_env> no_script_;
    std::optional<window_test::x_observer> observer_;
};

TEST_F(EditorWindow, GuiGradesByHandInARealWindow)
{
    window_test::x_observer& observer = this->observer();

    const std::string input = test_png("window-in.png", 240, 160, 8);
    const std::string by_hand = (scratch_dir() / "window-by-hand.png").string();
    command_result run;
    // A time limit only so that a failing test cannot leave the editor open for ever.
    std::thread filter([&] {
        run = run_command(std::string("timeout 300 ") + HUEDIAL_FILTER_PATH + " --gui --angle 40 --strength 20 " +
                          input + " " + by_hand);
    });

    const unsigned long id = wait_for_editor();
    std::optional<window_test::window_geometry> where = id ? observer.geometry(id) : std::nullopt;
    [&] {
        ASSERT_TRUE(where) << "the editor's window was shown";
        EXPECT_EQ(where->width, editor_width);
        EXPECT_EQ(where->height, editor_height);
        const screen shown(observer);
        std::vector<std::uint32_t> before;
        ASSERT_TRUE(eventually([&] {
            before = shown.editor(*where);
            return channel_spread(at(before, wheel_x, wheel_top_y)) > 60;
        })) << "the colour wheel is drawn on the screen";

        const std::string x0 = std::to_string(where->x + wheel_x), y0 = std::to_string(where->y + wheel_y);
        const std::string x1 = std::to_string(where->x + wheel_x + 80), y1 = std::to_string(where->y + wheel_y - 90);
        const std::string xm = std::to_string(where->x + wheel_x + 40), ym = std::to_string(where->y + wheel_y - 45);
        ASSERT_EQ(vx1::posix::run_and_wait({"xdotool", "mousemove", "--sync", x0, y0, "mousedown", "1", "mousemove",
                                            "--sync", xm, ym, "mousemove", "--sync", x1, y1, "mouseup", "1"}),
                  0);
        EXPECT_TRUE(eventually([&] { return preview_part(shown.editor(*where)) != preview_part(before); }))
            << "the preview shows the new grade";
    }();

    if (id)
        observer.send_delete_window(id);
    filter.join();
    ASSERT_EQ(run.status, 0) << run.output;
    if (id) {
        EXPECT_TRUE(observer.gone_soon(id)) << "the close box ended the window";
    }

    const std::string options = graded_options(run.output);
    ASSERT_FALSE(options.empty()) << run.output;
    EXPECT_EQ(options.find("--angle 40 --strength 20 "), std::string::npos) << "the drag changed the values: " << options;
    const std::string by_options = (scratch_dir() / "window-by-options.png").string();
    const command_result again =
        run_command(std::string("env -u DISPLAY ") + HUEDIAL_FILTER_PATH + " " + options + " " + input + " " + by_options);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(png_pixels(by_hand), png_pixels(by_options));
    EXPECT_NE(png_pixels(by_hand), png_pixels(input));
}

TEST_F(EditorWindow, TheDialogBelongsToTheHostsMainWindow)
{
    window_test::x_observer& observer = this->observer();
    const unsigned long main_window = observer.make_window(0, 0, 800, 600);

    pshost::ps_document doc = pattern_document(32, 24, 8);
    pshost::ps_host host(fresh_module_copy());
    ASSERT_TRUE(host.loaded()) << host.load_error();
    host.set_document(&doc);
    host.set_parent_window(static_cast<std::intptr_t>(main_window));

    // The user, on another thread while the dialog runs on this one.
    unsigned long owner = 0, editor = 0;
    std::thread user([&] {
        editor = wait_for_editor();
        if (!editor)
            return;
        Window transient_for = 0;
        if (XGetTransientForHint(observer.display(), editor, &transient_for))
            owner = transient_for;
        observer.send_delete_window(editor);
    });
    EXPECT_EQ(host.run_from_menu(), noErr);
    user.join();
    EXPECT_NE(editor, 0u) << "the editor window was shown";
    EXPECT_EQ(owner, main_window);

    // The component keeps its last view, and the view its window record with
    // the record's X connection, until the next editor opens: a headless run
    // replaces them while this server still answers.
    huedial_test::scoped_env headless("DISPLAY", std::nullopt);
    huedial_test::scoped_env closing(VSTGUI::kEditorScriptVariable, closing_script());
    EXPECT_EQ(host.run_from_menu(), noErr);
}
