// Runs while the program is being loaded, in an order the language leaves
// open: whatever it reads must already be there.
#include "load_time_probe.h"

#include "framework/utils.h"

namespace platform_test {

namespace {

load_time_observation observe()
{
    load_time_observation seen;
    seen.utils = vx1::get_utils();
    vx1::byte_vector bytes;
    seen.resource_found = seen.utils->load_resource_data("greeting.txt", bytes);
    seen.resource_size = bytes.size();
    return seen;
}

} // namespace

const load_time_observation seen_at_load = observe();

} // namespace platform_test
