// huedial-aehost: plays a session of the simulated host in its own process.
//   save PROJECT [--angle N ...] [--gui IMAGE]
//                                 applies the effect, sets controls (by hand in the
//                                 effect's editor on IMAGE with --gui), saves the project
//   render PROJECT IN OUT         renders IN through the project's effect into OUT
//   load PROJECT                  restarts from the project (sequence resetup) and
//                                 prints the restored parameter values
//   about                         prints the effect's about text
#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/interrupt_cleanup.h"
#include "framework/files/standard_descriptors.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_memory.h"
#include "hosts/cli/editor_user.h"
#include "hosts/cli/editor_values.h"
#include "hosts/cli/file_system.h"
#include "hosts/cli/option_reader.h"
#include "hosts/cli/png_output_name.h"
#include "hosts/cli/progress_bar.h"
#include "hosts/cli/standard_streams.h"
#include "hosts/cli/strict_number.h"
#include "hosts/aehost/project_file.h"
#include "hosts/render/render_job.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// Layout of the flattened sequence data that print_state reads: a 16-byte sequence header, an
// 8-byte state head, then one 48-byte record per parameter after the first.
constexpr std::size_t sequence_header_size = 16;
constexpr std::size_t state_header_size = 8;
constexpr std::size_t state_record_size = 48;

constexpr const char* tool = "huedial-aehost";

// Writes the message after the tool's name on stderr and returns 1, so each caller can return
// fail(...) as the exit status.
int fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

void usage()
{
    std::printf("usage: huedial-aehost [--host ae|premiere] [--module PATH] save PROJECT [--CONTROL VALUE ...]\n"
                "                      [--gui IMAGE.png]\n"
                "       huedial-aehost [--host ae|premiere] [--module PATH] load PROJECT\n"
                "       huedial-aehost [--host ae|premiere] [--module PATH] render PROJECT IN.png OUT.png\n"
                "       huedial-aehost [--host ae|premiere] [--module PATH] about\n"
                "Plays After Effects with the effect module, one session per run.\n"
                "  save     applies the effect, sets its controls (or lets you set them in its editor\n"
                "           on IMAGE.png with --gui) and saves the project\n"
                "  load     restores the project's instance and prints its controls\n"
                "  render   renders IN.png through the project's effect into OUT.png\n"
                "  about    prints the effect's about text\n"
                "controls of save (each within its range):\n"
                "%s"
                "options:\n"
                "  --host ae|premiere host to play (default ae)\n"
                "  --module PATH      effect module (default: %s)\n"
                "An output PNG is written whole or not at all; its name must end in .png (a FIFO or\n"
                "a device such as /dev/stdout is written as it is).\n",
                cli::grade_option_help, HUEDIAL_AEX_DEFAULT_PATH);
}

// A plug-in command that failed, in words: the command and its number.
std::string plugin_failure(const std::string& what, PF_Err err)
{
    if (err == PF_Err_OUT_OF_MEMORY)
        return "the plug-in failed " + what + ": not enough memory (error " + std::to_string(err) + ")";
    return "the plug-in failed " + what + " (error " + std::to_string(err) + ")";
}

// Parameter values of the saved state behind the sequence header, by the
// names of the host's controls.
void print_state(const aehost::effect_instance& inst)
{
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst.sequence_data);
    // Parameter 0 has no record, so parameter i is read at 16 + 8 + 48 * (i - 1); for example, i =
    // 3 starts at byte 120. The loop stops at the first record that would run past the data.
    for (std::size_t i = 1; i < inst.params.size(); ++i) {
        std::size_t at = sequence_header_size + state_header_size + state_record_size * (i - 1);
        if (at + state_record_size > bytes.size())
            break;
        std::int32_t type;
        float value;
        std::memcpy(&type, bytes.data() + at, sizeof type);
        std::memcpy(&value, bytes.data() + at + 4, sizeof value);
        // Each record holds a 32-bit type followed by its value at offset 4. Type 0 is printed as
        // a float, type 2 as the single byte at that offset, and any other type prints nothing.
        if (type == 0)
            std::printf("%s=%.9g\n", inst.params[i].name, double(value));
        else if (type == 2)
            std::printf("%s=%d\n", inst.params[i].name, int(bytes[at + 4]));
    }
}

