// Grading by hand is not lost to an output: every tool that opens the editor
// for it checks first that its outputs can be written (their folder is there
// and takes a file, an existing file may be written) and ends with exit
// status 1 before any editor opens; a write that still fails once the editor
// has closed prints the values set there, as on success, so the grading can
// be repeated.
#include "tool_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

// A scripted user: its first step shows whether the editor opened; the drag
// moves the wheel's handle away from where it starts.
constexpr const char* opened_mark = "opened.png";
constexpr const char* user_script = "screenshot opened.png\nwait 3\ndrag 1474 342 1550 250\nclose\n";
constexpr const char* user_script_quiet = "wait 3\ndrag 1474 342 1550 250\nclose\n";

struct by_hand_run {
    const char* name;
    std::string command; // {out} the output
    const char* ending;  // of the output's name
};

// Each tool that opens the editor to grade by hand. The editor's theme
// downloads find no server, and ask no other address.
std::vector<by_hand_run> by_hand_runs()
{
    const std::string user = "HUEDIAL_EDITOR_SCRIPT=user.txt HUEDIAL_THEME_SERVER_URL=http://127.0.0.1:9 ";
    return {
        {"huedial-render --gui", user + render_tool + " --gui chart.png {out}", ".png"},
        {"huedial-filter --gui", user + filter_tool + " --gui chart.png {out}", ".png"},
        {"huedial-aehost save --gui", user + aehost_tool + " save {out} --gui chart.png", ".hdap"},
        {"huedial-pshost menu", user + pshost_tool + " menu chart.png {out}", ".png"},
    };
}

std::string with_output(std::string command, const std::string& out)
{
    command.replace(command.find("{out}"), 5, out);
    return command;
}

fs::path folder_with_chart(const std::string& name, const char* script)
{
    const fs::path dir = fresh_folder(name);
    EXPECT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 64x48").status, 0);
    std::ofstream(dir / "user.txt") << script;
    return dir;
}

TEST(ToolByHand, AnOutputInAMissingFolderIsRefusedBeforeTheEditorOpens)
{
    const fs::path dir = folder_with_chart("by-hand-missing", user_script);
    for (const by_hand_run& run : by_hand_runs()) {
        SCOPED_TRACE(run.name);
        const std::string output = std::string("missing/out") + run.ending;
        const run_result r = run_in(dir, with_output(run.command, output));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(output + ": No such file or directory"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir / opened_mark)) << "the editor opened";
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "chart.png", "user.txt"}));
    }
}

