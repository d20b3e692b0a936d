// What every tool keeps and says: an input's colour tags and colour type
// reach the output; the progress of a run is one bar on a terminal and one
// line elsewhere; a configuration folder that the plug-in cannot use fails
// no tool and is named once with the reason; the line after grading by hand
// is the same in every tool.
#include "tool_runs.h"
#include "hosts/cli/editor_values.h"
#include "tests/support/png_bytes.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace tools_test;

TEST(ToolColour, TagsAndColourTypeGoThroughEveryTool)
{
    const fs::path dir = fresh_folder("tags");
    put_file(dir / "tagged.png", huedial_test::tagged_png(true, 2, 48, 32));
    ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40 --strength 60").status, 0);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tags;
    for (const auto& chunk : huedial_test::png_chunks_of(file_bytes(dir / "tagged.png")))
        if (chunk.first != "IHDR" && chunk.first != "IDAT" && chunk.first != "IEND")
            tags.push_back(chunk);
    ASSERT_EQ(tags.size(), 4u);
    for (const std::string& command :
         {render_tool + " --angle 30 --strength 90 tagged.png out.png", render_tool + " --depth 16 tagged.png out.png",
          filter_tool + " --angle 30 --strength 90 tagged.png out.png", aehost_tool + " render look.hdap tagged.png out.png",
          pshost_repeat() + " tagged.png out.png"}) {
        SCOPED_TRACE(command);
        const run_result r = run_in(dir, command);
        ASSERT_EQ(r.status, 0) << r.output;
        const auto chunks = huedial_test::png_chunks_of(file_bytes(dir / "out.png"));
        ASSERT_GT(chunks.size(), 5u);
        EXPECT_EQ(chunks[0].second[9], 2) << "RGB stays RGB";
        EXPECT_TRUE(std::vector(chunks.begin() + 1, chunks.begin() + 5) == tags);
    }
}

// An 8-bit 6x4 file of colour type colour with one ancillary chunk, placed
// where the format wants colour tags (before PLTE and the image data).
std::vector<std::uint8_t> png_with_tag(std::uint8_t colour, const char type[4], const std::vector<std::uint8_t>& data)
{
    constexpr std::uint32_t width = 6, height = 4;
    std::vector<std::uint8_t> file = huedial_test::png_start(colour, width, height);
    huedial_test::put_png_chunk(file, type, data);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        huedial_test::put_png_chunk(file, "PLTE", {0, 0, 0, 250, 10, 10, 10, 250, 10, 10, 10, 250, 200, 200, 0, 255, 255, 255});
    const std::size_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    std::vector<std::uint8_t> raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        for (std::size_t i = 0; i < width * channels; ++i)
            raw.push_back(colour == PNG_COLOR_TYPE_PALETTE ? std::uint8_t((i + y) % 6) : std::uint8_t(i * 37 + y * 11));
    }
    huedial_test::put_png_rows_and_end(file, raw);
    return file;
}

extern "C" void complaint_ends_the_read(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) += std::string("error: ") + message + "\n";
    png_longjmp(png, 1);
}

extern "C" void complaint_is_noted(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) += std::string("warning: ") + message + "\n";
}

// What libpng says while it reads the whole file and every chunk it knows:
// empty for a file that keeps every rule.
std::string libpng_complaints(const fs::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "cannot open " + path.string();
    std::string said;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &said, complaint_ends_the_read, complaint_is_noted);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return said;
}

