// The README's commands work as written right after the two set-up commands:
// every command of its "Try it" section runs, in order, from a folder laid
// out like the repository's (the build folder as build/), and every tool the
// README names is one the set-up built. Its examples and tables say what the
// tools do: the values line its scripted user prints, each tool's options,
// the benchmark programs its build command builds.
#include "tool_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

std::string file_text(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string readme() { return file_text(fs::path(HUEDIAL_SOURCE_DIR) / "README.md"); }

// The indented command lines of the section under heading, up to the next
// heading.
std::vector<std::string> commands_under(const std::string& text, const std::string& heading)
{
    std::vector<std::string> commands;
    const std::size_t start = text.find("\n" + heading + "\n");
    if (start == std::string::npos)
        return commands;
    std::istringstream lines(text.substr(start + heading.size() + 2));
    for (std::string line; std::getline(lines, line) && line.rfind("#", 0) != 0;)
        if (line.rfind("    ", 0) == 0)
            commands.push_back(line.substr(4));
    return commands;
}

TEST(Readme, TheTwoSetUpCommandsComeFirst)
{
    EXPECT_EQ(commands_under(readme(), "## Commands"),
              (std::vector<std::string>{"scripts/install-deps.sh", "./run.sh"}));
}

TEST(Readme, EveryCommandOfTryItWorksAsWritten)
{
    const std::vector<std::string> commands = commands_under(readme(), "### Try it");
    ASSERT_GE(commands.size(), 5u);
    const fs::path dir = fresh_folder("readme");
    fs::create_directory_symlink(HUEDIAL_BINARY_DIR, dir / "build");
    for (const std::string& command : commands) {
        const run_result r = run_in(dir, command);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.output;
    }
    for (const char* made : {"photo.png", "graded.png", "graded-16.png", "look.hdap", "look.png", "repeat.png",
                             "editor.png", "by-hand.png", "menu.png"})
        EXPECT_TRUE(fs::is_regular_file(dir / made)) << made;
    // The repeat grades as the run from the menu did.
    EXPECT_EQ(file_bytes(dir / "repeat.png"), file_bytes(dir / "menu.png"));
    EXPECT_NE(file_bytes(dir / "menu.png"), file_bytes(dir / "photo.png"));
}

TEST(Readme, EveryToolItNamesIsBuilt)
{
    const std::string text = readme();
    const std::regex tool_path(R"(build/((hosts|platform)/[a-z/]*huedial-[a-z-]+))");
    std::size_t named = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), tool_path), end; it != end; ++it, ++named)
        EXPECT_TRUE(fs::exists(fs::path(HUEDIAL_BINARY_DIR) / (*it)[1].str())) << (*it)[0];
    EXPECT_GE(named, 6u);
}

// The section's scripted user sets the values its example line shows.
TEST(Readme, TheExampleValuesLineIsWhatItsScriptedUserSets)
{
    const std::vector<std::string> commands = commands_under(readme(), "### Grading an image by hand");
    const auto values = std::find_if(commands.begin(), commands.end(), [](const std::string& line) {
        return line.rfind("values set in the editor: ", 0) == 0;
    });
    ASSERT_NE(values, commands.end());
    ASSERT_GE(commands.end() - values, 3);
    const fs::path dir = fresh_folder("readme-by-hand");
    fs::create_directory_symlink(HUEDIAL_BINARY_DIR, dir / "build");
    ASSERT_EQ(run_in(dir, "build/hosts/render/huedial-render --write-sample photo.png --size 1200x800").status, 0);
    run_result r;
    for (auto command = values + 1; command != commands.end(); ++command) {
        r = run_in(dir, *command);
        EXPECT_EQ(r.status, 0) << *command << "\n" << r.output;
    }
    EXPECT_NE(r.output.find(*values + "\n"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_regular_file(dir / "graded.png"));
}

// The tools table's commands of a tool: the first cells of the rows that
// name it.
std::string table_commands_of(const std::string& text, const std::string& tool)
{
    std::string commands;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| ", 0) != 0)
            continue;
        const std::string first = line.substr(0, line.find(" | ", 2));
        if (first.find("/" + tool + " ") != std::string::npos || first.find("/" + tool + "`") != std::string::npos)
            commands += first + "\n";
    }
    return commands;
}

