// A real zenity dialog on the X server, answered by xdotool key presses.
#include "framework/utils.h"
#include "x_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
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

class RealQuestionBox : public ::testing::TestWithParam<press_case> {};

TEST_P(RealQuestionBox, AnswersWithTheButtonPressed)
{
    const std::string missing = platform_test::missing_for_x_test({"zenity", "xdotool"});
    if (!missing.empty())
        GTEST_SKIP() << "needs an X server with zenity and xdotool: " << missing;

    const press_case& c = GetParam();
    const std::string caption =
        std::string("Huedial question ") + c.name + " " + std::to_string(::getpid());
    constexpr auto give_up_after = 60s;
    std::optional<platform_test::test_window> parent;
    vx1::native_window_handle parent_handle = nullptr;
    if (c.with_parent) {
        parent.emplace();
        ASSERT_TRUE(parent->ok());
        parent_handle =
            reinterpret_cast<vx1::native_window_handle>(static_cast<std::uintptr_t>(parent->id()));
    }

    std::atomic<bool> answered{false};
    std::atomic<bool> gave_up{false};
    std::atomic<int> key_status{-2}; // -2: the window was never found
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
            key.insert(key.end(), c.keys.begin(), c.keys.end());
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

    const bool answer = vx1::get_utils()->show_message_box(
        parent_handle, caption, "Discard the changes to this preset?", "Keep", "Discard");
    answered = true;
    presser.join();

    ASSERT_FALSE(gave_up) << "the dialog was still open after " << give_up_after.count() << " s";
    EXPECT_EQ(answer, c.expected) << "xdotool key ended with " << key_status;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, RealQuestionBox,
    ::testing::Values(press_case{"second", {"shift+Tab", "Return"}, false},
                      press_case{"first", {"Return"}, true},
                      press_case{"second_over_parent", {"shift+Tab", "Return"}, false, true}),
    [](const ::testing::TestParamInfo<press_case>& info) { return std::string(info.param.name); });

} // namespace
