/*
 * Tests open_url against a shell script installed as the URL opener through
 * set_url_opener_for_tests. Each fixture test writes the script into a temporary folder, swaps it
 * in during SetUp and puts the previous opener back in TearDown. The script records its argument
 * count and first argument in a temporary file and then renames it, so opened() polls for the
 * final name and never reads a half-written record. The tests cover quoting, the length limit,
 * refused URLs and a missing opener program.
 */
#include "framework/debug_output.h"
#include "framework/posix/cutils_posix.h"
#include "scoped_env.h"
#include "x_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Stands in for xdg-open: records how many arguments it got and the first one.
class RecordingOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp.str().empty());
        opener = tmp.str() + "/opener";
        std::ofstream(opener) << "#!/bin/sh\n"
                                 "printf '%s\\n%s' \"$#\" \"$1\" > \"${0%/*}/opened.tmp\"\n"
                                 "mv \"${0%/*}/opened.tmp\" \"${0%/*}/opened\"\n";
        // owner_all includes execute, which the opener needs to be started directly.
        fs::permissions(opener, fs::perms::owner_all);
        // The returned opener is kept so TearDown can restore it for the tests that follow.
        previous = vx1::set_url_opener_for_tests(opener);
    }
    void TearDown() override { vx1::set_url_opener_for_tests(previous); }

    // What the opener received, or nullopt when it did not run within wait.
    std::optional<std::string> opened(std::chrono::milliseconds wait)
    {
        // Polls every 10 ms until the record exists or the deadline passes.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        const std::string record = tmp.str() + "/opened";
        while (!fs::exists(record)) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        // Removing the record makes the next call wait for a new run rather than read this one
        // again.
        fs::remove(record);
        return text.str();
    }

    platform_test::temp_folder tmp;
    std::string opener, previous;
};

TEST_F(RecordingOpener, UrlArrivesAsOneArgumentUntouched)
{
    // The dollar sign, parentheses, semicolon, quotes and star would be expanded or split by a
    // shell; expecting a count of 1 and the exact text shows the URL reached the opener as one
    // argument.
    const std::string url = "https://www.example.com/tutorials?a=1&b=$(id) ;x='\"' *";
    vx1::get_utils()->open_url(url);
    EXPECT_EQ(opened(10s), "1\n" + url);
    // own_children("") lists every child of this process, zombies included, so an empty list means
    // no opener process is left behind.
    EXPECT_TRUE(platform_test::own_children("").empty()) << "the opener is nobody's child to reap here";
}

TEST_F(RecordingOpener, UrlsOfUpTo1023CharactersAreOpened)
{
    std::string fits = "https://www.example.com/";
    // 24 bytes of prefix plus 899 'a' make 923 bytes; the 100 two-byte characters add 200 bytes
    // but only 100 UTF-16 units, so the URL is 1123 bytes and 1023 units long.
    fits += std::string(1023 - fits.size() - 100, 'a');
    for (int i = 0; i < 100; ++i)
        fits += "\xc3\xa9"; // é: two bytes, one UTF-16 unit
    vx1::get_utils()->open_url(fits);
    EXPECT_EQ(opened(10s), "1\n" + fits);
}

TEST_F(RecordingOpener, RefusedUrlsStartNothing)
{
    vx1::iutils& utils = *vx1::get_utils();
    // An empty URL, one of 24 + 1000 = 1024 characters and one starting with a dash are all
    // expected to start nothing.
    utils.open_url("");
    utils.open_url("https://www.example.com/" + std::string(1000, 'x'));
    utils.open_url("--manual");
    // Shown last: when it arrives, none of the refused ones came before it.
    utils.open_url("https://www.example.com/last");
    EXPECT_EQ(opened(10s), "1\nhttps://www.example.com/last");
}

// The user sees nothing and nothing is left running; the failure is a
// diagnostic line only.
TEST(OpenUrl, MissingProgramIsSilent)
{
    // With HUEDIAL_DEBUG_OUTPUT unset, the failure is still expected to reach the sink installed
    // below as a single line.
    platform_test::scoped_env quiet("HUEDIAL_DEBUG_OUTPUT", std::nullopt);
    std::vector<std::string> diagnostics;
    auto previous_sink = vx1::set_debug_output_sink_for_tests(
        [&](std::string_view line) { diagnostics.emplace_back(line); });
    // A program name that cannot be found on PATH, so starting the opener fails.
    const std::string previous = vx1::set_url_opener_for_tests("huedial-no-such-program");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(vx1::get_utils()->open_url("https://www.example.com/"));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    vx1::set_url_opener_for_tests(previous);
    vx1::set_debug_output_sink_for_tests(std::move(previous_sink));

    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(diagnostics, std::vector<std::string>{"open_url: cannot start huedial-no-such-program"});
    // The failed start must not leave a child process behind.
    EXPECT_TRUE(platform_test::own_children("").empty());
}

} // namespace
