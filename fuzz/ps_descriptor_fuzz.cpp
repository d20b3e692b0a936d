// The filter's two stored forms, read by the real Huedial.8bf in the
// simulated Photoshop: an action step's scripting descriptor, and the state
// the descriptor registry hands back. Input: one byte of flags; bit 0 clear:
// the rest is a descriptor in the host's byte form, played as an action step;
// bit 0 set: 4 bytes of offset and a patch over the state the module left in
// the registry (bit 1 cutting it after the patch), then a run with an empty
// step. Every run starts from the same registry state. Properties: a refused
// run leaves the document's samples as they were; an accepted one records a
// step that, played again, gives the same samples and records itself; no
// handle, descriptor, reader or suite is left behind.
#include "fuzz/fuzz_support.h"
#include "hosts/pshost/descriptor_data.h"
#include "hosts/pshost/ps_handles.h"
#include "hosts/pshost/ps_host.h"
#include "ps_plugins/ps_descriptor_keys.h"

using namespace huedial_fuzz;

namespace {

pshost::ps_document pattern_document()
{
    pshost::ps_document document(5, 3, 8);
    int k = 0;
    for (pshost::ps_channel& channel : document.channels())
        for (std::int32_t y = 0; y < document.height(); ++y)
            for (std::int32_t x = 0; x < document.width(); ++x)
                channel.set_sample(x, y, std::uint32_t((37 * k++ + 11) % 256));
    return document;
}

std::vector<std::uint8_t> samples(const pshost::ps_document& document)
{
    std::vector<std::uint8_t> all;
    for (const pshost::ps_channel& channel : document.channels())
        all.insert(all.end(), channel.bytes.begin(), channel.bytes.end());
    return all;
}

struct counts {
    long handles = pshost::live_handle_count();
    long descriptors = pshost::live_action_descriptor_count();
    long readers = pshost::open_descriptor_count();
    long suites = pshost::ps_host::outstanding_suites();
    bool operator==(const counts&) const = default;
};

struct filter {
    pshost::ps_host host{HUEDIAL_8BF_PATH};
    pshost::descriptor_data registry_state;
    std::vector<std::uint8_t> untouched = samples(pattern_document());

    filter()
    {
        FUZZ_CHECK(host.loaded());
        pshost::ps_document document = pattern_document();
        host.set_document(&document);
        FUZZ_CHECK(host.play(pshost::action{}) == noErr);
        host.set_document(nullptr);
        const pshost::descriptor_data* stored = host.registry().find(vx1::ps_registry_key);
        FUZZ_CHECK(stored && stored->count(vx1::registry_data_key) == 1);
        registry_state = *stored;
    }

    // Plays a step on a fresh document; its samples afterwards.
    OSErr play(const pshost::descriptor& values, std::vector<std::uint8_t>& after,
               const pshost::descriptor_data& stored)
    {
        FUZZ_CHECK(host.registry().put(vx1::ps_registry_key, stored, false));
        pshost::ps_document document = pattern_document();
        host.set_document(&document);
        const OSErr result = host.play(pshost::action{values, false});
        host.set_document(nullptr);
        after = samples(document);
        return result;
    }
};

filter& loaded()
{
    static filter f;
    return f;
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
    filter& f = loaded();
    pshost::descriptor values;
    pshost::descriptor_data stored = f.registry_state;
    if ((data[0] & 1) == 0) {
        if (!pshost::descriptor_from_bytes(std::vector<std::uint8_t>(data + 1, data + size), values))
            return 0;
    } else {
        if (size < 5)
            return 0;
        std::vector<std::uint8_t>& state = stored[vx1::registry_data_key];
        const std::size_t offset = (std::size_t(data[1]) | std::size_t(data[2]) << 8 | std::size_t(data[3]) << 16 |
                                    std::size_t(data[4]) << 24) % state.size();
        const std::size_t patch = std::min(size - 5, state.size() - offset);
        std::copy(data + 5, data + 5 + patch, state.begin() + static_cast<std::ptrdiff_t>(offset));
        if ((data[0] & 2) != 0)
            state.resize(offset + patch);
    }

    const counts before;
    std::vector<std::uint8_t> first;
    const OSErr result = f.play(values, first, stored);
    FUZZ_CHECK(counts{} == before);
    if (result != noErr) {
        FUZZ_CHECK(first == f.untouched);
        return 0;
    }
    FUZZ_CHECK(f.host.recorded().has_value());
    const pshost::descriptor recorded = *f.host.recorded();
    FUZZ_CHECK(pshost::find_item(recorded, vx1::state_text_key) != nullptr);

    std::vector<std::uint8_t> again;
    FUZZ_CHECK(f.play(recorded, again, f.registry_state) == noErr);
    FUZZ_CHECK(counts{} == before);
    FUZZ_CHECK(again == first);
    FUZZ_CHECK(f.host.recorded().has_value());
    FUZZ_CHECK(pshost::descriptor_to_bytes(*f.host.recorded()) == pshost::descriptor_to_bytes(recorded));
    return 0;
}