TEST(ToolColour, EveryColourTypeKeepsEachTagTheOutputMayCarry)
{
    const fs::path dir = fresh_folder("tag-rules");
    std::vector<std::uint8_t> gama, chrm, phys;
    huedial_test::put_u32_be(gama, 45455);
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        huedial_test::put_u32_be(chrm, v);
    huedial_test::put_u32_be(phys, 11811);
    huedial_test::put_u32_be(phys, 11811);
    phys.push_back(1);
    const struct {
        const char* type;
        std::vector<std::uint8_t> grey_data, colour_data; // for grey and for colour types
    } tags[] = {
        {"iCCP", huedial_test::iccp_data("GRAY"), huedial_test::iccp_data("RGB ")},
        {"sRGB", {0}, {0}},
        {"gAMA", gama, gama},
        {"cHRM", chrm, chrm},
        {"pHYs", phys, phys},
    };
    for (std::uint8_t colour : {0, 2, 3, 4, 6}) {
        const bool grey = (colour & PNG_COLOR_MASK_COLOR) == 0;
        for (const auto& tag : tags) {
            SCOPED_TRACE("colour type " + std::to_string(colour) + " with " + tag.type);
            const std::vector<std::uint8_t>& data = grey ? tag.grey_data : tag.colour_data;
            put_file(dir / "in.png", png_with_tag(colour, tag.type, data));
            ASSERT_EQ(libpng_complaints(dir / "in.png"), "");
            const run_result r = run_in(dir, render_tool + " --angle 30 --strength 90 in.png out.png");
            ASSERT_EQ(r.status, 0) << r.output;
            // A grey profile cannot describe the RGB output: it stays behind, in words.
            const bool left = grey && std::string(tag.type) == "iCCP";
            EXPECT_EQ(r.output.find("huedial-render: in.png: its ICC profile is for grey values") != std::string::npos,
                      left)
                << r.output;
            EXPECT_EQ(libpng_complaints(dir / "out.png"), "");
            const auto chunks = huedial_test::png_chunks_of(file_bytes(dir / "out.png"));
            const bool carried = std::find(chunks.begin(), chunks.end(), std::pair(std::string(tag.type), data)) != chunks.end();
            EXPECT_EQ(carried, !left);
        }
    }
}

TEST(ToolColour, AProfileForGreyIsLeftBehindInWordsByEveryTool)
{
    const fs::path dir = fresh_folder("grey-profile");
    ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40 --strength 60").status, 0);
    const struct {
        const char* name;
        std::uint8_t colour;
        const char* space;
    } inputs[] = {
        {"grey.png", PNG_COLOR_TYPE_GRAY, "GRAY"},
        {"grey-alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, "GRAY"},
        // A file that already breaks the rule passes nothing broken on.
        {"rgb-grey-profile.png", PNG_COLOR_TYPE_RGB, "GRAY"},
    };
    for (const auto& input : inputs)
        put_file(dir / input.name, png_with_tag(input.colour, "iCCP", huedial_test::iccp_data(input.space)));
    for (const std::string& command :
         {render_tool + " {in} out.png", filter_tool + " {in} out.png", aehost_tool + " render look.hdap {in} out.png",
          pshost_repeat() + " {in} out.png"}) {
        for (const auto& input : inputs) {
            std::string line = command;
            line.replace(line.find("{in}"), 4, input.name);
            SCOPED_TRACE(line);
            // The note goes to standard error, beside the tool's other words.
            const run_result r = run_in(dir, line + " 2>&1 >/dev/null");
            ASSERT_EQ(r.status, 0) << r.output;
            EXPECT_NE(r.output.find(std::string(": ") + input.name + ": its ICC profile is for grey values"),
                      std::string::npos)
                << r.output;
            EXPECT_EQ(libpng_complaints(dir / "out.png"), "");
            for (const auto& chunk : huedial_test::png_chunks_of(file_bytes(dir / "out.png")))
                EXPECT_NE(chunk.first, "iCCP");
        }
    }
}

// Runs a command line with its standard error on a real terminal (a pty);
// returns what the terminal showed.
std::string on_a_terminal(const fs::path& dir, const std::string& command_line, int& status)
{
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::chdir(dir.c_str());
        ::setenv("APPDATA", (dir / "appdata").c_str(), 1);
        ::execl("/bin/sh", "sh", "-c", (command_line + " >/dev/null").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, std::size_t(got));
    ::close(master);
    ::waitpid(pid, &status, 0);
    return shown;
}

// What a tool wrote, without the report that LeakSanitizer adds at exit in
// the sanitizer build (the suppressions it used).
std::string without_sanitizer_report(std::string text)
{
    const std::size_t at = text.find("-----------------------------------------------------");
    if (at != std::string::npos && text.find("Suppressions used:", at) != std::string::npos)
        text.erase(at);
    std::erase(text, '\0');
    return text;
}

TEST(ToolProgress, OneBarOnATerminalOneLineElsewhere)
{
    const fs::path dir = fresh_folder("progress");
    ASSERT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 1200x900").status, 0);
    ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40 --strength 60").status, 0);
    const struct {
        std::string command;
        std::string tool;
    } cases[] = {
        {render_tool + " --angle 30 --strength 90 chart.png out.png", "huedial-render"},
        {filter_tool + " --angle 30 --strength 90 chart.png out.png", "huedial-filter"},
        {aehost_tool + " render look.hdap chart.png out.png", "huedial-aehost"},
        {pshost_repeat() + " chart.png out.png", "huedial-pshost"},
    };
    const std::string times = ": reading [0-9.]+ s, grading [0-9.]+ s, writing [0-9.]+ s\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        // Elsewhere: no bar drawn, one line at the end.
        const run_result r = run_in(dir, c.command + " 2>&1 >/dev/null");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(std::regex_match(without_sanitizer_report(r.output), std::regex(c.tool + times))) << r.output;

        // On a terminal: one bar redrawn in place through the named phases,
        // then the same line.
        int status = -1;
        const std::string shown = without_sanitizer_report(on_a_terminal(dir, c.command, status));
        EXPECT_EQ(status, 0) << shown;
        EXPECT_NE(shown.find('\r'), std::string::npos) << shown;
        std::size_t at = 0;
        for (const char* phase : {"reading", "grading", "writing"}) {
            at = shown.find(c.tool + ": [", at);
            ASSERT_NE(at, std::string::npos) << phase << "\n" << shown;
            at = shown.find(std::string("% ") + phase, at);
            EXPECT_NE(at, std::string::npos) << phase << "\n" << shown;
        }
        // The bar moves through the grading phase (50 % to 80 % of it), not
        // only at its ends.
        int furthest_grading = 0;
        const std::regex grading(R"(([0-9]+)% grading)");
        for (std::sregex_iterator it(shown.begin(), shown.end(), grading), end; it != end; ++it)
            furthest_grading = std::max(furthest_grading, std::stoi((*it)[1].str()));
        EXPECT_GE(furthest_grading, 70) << shown;
        EXPECT_TRUE(std::regex_search(shown, std::regex(c.tool + times.substr(0, times.size() - 1) + "\r?\n$")))
            << shown;
    }
}

