// huedial-pshost: plays Photoshop for the filter module in a process of its
// own, so that what persists between runs (the registry file, recorded
// actions) is seen by a fresh process.
//
//   huedial-pshost [--module PATH] [--registry FILE] about
//   huedial-pshost [--module PATH] [--registry FILE] [--record ACTION] [--mask PNG] [--depth 8|16]
//                  menu|repeat|action ACTION_FILE <input.png> <output.png>
//
// menu, and an action recorded with its dialog, open the filter's editor: in
// a window on the display, else played by the scripted user that
// HUEDIAL_EDITOR_SCRIPT names.
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/interrupt_cleanup.h"
#include "framework/files/standard_descriptors.h"
#include "hosts/cli/editor_values.h"
#include "hosts/cli/editor_user.h"
#include "hosts/cli/file_system.h"
#include "hosts/cli/option_reader.h"
#include "hosts/cli/png_output_name.h"
#include "hosts/cli/progress_bar.h"
#include "hosts/cli/same_file.h"
#include "hosts/cli/standard_streams.h"
#include "hosts/filter/filter_job.h"
#include "hosts/pshost/file_bytes.h"
#include "hosts/pshost/ps_host.h"
#include "hosts/render/png_file.h"
#include "ps_plugins/ps_descriptor_keys.h"

#include <cstdio>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* tool = "huedial-pshost";

int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

void usage()
{
    std::printf("usage: huedial-pshost [--module PATH] [--registry FILE] about\n"
                "       huedial-pshost [--module PATH] [--registry FILE] [--record ACTION] [--mask PNG]\n"
                "                      [--depth 8|16] menu|repeat|action ACTION_FILE <input.png> <output.png>\n"
                "Plays Photoshop with the filter module, one session per run.\n"
                "  menu     runs the filter from its menu: its dialog (the editor) opens\n"
                "  repeat   runs it again with the last recorded settings, without the dialog\n"
                "  action   plays a recorded action file\n"
                "  about    shows the about box (text on standard error without a display)\n"
                "options:\n"
                "  --registry FILE    where the descriptor registry persists between runs\n"
                "                     (default: kept in memory for this run only)\n"
                "  --record ACTION    save the run's recorded settings as an action file (default: none)\n"
                "  --mask PNG         grey PNG of the image's size: the selection (white selected;\n"
                "                     default: the whole image)\n"
                "  --depth 8|16       document depth (default: the input's)\n"
                "  --module PATH      filter module (default: %s)\n"
                "The output is written whole or not at all; its name must end in .png (a FIFO or\n"
                "a device such as /dev/stdout is written as it is).\n",
                HUEDIAL_8BF_DEFAULT_PATH);
}

