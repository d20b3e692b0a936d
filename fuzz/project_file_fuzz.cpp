// The simulated host's project file, loaded and brought back as the host
// tool does (load, sequence resetup, flatten, setdown). Properties: a
// refused file says why; a loaded one holds every control within its range,
// saves and loads to the same file again, and its sequence data is taken or
// called damaged; no host handle is left behind.
#include "fuzz/aex_module.h"
#include "hosts/aehost/project_file.h"

using namespace huedial_fuzz;

namespace {

aex_module& module()
{
    static aex_module m;
    return m;
}

void dispose_sequence(aehost::effect_instance& inst)
{
    if (inst.sequence_data) {
        aehost::dispose_handle(inst.sequence_data);
        inst.sequence_data = nullptr;
    }
}

bool controls_in_range(const aehost::effect_instance& inst)
{
    for (std::size_t i = 1; i < inst.params.size(); ++i) {
        double lo = 0, hi = 0;
        if (!aehost::ae_host::value_range(inst, int(i), lo, hi))
            continue;
        const PF_ParamDef& def = inst.params[i];
        double value = 0;
        switch (def.param_type) {
        case PF_Param_FLOAT_SLIDER: value = def.u.fs_d.value; break;
        case PF_Param_SLIDER: value = def.u.sd.value; break;
        case PF_Param_POPUP: value = def.u.pd.value; break;
        case PF_Param_CHECKBOX: value = def.u.bd.value; break;
        default: continue;
        }
        if (!(value >= lo && value <= hi))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    use_scratch_app_data();
    module();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    aex_module& m = module();
    const auto folder = scratch_folder();
    const std::string input = (folder / "input.hdap").string();
    write_file(input, data, size);

    const long handles_before = aehost::live_handle_count();
    std::string error;
    auto inst = aehost::load_project(input, *m.host, error);
    if (!inst) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(aehost::live_handle_count() == handles_before);
        return 0;
    }
    FUZZ_CHECK(controls_in_range(*inst));
    // Read exactly: the same file with one byte more is refused.
    {
        std::vector<std::uint8_t> longer(data, data + size);
        longer.push_back(0);
        const std::string padded = (folder / "padded.hdap").string();
        write_file(padded, longer.data(), longer.size());
        std::string padded_error;
        FUZZ_CHECK(aehost::load_project(padded, *m.host, padded_error) == nullptr && !padded_error.empty());
    }

    const std::string first = (folder / "first.hdap").string();
    const std::string second = (folder / "second.hdap").string();
    FUZZ_CHECK(aehost::save_project(first, *m.host, *inst, error));
    auto reloaded = aehost::load_project(first, *m.host, error);
    FUZZ_CHECK(reloaded != nullptr);
    FUZZ_CHECK(aehost::save_project(second, *m.host, *reloaded, error));
    FUZZ_CHECK(read_file(first) == read_file(second));
    dispose_sequence(*reloaded);

    const PF_Err err = m.host->sequence_resetup(*inst);
    FUZZ_CHECK(err == PF_Err_NONE || err == PF_Err_INTERNAL_STRUCT_DAMAGED);
    if (err == PF_Err_NONE)
        FUZZ_CHECK(m.host->sequence_flatten(*inst) == PF_Err_NONE);
    m.set_down(*inst);
    FUZZ_CHECK(aehost::live_handle_count() == handles_before);
    return 0;
}
