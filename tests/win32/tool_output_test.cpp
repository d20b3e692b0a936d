// The tools built for Windows, run under Wine on the real modules, write the
// very bytes the Linux tools wrote for the same input and settings (the cases
// of data/tool_cases.txt; the Linux side ran before, see
// linux_tool_outputs.cmake). File names with non-ASCII letters go through the
// wide command line and the wide file calls. Failures end the tool with an
// error and leave no output. Every file of the PNG reader's corpus, malformed
// ones among them, gives the image the Linux tool wrote or the same refusal.
#include "child_process.h"
#include "hosts/cli/file_system.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using win32_test::run_program;

struct tool_case {
    std::string name;
    std::string tool;
    std::vector<std::string> arguments;
};

std::vector<tool_case> read_cases(const std::string& path)
{
    std::vector<tool_case> cases;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        tool_case c;
        words >> c.name >> c.tool;
        for (std::string word; words >> word;)
            c.arguments.push_back(word);
        cases.push_back(c);
    }
    return cases;
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::wstring wide(const std::string& text)
{
    std::wstring out;
    EXPECT_TRUE(cli::to_wide(text, out)) << text;
    return out;
}

// Whole bytes of a file named in UTF-8; empty when it cannot be read.
std::vector<char> file_bytes(const std::string& path)
{
    std::ifstream in(wide(path).c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool file_exists(const std::string& path)
{
    return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(ToolOutput, WindowsToolsWriteTheBytesTheLinuxToolsWrote)
{
    const std::map<std::string, std::pair<std::string, std::string>> tools = {
        {"render", {WIN32_RENDER_TOOL, WIN32_AEX_MODULE}},
        {"filter", {WIN32_FILTER_TOOL, WIN32_8BF_MODULE}},
        {"aehost", {WIN32_AEHOST_TOOL, WIN32_AEX_MODULE}},
        {"pshost", {WIN32_PSHOST_TOOL, WIN32_8BF_MODULE}},
    };
    const std::string folder = WIN32_TOOL_OUTPUT_DIR;
    const std::vector<tool_case> cases = read_cases(WIN32_TOOL_CASES);
    ASSERT_FALSE(cases.empty());
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tool = tools.find(c.tool);
        ASSERT_NE(tool, tools.end());
        const std::string side = folder + "/" + c.name + ".windows";
        std::vector<std::string> arguments = {"--module", tool->second.second};
        std::string stdout_file;
        for (const std::string& argument : c.arguments) {
            if (argument == "{stdout}") {
                stdout_file = side + ".out";
                continue;
            }
            std::string a = replaced(argument, "{chart16}", folder + "/chart16.png");
            a = replaced(a, "{chart}", folder + "/chart.png");
            a = replaced(a, "{project}", folder + "/project.prj");
            a = replaced(a, "{registry}", folder + "/registry.bin");
            a = replaced(a, "{out2}", side + ".out2");
            arguments.push_back(replaced(a, "{out}", side + ".png"));
        }
        for (const char* suffix : {".png", ".out", ".out2"})
            DeleteFileW(wide(side + suffix).c_str());
        ASSERT_EQ(run_program(tool->second.first, arguments, stdout_file), 0);
        for (const char* suffix : {".png", ".out", ".out2"}) {
            const std::string linux_file = folder + "/" + c.name + ".linux" + suffix;
            if (!file_exists(linux_file))
                continue;
            const std::vector<char> expected = file_bytes(linux_file);
            ASSERT_FALSE(expected.empty()) << linux_file;
            std::vector<char> got = file_bytes(side + suffix);
            // Printed text ends its lines the Windows way.
            if (std::string(suffix) == ".out")
                std::erase(got, '\r');
            EXPECT_TRUE(got == expected) << side << suffix << " differs from " << linux_file;
        }
    }
}

TEST(ToolOutput, FailuresEndWithAnErrorAndWriteNothing)
{
    const std::string folder = WIN32_TOOL_OUTPUT_DIR;
    const std::string chart = folder + "/chart.png";
    const std::string out = folder + "/failure.windows.png";
    const struct {
        const char* what;
        std::string tool;
        std::vector<std::string> arguments;
        std::string output;
    } cases[] = {
        {"no such module", WIN32_RENDER_TOOL, {"--module", folder + "/missing.aex", chart, out}, out},
        {"a module without the entry point", WIN32_FILTER_TOOL, {"--module", WIN32_AEX_MODULE, chart, out}, out},
        {"an input that is no PNG", WIN32_RENDER_TOOL, {"--module", WIN32_AEX_MODULE, WIN32_TOOL_CASES, out}, out},
        {"a missing output folder", WIN32_FILTER_TOOL,
         {"--module", WIN32_8BF_MODULE, chart, folder + "/missing/out.png"}, folder + "/missing/out.png"},
        {"an output name of another format", WIN32_RENDER_TOOL,
         {"--module", WIN32_AEX_MODULE, chart, folder + "/failure.windows.jpg"}, folder + "/failure.windows.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(wide(c.output).c_str());
        const long code = run_program(c.tool, c.arguments);
        EXPECT_TRUE(code == 1 || code == 2) << code;
        EXPECT_FALSE(file_exists(c.output));
    }
}

// Both platforms' readers follow one rule for what breaks the format: a file
// renders to the same bytes on both, or both refuse it and write nothing.
TEST(ToolOutput, PngCorpusGivesTheLinuxBytesOrTheLinuxRefusal)
{
    if (!std::getenv("HUEDIAL_PNG_CORPUS"))
        GTEST_SKIP() << "runs in a process of its own: ctest -R huedial_win32_png_corpus";
    const std::string folder = std::string(WIN32_TOOL_OUTPUT_DIR) + "/png_corpus";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(wide(folder))))
        if (entry.path().extension() == L".status")
            names.push_back(entry.path().stem().stem().string());
    ASSERT_FALSE(names.empty()) << folder;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<char> status = file_bytes(folder + "/" + name + ".linux.status");
        const std::string expected_status(status.begin(), status.end());
        const std::string out = folder + "/" + name + ".windows.png";
        DeleteFileW(wide(out).c_str());
        const std::string input = std::string(WIN32_PNG_CORPUS) + "/" + name + ".png";
        const long code = run_program(WIN32_RENDER_TOOL, {"--module", WIN32_AEX_MODULE, "--bypass", input, out});
        EXPECT_EQ(std::to_string(code), expected_status);
        if (expected_status != "0") {
            EXPECT_FALSE(file_exists(out));
            continue;
        }
        const std::vector<char> expected = file_bytes(folder + "/" + name + ".linux.png");
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(file_bytes(out) == expected) << out;
    }
}

