#include "framework/posix/cutils_posix.h"
#include "load_time_probe.h"

#include <gtest/gtest.h>

namespace {

// The utilities can be made before anything runs: nothing to construct at load.
[[maybe_unused]] constinit vx1::cutils_posix constant_initialised_utils;

TEST(LoadTime, UtilitiesResourcesAndIdsAreReadyBeforeAnyCodeRuns)
{
    const auto& seen = platform_test::seen_at_load;
    EXPECT_EQ(seen.utils, vx1::get_utils());
    EXPECT_NE(seen.utils, nullptr);
    EXPECT_TRUE(seen.resource_found);
    EXPECT_GT(seen.resource_size, 0u);
    const std::array<vx1::id_t, 7> expected = {vx1::id_from_name("invalid_id"),
                                               vx1::id_from_name("ccomponent_v1"),
                                               vx1::id_from_name("chost_v1"),
                                               vx1::id_from_name("cparameter_v1"),
                                               vx1::id_from_name("cview_v1"),
                                               vx1::id_from_name("lut_exporter"),
                                               vx1::id_from_name("ps_host_interface")};
    EXPECT_EQ(seen.ids, expected);
    EXPECT_EQ(seen.ids[0], 0x6f12b008u);
}

TEST(LoadTime, ModuleHandleIsNullUntilRecorded)
{
    EXPECT_EQ(vx1::get_module_handle(), nullptr);
    int marker = 0;
    vx1::set_module_handle(&marker);
    EXPECT_EQ(vx1::get_module_handle(), &marker);
    vx1::set_module_handle(nullptr);
}

} // namespace
