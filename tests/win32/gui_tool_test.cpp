// Grading by hand on Windows: the render and filter tools open the editor of
// the real Huedial.aex and Huedial.8bf in a window of their own; a click on
// the wheel and the window's close box grade the picture with the values the
// tool then prints, the very picture a run with those values writes.
#include "child_process.h"
#include "editor_window_finder.h"
#include "hosts/cli/file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Generous for a loaded two-core machine; each wait ends once its condition holds.
constexpr auto window_timeout = std::chrono::seconds(90);
constexpr DWORD exit_timeout_ms = 90000;
using win32_test::wheel_from_right;
using win32_test::wheel_y;

struct gui_tool {
    const char* name;
    const char* program;
    const char* module;
    // Finds the values the editor left in what the tool printed.
    const char* values_pattern;
};

const gui_tool tools[] = {
    {"After Effects render", WIN32_RENDER_TOOL, WIN32_AEX_MODULE, "values set in the editor: ([^\r\n]*)"},
    {"Photoshop filter", WIN32_FILTER_TOOL, WIN32_8BF_MODULE, "values set in the editor: (--angle [^\r\n]*)"},
};

std::wstring wide(const std::string& text)
{
    std::wstring out;
    EXPECT_TRUE(cli::to_wide(text, out)) << text;
    return out;
}

std::string file_text(const std::string& path)
{
    std::ifstream in(wide(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

TEST(GuiTool, AClickOnTheWheelAndTheCloseBoxGradeWithThePrintedValues)
{
    const std::string folder = WIN32_TOOL_OUTPUT_DIR;
    const std::string chart = folder + "/chart.png";
    for (const gui_tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        const std::string graded = folder + "/gui.windows.png";
        const std::string again = folder + "/gui-again.windows.png";
        const std::string untouched = folder + "/gui-untouched.windows.png";
        const std::string log = folder + "/gui.windows.log";
        for (const std::string& file : {graded, again, untouched})
            ::DeleteFileW(wide(file).c_str());

        win32_test::child_process child(tool.program, {"--module", tool.module, "--gui", chart, graded}, log);
        ASSERT_TRUE(child.started());
        HWND frame = nullptr;
        std::string seen;
        const HWND editor = win32_test::drawn_editor_of(child.id(), frame, seen, window_timeout);
        ASSERT_NE(editor, nullptr) << "the editor's window, drawn; seen: " << seen;

        // Left of the wheel's centre, half way to the rim, then the close box.
        RECT client{};
        ::GetClientRect(frame, &client);
        const LPARAM at = MAKELPARAM(client.right - wheel_from_right - 80, wheel_y);
        ASSERT_TRUE(::PostMessageW(frame, WM_LBUTTONDOWN, MK_LBUTTON, at));
        ASSERT_TRUE(::PostMessageW(frame, WM_LBUTTONUP, 0, at));
        // The click is taken before the window closes: messages are handled in order.
        ASSERT_TRUE(::PostMessageW(editor, WM_CLOSE, 0, 0));
        ASSERT_EQ(child.wait(exit_timeout_ms), 0) << file_text(log);

        std::smatch m;
        const std::string printed = file_text(log);
        ASSERT_TRUE(std::regex_search(printed, m, std::regex(tool.values_pattern))) << printed;
        const std::vector<std::string> values = words_of(m[1]);
        ASSERT_GE(values.size(), 4u) << printed;
        EXPECT_EQ(values[0], "--angle");
        EXPECT_NEAR(std::stod(values[1]), 90.0, 1.0) << "the angle of the point clicked";

        std::vector<std::string> arguments = {"--module", tool.module};
        arguments.insert(arguments.end(), values.begin(), values.end());
        arguments.insert(arguments.end(), {chart, again});
        ASSERT_EQ(win32_test::run_program(tool.program, arguments), 0);
        ASSERT_EQ(win32_test::run_program(tool.program, {"--module", tool.module, chart, untouched}), 0);
        const std::string graded_bytes = file_text(graded);
        ASSERT_FALSE(graded_bytes.empty());
        EXPECT_TRUE(graded_bytes == file_text(again)) << "the printed values grade the same picture";
        EXPECT_FALSE(graded_bytes == file_text(untouched)) << "the click changed the grade";
    }
}

// An output name longer than the file system takes could never receive the
// grading: the tool says so and ends before the editor opens, where a user
// would otherwise grade for nothing.
TEST(GuiTool, AnOutputNameTooLongIsRefusedBeforeTheEditorOpens)
{
    const std::string folder = WIN32_TOOL_OUTPUT_DIR;
    const std::string chart = folder + "/chart.png";
    const std::string output = folder + "/" + std::string(254, 'y') + ".png";
    for (const gui_tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        win32_test::child_process child(tool.program, {"--module", tool.module, "--gui", chart, output});
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(exit_timeout_ms), 1) << "the editor opened for an output that cannot be written";
    }
}

} // namespace