// --module names a file, from the current folder when it has no folder of
// its own: not a file of that name in the tool's own folder, where the
// system's library search looks first, and not the name with ".dll" put on.
TEST(ToolOutput, AModuleNamedWithoutAFolderIsTheFileInTheCurrentFolder)
{
    const std::string folder = std::string(WIN32_TOOL_OUTPUT_DIR) + "/bare-module";
    CreateDirectoryW(wide(folder).c_str(), nullptr);
    CreateDirectoryW(wide(folder + "/tool").c_str(), nullptr);
    const std::string tool = folder + "/tool/huedial-filter.exe";
    ASSERT_TRUE(CopyFileW(wide(WIN32_FILTER_TOOL).c_str(), wide(tool).c_str(), FALSE));
    // What the search would find first: a file of the same name beside the
    // tool, no module.
    std::ofstream(wide(folder + "/tool/Huedial.8bf").c_str(), std::ios::binary) << "not a module";
    ASSERT_TRUE(CopyFileW(wide(WIN32_8BF_MODULE).c_str(), wide(folder + "/Huedial.8bf").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(wide(WIN32_8BF_MODULE).c_str(), wide(folder + "/filter").c_str(), FALSE));
    const std::string chart = std::string(WIN32_TOOL_OUTPUT_DIR) + "/chart.png";
    const std::string out = folder + "/out.png";
    wchar_t before[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, before), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(wide(folder).c_str()));
    for (const char* module : {"Huedial.8bf", "filter"}) {
        SCOPED_TRACE(module);
        DeleteFileW(wide(out).c_str());
        EXPECT_EQ(run_program(tool, {"--module", module, "--angle", "30", "--strength", "90", chart, out}), 0);
        EXPECT_TRUE(file_exists(out));
    }
    SetCurrentDirectoryW(before);
}

} // namespace
