// The README's commands work as written right after the two set-up commands:
// every command of its "Try it" section runs, in order, from a folder laid
// out like the repository's (the build folder as build/), and every tool the
// README names is one the set-up built.
#include "tool_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

std::string readme()
{
    std::ifstream in(fs::path(HUEDIAL_SOURCE_DIR) / "README.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
