/*
 * Gives the adapter tests a shared environment and helpers. Before any test runs, it creates one
 * private scratch folder and points HOME and the XDG variables into it. Module copies get numbered
 * names in that folder. loaded_module loads the module, runs global and parameter setup, and runs
 * global setdown when destroyed. The readers decode the little-endian sequence header and the
 * fixed-size state records. run_command captures a shell command's combined output and exit
 * status.
 */
#include "aex_test_support.h"
#include "tests/support/temp_folder.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace aetest {
namespace {

std::uint32_t read_u32(const std::uint8_t* p)
{
    // Little-endian, whatever the machine's order: bytes 01 02 00 00 give 0x0201, which is 513.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// Runs before any test: the module's theme store looks at these folders.
const bool environment_ready = [] {
    // Only the side effect on the environment is wanted here; the returned path is ignored.
    scratch_dir();
    return true;
}();

} // namespace

const std::filesystem::path& scratch_dir()
{
    // As a function-local static, the folder is made and the variables are set only once.
    static const std::filesystem::path dir = [] {
        const std::filesystem::path p = huedial_test::make_temp_folder("huedial-aex-test");
        setenv("HOME", p.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (p / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (p / ".local/share").c_str(), 1);
        return p;
    }();
    return dir;
}

std::string fresh_module_copy()
{
    static std::atomic<int> n{0};
    // The counter makes every call's name distinct: Huedial-0.aex, Huedial-1.aex, and so on.
    std::filesystem::path copy = scratch_dir() / ("Huedial-" + std::to_string(n++) + ".aex");
    std::filesystem::copy_file(HUEDIAL_AEX_PATH, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

loaded_module::loaded_module(A_u_long appl_id, const std::string& path)
    : host(std::make_unique<aehost::ae_host>(path, appl_id))
{
    EXPECT_TRUE(host->loaded()) << host->load_error();
    EXPECT_EQ(host->global_setup(), PF_Err_NONE);
    EXPECT_EQ(host->params_setup(), PF_Err_NONE);
}

// Setdown runs even when a setup expectation above failed.
loaded_module::~loaded_module() { host->global_setdown(); }

std::unique_ptr<aehost::effect_instance> loaded_module::new_applied_instance()
{
    auto inst = host->new_instance();
    EXPECT_EQ(host->sequence_setup(*inst), PF_Err_NONE);
    return inst;
}

sequence_bytes read_sequence(PF_Handle h)
{
    std::vector<std::uint8_t> bytes = aehost::handle_bytes(h);
    sequence_bytes s{};
    // Short data records a failure and returns a zeroed header with an empty state.
    if (bytes.size() < sequence_header_size) {
        ADD_FAILURE() << "sequence data of " << bytes.size() << " bytes";
        return s;
    }
    s.magic = read_u32(bytes.data());
    s.state_size = std::int32_t(read_u32(bytes.data() + 4));
    // The low word of the id sits at offset 8 and the high word at 12.
    s.id = std::uint64_t(read_u32(bytes.data() + 8)) | (std::uint64_t(read_u32(bytes.data() + 12)) << 32);
    s.state.assign(bytes.begin() + sequence_header_size, bytes.end());
    return s;
}

float state_float(const std::vector<std::uint8_t>& state, int i)
{
    float v = 0;
    // The value is 4 bytes into record i, so record 2 starts at 8 + 96 = 104 and its value is at
    // 108.
    std::size_t at = state_header_size + state_record_size * std::size_t(i) + 4;
    if (at + sizeof v <= state.size())
        std::memcpy(&v, state.data() + at, sizeof v);
    else
        ADD_FAILURE() << "no record " << i;
    return v;
}

std::uint32_t state_record_id(const std::vector<std::uint8_t>& state, int i)
{
    std::size_t at = state_header_size + state_record_size * std::size_t(i) + 44;
    // Unlike state_float, a missing record yields 0 without recording a failure.
    return at + 4 <= state.size() ? read_u32(state.data() + at) : 0;
}

command_result run_command(const std::string& command_line)
{
    command_result r{-1, {}};
    FILE* pipe = popen((command_line + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        r.output += buffer;
    int status = pclose(pipe);
    // -1 also covers a command ended by a signal.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace aetest
