// huedial-render: renders a PNG through the Huedial effect module as After
// Effects or Premiere Pro would, or writes the built-in sample chart.
#include "hosts/render/colour_chart.h"
#include "hosts/render/png_file.h"
#include "hosts/render/render_job.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::uint64_t progress_bar_min_pixels = std::uint64_t(1) << 22;
constexpr int progress_bar_width = 40;

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: huedial-render [options] <input.png> <output.png>\n"
                 "       huedial-render --write-sample <output.png>\n"
                 "options:\n"
                 "  --angle DEG        wheel position, 0 to 360\n"
                 "  --strength N       0 to 100\n"
                 "  --hue N            0 to 200 (100 keeps the theme's hue change)\n"
                 "  --chroma N         0 to 200\n"
                 "  --luminance N      0 to 200\n"
                 "  --bypass           render with Global Bypass on\n"
                 "  --depth 8|16       render depth (default: the input's)\n"
                 "  --host ae|premiere host to play (default ae)\n"
                 "  --threads N        render threads (default: all)\n"
                 "  --module PATH      effect module (default: %s)\n",
                 HUEDIAL_AEX_DEFAULT_PATH);
}

bool parse_number(const char* text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(out);
}

void show_progress(double fraction)
{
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

} // namespace

int main(int argc, char** argv)
{
    aehost::render_settings settings;
    settings.module_path = HUEDIAL_AEX_DEFAULT_PATH;
    std::string files[2];
    int file_count = 0;
    std::string sample_path;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "huedial-render: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](const char* name, double lo, double hi) {
            const char* text = value(name);
            double v = 0;
            if (!parse_number(text, v) || v < lo || v > hi) {
                std::fprintf(stderr, "huedial-render: %s takes a number from %g to %g, not \"%s\"\n", name, lo, hi,
                             text);
                std::exit(2);
            }
            return v;
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--angle") {
            settings.angle = number("--angle", 0, 360);
        } else if (arg == "--strength") {
            settings.strength = number("--strength", 0, 100);
        } else if (arg == "--hue") {
            settings.hue = number("--hue", 0, 200);
        } else if (arg == "--chroma") {
            settings.chroma = number("--chroma", 0, 200);
        } else if (arg == "--luminance") {
            settings.luminance = number("--luminance", 0, 200);
        } else if (arg == "--bypass") {
            settings.bypass = true;
        } else if (arg == "--depth") {
            std::string d = value("--depth");
            if (d != "8" && d != "16") {
                std::fprintf(stderr, "huedial-render: --depth takes 8 or 16, not \"%s\"\n", d.c_str());
                return 2;
            }
            settings.depth = std::stoi(d);
        } else if (arg == "--host") {
            std::string h = value("--host");
            if (h == "ae")
                settings.appl_id = PF_APPL_ID_AFTER_EFFECTS;
            else if (h == "premiere")
                settings.appl_id = PF_APPL_ID_PREMIERE_PRO;
            else {
                std::fprintf(stderr, "huedial-render: --host takes ae or premiere, not \"%s\"\n", h.c_str());
                return 2;
            }
        } else if (arg == "--threads") {
            settings.threads = int(number("--threads", 1, 1024));
        } else if (arg == "--module") {
            settings.module_path = value("--module");
        } else if (arg == "--write-sample") {
            sample_path = value("--write-sample");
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
        if (file_count != 0) {
            usage(stderr);
            return 2;
        }
        if (!aehost::write_png(sample_path, aehost::make_colour_chart(), error))
            return fail(error);
        std::printf("sample chart written to %s\n", sample_path.c_str());
        return 0;
    }
    if (file_count != 2) {
        usage(stderr);
        return 2;
    }

    aehost::rgba_image input, output;
    if (!aehost::read_png(files[0], input, error))
        return fail(error);
    if (std::uint64_t(input.width) * input.height >= progress_bar_min_pixels)
        settings.progress = show_progress;
    if (!aehost::render_image(settings, input, output, error))
        return fail(error);
    if (!aehost::write_png(files[1], output, error))
        return fail(error);
    std::printf("rendered %s (%ux%u, %d-bit) to %s\n", files[0].c_str(), output.width, output.height, output.depth,
                files[1].c_str());
    return 0;
}
