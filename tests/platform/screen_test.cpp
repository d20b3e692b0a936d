/*
 * Tests the screen queries of the utilities: the mapping from DPI to UI scale steps, the scale and
 * screen size with and without an X display, and which thread counts as the main thread. Tests
 * that need an X server skip themselves when missing_for_x_test reports a reason. scoped_env
 * unsets DISPLAY or sets the headless size setting only for the duration of a test or loop step.
 */
#include "framework/posix/cutils_posix.h"
#include "framework/utils.h"
#include "scoped_env.h"
#include "x_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>

namespace {

using platform_test::scoped_env;

struct dpi_case {
    double x, y, scale;
};

TEST(UiScale, DpiMapsToTheScaleSteps)
{
    // Values up to 96, and zero, give 1.0; just above a step the next one is chosen (97 gives
    // 1.25, 121 gives 1.5); 168 gives 2.0, not 1.75; 249.6 gives 2.5; unequal axes 96 x 144 give
    // 1.25, like 120 x 120.
    const dpi_case cases[] = {
        {96, 96, 1.0},   {72, 72, 1.0},   {97, 97, 1.25},  {120, 120, 1.25},
        {121, 121, 1.5}, {144, 144, 1.5}, {168, 168, 2.0}, {192, 192, 2.0},
        {193, 193, 2.0}, {216, 216, 2.25}, {240, 240, 2.5}, {249.6, 249.6, 2.5},
        {288, 288, 3.0}, {96, 144, 1.25}, {144, 96, 1.25}, {0, 0, 1.0},
    };
    for (const dpi_case& c : cases)
        EXPECT_EQ(vx1::ui_scale_from_dpi(c.x, c.y), c.scale) << c.x << " x " << c.y;
}

TEST(UiScale, OneWithoutADisplay)
{
    // Without DISPLAY no X server is asked, and the scale stays 1.0.
    scoped_env display("DISPLAY", std::nullopt);
    EXPECT_EQ(vx1::get_utils()->get_ui_scale(), 1.0);
}

TEST(UiScale, OnTheXServerItIsOneOfTheSteps)
{
    const std::string missing = platform_test::missing_for_x_test({});
    if (!missing.empty())
        GTEST_SKIP() << missing;
    const double scale = vx1::get_utils()->get_ui_scale();
    EXPECT_GE(scale, 1.0);
    // Only multiples of 0.25 survive this: 1.25 * 4 = 5 gives back 1.25, while 1.3 * 4 = 5.2
    // floors to 5 and gives 1.25.
    EXPECT_EQ(std::floor(scale * 4) / 4, scale);
}

TEST(MainThread, OnlyTheFirstCallingThreadIsMain)
{
    vx1::iutils& utils = *vx1::get_utils();
    // Assumes nothing has asked from another thread before this test.
    ASSERT_TRUE(utils.is_main_thread());
    bool other = true;
    // join() completes before `other` is read, so the value written by the thread is visible.
    std::thread([&] { other = utils.is_main_thread(); }).join();
    EXPECT_FALSE(other);
    EXPECT_TRUE(utils.is_main_thread()) << "asking from another thread changes nothing";
}

struct headless_case {
    std::optional<std::string> setting;
    std::int32_t width, height;
};

TEST(ScreenSize, WithoutADisplayTheDefaultOrTheSetting)
{
    scoped_env display("DISPLAY", std::nullopt);
    // Unset gives the headless defaults; "WIDTHxHEIGHT" with either case of x is taken; a word, a
    // missing height, a zero width or trailing text falls back to 1920 x 1080.
    const headless_case cases[] = {
        {std::nullopt, vx1::headless_screen_width, vx1::headless_screen_height},
        {"2560x1440", 2560, 1440},
        {"800X600", 800, 600},
        {"wide", 1920, 1080},
        {"2560x", 1920, 1080},
        {"0x600", 1920, 1080},
        {"2560x1440px", 1920, 1080},
    };
    for (const headless_case& c : cases) {
        scoped_env size("HUEDIAL_HEADLESS_SCREEN_SIZE", c.setting);
        // Preset to -1 so that outputs left untouched would fail the checks.
        std::int32_t w = -1, h = -1;
        vx1::get_utils()->get_screen_size(nullptr, w, h);
        EXPECT_EQ(w, c.width) << c.setting.value_or("unset");
        EXPECT_EQ(h, c.height) << c.setting.value_or("unset");
    }
}

TEST(ScreenSize, OnTheXServerTheMonitorOfTheWindow)
{
    const std::string missing = platform_test::missing_for_x_test({});
    if (!missing.empty())
        GTEST_SKIP() << missing;
    platform_test::test_window window;
    ASSERT_TRUE(window.ok());
    // The X window id is passed through the opaque handle type, the form get_screen_size expects.
    const auto handle = reinterpret_cast<vx1::native_window_handle>(std::uintptr_t{window.id()});

    // Xvfb has one monitor covering its one screen.
    vx1::iutils& utils = *vx1::get_utils();
    std::int32_t w = 0, h = 0;
    utils.get_screen_size(nullptr, w, h);
    EXPECT_EQ(w, window.screen_width());
    EXPECT_EQ(h, window.screen_height());

    w = h = 0;
    utils.get_screen_size(handle, w, h);
    EXPECT_EQ(w, window.screen_width());
    EXPECT_EQ(h, window.screen_height());

    // A window that no longer exists falls back to the primary monitor.
    window.destroy();
    w = h = 0;
    utils.get_screen_size(handle, w, h);
    EXPECT_EQ(w, window.screen_width());
    EXPECT_EQ(h, window.screen_height());
}

} // namespace
