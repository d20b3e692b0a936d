// The conventions every tool keeps alike: --help shows each option with its
// default and range and exits 0; a usage error is one line with exit status
// 2; an output whose name says another format than PNG is refused before
// any work.
#include "tool_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

// A tool under test: the name it prints in its usage and error lines, and the command that starts
// it.
struct tool {
    const char* name;
    std::string path;
};

// Each ToolConventions test that loops over this table checks all seven tools, so a new tool added
// here must keep every convention.
const tool tools[] = {
    {"huedial-render", render_tool}, {"huedial-filter", filter_tool}, {"huedial-aehost", aehost_tool},
    {"huedial-pshost", pshost_tool}, {"huedial-editor", editor_tool},
    {"huedial-vstgui-demo", HUEDIAL_VSTGUI_DEMO_PATH}, {"huedial-make-artwork", HUEDIAL_MAKE_ARTWORK_PATH},
};

// The option entries of a help text: a line starting "  --" and the deeper
// indented lines that continue it.
std::vector<std::string> option_entries(const std::string& help)
{
    // Example: "  --angle DEG  turn" followed by "      default 0, 0 to 360" becomes one entry,
    // the two lines joined by a space. An indented line before the first option is dropped,
    // because there is no entry yet for it to join.
    std::vector<std::string> entries;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 only looks at the start of the line, so this tests for a prefix.
        if (line.rfind("  --", 0) == 0)
            entries.push_back(line);
        else if (!entries.empty() && line.rfind("      ", 0) == 0)
            entries.back() += " " + line;
    }
    return entries;
}

// The tools are run in a fresh folder, so files left over from another test do not change the
// result.
TEST(ToolConventions, HelpShowsEveryOptionWithItsDefaultAndRange)
{
    const fs::path dir = fresh_folder("help");
    for (const tool& t : tools) {
        SCOPED_TRACE(t.name);
        const run_result r = run_in(dir, t.path + " --help");
        EXPECT_EQ(r.status, 0) << r.output;
        // Position 0 means the help must begin with "usage: " and the tool's own name.
        EXPECT_EQ(r.output.rfind(std::string("usage: ") + t.name, 0), 0u) << r.output;
        const std::vector<std::string> entries = option_entries(r.output);
        // Without this check, a help text with no option lines would pass the loop below without
        // testing anything.
        EXPECT_FALSE(entries.empty());
        for (const std::string& entry : entries) {
            // Spaces around " N " and " DEG " match only the number placeholders, so names like
            // --depth are not caught. The check only needs the words "to" and "default" somewhere
            // in the joined entry.
            EXPECT_NE(entry.find("default"), std::string::npos) << entry;
            // Numbers are given with their range.
            if (entry.find(" N ") != std::string::npos || entry.find(" DEG ") != std::string::npos)
                EXPECT_NE(entry.find(" to "), std::string::npos) << entry;
        }
    }
}

// A usage error is the tool's name, the problem and a hint to --help, all on one line.
TEST(ToolConventions, AUsageErrorIsOneLineAndExitStatus2)
{
    const fs::path dir = fresh_folder("usage");
    for (const tool& t : tools) {
        SCOPED_TRACE(t.name);
        const std::string name = t.name;
        // An option no tool knows, so the whole message can be matched exactly.
        run_result r = run_in(dir, t.path + " --sparkle");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, name + ": unknown option --sparkle (" + name + " --help lists the options)\n");
        // A run with no arguments is also a usage error. Its wording is not fixed, so only the
        // single line and the hint are checked.
        r = run_in(dir, t.path);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_NE(r.output.find("--help lists the options"), std::string::npos) << r.output;
    }
    // A value out of its range is a usage error in every tool.
    for (const std::string& command :
         {render_tool + " --angle 500 a.png b.png", filter_tool + " --angle 500 a.png b.png",
          aehost_tool + " save p.hdap --angle 500"}) {
        const run_result r = run_in(dir, command);
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.output.find("--angle takes a number from 0 to 360, not \"500\""), std::string::npos) << r.output;
    }
    for (const std::string& command : {render_tool + " --depth 12 a.png b.png", filter_tool + " --depth 12 a.png b.png",
                                       pshost_tool + " --depth 12 repeat a.png b.png"}) {
        const run_result r = run_in(dir, command);
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.output.find("--depth takes 8 or 16, not \"12\""), std::string::npos) << r.output;
    }
    // After all these runs the folder still holds only appdata: no refused run created an output
    // or any other file.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"appdata"});
}