// The theme server of the download tests on 127.0.0.1, serving a folder.
class theme_server {
public:
    explicit theme_server(const fs::path& served)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            const std::string script = std::string(HUEDIAL_SOURCE_DIR) + "/tests/download/theme_server.py";
            ::execlp("python3", "python3", script.c_str(), "--dir", served.c_str(), "--lifetime", "600", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string port;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            port += c;
        ::close(fds[0]);
        if (!port.empty())
            url_ = "http://127.0.0.1:" + port;
    }
    ~theme_server()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    theme_server(const theme_server&) = delete;
    theme_server& operator=(const theme_server&) = delete;
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    std::string url_;
};

// Themes are optional: a theme folder that is a file, one that cannot be
// read, or one that cannot be made fails no tool and no editor. Each grades
// with the built-in theme as it would with a sound folder (a project saved
// before the folder broke included), a folder that is not read is named
// once with the reason, and the editors the modules open (the server lists
// a theme to fetch) say why no download starts where the folder cannot be
// made.
TEST(ToolMessages, AConfigurationFolderThePlugInCannotUseFailsNoToolAndIsNamedOnce)
{
    constexpr uid_t nobody = 65534;
    constexpr gid_t nogroup = 65534;
    const std::string as_nobody = "setpriv --reuid=" + std::to_string(nobody) + " --regid=" + std::to_string(nogroup) +
                                  " --clear-groups ";
    const fs::path served = fresh_folder("config-server");
    std::ofstream(served / "manifest.json") << R"({"7e575001": 1})";
    const theme_server server(served);
    ASSERT_FALSE(server.url().empty()) << "the theme server did not start";
    const std::string editor_env = "env HUEDIAL_EDITOR_SCRIPT=close.txt HUEDIAL_THEME_SERVER_URL=" + server.url() + " ";
    const struct {
        std::string command;
        std::string output; // compared with the run of a sound folder
        bool opens_editor;
    } runs[] = {
        {render_tool + " --angle 200 --strength 90 chart.png out.png", "out.png", false},
        {filter_tool + " --angle 200 --strength 90 chart.png out.png", "out.png", false},
        {aehost_tool + " render look.hdap chart.png out.png", "out.png", false},
        {aehost_tool + " save new.hdap --angle 200 --strength 90", "", false},
        {aehost_tool + " render new.hdap chart.png out.png", "out.png", false},
        {pshost_tool + " --registry registry.bin repeat chart.png out.png", "out.png", false},
        {editor_env + pshost_tool + " --registry registry.bin menu chart.png menu.png", "", true},
        {editor_env + aehost_tool + " save gui.hdap --gui chart.png", "", true},
        {editor_env + editor_tool + " chart.png", "", true},
    };
    const auto prepare = [](const fs::path& dir) {
        ASSERT_EQ(run_in(dir, render_tool + " --write-sample chart.png --size 32x24").status, 0);
        ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 200 --strength 90").status, 0);
        fs::copy_file(earlier_pshost_registry(), dir / "registry.bin");
        std::ofstream(dir / "close.txt") << "close\n";
    };
    const fs::path sound = fresh_folder("config-sound");
    prepare(sound);
    std::vector<std::vector<std::uint8_t>> expected;
    for (const auto& run : runs) {
        const run_result r = run_in(sound, run.command);
        ASSERT_EQ(r.status, 0) << run.command << "\n" << r.output;
        expected.push_back(run.output.empty() ? std::vector<std::uint8_t>{} : file_bytes(sound / run.output));
        fs::remove(sound / "out.png");
    }

    const struct {
        const char* name;
        bool as_root;
        // Breaks the theme folder of the vendor folder given.
        void (*breaks)(const fs::path& vendor);
        const char* reason;   // why the folder is not read; none when there is none to read
        const char* download; // why downloads do not start; none when they do
    } cases[] = {
        {"file", true, [](const fs::path& vendor) { put_file(vendor / "Huedial", {'x'}); }, "it is not a folder",
         "cannot be used: it is not a folder"},
        {"unreadable", false,
         [](const fs::path& vendor) {
             fs::create_directories(vendor / "Huedial");
             fs::permissions(vendor / "Huedial", fs::perms::none);
         },
         "Permission denied", nullptr},
        {"unmade", false,
         [](const fs::path& vendor) {
             fs::create_directories(vendor);
             fs::permissions(vendor, fs::perms::owner_read | fs::perms::owner_exec);
         },
         nullptr, "cannot be made: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.as_root && ::geteuid() != 0) {
            ADD_FAILURE() << "needs root to run the tools as another user";
            continue;
        }
        const fs::path dir = fresh_folder(std::string("config-") + c.name);
        prepare(dir);
        const fs::path vendor = dir / "appdata" / "Vexmora";
        fs::remove_all(vendor / "Huedial");
        if (!c.as_root) {
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nogroup), 0) << entry.path();
            ASSERT_EQ(::chown(dir.c_str(), nobody, nogroup), 0);
        }
        c.breaks(vendor);
        const std::string folder = (vendor / "Huedial").string();
        for (std::size_t i = 0; i < std::size(runs); ++i) {
            const auto& run = runs[i];
            const run_result r = run_in(dir, (c.as_root ? "" : as_nobody) + run.command);
            EXPECT_EQ(r.status, 0) << run.command << "\n" << r.output;
            if (!run.output.empty()) {
                EXPECT_EQ(file_bytes(dir / run.output), expected[i]) << run.command;
                fs::remove(dir / run.output);
            }
            EXPECT_EQ(r.output.find("filesystem"), std::string::npos) << r.output;
            const std::string line = "Theme folder " + folder + " is not used: ";
            const std::size_t first = r.output.find(line);
            if (c.reason) {
                EXPECT_NE(r.output.find(line + c.reason + ".\n"), std::string::npos)
                    << run.command << "\n" << r.output;
                EXPECT_EQ(r.output.find(line, first + 1), std::string::npos) << "said once\n" << r.output;
            } else {
                EXPECT_EQ(first, std::string::npos) << run.command << "\n" << r.output;
            }
            if (run.opens_editor && c.download) {
                EXPECT_NE(r.output.find("Theme downloads are not started: the theme folder " + folder + " " +
                                        c.download + ".\n"),
                          std::string::npos)
                    << run.command << "\n" << r.output;
            }
        }
    }
}

