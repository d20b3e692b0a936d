// huedial-render --gui in a real X window: the user drags on the wheel pad
// with the real pointer (xdotool) and closes the window with its close box;
// the screen shows the editor, and the output is rendered with the values the
// drag set.
#include "aex_test_support.h"
#include "hosts/render/colour_chart.h"
#include "hosts/render/png_file.h"
#include "window/x_observer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using aetest::run_command;
using aetest::scratch_dir;
using clock_type = std::chrono::steady_clock;

const std::string render_tool = HUEDIAL_RENDER_PATH;
const std::string aehost_tool = HUEDIAL_AEHOST_PATH;
constexpr const char* editor_title = "Vexmora - Huedial";
// The editor's background and the grey of its control panel.
constexpr std::uint32_t editor_grey = 0x2f2f2f, panel_grey = 0x343434;
constexpr int toolbar_width = 494, toolbar_height = 64;
// Generous for a loaded two-core machine; every wait ends as soon as its
// condition holds.
constexpr std::chrono::seconds window_timeout{90};
constexpr std::chrono::seconds exit_timeout{90};

std::string read_text(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tool in a process of its own, its output in a file; the window it
// makes carries its process id.
class gui_process {
public:
    gui_process(const std::vector<std::string>& args, const fs::path& log) : log_(log)
    {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/none", 1);
            FILE* out = std::freopen(log.c_str(), "w", stdout);
            if (!out || dup2(fileno(stdout), 2) < 0)
                _exit(126);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~gui_process()
    {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The exit status once the process ended within the time-out.
    std::optional<int> wait_exit(std::chrono::seconds timeout)
    {
        const auto deadline = clock_type::now() + timeout;
        while (!status_ && clock_type::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status_;
    }
    std::string output() const { return read_text(log_); }

private:
    fs::path log_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

unsigned long find_editor_window(pid_t pid)
{
    const std::string command = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" +
                                editor_title + "$'";
    const auto deadline = clock_type::now() + window_timeout;
    while (clock_type::now() < deadline) {
        aetest::command_result r = run_command(command);
        if (r.status == 0 && !r.output.empty())
            return std::stoul(r.output);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// The whole screen as the server shows it.
struct screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

screenshot take_screenshot(const window_test::x_observer& x)
{
    screenshot s{x.screen_width(), x.screen_height(), {}};
    s.pixels = x.pixels(DefaultRootWindow(x.display()), s.width, s.height);
    return s;
}

bool saturated(std::uint32_t rgb)
{
    const int r = int(rgb >> 16) & 255, g = int(rgb >> 8) & 255, b = int(rgb) & 255;
    return std::max({r, g, b}) - std::min({r, g, b}) > 120;
}

struct rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int centre_x() const { return (left + right) / 2; }
    int centre_y() const { return (top + bottom) / 2; }
};

// The colour wheel: the bounding box of the strongly coloured pixels of the
// editor's right column (below the toolbar); the preview on the left holds
// the picture, the rest of the column is grey.
std::optional<rect> find_wheel(const screenshot& s, const window_test::window_geometry& g)
{
    rect box{1 << 30, 1 << 30, -1, -1};
    for (int y = g.y + toolbar_height; y < g.y + g.height; ++y)
        for (int x = g.x + g.width - toolbar_width; x < g.x + g.width; ++x)
            if (saturated(s.at(x, y))) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.right < 0 || box.width() < 100)
        return std::nullopt;
    return box;
}

double share_of_editor_grey(const screenshot& s, const window_test::window_geometry& g)
{
    std::size_t grey = 0;
    for (int y = g.y; y < g.y + g.height; ++y)
        for (int x = g.x; x < g.x + g.width; ++x)
            grey += s.at(x, y) == editor_grey || s.at(x, y) == panel_grey;
    return double(grey) / (double(g.width) * double(g.height));
}

bool same_pixels(const aehost::rgba_image& a, const aehost::rgba_image& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth && a.rgba8 == b.rgba8 &&
           a.rgba16 == b.rgba16;
}

aehost::rgba_image read_image(const fs::path& p)
{
    aehost::rgba_image img;
    std::string error;
    EXPECT_TRUE(aehost::read_png(p.string(), img, error)) << error;
    return img;
}

void xdotool(const std::string& args)
{
    ASSERT_EQ(run_command("xdotool " + args).status, 0) << args;
}

// The render options that give the values huedial-aehost load prints.
std::string options_from_project_values(const std::string& listing)
{
    std::string options;
    const std::regex line("(Angle|Strength|Hue|Chroma|Luminance)=([0-9.e+-]+)");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), line); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
        options += (options.empty() ? "--" : " --") + name + " " + std::string((*it)[2]);
    }
    return options;
}

struct session_files {
    fs::path input, output, project, log;
};

// One way a user grades by hand: the command that opens the editor, and how
// the graded picture and the values set in the editor are read back after it.
struct gui_session {
    const char* name;
    // The host the session plays, as render options ("" for After Effects).
    const char* host;
    std::vector<std::string> (*command)(const session_files&);
    // Fills the graded picture's path and the render options of the values.
    void (*read_back)(const session_files&, const std::string& log, fs::path& graded, std::string& values);
};

void values_from_render_log(const session_files& f, const std::string& log, fs::path& graded, std::string& values)
{
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("values set in the editor: (.*)"))) << log;
    values = m[1];
    graded = f.output;
}

