// huedial-aehost: plays a session of the simulated host in its own process.
//   save PROJECT [--angle N ...]  applies the effect, sets controls, saves the project
//   load PROJECT                  restarts from the project (sequence resetup) and
//                                 prints the restored parameter values
//   about                         prints the effect's about text
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_memory.h"
#include "hosts/aehost/project_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    std::fprintf(stderr, "usage: huedial-aehost [--host ae|premiere] [--module PATH] save PROJECT [--NAME VALUE ...]\n"
                         "       huedial-aehost [--host ae|premiere] [--module PATH] load PROJECT\n"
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
            std::printf("%s=%g\n", inst.params[i].name, double(value));
        else if (type == 2)
            std::printf("%s=%d\n", inst.params[i].name, int(bytes[at + 4]));
    }
}

} // namespace

int main(int argc, char** argv)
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
    if (i + 1 == argc && std::string(argv[i]) == "about") {
        aehost::ae_host host(module, appl);
        if (!host.loaded())
            return fail(host.load_error());
        PF_Err err = host.global_setup() ? PF_Err_INTERNAL_STRUCT_DAMAGED : host.about();
        if (err == PF_Err_NONE)
            std::printf("%s\n", host.last_out().return_msg);
        host.global_setdown();
        return err == PF_Err_NONE ? 0 : fail("about failed");
    }
    if (i + 2 > argc)
        return usage();
    std::string command = argv[i], project = argv[i + 1];
    i += 2;

    aehost::ae_host host(module, appl);
    if (!host.loaded())
        return fail(host.load_error());
    if (host.global_setup() || host.params_setup())
        return fail("the plug-in failed to set up");
    std::string error;
    int status = 0;
    if (command == "save") {
        auto inst = host.new_instance();
        if (host.sequence_setup(*inst))
            return fail("sequence setup failed");
        for (; i + 1 < argc; i += 2) {
            if (std::strncmp(argv[i], "--", 2) != 0)
                return usage();
            std::string name = argv[i] + 2;
            if (!name.empty())
                name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
            int index = inst->find_param(name);
            if (index < 0 || !aehost::ae_host::set_value(*inst, index, std::atof(argv[i + 1])))
                return fail("no control named " + name);
            host.user_changed_param(*inst, index);
        }
        if (host.sequence_flatten(*inst) || !aehost::save_project(project, host, *inst, error))
            status = fail(error.empty() ? "flatten failed" : error);
        else
            std::printf("saved %s\n", project.c_str());
        host.sequence_setdown(*inst);
    } else if (command == "load" && i == argc) {
        auto inst = aehost::load_project(project, host, error);
        if (!inst)
            return fail(error);
        PF_Err err = host.sequence_resetup(*inst);
        std::printf("resetup=%d\n", int(err));
        if (host.last_out().return_msg[0])
            std::printf("message=%s\n", host.last_out().return_msg);
        if (err == PF_Err_NONE && host.sequence_flatten(*inst) == PF_Err_NONE)
            print_state(*inst);
        if (err != PF_Err_NONE)
            status = 1;
        host.sequence_setdown(*inst);
    } else {
        status = usage();
    }
    host.global_setdown();
    return status;
}
