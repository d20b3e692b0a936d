// Before any code of the program runs, the utilities and the resources are
// there (the probe reads them from a static initialiser).
#include "framework/win32/cutils_win32.h"
#include "tests/platform/load_time_probe.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Nothing to construct at load: the instance is constant-initialised.
[[maybe_unused]] constinit vx1::cutils_win32 constant_initialised_utils;

TEST(LoadTime, UtilitiesAndResourcesAreReadyBeforeAnyCodeRuns)
{
    const auto& seen = platform_test::seen_at_load;
    EXPECT_EQ(seen.utils, vx1::get_utils());
    EXPECT_NE(seen.utils, nullptr);
    EXPECT_TRUE(seen.resource_found);
    EXPECT_GT(seen.resource_size, 0u);
}

template <typename function>
function exported(HMODULE module, const char* name)
{
    return reinterpret_cast<function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// A plug-in module reads its own resources while it loads, before the host
// has recorded its handle, and sees none of the program's.
TEST(LoadTime, EachModuleReadsItsOwnResources)
{
    const HMODULE module = ::LoadLibraryA(WIN32_TEST_MODULE);
    ASSERT_NE(module, nullptr) << ::GetLastError();
    auto at_load = exported<long (*)()>(module, "probe_resource_size_at_load");
    auto size_of = exported<long (*)(const char*)>(module, "probe_resource_size");
    auto utils_of = exported<const void* (*)()>(module, "probe_utils_address");
    ASSERT_TRUE(at_load && size_of && utils_of);
    EXPECT_GT(at_load(), 0);
    EXPECT_EQ(size_of("Module_Only.txt"), at_load());
    EXPECT_EQ(size_of("greeting.txt"), -1);
    EXPECT_NE(utils_of(), static_cast<const void*>(vx1::get_utils()));
    vx1::byte_vector out;
    EXPECT_FALSE(vx1::get_utils()->load_resource_data("module_only.txt", out));
    ::FreeLibrary(module);
}

} // namespace
