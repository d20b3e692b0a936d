#pragma once
// Huedial.aex loaded into the simulated host for the fuzz targets, set up
// once for the process and set down when it ends; the module's theme store
// lives in the process's scratch folder.
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "hosts/aehost/ae_host.h"
#include "hosts/aehost/host_memory.h"

namespace huedial_fuzz {

class aex_module {
public:
    explicit aex_module(const std::string& path = HUEDIAL_AEX_PATH)
        : host(std::make_unique<aehost::ae_host>(path, PF_APPL_ID_AFTER_EFFECTS))
    {
        FUZZ_CHECK(host->loaded());
        FUZZ_CHECK(host->global_setup() == PF_Err_NONE);
        FUZZ_CHECK(host->params_setup() == PF_Err_NONE);
    }
    ~aex_module() { host->global_setdown(); }

    // A copy of the module under another name loads with globals of its own,
    // as the module does in a host started anew.
    static std::string fresh_copy()
    {
        const auto copy = scratch_folder() / "Huedial-restarted.aex";
        std::filesystem::copy_file(HUEDIAL_AEX_PATH, copy, std::filesystem::copy_options::overwrite_existing);
        return copy.string();
    }

    // Sequence setdown as the host sends it; a handle the module refused to
    // take back is the host's own to dispose of.
    void set_down(aehost::effect_instance& inst)
    {
        host->sequence_setdown(inst);
        if (inst.sequence_data) {
            aehost::dispose_handle(inst.sequence_data);
            inst.sequence_data = nullptr;
        }
    }

    std::unique_ptr<aehost::ae_host> host;
};

} // namespace huedial_fuzz
