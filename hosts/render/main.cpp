// huedial-render: renders a PNG through the Huedial effect module as After
// Effects or Premiere Pro would, or writes the built-in sample chart.
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/interrupt_cleanup.h"
#include "framework/files/standard_descriptors.h"
#include "hosts/cli/editor_user.h"
#include "hosts/cli/editor_values.h"
#include "hosts/cli/file_system.h"
#include "hosts/cli/option_reader.h"
#include "hosts/cli/png_output_name.h"
#include "hosts/cli/progress_bar.h"
#include "hosts/cli/standard_streams.h"
#include "hosts/cli/strict_number.h"
#include "hosts/render/colour_chart.h"
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"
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

constexpr const char* tool = "huedial-render";
// The size parser caps each side at this value.
constexpr std::int64_t max_chart_edge = 65536;

void usage()
{
    std::printf("usage: huedial-render [options] <input.png> <output.png>\n"
                "       huedial-render --write-sample <output.png> [--size WIDTHxHEIGHT] [--depth 8|16]\n"
                "Renders a PNG through the effect module as After Effects (or Premiere Pro) would.\n"
                "options:\n"
                "%s"
                "  --bypass           render with Global Bypass on, not with --gui (default off)\n"
                "  --gui              grade by hand: open the effect's editor on the input\n"
                "                     first (needs DISPLAY, or HUEDIAL_EDITOR_SCRIPT without\n"
                "                     one) and render with the values set there (default off)\n"
                "  --depth 8|16       render depth (default: the input's)\n"
                "  --host ae|premiere host to play (default ae)\n"
                "  --threads N        render and compression threads, 1 to 1024 (default: all)\n"
                "  --size WxH         size of the sample chart, each side 1 to %lld, at most\n"
                "                     268435456 pixels (default %ux%u)\n"
                "  --module PATH      effect module (default: %s)\n"
                "The output is written whole or not at all; its name must end in .png (a FIFO or\n"
                "a device such as /dev/stdout is written as it is).\n",
                cli::grade_option_help, static_cast<long long>(max_chart_edge), aehost::colour_chart_width,
                aehost::colour_chart_height, HUEDIAL_AEX_DEFAULT_PATH);
}

// "3840x2160", each side a whole number from 1 to the largest PNG edge, and
// no more pixels than the tools read.
bool parse_size(const std::string& text, std::uint32_t& width, std::uint32_t& height)
{
    // Only the first 'x' splits, so a second 'x' falls into the height text, which the number
    // parser is left to judge.
    std::size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    auto w = cli::parse_whole_number(std::string_view(text).substr(0, x), 1, max_chart_edge);
    auto h = cli::parse_whole_number(std::string_view(text).substr(x + 1), 1, max_chart_edge);
    // Both sides are widened to 64 bits so 65536×65536 cannot overflow before it is compared with
    // the pixel cap.
    if (!w || !h || std::uint64_t(*w) * std::uint64_t(*h) > aehost::max_png_pixels)
        return false;
    width = std::uint32_t(*w);
    height = std::uint32_t(*h);
    return true;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

// The chart at 16 bits: each 8-bit level v becomes v × 257, full scale 65535.
aehost::rgba_image deepened(aehost::rgba_image chart)
{
    // Setting depth alone is not enough: the writer chooses rgba16 or rgba8 by depth, so both
    // buffers are changed together.
    chart.depth = 16;
    // Assigning widens each byte into a 16-bit element, which the loop then scales.
    chart.rgba16.assign(chart.rgba8.begin(), chart.rgba8.end());
    for (std::uint16_t& v : chart.rgba16)
        v = std::uint16_t(v * 257);
    // Swapping with an empty vector releases the 8-bit buffer, which clear() would keep allocated.
    std::vector<std::uint8_t>().swap(chart.rgba8);
    return chart;
}

} // namespace

