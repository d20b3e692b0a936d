// huedial-filter: renders a PNG through the Huedial filter module as
// Photoshop would, the settings played as a recorded action step, an optional
// grey PNG as the selection. With --gui the step plays with its dialog: the
// user grades the image in the editor, and closing it renders the output.
#include "hosts/cli/editor_user.h"
#include "hosts/cli/file_system.h"
#include "hosts/cli/option_reader.h"
#include "hosts/filter/filter_job.h"
#include "hosts/render/png_file.h"
#include "hosts/pshost/ps_host.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint64_t progress_bar_min_pixels = std::uint64_t(1) << 22;
constexpr int progress_bar_width = 40;

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: huedial-filter [options] <input.png> <output.png>\n"
                 "options:\n"
                 "  --angle DEG        wheel position, 0 to 360\n"
                 "  --strength N       0 to 100\n"
                 "  --hue N            0 to 200 (100 keeps the theme's hue change)\n"
                 "  --chroma N         0 to 200\n"
                 "  --luminance N      0 to 200\n"
                 "  --mask PATH        grey PNG of the image's size: the selection (white selected)\n"
                 "  --depth 8|16       document depth (default: the input's)\n"
                 "  --gui              grade by hand: the editor opens on the image (starting from the\n"
                 "                     values above), closing its window renders the output with the\n"
                 "                     values set there; reset-and-close writes nothing. Needs a display,\n"
                 "                     or HUEDIAL_EDITOR_SCRIPT naming a scripted user's file\n"
                 "  --module PATH      filter module (default: %s)\n",
                 HUEDIAL_8BF_DEFAULT_PATH);
}

void show_progress(double fraction)
{
    int filled = int(fraction * progress_bar_width);
    std::fprintf(stderr, "\rfiltering [%.*s%*s] %3d%%", filled, "########################################",
                 progress_bar_width - filled, "", int(fraction * 100.0));
    if (fraction >= 1.0)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

// The shortest text that reads back as the same parameter value (the effect
// keeps single-precision values).
std::string exact_text(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    return ec == std::errc() ? std::string(text, end) : std::to_string(value);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "huedial-filter: %s\n", message.c_str());
    return 1;
}

int run(int argc, char** argv)
{
    pshost::filter_settings settings;
    settings.module_path = HUEDIAL_8BF_DEFAULT_PATH;
    std::string files[2];
    int file_count = 0;
    std::string mask_path;

    cli::option_reader options("huedial-filter", argc, argv);
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (cli::read_grade_option(options, settings)) {
        } else if (arg == "--mask") {
            mask_path = options.value("--mask");
        } else if (arg == "--depth") {
            const std::string d = options.value("--depth");
            if (d != "8" && d != "16") {
                std::fprintf(stderr, "huedial-filter: --depth takes 8 or 16, not \"%s\"\n", d.c_str());
                return 2;
            }
            settings.depth = d == "8" ? 8 : 16;
        } else if (arg == "--gui") {
            settings.with_dialog = true;
        } else if (arg == "--module") {
            settings.module_path = options.value("--module");
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "huedial-filter: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        } else if (file_count < 2) {
            files[file_count++] = arg;
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (file_count != 2) {
        usage(stderr);
        return 2;
    }

    if (settings.with_dialog)
        if (const std::string problem = cli::editor_user_problem(); !problem.empty()) {
            std::fprintf(stderr, "huedial-filter: --gui %s\n", problem.c_str());
            return 2;
        }

    std::string error;
    aehost::rgba_image input, mask, output;
    if (!aehost::read_png(files[0], input, error))
        return fail(error);
    if (!mask_path.empty() && !aehost::read_png(mask_path, mask, error))
        return fail(error);
    if (std::uint64_t(input.width) * input.height >= progress_bar_min_pixels)
        settings.progress = show_progress;
    pshost::grade_values used;
    if (!pshost::filter_image(settings, input, mask_path.empty() ? nullptr : &mask, output, error, &used))
        return fail(error);
    if (!aehost::write_png(files[1], output, error))
        return fail(error);
    // What the user set by hand, as options that render it again.
    if (settings.with_dialog)
        std::printf("graded with --angle %s --strength %s --hue %s --chroma %s --luminance %s\n",
                    exact_text(used.angle).c_str(), exact_text(used.strength).c_str(), exact_text(used.hue).c_str(),
                    exact_text(used.chroma).c_str(), exact_text(used.luminance).c_str());
    std::printf("filtered %s (%ux%u, %d-bit%s) to %s\n", files[0].c_str(), output.width, output.height, output.depth,
                mask_path.empty() ? "" : ", with a selection", files[1].c_str());
    return 0;
}

} // namespace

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