int run(int argc, char** argv)
{
    std::string module = HUEDIAL_8BF_DEFAULT_PATH, registry, record, mask_path;
    int depth = 0;
    std::vector<std::string> rest;
    cli::option_reader options(tool, argc, argv);
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg == "--module") {
            module = options.value("--module");
        } else if (arg == "--registry") {
            registry = options.value("--registry");
        } else if (arg == "--record") {
            record = options.value("--record");
        } else if (arg == "--mask") {
            mask_path = options.value("--mask");
        } else if (arg == "--depth") {
            depth = options.choice("--depth", {"8", "16"}) == "8" ? 8 : 16;
        } else if (arg.size() > 1 && arg[0] == '-') {
            options.unknown_option();
        } else {
            rest.push_back(arg);
        }
    }
    if (rest.empty())
        options.usage_error("needs a command: menu, repeat, action or about");
    const std::string command = rest[0];
    std::size_t files_at = 1;
    if (command == "about") {
        if (rest.size() != 1)
            options.usage_error("about takes nothing more");
    } else if (command == "action") {
        if (rest.size() != 4)
            options.usage_error("action takes an action file, an input PNG and an output PNG");
        files_at = 2;
    } else if (command == "menu" || command == "repeat") {
        if (rest.size() != 3)
            options.usage_error(command + " takes an input PNG and an output PNG");
    } else {
        options.usage_error("unknown command \"" + command + "\"");
    }
    if (command != "about")
        if (const std::string refusal = cli::png_output_refusal(rest[files_at + 1]); !refusal.empty())
            options.fail(refusal);
    // Each file the run writes replaces the one before it by that name: the
    // last would be all that is left of the others.
    const std::pair<std::string, std::string> written[] = {
        {"the output", command == "about" ? std::string() : rest[files_at + 1]},
        {"--registry", registry},
        {"--record", record}};
    for (std::size_t i = 0; i < std::size(written); ++i)
        for (std::size_t j = i + 1; j < std::size(written); ++j)
            if (!written[i].second.empty() && !written[j].second.empty() &&
                cli::same_file(written[i].second, written[j].second))
                options.fail(written[j].first + " " + written[j].second + " is the same file as " + written[i].first +
                             " " + written[i].second + "; each needs a file of its own");

    pshost::ps_host host(module, registry);
    if (!host.loaded())
        return fail(host.load_error());
    if (!host.registry().load_error().empty())
        return fail(host.registry().load_error());
    // A run is registered and recorded only once its output is written: a
    // later repeat must not replay a run that failed.
    host.registry().hold_saves();
    if (command == "about") {
        // The box would wait on a display that never answers.
        if (const std::string problem = cli::display_problem(); !problem.empty())
            options.fail("about: the about box " + problem);
        const OSErr result = host.about();
        return result == noErr ? 0 : fail(pshost::failure_text(result));
    }

    // Photoshop offers no repeat before the filter's first run; the registry
    // is where an earlier run of another session left its settings.
    if (command == "repeat" && !host.registry().contains(vx1::ps_registry_key))
        return fail("there is nothing to repeat: no earlier run of the filter is in the registry" +
                    std::string(registry.empty() ? " (give the registry file of an earlier run with --registry)"
                                                 : " " + registry));

    pshost::action step;
    std::string error;
    if (command == "action" && !pshost::read_action_file(rest[1], step, error))
        return fail(error);
    const std::string& output = rest[files_at + 1];
    const bool with_dialog = command == "menu" || step.with_dialog;
    if (with_dialog) {
        if (const std::string problem = cli::editor_user_problem(); !problem.empty())
            options.fail(command + ": the filter's dialog " + problem);
        // The grading by hand is not lost to a file that refuses it.
        for (const std::string& written : {output, registry, record})
            if (!written.empty())
                if (const std::string refusal = vx1::file_replacement::refusal(vx1::path_from_utf8(written));
                    !refusal.empty())
                    return fail(refusal);
    }

    cli::progress_bar bar(tool, cli::read_grade_write_phases());
    aehost::png_io_options io;
    io.progress = [&bar](double f) { bar.update(f); };
    aehost::rgba_image input, mask;
    bar.next_phase();
    if (!aehost::read_png(rest[files_at], input, error, io))
        return fail(error);
    pshost::ps_document document = pshost::document_from_image(input, depth ? depth : input.depth);
    if (!mask_path.empty()) {
        if (!aehost::read_png(mask_path, mask, error))
            return fail(error);
        if (!pshost::select_from_mask(document, mask))
            return fail(pshost::mask_size_error(mask, input.width, input.height));
    }
    host.set_document(&document);
    host.set_progress_listener(pshost::grading_progress(input.height, io.progress));

    bar.next_phase();
    OSErr result = command == "menu" ? host.run_from_menu() : command == "repeat" ? host.repeat_last() : host.play(step);
    if (result != noErr)
        return fail(pshost::failure_text(result));
    // A failure once the user graded by hand gives the values set there, as
    // options that render the same again.
    auto fail_after_dialog = [&](const std::string& message) {
        pshost::grade_values used;
        std::string missing;
        if (with_dialog && pshost::recorded_values(host, used, missing))
            std::fputs(cli::editor_values_text(pshost::editor_values_of(used), rest[files_at]).c_str(),
                       cli::report_stream(output));
        return fail(message);
    };
    // The registry and the record are written beside their files first: the
    // run is not done without them, and nothing else is written. They are put
    // in place once the output is; until then a failure leaves both as they
    // were (their temporary files go with the replacements).
    std::optional<vx1::file_replacement> registry_write, record_write;
    if (host.registry().held_changes()) {
        registry_write.emplace(vx1::path_from_utf8(registry));
        if (!pshost::stage_file_whole(*registry_write, host.registry().file_bytes(), error))
            return fail_after_dialog("the filter's settings were not saved to the registry: " + error);
    }
    if (!record.empty()) {
        record_write.emplace(vx1::path_from_utf8(record));
        if (!pshost::stage_file_whole(*record_write, pshost::action_file_bytes(host.recorded_action()), error))
            return fail_after_dialog(error);
    }
    bar.next_phase();
    if (!aehost::write_png(output, pshost::image_from_document(document, pshost::alpha_of(input)), error, io))
        return fail_after_dialog(error);
    if (registry_write && !registry_write->commit())
        return fail_after_dialog("the filter's settings were not saved to the registry: " + registry_write->error());
    if (record_write && !record_write->commit())
        return fail_after_dialog(record_write->error());
    bar.finish();
    std::fputs(aehost::left_behind_lines(tool, rest[files_at], input).c_str(), stderr);
    std::fprintf(cli::report_stream(output), "filtered %s (%ux%u, %d-bit%s) to %s\n", rest[files_at].c_str(),
                 input.width, input.height, document.depth(), mask_path.empty() ? "" : ", with a selection",
                 output.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    vx1::files::take_caller_descriptors();
    // Ctrl+C or a termination request leaves no half-written temporary file.
    vx1::install_interrupt_cleanup();
    try {
        return run(argc, cli::utf8_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
