/*
 * Checks the parameter record helpers against the raw record: the byte layout the builders
 * produce, clamping, whether a candidate is valid for the current record's kind, and the per-kind
 * change test. Records come from the make_*_value helpers and are read either through the union
 * members or by copying the whole record into a byte array, so the layout checks do not depend on
 * how the fields are declared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/parameter_value.h"

namespace vx1 {
namespace {

// Quiet NaN is used as a candidate to show that validity checks reject it and that change checks
// never treat it as equal.
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

TEST(ParameterValueLayout, RecordBytesAreLittleEndianAtFixedOffsets)
{
    // Builds an integral record, whose type word is 1 in the table below. A min of -2 gives the
    // two's complement bytes fe ff ff ff, and a max of 0x7f000000 gives 00 00 00 7f, low byte
    // first.
    const tParameterValue v = make_integral_value(0x01020304, 0x11121314, -2, 0x7f000000);
    unsigned char bytes[parameter_value_size];
    std::memcpy(bytes, &v, sizeof bytes);
    // Traces the builder's arguments into the layout: a 4-byte type, two 16-byte value slots
    // holding the first and second argument with their unused bytes zeroed, then a 4-byte min and
    // a 4-byte max, 44 bytes in all.
    const unsigned char expected[parameter_value_size] = {
        1, 0, 0, 0,                                          // type
        4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // value, unused bytes 0
        0x14, 0x13, 0x12, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xfe, 0xff, 0xff, 0xff,                              // min
        0, 0, 0, 0x7f,                                       // max
    };
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(ParameterValueLayout, BooleanUsesOneByteAndColourFourFloats)
{
    tParameterValue b = make_boolean_value(true, false);
    EXPECT_EQ(b.value.bytes[0], 1);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(b.value.bytes[i], 0);
    EXPECT_EQ(b.min.as_int, 0);
    EXPECT_EQ(b.max.as_int, 0);

    // The colour value starts after the 4-byte type, so its third float, 0.75, sits at byte 4 + 2
    // * 4 = 12.
    const tParameterValue c = make_color_value({0.25f, 0.5f, 0.75f, 1.0f}, {0, 0, 0, 0});
    unsigned char bytes[parameter_value_size];
    std::memcpy(bytes, &c, sizeof bytes);
    float third;
    std::memcpy(&third, bytes + 12, 4);
    EXPECT_EQ(third, 0.75f);
}

TEST(ClampValue, ClampsContinuousAndIntegralOnly)
{
    // The arguments are value, second slot, min and max. So 500 is pulled down to 360, and after
    // that -1 is raised to 0.
    tParameterValue f = make_continuous_value(500.0f, 0.0f, 0.0f, 360.0f);
    clamp_value(f);
    EXPECT_EQ(f.value.as_float, 360.0f);
    f.value.as_float = -1.0f;
    clamp_value(f);
    EXPECT_EQ(f.value.as_float, 0.0f);

    tParameterValue i = make_integral_value(-9, 0, -5, 10);
    clamp_value(i);
    EXPECT_EQ(i.value.as_int, -5);

    // min above max: min first, then max wins.
    tParameterValue inverted = make_integral_value(0, 0, 10, 5);
    // The value 0 is first raised to the min of 10 and then lowered to the max of 5, so an
    // inverted range ends at max.
    clamp_value(inverted);
    EXPECT_EQ(inverted.value.as_int, 5);

    // Colours are left alone: the 2.0 component stays above 1 after clamping.
    tParameterValue c = make_color_value({2.0f, -1.0f, 0.0f, 0.0f}, {0, 0, 0, 0});
    clamp_value(c);
    EXPECT_EQ(c.value.as_color[0], 2.0f);
}

TEST(IsValidValue, TableOfCandidates)
{
    const tParameterValue cont = make_continuous_value(1.0f, 0.0f, 0.0f, 10.0f);
    const tParameterValue integ = make_integral_value(1, 0, 0, 10);
    const tParameterValue boolean = make_boolean_value(false, false);
    const tParameterValue color = make_color_value({0, 0, 0, 0}, {0, 0, 0, 0});
    // This record's type is cast from a plain integer, so no kind matches it. It is invalid even
    // when checked against itself.
    tParameterValue unknown{};
    unknown.type = static_cast<parameter_type>(7);

    // Each case checks the candidate against the current record. Bounds are inclusive, so 10 with
    // a max of 10 and 0 with a min of 0 both pass. A candidate of another type fails, and any
    // boolean passes. Colour components must lie within 0..1 whatever the colour record's own min
    // and max.
    struct {
        const char* what;
        tParameterValue current;
        tParameterValue candidate;
        bool valid;
    } const cases[] = {
        {"continuous in range", cont, make_continuous_value(10.0f, 0, 0, 10), true},
        {"continuous above", cont, make_continuous_value(10.5f, 0, 0, 10), false},
        {"continuous NaN", cont, make_continuous_value(nan_value, 0, 0, 10), false},
        {"integral at min", integ, make_integral_value(0, 0, 0, 10), true},
        {"integral below", integ, make_integral_value(-1, 0, 0, 10), false},
        {"type differs", cont, integ, false},
        {"boolean", boolean, make_boolean_value(true, true), true},
        {"colour in range", color, make_color_value({0, 1, 0.5f, 1}, {0, 0, 0, 0}), true},
        {"colour above 1", color, make_color_value({0, 1.01f, 0, 0}, {0, 0, 0, 0}), false},
        {"colour below 0", color, make_color_value({0, 0, -0.01f, 0}, {0, 0, 0, 0}), false},
        {"colour NaN", color, make_color_value({0, 0, 0, nan_value}, {0, 0, 0, 0}), false},
        {"unknown type", unknown, unknown, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_valid_value(c.current, c.candidate), c.valid) << c.what;
}

TEST(ValueDiffers, ComparesByKind)
{
    // Only the boolean's first value byte carries the flag, so changing byte 5 must not count as a
    // change.
    tParameterValue with_junk = make_boolean_value(true, false);
    with_junk.value.bytes[5] = 9; // bytes the boolean kind does not use
    tParameterValue unknown_a{};
    unknown_a.type = static_cast<parameter_type>(9);
    tParameterValue unknown_b = unknown_a;
    // Touching only the last of the 16 value bytes is enough to make two records of an unknown
    // kind differ.
    unknown_b.value.bytes[15] = 1;

    // Floats compare by value alone, so a different second slot and different bounds do not count.
    // NaN never equals itself and always counts as changed.
    struct {
        const char* what;
        tParameterValue a;
        tParameterValue b;
        bool differs;
    } const cases[] = {
        {"same float", make_continuous_value(1.5f, 0, 0, 2), make_continuous_value(1.5f, 1, 0, 3), false},
        {"other float", make_continuous_value(1.5f, 0, 0, 2), make_continuous_value(1.25f, 0, 0, 2), true},
        {"NaN float", make_continuous_value(nan_value, 0, 0, 2), make_continuous_value(nan_value, 0, 0, 2), true},
        {"types differ", make_integral_value(0, 0, 0, 0), make_boolean_value(false, false), true},
        {"integers", make_integral_value(3, 0, 0, 9), make_integral_value(4, 0, 0, 9), true},
        {"boolean ignores unused bytes", make_boolean_value(true, false), with_junk, false},
        {"colour component", make_color_value({0, 0, 0, 0}, {0, 0, 0, 0}),
         make_color_value({0, 0, 0, 0.5f}, {0, 0, 0, 0}), true},
        {"unknown kind compares bytes", unknown_a, unknown_b, true},
        {"unknown kind equal bytes", unknown_a, unknown_a, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_differs(c.a, c.b), c.differs) << c.what;
}

} // namespace
} // namespace vx1
