/*
 * Helpers shared by the ps tests. The first use of scratch_dir makes a temporary folder and points
 * HOME, the XDG folders, the editor script and the theme server at it, so nothing touches the real
 * user's settings; environment_ready forces that use during static initialisation, before any test
 * runs. The other helpers build patterned documents and PNG files, snapshot every sample of a
 * document, and copy the module to a fresh name. in_process_globals wires a filter call's globals
 * to the simulated host record. run_command runs a shell line and returns its merged output and
 * its exit status.
 */
#include "ps_test_support.h"

#include "framework/ids.h"
#include "hosts/render/png_file.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace pstest {
namespace {

// The closing script's name inside the scratch folder; closing_script builds its full path from
// it.
constexpr const char* closing_script_name = "close-at-once.txt";

// Runs before any test: the module's theme store looks at these folders.
const bool environment_ready = [] {
    scratch_dir();
    return true;
}();

} // namespace

const std::filesystem::path& scratch_dir()
{
    // A function-local static is initialised once, so the folder is made and the environment is
    // set on the first call only.
    static const std::filesystem::path dir = [] {
        const std::filesystem::path p = huedial_test::make_temp_folder("huedial-ps-test");
        setenv("HOME", p.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (p / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (p / ".local/share").c_str(), 1);
        unsetenv("APPDATA");
        // Message boxes go to standard error, never to a screen that would wait for a click.
        unsetenv("DISPLAY");
        // The editor of a run with its dialog is closed by the scripted user
        // at once, unless a test gives it a script of its own; its theme
        // downloads find no server.
        const std::filesystem::path closing = p / closing_script_name;
        if (std::FILE* script = std::fopen(closing.c_str(), "w")) {
            std::fputs("close\n", script);
            std::fclose(script);
        }
        setenv("HUEDIAL_EDITOR_SCRIPT", closing.c_str(), 1);
        setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9", 1);
        return p;
    }();
    return dir;
}

std::string closing_script() { return (scratch_dir() / closing_script_name).string(); }

std::string fresh_module_copy()
{
    // The atomic counter gives each call its own file name, even when several threads copy at
    // once.
    static std::atomic<int> n{0};
    std::filesystem::path copy = scratch_dir() / ("Huedial-" + std::to_string(n++) + ".8bf");
    std::filesystem::copy_file(HUEDIAL_8BF_PATH, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

pshost::ps_document pattern_document(std::int32_t width, std::int32_t height, std::int32_t depth)
{
    pshost::ps_document document(width, height, depth);
    // The step runs on across channels and is multiplied by 1, 7 or 13 according to the channel;
    // taken modulo top it stays within 0 to max_sample.
    const std::uint32_t top = pshost::max_sample(depth) + 1;
    std::uint32_t step = 0;
    for (std::size_t k = 0; k < document.channels().size(); ++k)
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x)
                document.channels()[k].set_sample(x, y, (step++ * (k == 0 ? 1u : k == 1 ? 7u : 13u)) % top);
    return document;
}

std::vector<std::uint32_t> samples_of(const pshost::ps_document& document)
{
    // Samples are gathered channel by channel, row by row, so two snapshots are equal only when
    // every sample matches.
    std::vector<std::uint32_t> out;
    for (const pshost::ps_channel& c : document.channels())
        for (std::int32_t y = 0; y < c.height; ++y)
            for (std::int32_t x = 0; x < c.width; ++x)
                out.push_back(c.sample(x, y));
    return out;
}

std::string test_png(const std::string& name, std::uint32_t width, std::uint32_t height, int depth)
{
    aehost::rgba_image image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    const std::size_t n = std::size_t(width) * height * 4;
    if (depth == 16)
        image.rgba16.resize(n);
    else
        image.rgba8.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Each fourth sample (alpha) is 0xFFFF, which becomes 0xFF at 8 bits; the others are the
        // index times a constant, shifted right by 7 and truncated to the depth.
        const std::uint32_t v = (i % 4 == 3) ? 0xFFFFu : std::uint32_t(i * 2654435761u >> 7);
        if (depth == 16)
            image.rgba16[i] = std::uint16_t(v);
        else
            image.rgba8[i] = std::uint8_t(v);
    }
    const std::string path = (scratch_dir() / name).string();
    std::string error;
    EXPECT_TRUE(aehost::write_png(path, image, error)) << error;
    return path;
}

// A file that cannot be read gives an empty vector; 8-bit samples are widened to 16 bits without
// being scaled.
std::vector<std::uint16_t> png_pixels(const std::string& path)
{
    aehost::rgba_image image;
    std::string error;
    if (!aehost::read_png(path, image, error))
        return {};
    if (image.depth == 16)
        return image.rgba16;
    return std::vector<std::uint16_t>(image.rgba8.begin(), image.rgba8.end());
}

pshost::action settings_action(double angle, double strength, bool with_dialog)
{
    // The Angle and Strength items are keyed through parameter_key of id_from_name, as the module
    // reads its parameters.
    pshost::action a;
    a.with_dialog = with_dialog;
    a.values.push_back(pshost::float_item(vx1::parameter_key(vx1::id_from_name("Angle")), angle));
    a.values.push_back(pshost::float_item(vx1::parameter_key(vx1::id_from_name("Strength")), strength));
    return a;
}

// The record gets its document description before g copies it; g points at this object's own
// result and record, and the basic suite is set for the whole process.
in_process_globals::in_process_globals(pshost::ps_document& document)
{
    host.set_document(&document);
    host.record().documentInfo = document.describe();
    g.result = &result;
    g.record = &host.record();
    g.document = host.record().documentInfo;
    g.channel_ports = &pshost::channel_ports_suite();
    vx1::set_basic_suite(host.record().sSPBasic);
}

command_result run_command(const std::string& command_line)
{
    // The status stays −1 when popen fails or the child does not exit normally; standard error is
    // merged into the captured output.
    command_result r{-1, {}};
    FILE* pipe = popen((command_line + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        r.output += buffer;
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace pstest