TEST(ToolOutputs, TheSampleChartAtSixteenBits)
{
    const fs::path dir = fresh_folder("sample16");
    const run_result r = run_in(dir, render_tool + " --write-sample chart16.png --depth 16 --size 40x30");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("(40x30, 16-bit)"), std::string::npos) << r.output;
    const auto chunks = huedial_test::png_chunks_of(file_bytes(dir / "chart16.png"));
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks[0].second[8], 16) << "bit depth";
}

// The effect's saved state as far as the theme: the parameter block (magic,
// count, 48 bytes a parameter), the has-theme byte, the theme block with its
// uid at 8 and its name at 12.
std::vector<std::uint8_t> state_with_theme(std::uint32_t uid, const std::string& name, bool has_theme = true)
{
    std::vector<std::uint8_t> state = {'s', '1', 'v', 'c', 6, 0, 0, 0};
    state.resize(8 + 6 * 48, 0);
    state.push_back(has_theme ? 1 : 0);
    std::vector<std::uint8_t> block(116, 0);
    std::memcpy(block.data(), "1vkz", 4);
    for (int i = 0; i < 4; ++i)
        block[8 + std::size_t(i)] = std::uint8_t(uid >> (8 * i));
    std::memcpy(block.data() + 12, name.data(), std::min<std::size_t>(name.size(), 100));
    state.insert(state.end(), block.begin(), block.end());
    return state;
}

