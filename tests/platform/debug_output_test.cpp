/*
 * Tests the debug output routine: a sink installed for tests gets each line exactly as given,
 * embedded newlines included. Without a sink, text reaches standard error with a newline added
 * where missing, but only for the values tried such as "1" or "yes", not when HUEDIAL_DEBUG_OUTPUT
 * is unset, empty or "0".
 */
#include "framework/debug_output.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform_test::scoped_env;

TEST(DebugOutput, SinkReceivesLinesUnchanged)
{
    std::vector<std::string> lines;
    auto previous = vx1::set_debug_output_sink_for_tests(
        [&](std::string_view line) { lines.emplace_back(line); });
    vx1::debug_output("Cannot open GUI window.");
    vx1::debug_output("two\nlines\n");
    // The previous sink is restored before the last call, which is why that line is absent from
    // lines.
    vx1::set_debug_output_sink_for_tests(std::move(previous));
    vx1::debug_output("after the sink is gone");
    EXPECT_EQ(lines, (std::vector<std::string>{"Cannot open GUI window.", "two\nlines\n"}));
}

struct env_case {
    std::optional<std::string> value;
    std::string expected_stderr;
};

TEST(DebugOutput, StandardErrorOnlyWhenSwitchedOn)
{
    const env_case cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"0", ""},
        {"1", "Theme folder scanned.\nalready ended\n"},
        {"yes", "Theme folder scanned.\nalready ended\n"},
    };
    for (const env_case& c : cases) {
        scoped_env setting("HUEDIAL_DEBUG_OUTPUT", c.value);
        ::testing::internal::CaptureStderr();
        vx1::debug_output("Theme folder scanned.");
        vx1::debug_output("already ended\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected_stderr)
            << c.value.value_or("unset");
    }
}

} // namespace
