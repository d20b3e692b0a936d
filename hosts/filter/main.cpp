// huedial-filter: renders a PNG through the Huedial filter module as
// Photoshop would, the settings played as a recorded action step, an optional
// grey PNG as the selection. With --gui the step plays with its dialog: the
// user grades the image in the editor, and closing it renders the output.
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
#include "hosts/filter/filter_job.h"
#include "hosts/render/png_file.h"
#include "hosts/pshost/ps_host.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

constexpr const char* tool = "huedial-filter";

void usage()
{
    std::printf("usage: huedial-filter [options] <input.png> <output.png>\n"
                "Filters a PNG through the filter module as Photoshop would.\n"
                "options:\n"
                "%s"
                "  --mask PATH        grey PNG of the image's size: the selection (white selected;\n"
                "                     default: the whole image)\n"
                "  --depth 8|16       document depth (default: the input's)\n"
                "  --gui              grade by hand: the editor opens on the image (starting from the\n"
                "                     values above), closing its window renders the output with the\n"
                "                     values set there; reset-and-close writes nothing. Needs a display,\n"
                "                     or HUEDIAL_EDITOR_SCRIPT naming a scripted user's file (default off)\n"
                "  --threads N        compression threads, 1 to 1024 (default: all)\n"
                "  --module PATH      filter module (default: %s)\n"
                "The output is written whole or not at all; its name must end in .png (a FIFO or\n"
                "a device such as /dev/stdout is written as it is).\n",
                cli::grade_option_help, HUEDIAL_8BF_DEFAULT_PATH);
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

int run(int argc, char** argv)
{
    pshost::filter_settings settings;
    settings.module_path = HUEDIAL_8BF_DEFAULT_PATH;
    std::string files[2];
    int file_count = 0;
    std::string mask_path;
    unsigned threads = 0;

    cli::option_reader options(tool, argc, argv);
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (cli::read_grade_option(options, settings)) {
        } else if (arg == "--mask") {
            mask_path = options.value("--mask");
        } else if (arg == "--depth") {
            settings.depth = options.choice("--depth", {"8", "16"}) == "8" ? 8 : 16;
        } else if (arg == "--gui") {
            settings.with_dialog = true;
        } else if (arg == "--threads") {
            threads = unsigned(options.whole_number("--threads", 1, 1024));
        } else if (arg == "--module") {
            settings.module_path = options.value("--module");
        } else if (arg.size() > 1 && arg[0] == '-') {
            options.unknown_option();
        } else if (file_count < 2) {
            files[file_count++] = arg;
        } else {
            options.usage_error("takes one input and one output PNG, not also \"" + arg + "\"");
        }
    }
    if (file_count != 2)
        options.usage_error(file_count == 0 ? "needs an input and an output PNG" : "needs an output PNG after the input");
    if (const std::string refusal = cli::png_output_refusal(files[1]); !refusal.empty())
        options.fail(refusal);
    if (settings.with_dialog) {
        if (const std::string problem = cli::editor_user_problem(); !problem.empty())
            options.fail("--gui " + problem);
        // The grading by hand is not lost to an output that refuses it.
        if (const std::string refusal = vx1::file_replacement::refusal(vx1::path_from_utf8(files[1]));
            !refusal.empty())
            return fail(refusal);
    }

    cli::progress_bar bar(tool, cli::read_grade_write_phases());
    aehost::png_io_options io;
    io.threads = threads;
    io.progress = [&bar](double f) { bar.update(f); };
    std::string error;
    aehost::rgba_image input, mask, output;
    bar.next_phase();
    if (!aehost::read_png(files[0], input, error, io))
        return fail(error);
    const std::string untagged = aehost::left_behind_lines(tool, files[0], input);
    if (!mask_path.empty() && !aehost::read_png(mask_path, mask, error))
        return fail(error);
    settings.progress = io.progress;
    pshost::grade_values used;
    bar.next_phase();
    if (!pshost::filter_image(settings, std::move(input), mask_path.empty() ? nullptr : &mask, output, error, &used))
        return fail(error);
    std::FILE* report = cli::report_stream(files[1]);
    // What the user set by hand, as options that render it again: also when
    // the output cannot be written, so the grading is not lost.
    const std::string chosen =
        settings.with_dialog ? cli::editor_values_text(pshost::editor_values_of(used), files[0]) : std::string();
    bar.next_phase();
    if (!aehost::write_png(files[1], output, error, io)) {
        std::fputs(chosen.c_str(), report);
        return fail(error);
    }
    bar.finish();
    std::fputs(untagged.c_str(), stderr);
    std::fputs(chosen.c_str(), report);
    std::fprintf(report, "filtered %s (%ux%u, %d-bit%s) to %s\n", files[0].c_str(), output.width, output.height,
                 output.depth, mask_path.empty() ? "" : ", with a selection", files[1].c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    vx1::files::take_caller_descriptors();
    // Ctrl+C or a termination request leaves no half-written temporary file.
    vx1::install_interrupt_cleanup();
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
