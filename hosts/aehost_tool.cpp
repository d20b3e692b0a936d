// huedial-aehost: plays a session of the simulated host in its own process.
//   save PROJECT [--angle N ...] [--gui IMAGE]
//                                 applies the effect, sets controls (by hand in the
//                                 effect's editor on IMAGE with --gui), saves the project
//   render PROJECT IN OUT         renders IN through the project's effect into OUT
//   load PROJECT                  restarts from the project (sequence resetup) and
//                                 prints the restored parameter values
//   about                         prints the effect's about text
#include "hosts/cli/editor_user.h"
#include "hosts/cli/file_system.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/cli/strict_number.h"
#include "hosts/aehost/host_memory.h"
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

constexpr std::size_t sequence_header_size = 16;
constexpr std::size_t state_header_size = 8;
constexpr std::size_t state_record_size = 48;

int fail(const std::string& message)
{
    std::fprintf(stderr, "huedial-aehost: %s\n", message.c_str());
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: huedial-aehost [--host ae|premiere] [--module PATH] save PROJECT [--NAME VALUE ...] "
                         "[--gui IMAGE.png]\n"
                         "       huedial-aehost [--host ae|premiere] [--module PATH] load PROJECT\n"
                         "       huedial-aehost [--host ae|premiere] [--module PATH] render PROJECT IN.png OUT.png\n"
                         "       huedial-aehost [--host ae|premiere] [--module PATH] about\n");
    return 2;
}

// Parameter values of the saved state behind the sequence header, by the
// names of the host's controls.
void print_state(const aehost::effect_instance& inst)
{
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(inst.sequence_data);
    for (std::size_t i = 1; i < inst.params.size(); ++i) {
        std::size_t at = sequence_header_size + state_header_size + state_record_size * (i - 1);
        if (at + state_record_size > bytes.size())
            break;
        std::int32_t type;
        float value;
        std::memcpy(&type, bytes.data() + at, sizeof type);
        std::memcpy(&value, bytes.data() + at + 4, sizeof value);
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

int save(aehost::ae_host& host, const std::string& project, int argc, char** argv, int i)
{
    auto inst = host.new_instance();
    if (host.sequence_setup(*inst))
        return fail("sequence setup failed");
    struct sequence_setdown_on_return {
        aehost::ae_host& host;
        aehost::effect_instance& inst;
        ~sequence_setdown_on_return() { host.sequence_setdown(inst); }
    } sequence_setdown{host, *inst};
    std::string gui_image;
    for (; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc)
            return usage();
        if (std::strcmp(argv[i], "--gui") == 0) {
            if (!gui_image.empty())
                return usage();
            gui_image = argv[i + 1];
            continue;
        }
        std::string name = argv[i] + 2;
        if (!name.empty())
            name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        int index = inst->find_param(name);
        double lo = 0, hi = 0;
        if (index < 0 || !aehost::ae_host::value_range(*inst, index, lo, hi))
            return fail("no control named " + name);
        std::optional<double> value = cli::parse_number(argv[i + 1], lo, hi);
        if (!value || !aehost::ae_host::set_value(*inst, index, *value))
            return fail(cli::number_error(argv[i], lo, hi, argv[i + 1]));
        host.user_changed_param(*inst, index);
    }
    std::string error;
    if (!gui_image.empty()) {
        if (const std::string problem = cli::editor_user_problem(); !problem.empty()) {
            std::fprintf(stderr, "huedial-aehost: --gui %s\n", problem.c_str());
            return 2;
        }
        aehost::rgba_image picture;
        if (!aehost::read_png(gui_image, picture, error) ||
            !aehost::run_editor_dialog(host, *inst, picture, picture.depth, error))
            return fail(error);
    }
    if (host.sequence_flatten(*inst))
        return fail("flatten failed");
    if (!aehost::save_project(project, host, *inst, error))
        return fail(error);
    std::printf("saved %s\n", project.c_str());
    return 0;
}

// The project's instance brought back (sequence resetup) renders one frame.
int render(aehost::ae_host& host, const std::string& project, const std::string& in, const std::string& out)
{
    std::string error;
    aehost::rgba_image picture, output;
    if (!aehost::read_png(in, picture, error))
        return fail(error);
    auto inst = aehost::load_project(project, host, error);
    if (!inst)
        return fail(error);
    PF_Err err = host.sequence_resetup(*inst);
    bool rendered = err == PF_Err_NONE && aehost::render_instance(host, *inst, picture, picture.depth, output, error);
    host.sequence_setdown(*inst);
    if (inst->sequence_data)
        aehost::dispose_handle(inst->sequence_data);
    if (err != PF_Err_NONE)
        return fail("the plug-in refused the project (error " + std::to_string(err) + ")");
    if (!rendered || !aehost::write_png(out, output, error))
        return fail(error);
    std::printf("rendered %s through %s to %s\n", in.c_str(), project.c_str(), out.c_str());
    return 0;
}

int load(aehost::ae_host& host, const std::string& project)
{
    std::string error;
    auto inst = aehost::load_project(project, host, error);
    if (!inst)
        return fail(error);
    PF_Err err = host.sequence_resetup(*inst);
    std::printf("resetup=%d\n", int(err));
    if (host.last_out().return_msg[0])
        std::printf("message=%s\n", host.last_out().return_msg);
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
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        std::string opt = argv[i], value = argv[i + 1];
        if (opt == "--module")
            module = value;
        else if (opt == "--host" && (value == "ae" || value == "premiere"))
            appl = value == "ae" ? PF_APPL_ID_AFTER_EFFECTS : PF_APPL_ID_PREMIERE_PRO;
        else
            return usage();
    }
    if (i >= argc)
        return usage();
    std::string command = argv[i];
    bool about = command == "about" && i + 1 == argc;
    bool known = (command == "save" && i + 2 <= argc) || (command == "load" && i + 2 == argc) ||
                 (command == "render" && i + 4 == argc);
    if (!about && !known)
        return usage();

    aehost::ae_host host(module, appl);
    if (!host.loaded())
        return fail(host.load_error());
    global_setdown_on_return setdown{host};
    if (about) {
        if (host.global_setup() != PF_Err_NONE || host.about() != PF_Err_NONE)
            return fail("about failed");
        std::printf("%s\n", host.last_out().return_msg);
        return 0;
    }
    if (host.global_setup() || host.params_setup())
        return fail("the plug-in failed to set up");
    if (command == "save")
        return save(host, argv[i + 1], argc, argv, i + 2);
    if (command == "render")
        return render(host, argv[i + 1], argv[i + 2], argv[i + 3]);
    return load(host, argv[i + 1]);
}

} // namespace

int main(int argc, char** argv)
{
    // No failure ends the tool without a message.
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
