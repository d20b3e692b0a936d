// A module loaded by the resource tests: it carries one resource of its own
// and reads it while it is being loaded, before anyone calls into it.
#include "framework/ids.h"
#include "framework/utils.h"

#include <cstdint>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct load_time_probe {
    long resource_size = -2;
    bool ids_ready = false;

    load_time_probe()
    {
        vx1::byte_vector bytes;
        vx1::iutils* utils = vx1::get_utils();
        if (utils && utils->load_resource_data("MODULE_ONLY.TXT", bytes))
            resource_size = static_cast<long>(bytes.size());
        ids_ready = vx1::invalid_id == 0x6f12b008u && vx1::class_ids::ccomponent_v1 == 0xfe1eea9fu;
    }
};

load_time_probe probe;

} // namespace

PROBE_EXPORT long probe_resource_size_at_load() { return probe.ids_ready ? probe.resource_size : -3; }

PROBE_EXPORT long probe_resource_size(const char* name)
{
    vx1::byte_vector bytes;
    if (!vx1::get_utils()->load_resource_data(name, bytes))
        return -1;
    return static_cast<long>(bytes.size());
}

PROBE_EXPORT const void* probe_utils_address() { return vx1::get_utils(); }
