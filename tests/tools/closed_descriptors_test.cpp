// A tool started with a standard descriptor closed (`>&-`) keeps what it
// opens later (the download client's sockets, the editor's files) off that
// number: its lines go nowhere, and a descriptor's name it was not given
// (/dev/stdout with standard output closed, /dev/fd/N never opened) is a bad
// descriptor, refused with exit status 1 before any editor opens.
#include "tool_runs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

// Far longer than any of these runs takes: a tool that hangs is ended here.
constexpr auto patience = std::chrono::seconds(120);

struct spawned_run {
    int status = -1;        // exit status, or 128 + signal
    std::string error_text; // what reached standard error
};

// Runs argv in folder as a real process with the descriptors in closed shut
// (standard output else to the null device, standard error into a file,
// the others as this test has them), APPDATA
// in the folder, no display, the editor's scripted user when script is
// given, and a theme server that is not there.
spawned_run spawn_with_closed(const fs::path& folder, std::vector<std::string> argv, const std::vector<int>& closed,
                              const std::string& script = {})
{
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("APPDATA=", 0) != 0 && entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("HUEDIAL_", 0) != 0)
            kept.push_back(entry);
    }
    kept.push_back("APPDATA=" + (folder / "appdata").string());
    kept.push_back("HUEDIAL_THEME_SERVER_URL=http://127.0.0.1:9");
    if (!script.empty())
        kept.push_back("HUEDIAL_EDITOR_SCRIPT=" + script);
    std::vector<char*> env;
    for (std::string& e : kept)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    const fs::path log = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Lines of a run that keeps standard output go nowhere either.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (int descriptor : closed)
        posix_spawn_file_actions_addclose(&actions, descriptor);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    fs::current_path(before);
    posix_spawn_file_actions_destroy(&actions);
    spawned_run r;
    if (spawned != 0)
        return r;
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::vector<std::uint8_t> text = file_bytes(log);
    r.error_text.assign(text.begin(), text.end());
    fs::remove(log);
    return r;
}

bool is_png(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = file_bytes(path);
    return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

TEST(ToolDescriptors, ANameOfADescriptorTheCallerDidNotGiveIsABadDescriptor)
{
    const fs::path dir = fresh_folder("closed-descriptors");
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 64x48").status, 0);
    // Its first step shows whether the editor opened.
    std::ofstream(dir / "user.txt") << "screenshot opened.png\nclose\n";
    const struct {
        const char* what;
        std::vector<std::string> argv;
        std::vector<int> closed;
        std::string script;
    } cases[] = {
        // The editor's download client has its sockets open when the
        // screenshot is written.
        {"the editor's screenshot to closed standard output",
         {editor_tool, "chart.png", "--screenshot", "/dev/stdout"}, {1}, ""},
        {"the editor's screenshot to a descriptor never opened",
         {editor_tool, "chart.png", "--screenshot", "/dev/fd/3"}, {3}, ""},
        {"a render to closed standard output", {render_tool, "chart.png", "/dev/stdout"}, {1}, ""},
        {"a render to closed standard input's name", {render_tool, "chart.png", "/dev/fd/0"}, {0}, ""},
        {"the sample chart to closed standard output", {render_tool, "--write-sample", "/dev/stdout"}, {1}, ""},
        {"a filter to closed standard output", {filter_tool, "chart.png", "/proc/self/fd/1"}, {1}, ""},
        {"a project graded by hand to closed standard output",
         {aehost_tool, "save", "/dev/stdout", "--gui", "chart.png"}, {1}, "user.txt"},
        {"a filter graded by hand to closed standard output",
         {filter_tool, "--gui", "chart.png", "/dev/stdout"}, {1}, "user.txt"},
        {"the filter's menu to closed standard output",
         {pshost_tool, "menu", "chart.png", "/dev/stdout"}, {1}, "user.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const spawned_run r = spawn_with_closed(dir, c.argv, c.closed, c.script);
        EXPECT_EQ(r.status, 1) << r.error_text;
        EXPECT_NE(r.error_text.find(c.argv[c.argv[1] == "save" ? 2 : c.argv.size() - 1] + ": Bad file descriptor"),
                  std::string::npos)
            << r.error_text;
        EXPECT_FALSE(fs::exists(dir / "opened.png")) << "the editor opened";
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "chart.png", "user.txt"}));
    }
}

TEST(ToolDescriptors, AToolWithAStandardDescriptorClosedWritesItsOutputAndNothingElse)
{
    const fs::path dir = fresh_folder("closed-standard");
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 64x48").status, 0);
    ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40").status, 0);
    std::ofstream(dir / "user.txt") << "wait 2\ndrag 1474 342 1550 250\nclose\n";
    const struct {
        std::vector<std::string> argv;
        std::string script;
    } runs[] = {
        {{render_tool, "--angle", "30", "chart.png", "out.png"}, ""},
        {{render_tool, "--gui", "chart.png", "out.png"}, "user.txt"},
        {{filter_tool, "--gui", "chart.png", "out.png"}, "user.txt"},
        {{aehost_tool, "render", "look.hdap", "chart.png", "out.png"}, ""},
        {{pshost_tool, "menu", "chart.png", "out.png"}, "user.txt"},
        {{editor_tool, "chart.png", "--screenshot", "out.png"}, ""},
    };
    for (const auto& run : runs) {
        for (const std::vector<int>& closed : {std::vector<int>{1}, std::vector<int>{0, 1, 2}}) {
            SCOPED_TRACE(run.argv[0] + " " + run.argv[1] + (closed.size() > 1 ? ", all three closed" : ", 1 closed"));
            fs::remove(dir / "out.png");
            const spawned_run r = spawn_with_closed(dir, run.argv, closed, run.script);
            EXPECT_EQ(r.status, 0) << r.error_text;
            EXPECT_TRUE(is_png(dir / "out.png"));
            EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "chart.png", "look.hdap", "out.png",
                                                               "user.txt"}));
        }
    }
}

} // namespace