// Global setdown for every way out once global setup has run, so the effect
// releases what it holds however the session ends.
struct global_setdown_on_return {
    aehost::ae_host& host;
    ~global_setdown_on_return() { host.global_setdown(); }
};

int save(aehost::ae_host& host, const std::string& project, cli::option_reader& options)
{
    // The instance is set up before any option is read, so each --NAME can be looked up among its
    // parameters and checked against its range.
    auto inst = host.new_instance();
    if (PF_Err err = host.sequence_setup(*inst))
        return fail(plugin_failure("at sequence setup", err));
    struct sequence_setdown_on_return {
        aehost::ae_host& host;
        aehost::effect_instance& inst;
        ~sequence_setdown_on_return() { host.sequence_setdown(inst); }
    } sequence_setdown{host, *inst};
    std::string gui_image;
    std::string bypass_option; // as the user wrote it
    while (options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--gui") {
            if (!gui_image.empty())
                options.usage_error("--gui is given twice");
            gui_image = options.value("--gui");
            continue;
        }
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
            options.usage_error("save takes controls as --NAME VALUE, not \"" + arg + "\"");
        std::string name = arg.substr(2);
        // Only the first letter is raised to capitals, so --angle looks up Angle; the rest of the
        // name goes to find_param as written.
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        int index = inst->find_param(name);
        double lo = 0, hi = 0;
        // A name that matches no parameter, or a parameter without a numeric range, is reported as
        // no such control.
        if (index < 0 || !aehost::ae_host::value_range(*inst, index, lo, hi))
            options.usage_error("no control named " + name);
        // number() keeps the value within lo..hi. If set_value still refuses it, the message
        // quotes that range and the value.
        const double value = options.number(arg.c_str(), lo, hi);
        if (!aehost::ae_host::set_value(*inst, index, value))
            options.fail(cli::number_error(arg, lo, hi, std::to_string(value)));
        // The host is told about each change as the user's own edit, one call per option, in the
        // order given.
        host.user_changed_param(*inst, index);
        if (name == "Global Bypass")
            bypass_option = arg;
    }
    if (!bypass_option.empty() && !gui_image.empty())
        options.fail(bypass_option + " cannot go with --gui: closing the editor switches Global Bypass off, and the "
                     "project keeps the values set there");
    std::string error;
    // The same stream takes the success line and the editor values printed on a later failure.
    std::FILE* report = cli::report_stream(project);
    if (!gui_image.empty()) {
        if (const std::string problem = cli::editor_user_problem(); !problem.empty())
            options.fail("--gui " + problem);
        // The grading by hand is not lost to a project file that refuses it.
        if (const std::string refusal = vx1::file_replacement::refusal(vx1::path_from_utf8(project));
            !refusal.empty())
            return fail(refusal);
        // The editor works on the picture at its own bit depth. A failure to read the PNG or to
        // run the editor returns before anything is flattened or saved.
        aehost::rgba_image picture;
        if (!aehost::read_png(gui_image, picture, error) ||
            !aehost::run_editor_dialog(host, *inst, picture, picture.depth, error))
            return fail(error);
    }
    // Once the user graded by hand, a failure gives the values set there.
    auto fail_after_editor = [&](const std::string& message) {
        // Printed only when --gui ran, since otherwise the values are the options the user already
        // typed.
        if (!gui_image.empty())
            std::fputs(cli::editor_values_text(aehost::editor_values_of(aehost::control_values(*inst)), gui_image)
                           .c_str(),
                       report);
        return fail(message);
    };
    // The state is flattened before save_project writes the instance's sequence data to the file.
    if (PF_Err err = host.sequence_flatten(*inst))
        return fail_after_editor(plugin_failure("to flatten its state", err));
    if (!aehost::save_project(project, host, *inst, error))
        return fail_after_editor(error);
    std::fprintf(report, "saved %s\n", project.c_str());
    return 0;
}