TEST(ToolByHand, AnOutputTheUserMayNotWriteIsRefusedBeforeTheEditorOpens)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tools as another user";
    // The tools run as nobody in a folder of nobody's own, beside a folder
    // and a file that nobody may not write.
    constexpr uid_t user = 65534;
    constexpr gid_t group = 65534;
    const fs::path dir = folder_with_chart("by-hand-protected", user_script);
    for (const by_hand_run& run : by_hand_runs()) {
        put_file(dir / (std::string("protected") + run.ending), {'o', 'l', 'd'});
        fs::permissions(dir / (std::string("protected") + run.ending),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    ASSERT_EQ(::chown(dir.c_str(), user, group), 0);
    fs::create_directories(dir / "theirs");
    const std::string as_user = "setpriv --reuid=" + std::to_string(user) + " --regid=" + std::to_string(group) +
                                " --clear-groups env ";
    for (const by_hand_run& run : by_hand_runs()) {
        for (const std::string& output :
             {std::string("protected") + run.ending, std::string("theirs/out") + run.ending}) {
            SCOPED_TRACE(std::string(run.name) + " " + output);
            const run_result r = run_in(dir, as_user + with_output(run.command, output));
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find(output + ": Permission denied"), std::string::npos) << r.output;
            EXPECT_FALSE(fs::exists(dir / opened_mark)) << "the editor opened";
        }
        EXPECT_EQ(file_bytes(dir / (std::string("protected") + run.ending)), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_TRUE(fs::is_empty(dir / "theirs"));
    }
}

TEST(ToolByHand, AWriteThatFailsAfterTheEditorPrintsTheValuesSetThere)
{
    // No screenshot here: under the file-size limit it could not be written.
    const fs::path dir = folder_with_chart("by-hand-failed-write", user_script_quiet);
    const std::regex values_line("values set in the editor: --angle ([-0-9.e]+) --strength ([-0-9.e]+) --hue "
                                 "[-0-9.e]+ --chroma [-0-9.e]+ --luminance [-0-9.e]+\n");
    const struct {
        const char* what;
        const char* before; // shell words before the command
        std::string output; // "" for old + the run's ending
        const char* message;
    } failures[] = {
        // 1024 bytes (the shell counts 512-byte blocks): less than any output.
        {"a file-size limit", "ulimit -f 2; ", "", ": File too large"},
        {"a full device", "", "/dev/full", "/dev/full: No space left on device"},
        // Standard output is a pipe whose reader has gone (| head -c 100
        // that has had its bytes): the FIFO's only reader is closed at once.
        {"a pipe nobody reads any more", "mkfifo gone && exec 3<>gone 1>gone 3<&- && rm gone && ", "/dev/stdout",
         "/dev/stdout: Broken pipe"},
    };
    for (const by_hand_run& run : by_hand_runs()) {
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(run.name) + ", " + failure.what);
            const std::string output = failure.output.empty() ? std::string("old") + run.ending : failure.output;
            put_file(dir / (std::string("old") + run.ending), {'o', 'l', 'd'});
            const run_result r = run_in(dir, failure.before + with_output(run.command, output));
            EXPECT_EQ(r.status, 1) << r.output;
            EXPECT_NE(r.output.find(failure.message), std::string::npos) << r.output;
            std::smatch values;
            ASSERT_TRUE(std::regex_search(r.output, values, values_line)) << r.output;
            // The drag's values, not those the editor started from.
            EXPECT_NE(std::stod(values[2]), 0.0) << r.output;
            EXPECT_EQ(file_bytes(dir / (std::string("old") + run.ending)), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
            EXPECT_EQ(names_in(dir),
                      (std::vector<std::string>{"appdata", "chart.png", std::string("old") + run.ending, "user.txt"}));
            fs::remove(dir / (std::string("old") + run.ending));
        }
    }
}

// Closing the editor switches Global Bypass off, so a bypass asked for on
// the command line could never reach the picture or the project: the run is
// refused before the editor opens, not graded without it.
TEST(ToolByHand, BypassWithTheEditorIsAUsageError)
{
    const fs::path dir = folder_with_chart("by-hand-bypass", user_script);
    const std::string user = "HUEDIAL_EDITOR_SCRIPT=user.txt HUEDIAL_THEME_SERVER_URL=http://127.0.0.1:9 ";
    const struct {
        std::string command;
        const char* said;
    } cases[] = {
        {user + render_tool + " --gui --bypass chart.png out.png", "huedial-render: --bypass cannot go with --gui"},
        {user + render_tool + " --bypass --angle 30 --gui chart.png out.png",
         "huedial-render: --bypass cannot go with --gui"},
        {user + aehost_tool + " save look.hdap '--global Bypass' 1 --gui chart.png",
         "huedial-aehost: --global Bypass cannot go with --gui"},
        {user + aehost_tool + " save look.hdap --gui chart.png '--global Bypass' 1",
         "huedial-aehost: --global Bypass cannot go with --gui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const run_result r = run_in(dir, c.command);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_EQ(r.output.rfind(c.said, 0), 0u) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_FALSE(fs::exists(dir / opened_mark)) << "the editor opened";
        EXPECT_EQ(names_in(dir), (std::vector<std::string>{"appdata", "chart.png", "user.txt"}));
    }
    // Without the editor the bypass is the user's to ask for.
    const run_result r = run_in(dir, render_tool + " --bypass chart.png out.png");
    EXPECT_EQ(r.status, 0) << r.output;
}

} // namespace