// A file name given but not there is no usage error: the run fails.
TEST(ToolConventions, AMissingInputFileIsAFailureWithExitStatus1)
{
    // A missing input differs from a usage error by its status, 1 instead of 2. The message must
    // name the missing file.
    const fs::path dir = fresh_folder("missing-input");
    for (const std::string& command :
         {render_tool + " absent.png out.png", filter_tool + " absent.png out.png", aehost_tool + " load absent.hdap",
          aehost_tool + " render absent.hdap absent.png out.png", pshost_repeat() + " absent.png out.png",
          editor_tool + " absent.png --screenshot out.png"}) {
        const run_result r = run_in(dir, command);
        // The output is printed along with the command, so a failing case shows what the tool
        // said.
        EXPECT_EQ(r.status, 1) << command << "\n" << r.output;
        EXPECT_NE(r.output.find("absent."), std::string::npos) << r.output;
    }
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"appdata"});
}

TEST(ToolOutputs, OnlyPngNamesAreWritten)
{
    const fs::path dir = fresh_folder("png-names");
    // Real inputs are made first, so a refusal below can only be caused by the output's name.
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 64x48").status, 0);
    ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40 --strength 60").status, 0);
    const std::string commands[] = {
        render_tool + " chart.png {out}",
        render_tool + " --write-sample {out} --size 8x8",
        filter_tool + " chart.png {out}",
        aehost_tool + " render look.hdap chart.png {out}",
        pshost_repeat() + " chart.png {out}",
        editor_tool + " chart.png --screenshot {out}",
        std::string(HUEDIAL_VSTGUI_DEMO_PATH) + " --png {out}",
        std::string(HUEDIAL_MAKE_ARTWORK_PATH) + " --contact-sheet {out}",
    };
    for (const std::string& command : commands) {
        // The names cover another format's ending, no ending at all, and ".png" that is not at the
        // end.
        for (const char* name : {"graded.jpg", "graded.tif", "graded", "graded.png.bak"}) {
            std::string line = command;
            // 5 is the length of "{out}".
            line.replace(line.find("{out}"), 5, name);
            const run_result r = run_in(dir, line);
            EXPECT_EQ(r.status, 2) << line << "\n" << r.output;
            EXPECT_NE(r.output.find(std::string(name) + ": only PNG files are written"), std::string::npos)
                << r.output;
            // The name is refused before any work: not even an empty or partial file is left.
            EXPECT_FALSE(fs::exists(dir / name)) << line;
        }
    }
    // The ending in any case.
    const run_result r = run_in(dir, render_tool + " chart.png GRADED.PNG");
    // The ending is checked without regard to case, so GRADED.PNG is written and the run succeeds.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "GRADED.PNG"));
}

// --module names a file, from the current folder as any file name: a bare
// name is not looked for along the system's library path.
TEST(ToolConventions, AModuleNamedWithoutAFolderIsTheFileInTheCurrentFolder)
{
    const fs::path dir = fresh_folder("bare-module");
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 16x12").status, 0);
    // pshost reads this registry for its repeat run.
    fs::copy_file(earlier_pshost_registry(), dir / "registry.bin");
    const std::string plugins = std::string(HUEDIAL_BINARY_DIR) + "/plugins/";
    fs::copy_file(plugins + "Huedial.aex", dir / "Huedial.aex");
    fs::copy_file(plugins + "Huedial.8bf", dir / "Huedial.8bf");
    // Where the library search looks first: files of the same names that
    // are no modules.
    fs::create_directories(dir / "elsewhere");
    // Three bytes "not" in each decoy: if the library search found these files first, the module
    // would fail to load.
    put_file(dir / "elsewhere" / "Huedial.aex", {'n', 'o', 't'});
    put_file(dir / "elsewhere" / "Huedial.8bf", {'n', 'o', 't'});
    const struct {
        std::string command;
        const char* written;
    } runs[] = {
        {render_tool + " --module Huedial.aex --angle 30 --strength 90 chart.png out.png", "out.png"},
        {filter_tool + " --module Huedial.8bf --angle 30 --strength 90 chart.png out.png", "out.png"},
        {aehost_tool + " --module Huedial.aex save look.hdap --angle 30", "look.hdap"},
        {pshost_tool + " --module Huedial.8bf --registry registry.bin repeat chart.png out.png", "out.png"},
    };
    for (const auto& run : runs) {
        // Each run is done twice, with and without a library path that points at the decoys.
        // Success both times shows the bare name was read as the file in the current folder.
        for (const char* search : {"", "LD_LIBRARY_PATH=elsewhere "}) {
            SCOPED_TRACE(search + run.command);
            // The earlier run's file is removed, so the check below shows that this run wrote it.
            fs::remove(dir / run.written);
            const run_result r = run_in(dir, search + run.command);
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_TRUE(fs::is_regular_file(dir / run.written));
        }
    }
}

} // namespace