// The project's instance brought back (sequence resetup) renders one frame.
int render(aehost::ae_host& host, const std::string& project, const std::string& in, const std::string& out)
{
    std::string error;
    aehost::rgba_image picture, output;
    // Three next_phase calls move the bar from reading the input, to the plug-in's rendering, to
    // writing the output.
    cli::progress_bar bar(tool, cli::read_grade_write_phases());
    aehost::png_io_options io;
    io.progress = [&bar](double f) { bar.update(f); };
    bar.next_phase();
    if (!aehost::read_png(in, picture, error, io))
        return fail(error);
    // Computed before the picture is moved into the render, but printed only after the output has
    // been written.
    const std::string untagged = aehost::left_behind_lines(tool, in, picture);
    auto inst = aehost::load_project(project, host, error);
    if (!inst)
        return fail(error);
    bar.next_phase();
    // The plug-in's progress reaches the bar only when it gives a positive total, so a zero total
    // is never divided by.
    host.set_progress([&bar](A_long current, A_long total) {
        if (total > 0)
            bar.update(double(current) / double(total));
    });
    PF_Err err = host.sequence_resetup(*inst);
    // The depth is read here because picture is moved into render_instance on the next line.
    const int depth = picture.depth;
    // Rendering runs only when resetup succeeded. Setdown and disposal below run either way,
    // before any failure is reported.
    bool rendered =
        err == PF_Err_NONE && aehost::render_instance(host, *inst, std::move(picture), depth, output, error);
    host.sequence_setdown(*inst);
    // A handle still set after setdown is disposed by the host.
    if (inst->sequence_data)
        aehost::dispose_handle(inst->sequence_data);
    // Out of memory is told apart from other resetup errors, which are reported as the plug-in
    // refusing the project.
    if (err == PF_Err_OUT_OF_MEMORY)
        return fail(plugin_failure("to restore the project", err));
    if (err != PF_Err_NONE)
        return fail("the plug-in refused the project (error " + std::to_string(err) + ")");
    if (!rendered)
        return fail(error);
    bar.next_phase();
    if (!aehost::write_png(out, output, error, io))
        return fail(error);
    bar.finish();
    std::fputs(untagged.c_str(), stderr);
    std::fprintf(cli::report_stream(out), "rendered %s through %s to %s\n", in.c_str(), project.c_str(), out.c_str());
    return 0;
}

int load(aehost::ae_host& host, const std::string& project)
{
    std::string error;
    auto inst = aehost::load_project(project, host, error);
    if (!inst)
        return fail(error);
    PF_Err err = host.sequence_resetup(*inst);
    // The resetup result is printed first, whatever it is.
    std::printf("resetup=%d\n", int(err));
    // This only writes the message. The exit status still comes from err at the end.
    if (err == PF_Err_OUT_OF_MEMORY)
        fail(plugin_failure("to restore the project", err));
    // The plug-in's return message is printed only when its first character is not zero.
    if (host.last_out().return_msg[0])
        std::printf("message=%s\n", host.last_out().return_msg);
    // The state is printed only when resetup and a fresh flatten both succeed, since print_state
    // reads the flat layout.
    if (err == PF_Err_NONE && host.sequence_flatten(*inst) == PF_Err_NONE)
        print_state(*inst);
    host.sequence_setdown(*inst);
    // Sequence data the plug-in refused is still the host's to dispose.
    if (inst->sequence_data)
        aehost::dispose_handle(inst->sequence_data);
    return err == PF_Err_NONE ? 0 : 1;
}