// Reads every option first, then follows one of two paths: writing the sample chart, or read,
// render and write with a progress bar of three phases. Usage errors go through options; runtime
// failures return 1 through fail.
int run(int argc, char** argv)
{
    aehost::render_settings settings;
    settings.module_path = HUEDIAL_AEX_DEFAULT_PATH;
    std::string files[2];
    int file_count = 0;
    std::string sample_path;
    std::string size_text;

    cli::option_reader options(tool, argc, argv);
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (cli::read_grade_option(options, settings)) {
        } else if (arg == "--bypass") {
            settings.bypass = true;
        } else if (arg == "--gui") {
            settings.gui = true;
        } else if (arg == "--depth") {
            settings.depth = options.choice("--depth", {"8", "16"}) == "8" ? 8 : 16;
        } else if (arg == "--host") {
            settings.appl_id = options.choice("--host", {"ae", "premiere"}) == "ae" ? PF_APPL_ID_AFTER_EFFECTS
                                                                                    : PF_APPL_ID_PREMIERE_PRO;
        } else if (arg == "--threads") {
            settings.threads = int(options.whole_number("--threads", 1, 1024));
        } else if (arg == "--module") {
            settings.module_path = options.value("--module");
        } else if (arg == "--write-sample") {
            sample_path = options.value("--write-sample");
        } else if (arg == "--size") {
            size_text = options.value("--size");
        } else if (arg.size() > 1 && arg[0] == '-') {
            options.unknown_option();
        } else if (file_count < 2) {
            files[file_count++] = arg;
        } else {
            options.usage_error("takes one input and one output PNG, not also \"" + arg + "\"");
        }
    }

    std::string error;
    // The sample path returns before any render check, so --gui, --bypass and --host are read but
    // do nothing here.
    if (!sample_path.empty()) {
        std::uint32_t width = aehost::colour_chart_width, height = aehost::colour_chart_height;
        // A bad --size is reported before the count of files is checked.
        if (!size_text.empty() && !parse_size(size_text, width, height))
            options.fail("--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(max_chart_edge) +
                         " and at most " + std::to_string(aehost::max_png_pixels) + " pixels, not \"" + size_text +
                         "\"");
        if (file_count != 0)
            options.usage_error("--write-sample takes no input, only its output");
        if (const std::string refusal = cli::png_output_refusal(sample_path); !refusal.empty())
            options.fail(refusal);
        aehost::rgba_image chart = aehost::make_colour_chart(width, height);
        // Asking for --depth 16 scales the 8-bit chart; without it, or with 8, it is written at 8
        // bits.
        if (settings.depth == 16)
            chart = deepened(std::move(chart));
        aehost::png_io_options write;
        write.threads = unsigned(settings.threads);
        if (!aehost::write_png(sample_path, chart, error, write))
            return fail(error);
        std::fprintf(cli::report_stream(sample_path), "sample chart (%ux%u, %d-bit) written to %s\n", width, height,
                     chart.depth, sample_path.c_str());
        return 0;
    }
    // --size without --write-sample is refused rather than ignored.
    if (!size_text.empty())
        options.usage_error("--size goes with --write-sample");
    if (file_count != 2)
        options.usage_error(file_count == 0 ? "needs an input and an output PNG" : "needs an output PNG after the input");
    if (const std::string refusal = cli::png_output_refusal(files[1]); !refusal.empty())
        options.fail(refusal);
    // Checked after the argument count, so the user first sees the more basic error.
    if (settings.gui && settings.bypass)
        options.fail("--bypass cannot go with --gui: closing the editor switches Global Bypass off, and the "
                     "picture is rendered with the values set there");
    // The display or script and the output's replaceability are checked before anything is read,
    // so a session graded by hand cannot end in an output that is then refused.
    if (settings.gui) {
        if (const std::string problem = cli::editor_user_problem(); !problem.empty())
            options.fail("--gui " + problem);
        // The grading by hand is not lost to an output that refuses it.
        if (const std::string refusal = vx1::file_replacement::refusal(vx1::path_from_utf8(files[1]));
            !refusal.empty())
            return fail(refusal);
    }

    // Reading, rendering and writing all report to the same bar, each in its own phase after
    // next_phase.
    cli::progress_bar bar(tool, cli::read_grade_write_phases());
    aehost::png_io_options io;
    io.threads = unsigned(settings.threads);
    io.progress = [&bar](double f) { bar.update(f); };
    // Rendering shares the PNG progress callback, so its progress also goes to the bar.
    settings.progress = io.progress;
    aehost::rgba_image input, output;
    bar.next_phase();
    if (!aehost::read_png(files[0], input, error, io))
        return fail(error);
    // Taken now because render_image receives input by move below, after which it can no longer be
    // read.
    const std::string untagged = aehost::left_behind_lines(tool, files[0], input);
    aehost::grade_values chosen;
    // The report stream is chosen from the output path, so the summary and the chosen values go to
    // the same stream.
    std::FILE* report = cli::report_stream(files[1]);
    // What the user set by hand, as options that render it again: after a
    // failure too, once the editor has closed.
    auto print_chosen = [&] {
        // Prints only after a --gui run whose editor gave values; chosen is empty until
        // render_image fills it.
        if (settings.gui && !chosen.values.empty())
            std::fputs(cli::editor_values_text(aehost::editor_values_of(chosen), files[0]).c_str(), report);
    };
    bar.next_phase();
    // The settings from the editor reach chosen even when the render then fails, which is why
    // print_chosen runs on this path too.
    if (!aehost::render_image(settings, std::move(input), output, error, &chosen)) {
        print_chosen();
        return fail(error);
    }
    bar.next_phase();
    if (!aehost::write_png(files[1], output, error, io)) {
        print_chosen();
        return fail(error);
    }
    bar.finish();
    // Notes on chunks left behind are printed only once the output is written, after the bar has
    // finished.
    std::fputs(untagged.c_str(), stderr);
    print_chosen();
    std::fprintf(report, "rendered %s (%ux%u, %d-bit) to %s\n", files[0].c_str(), output.width, output.height,
                 output.depth, files[1].c_str());
    return 0;
}

int main(int argc, char** argv)
{
    // Takes the standard descriptors before anything can open a file.
    vx1::files::take_caller_descriptors();
    // Ctrl+C or a termination request leaves no half-written temporary file.
    vx1::install_interrupt_cleanup();
    // Nothing may end the tool without a message: memory for a large image is
    // the likely failure, anything else is reported the same way.
    try {
        // Arguments are turned into UTF-8 before options are read, and run sees only the converted
        // array.
        return run(argc, cli::utf8_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory for this image");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
