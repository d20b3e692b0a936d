// Host pixels to float colours and back: the SSE2 forms the render uses give
// the same bits as the portable reference over every input level and over
// the float values at and around every rounding boundary; colours round to
// the nearest level.
#include "aex_plugins/host_pixel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

template <typename pixel_t>
bool same_bits(const pixel_t& a, const pixel_t& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same_bits(const vx1::tColorARGB& a, const vx1::tColorARGB& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Floats at and around every rounding boundary of a depth (level k and
// k + 0.5, a few ulps either side), and values no table should hold.
template <typename pixel_t>
std::vector<float> edge_values()
{
    using scaling = vx1::host_pixel_scaling<pixel_t>;
    const int top = int(scaling::to) + 1;
    std::vector<float> v;
    auto around = [&](int k) {
        for (float at : {float(k) / scaling::to, (float(k) + 0.5f) / scaling::to}) {
            float x = at;
            for (int i = 0; i < 3; ++i)
                x = std::nextafter(x, -1.0f);
            for (int i = 0; i < 7; ++i, x = std::nextafter(x, 2.0f))
                v.push_back(x);
        }
    };
    // Every level at 8 bits; every 7th and the top ones at 16, to keep it quick.
    const int step = top > 1000 ? 7 : 1;
    for (int k = 0; k <= top; k += step)
        around(k);
    for (int k = top - 2; k <= top; ++k)
        around(k);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              -0.0f, std::numeric_limits<float>::denorm_min(), -1.0f, 1e30f, -1e30f,
                              scaling::hi, std::nextafter(scaling::hi, 2.0f), 0.999999642f};
    v.insert(v.end(), std::begin(specials), std::end(specials));
    return v;
}

#if HUEDIAL_HAVE_SSE2

template <typename pixel_t>
void expect_in_forms_agree(int max_level)
{
    for (int level = 0; level <= max_level; ++level)
        for (int lane = 0; lane < 4; ++lane) {
            using channel_t = decltype(pixel_t{}.red);
            channel_t c[4] = {channel_t(max_level - level), channel_t(level / 2), channel_t(level / 3),
                              channel_t(max_level)};
            c[lane] = channel_t(level);
            const pixel_t p{c[0], c[1], c[2], c[3]};
            vx1::tColorARGB fast;
            _mm_storeu_ps(&fast.a, vx1::host_to_argb_sse2(p));
            ASSERT_TRUE(same_bits(fast, vx1::host_to_argb_portable(p))) << "level " << level << " lane " << lane;
        }
}

template <typename pixel_t>
void expect_out_forms_agree()
{
    const std::vector<float> values = edge_values<pixel_t>();
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int lane = 0; lane < 4; ++lane) {
            float c[4] = {values[(i + 1) % values.size()], values[(i + 5) % values.size()],
                          values[(i + 11) % values.size()], values[(i + 17) % values.size()]};
            c[lane] = values[i];
            const vx1::tColorARGB colour{c[0], c[1], c[2], c[3]};
            pixel_t fast{}, reference{};
            vx1::argb_to_host_sse2(_mm_loadu_ps(&colour.a), fast);
            vx1::argb_to_host_portable(colour, reference);
            ASSERT_TRUE(same_bits(fast, reference)) << "value " << values[i] << " lane " << lane;
        }
}

TEST(HostPixel, Sse2FormsGiveTheBitsOfThePortableReference)
{
    expect_in_forms_agree<PF_Pixel>(255);
    expect_in_forms_agree<PF_Pixel16>(65535);
    expect_out_forms_agree<PF_Pixel>();
    expect_out_forms_agree<PF_Pixel16>();
}

#endif

TEST(HostPixel, ColoursAndAlphaRoundToTheNearestLevel)
{
    struct out_case {
        float value;
        int level8, level16;
    };
    const out_case cases[] = {
        {0.999999642f, 255, 32767}, // the identity table's top value
        {1.0f, 255, 32767},
        {32768.0f / 32767.0f, 255, 32768}, // full-scale 16-bit alpha
        {2.0f, 255, 32768},
        {0.5f / 255.0f, 1, 64},
        {0.49f / 255.0f, 0, 63},
        {-0.25f, 0, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0, 0},
        {std::numeric_limits<float>::infinity(), 255, 32768},
    };
    for (const out_case& c : cases) {
        PF_Pixel p8{};
        PF_Pixel16 p16{};
        vx1::argb_to_host(vx1::tColorARGB{c.value, c.value, c.value, c.value}, p8);
        vx1::argb_to_host(vx1::tColorARGB{c.value, c.value, c.value, c.value}, p16);
        for (int v : {p8.alpha, p8.red, p8.green, p8.blue})
            EXPECT_EQ(v, c.level8) << c.value;
        for (int v : {p16.alpha, p16.red, p16.green, p16.blue})
            EXPECT_EQ(v, c.level16) << c.value;
    }
    // Every level comes back from its own float, the way in then the way out.
    for (int level = 0; level <= 32768; ++level) {
        const std::uint16_t l = std::uint16_t(level);
        PF_Pixel16 back{};
        vx1::argb_to_host(vx1::host_to_argb(PF_Pixel16{l, l, l, l}), back);
        ASSERT_EQ(back.red, level);
        ASSERT_EQ(back.alpha, level);
    }
}

} // namespace
