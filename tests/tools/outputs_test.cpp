// Where the tools' outputs go: through a symlink to the file it names, into
// an existing FIFO or device as it is (a failed write there is a failure),
// to standard output as a pipe with the tool's own lines kept out of it, into
// a descriptor the caller's redirection opened, wherever it points; a file the
// user may not write is refused; an interrupted write, or one past a file-size
// limit, leaves no temporary file behind; a pipe whose reader has gone is a
// failed write; two files of one run may not be one file.
#include "tool_runs.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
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

// Those runs, and the toolkit's and the artwork's tools, which write a PNG
// and nothing of the effect.
std::vector<std::string> png_writers()
{
    std::vector<std::string> runs = writers();
    runs.push_back(std::string(HUEDIAL_VSTGUI_DEMO_PATH) + " --png {out}");
    runs.push_back(std::string(HUEDIAL_MAKE_ARTWORK_PATH) + " --contact-sheet {out}");
    return runs;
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
    for (const std::string& writer : png_writers()) {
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

TEST(ToolOutputs, ADescriptorNameWritesWhereTheCallersRedirectionPoints)
{
    const fs::path dir = folder_with_inputs("descriptors");
    const std::string kept = "kept\n";
    const struct {
        const char* output;
        const char* redirection;
        bool appends; // the file's old bytes stay in front of the image
    } cases[] = {
        {"/dev/stdout", "> out.png", false},
        {"/dev/stdout", ">> out.png", true},
        {"/dev/stdout", "1<> out.png", false},
        {"/proc/self/fd/1", "> out.png", false},
        {"/proc/self/fd/1", ">> out.png", true},
        {"/dev/fd/1", "> out.png", false},
        {"/dev/fd/3", "3>> out.png", true},
    };
    for (const std::string& writer : writers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(with_output(writer, c.output) + " " + c.redirection);
            put_file(dir / "out.png", std::vector<std::uint8_t>(kept.begin(), kept.end()));
            struct stat before {};
            ASSERT_EQ(::stat((dir / "out.png").c_str(), &before), 0);
            const run_result r = run_in(dir, with_output(writer, c.output) + " " + c.redirection);
            ASSERT_EQ(r.status, 0) << r.output;
            std::vector<std::uint8_t> bytes = file_bytes(dir / "out.png");
            if (c.appends) {
                ASSERT_GT(bytes.size(), kept.size());
                EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept.size())), kept);
                bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(kept.size()));
            }
            // The image, and nothing after it.
            ASSERT_TRUE(is_png(bytes));
            EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND");
            // The very file the shell opened, not a new one renamed over it.
            struct stat after {};
            ASSERT_EQ(::stat((dir / "out.png").c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "chart.png", "look.hdap", "out.png"}));
        }
    }
}

TEST(ToolOutputs, AFileSizeLimitFailsTheWriteInWordsAndKeepsTheOldFile)
{
    const fs::path dir = folder_with_inputs("size-limit");
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample old.png --size 8x8").status, 0);
    ASSERT_EQ(run_in(dir, aehost_tool + " save old.hdap --angle 10").status, 0);
    const std::vector<std::uint8_t> old_png = file_bytes(dir / "old.png");
    const std::vector<std::uint8_t> old_project = file_bytes(dir / "old.hdap");
    std::vector<std::string> runs;
    for (const std::string& writer : writers())
        runs.push_back(with_output(writer, "old.png"));
    runs.push_back(aehost_tool + " save old.hdap --angle 50");
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        // 1024 bytes (the shell counts 512-byte blocks): less than any output.
        const run_result r = run_in(dir, "ulimit -f 2; " + run);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(": File too large"), std::string::npos) << r.output;
        EXPECT_EQ(names_in(dir),
                  (std::vector<std::string>{"appdata", "chart.png", "look.hdap", "old.hdap", "old.png"}));
        EXPECT_EQ(file_bytes(dir / "old.png"), old_png);
        EXPECT_EQ(file_bytes(dir / "old.hdap"), old_project);
    }
}

