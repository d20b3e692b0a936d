// After Effects sequence data through the real module: resetup of the bytes a
// project carries. Input: one byte of flags (bit 0: the rest is the whole
// sequence data; else 4 bytes of offset and a patch over data the module
// flattened, bit 1 cutting it after the patch). Properties: resetup either
// takes the data or calls it damaged, and leaves refused data as it was;
// taken data flattens to the same bytes twice and comes back to those bytes
// in a host started anew; no host handle is left behind.
#include "fuzz/aex_module.h"

using namespace huedial_fuzz;

namespace {

constexpr int angle_host_index = 2;

struct modules {
    aex_module live;
    aex_module restarted{aex_module::fresh_copy()};
    std::vector<std::uint8_t> flattened;

    modules()
    {
        auto inst = live.host->new_instance();
        FUZZ_CHECK(live.host->sequence_setup(*inst) == PF_Err_NONE);
        FUZZ_CHECK(aehost::ae_host::set_value(*inst, angle_host_index, 77.25));
        FUZZ_CHECK(live.host->user_changed_param(*inst, angle_host_index) == PF_Err_NONE);
        FUZZ_CHECK(live.host->sequence_flatten(*inst) == PF_Err_NONE);
        flattened = aehost::handle_bytes(inst->sequence_data);
        // Its id is no longer live, so a resetup of these bytes loads them.
        live.set_down(*inst);
    }
};

modules& loaded()
{
    static modules m;
    return m;
}

PF_Handle handle_of(const std::vector<std::uint8_t>& bytes)
{
    return bytes.empty() ? nullptr : aehost::handle_from_bytes(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    use_scratch_app_data();
    loaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    modules& m = loaded();
    std::vector<std::uint8_t> bytes;
    if ((data[0] & 1) != 0) {
        bytes.assign(data + 1, data + size);
    } else {
        if (size < 5)
            return 0;
        bytes = m.flattened;
        const std::size_t offset = (std::size_t(data[1]) | std::size_t(data[2]) << 8 | std::size_t(data[3]) << 16 |
                                    std::size_t(data[4]) << 24) % bytes.size();
        const std::size_t patch = std::min(size - 5, bytes.size() - offset);
        std::copy(data + 5, data + 5 + patch, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        if ((data[0] & 2) != 0)
            bytes.resize(offset + patch);
    }

    const long handles_before = aehost::live_handle_count();
    auto inst = m.live.host->new_instance();
    inst->sequence_data = handle_of(bytes);
    const PF_Err err = m.live.host->sequence_resetup(*inst);
    FUZZ_CHECK(err == PF_Err_NONE || err == PF_Err_INTERNAL_STRUCT_DAMAGED);
    if (err != PF_Err_NONE) {
        FUZZ_CHECK(aehost::handle_bytes(inst->sequence_data) == bytes);
    } else {
        FUZZ_CHECK(m.live.host->sequence_flatten(*inst) == PF_Err_NONE);
        const std::vector<std::uint8_t> first = aehost::handle_bytes(inst->sequence_data);
        FUZZ_CHECK(m.live.host->sequence_flatten(*inst) == PF_Err_NONE);
        FUZZ_CHECK(aehost::handle_bytes(inst->sequence_data) == first);

        auto again = m.restarted.host->new_instance();
        again->sequence_data = handle_of(first);
        FUZZ_CHECK(m.restarted.host->sequence_resetup(*again) == PF_Err_NONE);
        FUZZ_CHECK(m.restarted.host->sequence_flatten(*again) == PF_Err_NONE);
        FUZZ_CHECK(aehost::handle_bytes(again->sequence_data) == first);
        m.restarted.set_down(*again);
    }
    m.live.set_down(*inst);
    FUZZ_CHECK(aehost::live_handle_count() == handles_before);
    return 0;
}
