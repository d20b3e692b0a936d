/*
 * Checks that lookups in a module without resources fail, even for an empty name, and empty the
 * output vector.
 */
#include "framework/utils.h"

#include <gtest/gtest.h>

TEST(ModuleWithoutResources, FindsNoResourceAndEmptiesTheVector)
{
    vx1::byte_vector out{1, 2, 3};
    EXPECT_FALSE(vx1::get_utils()->load_resource_data("theme_00000001.hdx", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(vx1::get_utils()->load_resource_data("", out));
}