TEST(ToolOutputs, AFileTheUserMayNotWriteIsRefusedAndKept)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the tools as another user";
    }
    const fs::path dir = folder_with_inputs("protected");
    // The tools run as nobody, in a folder of nobody's own: only the files'
    // own protection stands in the way.
    constexpr uid_t user = 65534;
    constexpr gid_t group = 65534;
    fs::create_directories(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all);
    put_file(dir / "protected.png", {'o', 'l', 'd'});
    fs::permissions(dir / "protected.png", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    put_file(dir / "shared" / "theirs.png", {'o', 'l', 'd'});
    // The repeat records its run: nobody gets a registry of its own.
    fs::copy_file(earlier_pshost_registry(), dir / "registry.bin");
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path() != dir / "shared" && entry.path() != dir / "shared" / "theirs.png") {
            ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
        }
    }
    ASSERT_EQ(::chown(dir.c_str(), user, group), 0);
    const std::string as_user = "setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(group) +
                                " --clear-groups ";
    const struct {
        std::string output;
        fs::perms mode;
        uid_t owner;
    } cases[] = {
        {"protected.png", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, user},
        {"shared/theirs.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, 0},
    };
    std::vector<std::string> runs;
    for (std::string writer : writers()) {
        const std::string registry = quoted(earlier_pshost_registry());
        if (const std::size_t at = writer.find(registry); at != std::string::npos)
            writer.replace(at, registry.size(), "registry.bin");
        runs.push_back(writer);
    }
    runs.push_back(aehost_tool + " save {out} --angle 50");
    for (const std::string& run : runs) {
        for (const auto& c : cases) {
            SCOPED_TRACE(with_output(run, c.output));
            const run_result r = run_in(dir, as_user + with_output(run, c.output));
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find(c.output + ": Permission denied"), std::string::npos) << r.output;
            EXPECT_EQ(file_bytes(dir / c.output), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
            struct stat st {};
            ASSERT_EQ(::stat((dir / c.output).c_str(), &st), 0);
            EXPECT_EQ(fs::perms(st.st_mode & 07777), c.mode);
            EXPECT_EQ(st.st_uid, c.owner);
            EXPECT_FALSE(has_temporary(dir) || has_temporary(dir / "shared"));
        }
    }
}

