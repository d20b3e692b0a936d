// The tools that open the editor need someone to close it: an X display that
// answers, or, where none is set, a script that is taken. Without either each
// tool ends within seconds with exit status 2 and a message that names the
// display or the script, and writes nothing: an output already there stays.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "hosts/render/png_file.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Longer than the tools may take: a tool that waits for ever is ended here.
constexpr int patience_seconds = 30;
// The display's own time limit and what a loaded machine adds.
constexpr auto within = std::chrono::seconds(15);

struct command_result {
    int status = -1;
    std::string output;
    std::chrono::steady_clock::duration took{};
};

command_result run_command(const std::string& command_line)
{
    command_result r;
    const auto started = std::chrono::steady_clock::now();
    FILE* pipe = popen(("timeout -s KILL " + std::to_string(patience_seconds) + " " + command_line + " 2>&1").c_str(),
                       "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        r.output += buffer;
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.took = std::chrono::steady_clock::now() - started;
    return r;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

// A display number that no server has taken.
int free_display_number()
{
    for (int n = 150 + static_cast<int>(::getpid() % 50); n < 1000; ++n)
        if (!exists("/tmp/.X11-unix/X" + std::to_string(n)) && !exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
    return -1;
}

// A TCP X display on 127.0.0.1 whose server takes the connection and never
// says a word, as a forwarded display whose other end is gone.
class silent_display {
public:
    silent_display()
    {
        for (int n = 150 + static_cast<int>(::getpid() % 50); n < 1000 && name_.empty(); ++n) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(fd, 16) == 0) {
                fd_ = fd;
                name_ = "127.0.0.1:" + std::to_string(n);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    ~silent_display()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    const std::string& name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

class EditorUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        aehost::rgba_image picture;
        picture.width = 8;
        picture.height = 6;
        picture.rgba8.assign(8 * 6 * 4, 200);
        std::string error;
        ASSERT_TRUE(aehost::write_png((dir.path() / "in.png").string(), picture, error)) << error;
        write_file(output(), "an earlier output");
    }

    fs::path output() const { return dir.path() / "out.png"; }
    fs::path project() const { return dir.path() / "look.hdap"; }

    // Every command that opens the editor, each behind the environment given.
    std::vector<std::string> commands(const std::string& environment) const
    {
        const std::string in = (dir.path() / "in.png").string(), out = output().string();
        const std::string env = "env -u DISPLAY -u HUEDIAL_EDITOR_SCRIPT " + environment + " ";
        return {
            env + HUEDIAL_RENDER_PATH + " --gui " + in + " " + out,
            env + HUEDIAL_FILTER_PATH + " --gui " + in + " " + out,
            env + HUEDIAL_PSHOST_PATH + " menu " + in + " " + out,
            env + HUEDIAL_AEHOST_PATH + " save " + project().string() + " --gui " + in,
            env + HUEDIAL_EDITOR_PATH + " " + in,
        };
    }

    // Runs the commands side by side; each must refuse at once, saying so.
    void expect_refused(const std::string& environment, const std::string& said)
    {
        std::vector<std::future<command_result>> runs;
        const std::vector<std::string> all = commands(environment);
        for (const std::string& command : all)
            runs.push_back(std::async(std::launch::async, run_command, command));
        for (std::size_t i = 0; i < all.size(); ++i) {
            const command_result r = runs[i].get();
            SCOPED_TRACE(all[i]);
            EXPECT_EQ(r.status, 2) << r.output;
            EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
            EXPECT_LT(r.took, within);
        }
        EXPECT_EQ(read_file(output()), "an earlier output");
        EXPECT_FALSE(fs::exists(project()));
    }

    huedial_test::temp_folder dir{"huedial-editor-user"};
};

TEST_F(EditorUser, ADisplayWithoutServerIsNamedAndNothingIsWritten)
{
    const int n = free_display_number();
    ASSERT_GT(n, 0);
    const std::string display = ":" + std::to_string(n);
    expect_refused("DISPLAY=" + display, "X display \"" + display + "\"");
}

TEST_F(EditorUser, ADisplayThatNeverAnswersIsLeftWithinSeconds)
{
    silent_display silent;
    ASSERT_FALSE(silent.name().empty());
    expect_refused("DISPLAY=" + silent.name(), "X display \"" + silent.name() + "\"");
}

// huedial-pshost's about box falls back to text without a display, but on a
// display that never answers it waited for ever: it checks the display
// first, as every command that opens a window does.
TEST_F(EditorUser, TheAboutBoxChecksTheDisplayFirst)
{
    silent_display silent;
    ASSERT_FALSE(silent.name().empty());
    const int n = free_display_number();
    ASSERT_GT(n, 0);
    for (const std::string& display : {silent.name(), ":" + std::to_string(n)}) {
        SCOPED_TRACE(display);
        const command_result r = run_command("env -u HUEDIAL_EDITOR_SCRIPT DISPLAY=" + display + " " +
                                             HUEDIAL_PSHOST_PATH + " about");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("huedial-pshost: about: the about box cannot reach the X display \"" + display + "\""),
                  std::string::npos)
            << r.output;
        EXPECT_LT(r.took, within);
    }
}

TEST_F(EditorUser, ARefusedScriptEndsTheToolAndNothingIsWritten)
{
    const fs::path bad = dir.path() / "bad.txt";
    write_file(bad, "wait 2\njump 3 4\nclose\n");
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct script_case {
        fs::path path;
        std::string said;
    };
    const script_case cases[] = {
        {bad, bad.string() + " line 2: unknown command \"jump\""},
        {dir.path() / "missing.txt", (dir.path() / "missing.txt").string() + ": cannot be opened"},
        {dir.path(), dir.path().string() + ": cannot be opened (is a folder)"},
        // Opening a FIFO for reading would wait for a writer.
        {fifo, fifo.string() + ": cannot be opened (is not a regular file)"},
    };
    for (const script_case& c : cases) {
        SCOPED_TRACE(c.path);
        expect_refused("HUEDIAL_EDITOR_SCRIPT=" + c.path.string(), "HUEDIAL_EDITOR_SCRIPT): " + c.said);
    }
}

TEST_F(EditorUser, TheEditorWithoutDisplayScriptOrScreenshotRefusesToWait)
{
    const command_result r = run_command(std::string("env -u DISPLAY -u HUEDIAL_EDITOR_SCRIPT ") + HUEDIAL_EDITOR_PATH +
                                         " " + (dir.path() / "in.png").string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("needs an X display (DISPLAY), an editor script (HUEDIAL_EDITOR_SCRIPT) or --screenshot"),
              std::string::npos)
        << r.output;
}

// A taken script still plays: the refusal is for refused scripts only.
TEST_F(EditorUser, AGoodScriptIsPlayedAndTheOutputWritten)
{
    const fs::path script = dir.path() / "user.txt";
    write_file(script, "wait 2\nclose\n");
    const command_result r =
        run_command(std::string("env -u DISPLAY HUEDIAL_EDITOR_SCRIPT=") + script.string() + " " + HUEDIAL_FILTER_PATH +
                    " --gui " + (dir.path() / "in.png").string() + " " + output().string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(read_file(output()), "an earlier output");
}

// The editor opened by each module while one of the calls its images and
// fonts rest on fails, as when memory runs out: each module reports out of
// memory in its own code (After Effects 4, Photoshop -108), the tool says
// so, writes nothing and ends normally: no crash.
TEST_F(EditorUser, AnEditorImageOrFontThatCannotBeHadIsOutOfMemoryInBothModules)
{
    const fs::path script = dir.path() / "user.txt";
    write_file(script, "wait 2\nclose\n");
    const std::string in = (dir.path() / "in.png").string();
    struct module_case {
        std::string tool;
        std::string said;
    };
    const module_case modules[] = {
        {std::string(HUEDIAL_AEHOST_PATH) + " save " + project().string() + " --gui " + in,
         "the plug-in failed in the editor dialog: not enough memory (error 4)"},
        {std::string(HUEDIAL_FILTER_PATH) + " --gui " + in + " " + output().string(),
         "not enough memory for the filter (error -108)"},
    };
    // Under the sanitizers the preloaded library would also be preloaded into
    // their symbolizer, which cannot load it, and hides the fontconfig
    // allocations their suppressions name: these runs are about failing
    // calls, not leaks.
    const std::string preloaded = std::string("env -u DISPLAY ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0:"
                                              "symbolize=0\" LD_PRELOAD=") +
                                  HUEDIAL_FAILING_CALLS_PATH + " HUEDIAL_EDITOR_SCRIPT=";
    for (const char* failing : {"wheel_decode", "font_pattern", "frame_image"}) {
        for (const module_case& m : modules) {
            SCOPED_TRACE(std::string(failing) + ": " + m.tool);
            const command_result r =
                run_command(preloaded + script.string() + " HUEDIAL_TEST_FAILING_CALL=" + failing + " " + m.tool);
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find(m.said), std::string::npos) << r.output;
        }
    }
    EXPECT_EQ(read_file(output()), "an earlier output");
    EXPECT_FALSE(fs::exists(project()));

    // The same runs without a failing call open the editor and finish.
    const command_result r = run_command(preloaded + script.string() + " " + modules[1].tool);
    EXPECT_EQ(r.status, 0) << r.output;
}

} // namespace
