// huedial-render: renders a PNG through the Huedial effect module as After
// Effects or Premiere Pro would, or writes the built-in sample chart.
#include "hosts/cli/editor_user.h"
#include "hosts/cli/file_system.h"
#include "hosts/cli/option_reader.h"
#include "hosts/cli/strict_number.h"
#include "hosts/render/colour_chart.h"
#include "hosts/render/png_file.h"
#include "hosts/render/render_job.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

namespace {

constexpr std::uint64_t progress_bar_min_pixels = std::uint64_t(1) << 22;
constexpr int progress_bar_width = 40;
constexpr std::int64_t max_chart_edge = 65536;

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: huedial-render [options] <input.png> <output.png>\n"
                 "       huedial-render --write-sample <output.png> [--size WIDTHxHEIGHT]\n"
                 "options:\n"
                 "  --angle DEG        wheel position, 0 to 360\n"
                 "  --strength N       0 to 100\n"
                 "  --hue N            0 to 200 (100 keeps the theme's hue change)\n"
                 "  --chroma N         0 to 200\n"
                 "  --luminance N      0 to 200\n"
                 "  --bypass           render with Global Bypass on\n"
                 "  --gui              grade by hand: open the effect's editor on the input\n"
                 "                     first (needs DISPLAY, or HUEDIAL_EDITOR_SCRIPT without\n"
                 "                     one) and render with the values set there\n"
                 "  --depth 8|16       render depth (default: the input's)\n"
                 "  --host ae|premiere host to play (default ae)\n"
                 "  --threads N        render threads (default: all)\n"
                 "  --size WxH         size of the sample chart (default %ux%u)\n"
                 "  --module PATH      effect module (default: %s)\n",
                 aehost::colour_chart_width, aehost::colour_chart_height, HUEDIAL_AEX_DEFAULT_PATH);
}

// "3840x2160", each side a whole number from 1 to the largest PNG edge.
bool parse_size(const std::string& text, std::uint32_t& width, std::uint32_t& height)
{
    std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    auto w = cli::parse_whole_number(std::string_view(text).substr(0, x), 1, max_chart_edge);
    auto h = cli::parse_whole_number(std::string_view(text).substr(x + 1), 1, max_chart_edge);
    if (!w || !h)
        return false;
    width = std::uint32_t(*w);
    height = std::uint32_t(*h);
    return true;
}

// The host reports every finished row; the bar is redrawn when it moves.
void show_progress(double fraction)
{
    static int shown = -1;
    int percent = int(fraction * 100.0);
    if (percent == shown)
        return;
    shown = percent;
    int filled = int(fraction * progress_bar_width);
    std::fprintf(stderr, "\rrendering [%.*s%*s] %3d%%", filled, "########################################",
                 progress_bar_width - filled, "", int(fraction * 100.0));
    if (fraction >= 1.0)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "huedial-render: %s\n", message.c_str());
    return 1;
}

// The values the editor left, as the options that render the same again.
void print_chosen_values(const aehost::grade_values& chosen)
{
    std::string line;
    char number[32];
    for (const auto& [name, value] : chosen.values) {
        std::string option = "--";
        for (char c : name)
            option += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        if (option == "--global-bypass") {
            if (value != 0)
                line += " --bypass";
            continue;
        }
        // Premiere's hidden state hash and anything else the tool takes no option for.
        if (option != "--angle" && option != "--strength" && option != "--hue" && option != "--chroma" &&
            option != "--luminance")
            continue;
        std::snprintf(number, sizeof number, "%.9g", value);
        line += " " + option + " " + number;
    }
    std::printf("values set in the editor:%s\n", line.c_str());
}

} // namespace

int run(int argc, char** argv)
{
    aehost::render_settings settings;
    settings.module_path = HUEDIAL_AEX_DEFAULT_PATH;
    std::string files[2];
    int file_count = 0;
    std::string sample_path;
    std::string size_text;

    cli::option_reader options("huedial-render", argc, argv);
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (cli::read_grade_option(options, settings)) {
        } else if (arg == "--bypass") {
            settings.bypass = true;
        } else if (arg == "--gui") {
            settings.gui = true;
        } else if (arg == "--depth") {
            std::string d = options.value("--depth");
            if (d != "8" && d != "16") {
                std::fprintf(stderr, "huedial-render: --depth takes 8 or 16, not \"%s\"\n", d.c_str());
                return 2;
            }
            settings.depth = std::stoi(d);
        } else if (arg == "--host") {
            std::string h = options.value("--host");
            if (h == "ae")
                settings.appl_id = PF_APPL_ID_AFTER_EFFECTS;
            else if (h == "premiere")
                settings.appl_id = PF_APPL_ID_PREMIERE_PRO;
            else {
                std::fprintf(stderr, "huedial-render: --host takes ae or premiere, not \"%s\"\n", h.c_str());
                return 2;
            }
        } else if (arg == "--threads") {
            settings.threads = int(options.whole_number("--threads", 1, 1024));
        } else if (arg == "--module") {
            settings.module_path = options.value("--module");
        } else if (arg == "--write-sample") {
            sample_path = options.value("--write-sample");
        } else if (arg == "--size") {
            size_text = options.value("--size");
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "huedial-render: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        } else if (file_count < 2) {
            files[file_count++] = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }

    std::string error;
    if (!sample_path.empty()) {
        std::uint32_t width = aehost::colour_chart_width, height = aehost::colour_chart_height;
        if (!size_text.empty() && !parse_size(size_text, width, height)) {
            std::fprintf(stderr, "huedial-render: --size takes WIDTHxHEIGHT, each from 1 to %lld, not \"%s\"\n",
                         static_cast<long long>(max_chart_edge), size_text.c_str());
            return 2;
        }
        if (file_count != 0) {
            usage(stderr);
            return 2;
        }
        if (!aehost::write_png(sample_path, aehost::make_colour_chart(width, height), error))
            return fail(error);
        std::printf("sample chart (%ux%u) written to %s\n", width, height, sample_path.c_str());
        return 0;
    }
    if (!size_text.empty()) {
        std::fprintf(stderr, "huedial-render: --size goes with --write-sample\n");
        return 2;
    }
    if (file_count != 2) {
        usage(stderr);
        return 2;
    }

    if (settings.gui)
        if (const std::string problem = cli::editor_user_problem(); !problem.empty()) {
            std::fprintf(stderr, "huedial-render: --gui %s\n", problem.c_str());
            return 2;
        }

    aehost::rgba_image input, output;
    if (!aehost::read_png(files[0], input, error))
        return fail(error);
    if (std::uint64_t(input.width) * input.height >= progress_bar_min_pixels)
        settings.progress = show_progress;
    aehost::grade_values chosen;
    if (!aehost::render_image(settings, input, output, error, &chosen))
        return fail(error);
    if (settings.gui)
        print_chosen_values(chosen);
    if (!aehost::write_png(files[1], output, error))
        return fail(error);
    std::printf("rendered %s (%ux%u, %d-bit) to %s\n", files[0].c_str(), output.width, output.height, output.depth,
                files[1].c_str());
    return 0;
}

int main(int argc, char** argv)
{
    // Nothing may end the tool without a message: memory for a large image is
    // the likely failure, anything else is reported the same way.
    try {
        return run(argc, cli::utf8_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for this image");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
