/*
 * Tests resource lookup through get_utils(): names match regardless of letter case but otherwise
 * exactly, a refused lookup empties the output vector, empty and binary resources keep their exact
 * bytes, and a module loaded with dlopen has its own resource table and utilities object. Expected
 * contents are read from the files in PLATFORM_TEST_DATA_DIR with file_bytes, so the checks
 * compare whole byte sequences rather than sizes alone.
 */
#include "framework/utils.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads the whole file in binary mode; a file that cannot be opened yields an empty vector.
vx1::byte_vector file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return vx1::byte_vector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct spelling_case {
    const char* name;
    bool found;
};

void PrintTo(const spelling_case& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class ResourceLookup : public ::testing::TestWithParam<spelling_case> {};

TEST_P(ResourceLookup, IgnoresCaseAndRefusesOtherNames)
{
    const spelling_case& c = GetParam();
    // The vector is filled beforehand so that clearing it on failure can be seen.
    vx1::byte_vector out{0xAA, 0xBB};
    EXPECT_EQ(vx1::get_utils()->load_resource_data(c.name, out), c.found) << c.name;
    if (c.found)
        EXPECT_EQ(out, file_bytes(std::string(PLATFORM_TEST_DATA_DIR) + "/greeting.txt"));
    else
        EXPECT_TRUE(out.empty()) << "a refused lookup still empties the vector";
}

// Any mix of letter case finds greeting.txt; a missing extension, a trailing space, an extra
// suffix, an empty name and a resource that belongs only to the loaded module are all refused.
INSTANTIATE_TEST_SUITE_P(Spellings, ResourceLookup,
                         ::testing::Values(spelling_case{"Greeting.TXT", true},
                                           spelling_case{"greeting.txt", true},
                                           spelling_case{"GREETING.TXT", true},
                                           spelling_case{"gReEtInG.tXt", true},
                                           spelling_case{"greeting", false},
                                           spelling_case{"greeting.txt ", false},
                                           spelling_case{"greeting.txt.bak", false},
                                           spelling_case{"", false},
                                           spelling_case{"module_only.txt", false}));

TEST(Resources, EmptyResourceIsFoundWithNoBytes)
{
    // A one-byte vector shows that a found empty resource still replaces the old contents.
    vx1::byte_vector out{1};
    EXPECT_TRUE(vx1::get_utils()->load_resource_data("EMPTY.BIN", out));
    EXPECT_TRUE(out.empty());
}

TEST(Resources, ResourceMadeByTheBuildKeepsEveryByte)
{
    vx1::byte_vector out;
    ASSERT_TRUE(vx1::get_utils()->load_resource_data("all_bytes.bin", out));
    // 4 x 256 = 1024 bytes where byte i equals i % 256 (byte 257 is 1), so NULs and bytes above
    // 127 must come through unchanged.
    ASSERT_EQ(out.size(), 4u * 256u);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i % 256) << "byte " << i;
}

// A loaded module reads its own resources, at load time already, and neither
// sees the program's resources nor lends it its own.
TEST(Resources, EachModuleHasItsOwnTable)
{
    // RTLD_LOCAL keeps the module's symbols out of the global scope, so its resources cannot be
    // reached through the program's own lookups.
    void* module = ::dlopen(PLATFORM_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto at_load = reinterpret_cast<long (*)()>(::dlsym(module, "probe_resource_size_at_load"));
    auto size_of = reinterpret_cast<long (*)(const char*)>(::dlsym(module, "probe_resource_size"));
    auto utils_of = reinterpret_cast<const void* (*)()>(::dlsym(module, "probe_utils_address"));
    // All three probes are exported with C linkage by the module and must resolve before any of
    // them is called.
    ASSERT_TRUE(at_load && size_of && utils_of);

    const long module_only_size =
        static_cast<long>(file_bytes(std::string(PLATFORM_TEST_DATA_DIR) + "/module_only.txt").size());
    // The size recorded during the module's static initialisation must equal the file's size.
    EXPECT_EQ(at_load(), module_only_size);
    EXPECT_EQ(size_of("Module_Only.txt"), module_only_size);
    // -1 is the probe's answer for a failed lookup, so the program's greeting.txt is invisible
    // from inside the module.
    EXPECT_EQ(size_of("greeting.txt"), -1);
    // The module's get_utils() returns a different object from the program's.
    EXPECT_NE(utils_of(), static_cast<const void*>(vx1::get_utils()));

    vx1::byte_vector out;
    // The program cannot see the module's resource either.
    EXPECT_FALSE(vx1::get_utils()->load_resource_data("module_only.txt", out));
    ::dlclose(module);
}

} // namespace