int run(int argc, char** argv)
{
    std::string module = HUEDIAL_AEX_DEFAULT_PATH;
    A_u_long appl = PF_APPL_ID_AFTER_EFFECTS;
    cli::option_reader options(tool, argc, argv);
    std::string command;
    // Global options come before the command. The loop ends at the first command word and leaves
    // the rest to that command.
    while (command.empty() && options.next()) {
        const std::string& arg = options.argument();
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg == "--module") {
            module = options.value("--module");
        } else if (arg == "--host") {
            // choice() limits the value to ae or premiere; anything other than ae selects Premiere
            // Pro.
            appl = options.choice("--host", {"ae", "premiere"}) == "ae" ? PF_APPL_ID_AFTER_EFFECTS
                                                                        : PF_APPL_ID_PREMIERE_PRO;
        } else if (arg.size() > 1 && arg[0] == '-') {
            options.unknown_option();
        } else if (arg == "save" || arg == "load" || arg == "render" || arg == "about") {
            command = arg;
        } else {
            options.usage_error("unknown command \"" + arg + "\"");
        }
    }
    if (command.empty())
        options.usage_error("needs a command: save, load, render or about");
    // The command's own words: save reads its controls as it goes.
    std::vector<std::string> words;
    // Every command except save collects its remaining words here, and any dash option after the
    // command is reported as unknown.
    if (command != "save")
        while (options.next()) {
            if (options.argument() == "--help" || options.argument() == "-h") {
                usage();
                return 0;
            }
            if (options.argument().size() > 1 && options.argument()[0] == '-')
                options.unknown_option();
            words.push_back(options.argument());
        }
    std::string project;
    if (command == "save") {
        // save's first word must be the project file, ahead of its --NAME options, which save
        // reads itself.
        if (!options.next() || options.argument().empty() || options.argument()[0] == '-')
            options.usage_error("save needs a project file");
        project = options.argument();
    } else if (command == "about" && !words.empty()) {
        options.usage_error("about takes nothing more");
    } else if (command == "load" && words.size() != 1) {
        options.usage_error("load takes one project file");
    } else if (command == "render" && words.size() != 3) {
        options.usage_error("render takes a project, an input PNG and an output PNG");
    }
    // The output name is checked before the module is loaded, so a bad name fails without running
    // the plug-in.
    if (command == "render")
        if (const std::string refusal = cli::png_output_refusal(words[2]); !refusal.empty())
            options.fail(refusal);

    aehost::ae_host host(module, appl);
    if (!host.loaded())
        return fail(host.load_error());
    // It is declared before global setup, so its destructor calls global_setdown on every return
    // below, even when global setup itself failed.
    global_setdown_on_return setdown{host};
    // about needs only global setup. The other commands also need parameter setup before an
    // instance is made.
    if (command == "about") {
        if (PF_Err err = host.global_setup())
            return fail(plugin_failure("at global setup", err));
        if (PF_Err err = host.about())
            return fail(plugin_failure("to show its about text", err));
        std::printf("%s\n", host.last_out().return_msg);
        return 0;
    }
    if (PF_Err err = host.global_setup())
        return fail(plugin_failure("at global setup", err));
    if (PF_Err err = host.params_setup())
        return fail(plugin_failure("at parameter setup", err));
    if (command == "save")
        return save(host, project, options);
    if (command == "render")
        return render(host, words[0], words[1], words[2]);
    // Only load remains at this point, with its single project word.
    return load(host, words[0]);
}

} // namespace

int main(int argc, char** argv)
{
    vx1::files::take_caller_descriptors();
    // Ctrl+C or a termination request leaves no half-written temporary file.
    vx1::install_interrupt_cleanup();
    // No failure ends the tool without a message.
    try {
        // The arguments are converted to UTF-8 before any option is parsed.
        return run(argc, cli::utf8_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        return fail("not enough memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("unexpected failure");
    }
}
