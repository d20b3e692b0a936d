#include "framework/posix/cutils_posix.h"
#include "load_time_probe.h"

#include <gtest/gtest.h>

namespace {

// The utilities can be made before anything runs: nothing to construct at load.
[[maybe_unused]] constinit vx1::cutils_posix constant_initialised_utils;

// The class ids and invalid_id are constants checked against their values by
// the static_asserts of framework/ids.h: no load-time code can see them unset.

TEST(LoadTime, UtilitiesAndResourcesAreReadyBeforeAnyCodeRuns)
{
    const auto& seen = platform_test::seen_at_load;
    EXPECT_EQ(seen.utils, vx1::get_utils());
    EXPECT_NE(seen.utils, nullptr);
    EXPECT_TRUE(seen.resource_found);
    EXPECT_GT(seen.resource_size, 0u);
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