TEST(ToolMessages, TheLineAfterTheEditorSaysWhichThemeTheOptionsCannotCarry)
{
    cli::editor_values v;
    v.angle = 320.72174;
    v.strength = 73.36891;
    v.hue = 153.75;
    EXPECT_EQ(cli::editor_values_text(v, "in.png"),
              "values set in the editor: --angle 320.72174 --strength 73.36891 --hue 153.75 --chroma 100 "
              "--luminance 100\n");
    const auto builtin = state_with_theme(1, "Huedial Essentials");
    v.theme = cli::theme_in_state(builtin.data(), builtin.size());
    ASSERT_TRUE(v.theme);
    const std::string builtin_text = cli::editor_values_text(v, "in.png");
    EXPECT_EQ(std::count(builtin_text.begin(), builtin_text.end(), '\n'), 1) << builtin_text;
    const auto other = state_with_theme(0x2a, "Warm Dusk");
    v.theme = cli::theme_in_state(other.data(), other.size());
    ASSERT_TRUE(v.theme);
    EXPECT_EQ(v.theme->uid, 0x2au);
    EXPECT_NE(cli::editor_values_text(v, "photo.png")
                  .find("\ntheme set in the editor: \"Warm Dusk\" (uid 0000002a); the options above render with the "
                        "built-in theme; to keep this theme, save a project: huedial-aehost save look.hdap --gui "
                        "photo.png\n"),
              std::string::npos);
    // A real state, as a saved project carries it, names the built-in theme.
    const fs::path dir = fresh_folder("state");
    ASSERT_EQ(run_in(dir, aehost_tool + " save look.hdap --angle 40").status, 0);
    const std::vector<std::uint8_t> project = file_bytes(dir / "look.hdap");
    const std::string magic = "s1vc";
    const auto at = std::search(project.begin(), project.end(), magic.begin(), magic.end());
    ASSERT_NE(at, project.end());
    const auto saved = cli::theme_in_state(&*at, std::size_t(project.end() - at));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->uid, 1u);
    EXPECT_EQ(saved->name, "Huedial Essentials");

    // No theme, or a block cut short: nothing is made up.
    const auto none = state_with_theme(7, "x", false);
    EXPECT_FALSE(cli::theme_in_state(none.data(), none.size()));
    EXPECT_FALSE(cli::theme_in_state(other.data(), other.size() - 20));
    EXPECT_FALSE(cli::theme_in_state(other.data() + 1, other.size() - 1));
}

} // namespace