// Another user's file that everyone may write, in a folder everyone may
// write: the new file is renamed over it, so it becomes the writer's own,
// with the old file's mode.
TEST(ToolOutputs, AnotherUsersFileEveryoneMayWriteBecomesTheWritersOwn)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the tools as another user";
    }
    const fs::path dir = folder_with_inputs("theirs-to-write");
    constexpr uid_t user = 65534;
    constexpr gid_t group = 65534;
    fs::create_directories(dir / "shared");
    fs::copy_file(earlier_pshost_registry(), dir / "registry.bin");
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    ASSERT_EQ(::chown(dir.c_str(), user, group), 0);
    ASSERT_EQ(::chown((dir / "shared").c_str(), 0, 0), 0);
    fs::permissions(dir / "shared", fs::perms::all);
    const std::string as_user = "setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(group) +
                                " --clear-groups ";
    std::vector<std::string> runs;
    for (std::string writer : writers()) {
        const std::string registry = quoted(earlier_pshost_registry());
        if (const std::size_t at = writer.find(registry); at != std::string::npos)
            writer.replace(at, registry.size(), "registry.bin");
        runs.push_back(writer);
    }
    runs.push_back(aehost_tool + " save {out} --angle 50");
    for (const std::string& run : runs) {
        SCOPED_TRACE(run);
        put_file(dir / "shared" / "theirs.png", {'o', 'l', 'd'});
        ASSERT_EQ(::chown((dir / "shared" / "theirs.png").c_str(), 0, 0), 0);
        fs::permissions(dir / "shared" / "theirs.png", fs::perms(0666));
        const run_result r = run_in(dir, as_user + with_output(run, "shared/theirs.png"));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(file_bytes(dir / "shared" / "theirs.png"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        struct stat st {};
        ASSERT_EQ(::stat((dir / "shared" / "theirs.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, user);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(names_in(dir / "shared"), std::vector<std::string>{"theirs.png"});
    }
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

// Standard output a pipe whose reader has gone (| head -c 100 that has had
// its bytes): the FIFO's only reader is closed before the tool starts.
constexpr const char* reader_gone = "mkfifo gone && exec 3<>gone 1>gone 3<&- && rm gone && ";

TEST(ToolOutputs, APipeWhoseReaderHasGoneIsAFailedWriteAndTheToolsLinesEndNoRun)
{
    const fs::path dir = folder_with_inputs("reader-gone");
    for (const std::string& run : png_writers()) {
        SCOPED_TRACE(run);
        // The image into the pipe: a failure, said in words.
        const run_result r = run_in(dir, reader_gone + with_output(run, "/dev/stdout"));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("/dev/stdout: Broken pipe"), std::string::npos) << r.output;
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "chart.png", "look.hdap"}));
    }
    // Only the tool's own lines into the pipe: the image is written.
    const run_result r = run_in(dir, reader_gone + render_tool + " --angle 30 chart.png out.png");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(is_png(file_bytes(dir / "out.png")));
}

// A run of the simulated Photoshop writes up to three files (the output, the
// registry, the record), each replacing what its name held: two of them one
// file would leave only the last, with a run that says it wrote both. Such a
// run is refused before any work, however the names are spelt; an output
// over its own input is the user's to ask for.
TEST(ToolOutputs, TwoFilesOfOneRunThatAreOneFileAreRefused)
{
    const fs::path dir = folder_with_inputs("one-file-twice");
    fs::copy_file(earlier_pshost_registry(), dir / "registry.bin");
    put_file(dir / "out.png", {'o', 'l', 'd'});
    fs::create_symlink("out.png", dir / "link.png");
    fs::create_hard_link(dir / "out.png", dir / "hard.png");
    fs::create_symlink("fresh.png", dir / "dangling.act");
    fs::create_directories(dir / "sub");
    const std::vector<std::uint8_t> registered = file_bytes(dir / "registry.bin");
    const std::vector<std::string> before = names_in(dir);
    const std::string pshost = pshost_tool + " --registry registry.bin ";
    const struct {
        std::string options;
        std::string output; // and what follows it on the command line
        const char* said;
    } cases[] = {
        {"--record out.png", "out.png", "--record out.png is the same file as the output out.png"},
        {"--record ./out.png", "out.png", "--record ./out.png is the same file as the output out.png"},
        {"--record " + quoted((dir / "out.png").string()), "out.png", "is the same file as the output out.png"},
        {"--record link.png", "out.png", "--record link.png is the same file as the output out.png"},
        {"--record hard.png", "sub/../out.png", "--record hard.png is the same file as the output sub/../out.png"},
        {"--record sub/../fresh.png", "fresh.png", "--record sub/../fresh.png is the same file as the output"},
        {"--record dangling.act", "./fresh.png", "--record dangling.act is the same file as the output"},
        {"--record ../one-file-twice/registry.bin", "out.png",
         "--record ../one-file-twice/registry.bin is the same file as --registry registry.bin"},
        {"--registry link.png", "out.png", "--registry link.png is the same file as the output out.png"},
        {"--record out.png", "/dev/stdout >> out.png", "--record out.png is the same file as the output /dev/stdout"},
    };
    for (const auto& c : cases) {
        const std::string command = pshost + c.options + " repeat chart.png " + c.output;
        SCOPED_TRACE(command);
        const run_result r = run_in(dir, command);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(file_bytes(dir / "out.png"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(file_bytes(dir / "registry.bin"), registered);
        EXPECT_EQ(names_in(dir), before);
    }
    // Each file a name of its own; the output over the run's input.
    const run_result r = run_in(dir, pshost + "--record rec.act repeat chart.png chart.png");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "rec.act"));
    EXPECT_TRUE(is_png(file_bytes(dir / "chart.png")));
}

} // namespace
