// A real zenity dialog on the X server, answered by xdotool key presses.
#include "framework/utils.h"
#include "scoped_env.h"
#include "x_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <thread>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform_test::run_command;

struct press_case {
    const char* name;
    // The question's default focus is its first button; Shift+Tab moves it
    // to the second one, Return presses the focused button.
    std::vector<std::string> keys;
    bool expected;
    bool with_parent = false;
};

void PrintTo(const press_case& c, std::ostream* os) { *os << c.name; }

// What became of one question answered with key presses.
struct answered_question {
    bool answer = false;
    bool gave_up = false;
    int key_status = -2; // -2: the window was never found
};

// Asks the question through the utilities and presses keys in its window
// (found by its caption) until it is answered.
answered_question ask_and_press(const std::string& caption, const std::string& text, const std::string& first,
                                const std::string& second, const std::vector<std::string>& keys,
                                vx1::native_window_handle parent_handle)
{
    constexpr auto give_up_after = 60s;
    std::atomic<bool> answered{false};
    std::atomic<bool> gave_up{false};
    std::atomic<int> key_status{-2};
    std::thread presser([&] {
        const auto deadline = std::chrono::steady_clock::now() + give_up_after;
        std::string window;
        while (!answered && window.empty() && std::chrono::steady_clock::now() < deadline) {
            const auto found =
                run_command({"xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"}, 5s);
            std::istringstream(found.output) >> window;
            if (window.empty())
                std::this_thread::sleep_for(100ms);
        }
        // Keys reach the focused window only; a press that got lost (the box
        // was not ready for it) is sent again.
        for (auto next_try = std::chrono::steady_clock::now();
             !window.empty() && !answered && std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            if (std::chrono::steady_clock::now() < next_try)
                continue;
            run_command({"xdotool", "windowfocus", "--sync", window}, 5s);
            std::this_thread::sleep_for(300ms);
            std::vector<std::string> key = {"xdotool", "key", "--window", window};
            key.insert(key.end(), keys.begin(), keys.end());
            // xdotool may report an error when the window closes under its key-up.
            key_status = run_command(key, 5s).exit_status;
            next_try = std::chrono::steady_clock::now() + 5s;
        }
        while (!answered && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        if (!answered) {
            gave_up = true;
            platform_test::kill_own_children("zenity");
        }
    });

    answered_question result;
    result.answer = vx1::get_utils()->show_message_box(parent_handle, caption, text, first, second);
    answered = true;
    presser.join();
    result.gave_up = gave_up;
    result.key_status = key_status;
    return result;
}

class RealQuestionBox : public ::testing::TestWithParam<press_case> {};

TEST_P(RealQuestionBox, AnswersWithTheButtonPressed)
{
    const std::string missing = platform_test::missing_for_x_test({"zenity", "xdotool"});
    if (!missing.empty())
        GTEST_SKIP() << "needs an X server with zenity and xdotool: " << missing;

    const press_case& c = GetParam();
    const std::string caption =
        std::string("Huedial question ") + c.name + " " + std::to_string(::getpid());
    std::optional<platform_test::test_window> parent;
    vx1::native_window_handle parent_handle = nullptr;
    if (c.with_parent) {
        parent.emplace();
        ASSERT_TRUE(parent->ok());
        parent_handle =
            reinterpret_cast<vx1::native_window_handle>(static_cast<std::uintptr_t>(parent->id()));
    }

    const answered_question q =
        ask_and_press(caption, "Discard the changes to this preset?", "Keep", "Discard", c.keys, parent_handle);
    ASSERT_FALSE(q.gave_up) << "the dialog was still open";
    EXPECT_EQ(q.answer, c.expected) << "xdotool key ended with " << q.key_status;
}

// A question naming a preset outside ASCII, asked by a host whose locale is
// not UTF-8 or not installed: the box is shown all the same, and its first
// button deletes.
TEST(RealQuestionBoxOutsideUtf8, TextOutsideAsciiIsShownWhateverTheCallersLocale)
{
    const std::string missing = platform_test::missing_for_x_test({"zenity", "xdotool"});
    if (!missing.empty())
        GTEST_SKIP() << "needs an X server with zenity and xdotool: " << missing;

    struct locale_case {
        const char* name;
        std::optional<std::string> lang, lc_all, lc_ctype;
    };
    const locale_case cases[] = {
        {"no locale", std::nullopt, std::nullopt, std::nullopt},
        {"locale not installed", "qq_QQ.UTF-8", std::nullopt, std::nullopt},
        {"LC_ALL over a UTF-8 LC_CTYPE", std::nullopt, "C", "C.UTF-8"},
    };
    for (const locale_case& c : cases) {
        SCOPED_TRACE(c.name);
        platform_test::scoped_env lang("LANG", c.lang);
        platform_test::scoped_env all("LC_ALL", c.lc_all);
        platform_test::scoped_env ctype("LC_CTYPE", c.lc_ctype);
        platform_test::scoped_env messages("LC_MESSAGES", std::nullopt);
        const std::string caption = std::string("Huedial preset question ") + std::to_string(::getpid());
        const answered_question q =
            ask_and_press(caption, "Soll das ausgew\xc3\xa4hlte Preset (Gr\xc3\xbcn) gel\xc3\xb6scht werden?", "OK",
                          "Abbrechen", {"Return"}, nullptr);
        ASSERT_FALSE(q.gave_up) << "the dialog was still open";
        EXPECT_TRUE(q.answer) << "the box was not shown; xdotool key ended with " << q.key_status;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, RealQuestionBox,
    ::testing::Values(press_case{"second", {"shift+Tab", "Return"}, false},
                      press_case{"first", {"Return"}, true},
                      press_case{"second_over_parent", {"shift+Tab", "Return"}, false, true}),
    [](const ::testing::TestParamInfo<press_case>& info) { return std::string(info.param.name); });

} // namespace
