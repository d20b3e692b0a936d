#pragma once
// Shared helpers of the adapter tests: a loaded module in the simulated host,
// fresh copies of the module, and readers for the sequence data.
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace aetest {

// A private directory for the whole test program; HOME and the XDG folders
// point into it, so no test reads or writes the user's own theme folder.
const std::filesystem::path& scratch_dir();

// A copy of the module under a new file name: loading it gives a module with
// globals of its own, as after a restart of the host.
std::string fresh_module_copy();

// A host with the module loaded, global and parameter setup done; global
// setdown when it goes.
struct loaded_module {
    std::unique_ptr<aehost::ae_host> host;
    explicit loaded_module(A_u_long appl_id = PF_APPL_ID_AFTER_EFFECTS,
                           const std::string& path = HUEDIAL_AEX_PATH);
    ~loaded_module();
    std::unique_ptr<aehost::effect_instance> new_applied_instance();
};

struct sequence_bytes {
    std::uint32_t magic;
    std::int32_t state_size;
    std::uint64_t id;
    std::vector<std::uint8_t> state;
};
sequence_bytes read_sequence(PF_Handle h);

// Value of parameter record i of a state block, read as a float.
float state_float(const std::vector<std::uint8_t>& state, int i);
std::uint32_t state_record_id(const std::vector<std::uint8_t>& state, int i);

struct command_result {
    int status;
    std::string output; // standard output and standard error
};
command_result run_command(const std::string& command_line);

inline constexpr std::size_t sequence_header_size = 16;
inline constexpr std::size_t state_header_size = 8;
inline constexpr std::size_t state_record_size = 48;

} // namespace aetest
