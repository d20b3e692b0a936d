// Where the tools' outputs go: through a symlink to the file it names, into
// an existing FIFO or device as it is (a failed write there is a failure),
// to standard output as a pipe with the tool's own lines kept out of it; and
// an interrupted write leaves no temporary file behind.
#include "tool_runs.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

bool is_png(const std::vector<std::uint8_t>& bytes)
{
    return bytes.size() > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

// Each tool's run that writes an image, {out} its output.
// (Made when first used: the repeat needs a run of the filter before it.)
std::vector<std::string> writers()
{
    return {
        render_tool + " --angle 30 --strength 90 chart.png {out}",
        render_tool + " --write-sample {out} --size 64x48",
        filter_tool + " --angle 30 --strength 90 chart.png {out}",
        aehost_tool + " render look.hdap chart.png {out}",
        pshost_repeat() + " chart.png {out}",
        editor_tool + " chart.png --screenshot {out}",
    };
}

std::string with_output(std::string command, const std::string& out)
{
    command.replace(command.find("{out}"), 5, out);
    return command;
}

fs::path folder_with_inputs(const std::string& name)
{
    const fs::path dir = fresh_folder(name);
    EXPECT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 64x48").status, 0);
    EXPECT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40 --strength 60").status, 0);
    return dir;
}

TEST(ToolOutputs, ASymlinkIsWrittenThroughToTheFileItNames)
{
    const fs::path dir = folder_with_inputs("symlinks");
    fs::create_directories(dir / "real");
    for (const std::string& writer : writers()) {
        SCOPED_TRACE(writer);
        fs::remove(dir / "real" / "target.png");
        fs::remove(dir / "link.png");
        fs::create_symlink("real/target.png", dir / "link.png");
        const run_result r = run_in(dir, with_output(writer, "link.png"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
        EXPECT_TRUE(is_png(file_bytes(dir / "real" / "target.png")));
        // The temporary file went beside the target, and away again.
        EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"target.png"});
    }
}

TEST(ToolOutputs, AFifoIsWrittenAsItIs)
{
    const fs::path dir = folder_with_inputs("fifos");
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    for (const std::string& writer : writers()) {
        SCOPED_TRACE(writer);
        fs::remove(dir / "received.png");
        // A reader on the other end, as a user's viewer would be.
        const run_result r = run_in(dir, "cat pipe.png > received.png & " + with_output(writer, "pipe.png") + "; wait");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(fs::is_fifo(dir / "pipe.png"));
        EXPECT_TRUE(is_png(file_bytes(dir / "received.png")));
    }
}

TEST(ToolOutputs, StandardOutputAsAPipeCarriesTheImageAlone)
{
    const fs::path dir = folder_with_inputs("stdout");
    for (const std::string& writer : writers()) {
        SCOPED_TRACE(writer);
        fs::remove(dir / "piped.png");
        const run_result r = run_in(dir, with_output(writer, "/dev/stdout") + " | cat > piped.png");
        ASSERT_EQ(r.status, 0) << r.output;
        const std::vector<std::uint8_t> bytes = file_bytes(dir / "piped.png");
        ASSERT_TRUE(is_png(bytes));
        // Nothing but the image: it ends with its IEND chunk.
        ASSERT_GE(bytes.size(), 12u);
        EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND");
    }
}

TEST(ToolOutputs, AFullDeviceIsAFailureAndStaysADevice)
{
    const fs::path dir = folder_with_inputs("full");
    for (const std::string& writer : writers()) {
        SCOPED_TRACE(writer);
        const run_result r = run_in(dir, with_output(writer, "/dev/full"));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("/dev/full: No space left on device"), std::string::npos) << r.output;
        struct stat st {};
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

// Starts argv in folder (APPDATA beside it) and returns its process id.
pid_t start(const fs::path& folder, std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const std::string appdata = "APPDATA=" + (folder / "appdata").string();
    std::vector<char*> env;
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("APPDATA=", 0) != 0 && std::string(*e).rfind("DISPLAY=", 0) != 0)
            kept.push_back(*e);
    kept.push_back(appdata);
    for (std::string& e : kept)
        env.push_back(e.data());
    env.push_back(nullptr);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    pid_t pid = -1;
    posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), env.data());
    fs::current_path(before);
    return pid;
}

bool has_temporary(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(".", 0) == 0)
            return true;
    return false;
}

TEST(ToolOutputs, AnInterruptedWriteLeavesNoTemporaryFileAndEndsAsTheSignalWould)
{
    const fs::path dir = fresh_folder("interrupts");
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample old.png --size 8x8").status, 0);
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample big.png --size 2000x1500").status, 0);
    const std::vector<std::uint8_t> old = file_bytes(dir / "old.png");
    const struct {
        std::vector<std::string> argv;
        int signal;
    } cases[] = {
        // A large image takes long enough to write that the signal lands
        // while its temporary file exists.
        {{render_tool, "--write-sample", "old.png", "--size", "6000x4000"}, SIGINT},
        {{render_tool, "--depth", "16", "big.png", "old.png"}, SIGTERM},
        {{filter_tool, "--depth", "16", "big.png", "old.png"}, SIGINT},
        {{pshost_tool, "--registry", earlier_pshost_registry(), "--depth", "16", "repeat", "big.png", "old.png"},
         SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
        const pid_t pid = start(dir, c.argv);
        ASSERT_GT(pid, 0);
        bool seen = false;
        int status = 0;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < give_up) {
            if (has_temporary(dir)) {
                seen = true;
                ::kill(pid, c.signal);
                break;
            }
            if (::waitpid(pid, &status, WNOHANG) == pid)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (seen)
            ::waitpid(pid, &status, 0);
        ASSERT_TRUE(seen) << "the tool ended before its temporary file was seen";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "big.png", "old.png"}));
        EXPECT_EQ(file_bytes(dir / "old.png"), old);
    }
}

} // namespace
