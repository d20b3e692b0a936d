/*
 * Checks that tColorARGB adds, subtracts and scales each channel separately, and that equality
 * follows float comparison, so a colour with a NaN channel is unequal even to itself.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/color_argb.h"

namespace vx1 {
namespace {

TEST(ColorArgb, ComponentWiseOperators)
{
    const tColorARGB x{1.0f, 0.5f, 0.25f, 0.0f};
    const tColorARGB y{0.5f, 0.25f, 0.5f, 1.0f};
    EXPECT_EQ(x + y, (tColorARGB{1.5f, 0.75f, 0.75f, 1.0f}));
    EXPECT_EQ(x - y, (tColorARGB{0.5f, 0.25f, -0.25f, -1.0f}));
    EXPECT_EQ(x * 2.0f, (tColorARGB{2.0f, 1.0f, 0.5f, 0.0f}));
    EXPECT_NE(x, y);
    const tColorARGB with_nan{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0};
    EXPECT_FALSE(with_nan == with_nan);
    EXPECT_TRUE(with_nan != with_nan);
}

} // namespace
} // namespace vx1