TEST(Readme, TheToolsTableShowsEveryOptionOfEachTool)
{
    const std::string text = readme();
    const fs::path dir = fresh_folder("readme-options");
    const std::regex entry(R"(^  (--[a-z-]+))");
    for (const auto& [tool, path] : std::vector<std::pair<std::string, std::string>>{
             {"huedial-render", render_tool},
             {"huedial-filter", filter_tool},
             {"huedial-aehost", aehost_tool},
             {"huedial-pshost", pshost_tool},
             {"huedial-editor", editor_tool},
             {"huedial-vstgui-demo", HUEDIAL_VSTGUI_DEMO_PATH},
             {"huedial-make-artwork", HUEDIAL_MAKE_ARTWORK_PATH},
         }) {
        SCOPED_TRACE(tool);
        const std::string commands = table_commands_of(text, tool);
        ASSERT_FALSE(commands.empty());
        const run_result help = run_in(dir, path + " --help");
        ASSERT_EQ(help.status, 0) << help.output;
        // The options, not the controls a project saves (listed before them).
        std::istringstream lines(help.output.substr(std::min(help.output.find("\noptions:\n"), help.output.size())));
        std::size_t options = 0;
        for (std::string line; std::getline(lines, line);) {
            std::smatch option;
            if (std::regex_search(line, option, entry)) {
                ++options;
                EXPECT_NE(commands.find(option[1].str()), std::string::npos) << option[1] << " in\n" << commands;
            }
        }
        EXPECT_GT(options, 0u) << help.output;
    }
}

// The Benchmarks section's build command builds every program it runs, each
// a benchmark program of the build.
TEST(Readme, TheBenchmarkBuildCommandBuildsEveryProgramItRuns)
{
    const std::vector<std::string> commands = commands_under(readme(), "## Benchmarks");
    ASSERT_FALSE(commands.empty());
    const std::string build = "cmake --build build --target ";
    ASSERT_EQ(commands.front().rfind(build, 0), 0u) << commands.front();
    std::istringstream listed(commands.front().substr(build.size()));
    const std::set<std::string> targets{std::istream_iterator<std::string>(listed), {}};
    std::string definitions;
    for (const auto& folder : fs::directory_iterator(fs::path(HUEDIAL_SOURCE_DIR) / "bench"))
        if (fs::is_regular_file(folder.path() / "CMakeLists.txt"))
            definitions += file_text(folder.path() / "CMakeLists.txt");
    for (const std::string& target : targets)
        EXPECT_NE(definitions.find("add_executable(" + target + " "), std::string::npos) << target;
    const std::regex program(R"(build/bench/[a-z]+/(bench_[a-z_]+))");
    std::size_t run = 0;
    for (const std::string& command : commands) {
        for (std::sregex_iterator it(command.begin(), command.end(), program), end; it != end; ++it, ++run)
            EXPECT_EQ(targets.count((*it)[1].str()), 1u) << (*it)[1];
    }
    EXPECT_GE(run, 6u);
    // The comparisons' peer program too.
    EXPECT_EQ(targets.count("bench_aex_peer"), 1u);
}

} // namespace

namespace {

TEST(RunScript, RefusesWhatEitherCommandWouldRefuseBeforeDoingAnything)
{
    const fs::path dir = fresh_folder("run-sh");
    const std::string run_sh = (fs::path(HUEDIAL_SOURCE_DIR) / "run.sh").string();
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--bypass", "\"--bypass\" is not an option both commands take"},
        {"--angle 10 --mask m.png", "\"--mask\" is not an option both commands take"},
        {"--strength", "--strength needs a value"},
        {"-j 0", "the number of jobs must be a whole number from 1, not \"0\""},
        {"-jx", "the number of jobs must be a whole number from 1, not \"x\""},
    };
    for (const auto& c : cases) {
        // A build folder of its own that must not come to exist.
        const run_result r = run_in(dir, "BUILD_DIR=" + quoted((dir / "build").string()) + " " + run_sh + " " + c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find("run.sh: " + c.message), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(dir / "build")) << c.arguments;
    }
}

} // namespace