const gui_session sessions[] = {
    {"render", "",
     [](const session_files& f) { return std::vector<std::string>{render_tool, "--gui", f.input.string(), f.output.string()}; },
     values_from_render_log},
    // Premiere's input layer checked out at the current time, and its hidden
    // state hash kept out of the values.
    {"render as Premiere Pro", "--host premiere ",
     [](const session_files& f) {
         return std::vector<std::string>{render_tool, "--host", "premiere", "--gui", f.input.string(), f.output.string()};
     },
     values_from_render_log},
    // The project keeps the values: a later process renders with them.
    {"aehost project", "",
     [](const session_files& f) {
         return std::vector<std::string>{aehost_tool, "save", f.project.string(), "--gui", f.input.string()};
     },
     [](const session_files& f, const std::string&, fs::path& graded, std::string& values) {
         ASSERT_EQ(run_command(aehost_tool + " render " + f.project.string() + " " + f.input.string() + " " +
                               f.output.string()).status, 0);
         aetest::command_result listing = run_command(aehost_tool + " load " + f.project.string());
         ASSERT_EQ(listing.status, 0) << listing.output;
         values = options_from_project_values(listing.output);
         graded = f.output;
     }},
};

void drag_and_close(window_test::x_observer& x, const gui_session& session)
{
    const fs::path dir = scratch_dir() / "gui-window";
    fs::create_directories(dir);
    const session_files files{dir / "chart.png", dir / "graded.png", dir / "project.hdap", dir / "gui.log"};
    const fs::path& input = files.input;
    std::string error;
    ASSERT_TRUE(aehost::write_png(input.string(), aehost::make_colour_chart(320, 200), error)) << error;
    fs::remove(files.output);
    fs::remove(files.project);

    gui_process tool(session.command(files), files.log);
    const unsigned long window = find_editor_window(tool.pid());
    ASSERT_NE(window, 0u) << "no window titled \"" << editor_title << "\"\n" << tool.output();
    std::optional<window_test::window_geometry> g = x.geometry(window);
    ASSERT_TRUE(g && g->viewable);

    // The editor is drawn once its loop runs: wait for the wheel on screen.
    std::optional<rect> wheel;
    screenshot before;
    for (auto deadline = clock_type::now() + window_timeout; !wheel && clock_type::now() < deadline;) {
        before = take_screenshot(x);
        ASSERT_FALSE(before.pixels.empty());
        wheel = find_wheel(before, *g);
        if (!wheel)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(wheel) << "the editor's wheel never showed in its window";
    EXPECT_GT(share_of_editor_grey(before, *g), 0.1) << "the window does not show the editor's background";

    // From the centre of the wheel up and to the left: angle 45, strength
    // about 60 % of the radius.
    const int cx = wheel->centre_x(), cy = wheel->centre_y();
    const int reach = int(wheel->width() * 0.3 / 1.4142);
    xdotool("mousemove --sync " + std::to_string(cx) + " " + std::to_string(cy));
    xdotool("mousedown 1");
    for (int step = 1; step <= 4; ++step) {
        const int d = reach * step / 4;
        xdotool("mousemove --sync " + std::to_string(cx - d) + " " + std::to_string(cy - d));
    }
    xdotool("mouseup 1");

    // The handle follows the drag on the screen.
    bool moved = false;
    for (auto deadline = clock_type::now() + window_timeout; !moved && clock_type::now() < deadline;) {
        const screenshot now = take_screenshot(x);
        for (int y = wheel->top; y < wheel->bottom && !moved; ++y)
            for (int x0 = wheel->left; x0 < wheel->right && !moved; ++x0)
                moved = now.at(x0, y) != before.at(x0, y);
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(moved) << "the wheel did not change after the drag";

    x.send_delete_window(window);
    const std::optional<int> status = tool.wait_exit(exit_timeout);
    ASSERT_TRUE(status) << "the tool did not end after the close box";
    const std::string log = tool.output();
    ASSERT_EQ(*status, 0) << log;

    fs::path output;
    std::string chosen;
    session.read_back(files, log, output, chosen);
    if (::testing::Test::HasFatalFailure())
        return;
    std::smatch angle, strength;
    ASSERT_TRUE(std::regex_search(chosen, angle, std::regex("--angle ([0-9.e+-]+)"))) << chosen;
    ASSERT_TRUE(std::regex_search(chosen, strength, std::regex("--strength ([0-9.e+-]+)"))) << chosen;
    EXPECT_NEAR(std::stod(angle[1]), 45.0, 20.0) << chosen;
    EXPECT_GT(std::stod(strength[1]), 20.0) << chosen;
    EXPECT_LT(std::stod(strength[1]), 95.0) << chosen;

    // The output is the render with those values, not the default one.
    const fs::path again = dir / "again.png", plain = dir / "plain.png";
    ASSERT_EQ(run_command(render_tool + " " + session.host + chosen + " " + input.string() + " " + again.string()).status, 0);
    ASSERT_EQ(run_command(render_tool + " " + session.host + input.string() + " " + plain.string()).status, 0);
    const aehost::rgba_image graded = read_image(output);
    EXPECT_TRUE(same_pixels(graded, read_image(again)));
    EXPECT_FALSE(same_pixels(graded, read_image(plain)));
}

TEST(GuiWindow, DragOnTheWheelAndCloseBoxRenderTheDraggedValues)
{
    window_test::x_observer x;
    if (!x.ok())
        GTEST_SKIP() << "no X server (scripts/test.sh starts Xvfb)";
    ASSERT_EQ(run_command("xdotool version").status, 0) << "xdotool is needed";
    for (const gui_session& session : sessions) {
        SCOPED_TRACE(session.name);
        drag_and_close(x, session);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
