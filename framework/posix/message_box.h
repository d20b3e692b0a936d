#pragma once
// Message boxes on Linux: a modal zenity dialog when an X display and zenity
// are there, otherwise the box is written to standard error and nobody
// answers it.
#include "framework/native_window.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx1::posix {

struct message_box_request {
    native_window_handle parent = nullptr;
    std::string caption;
    std::string text;
    // One label ("OK") for the plain warning box, two for a question whose
    // first button means yes.
    std::vector<std::string> buttons;
};

// Shows the box and returns the index of the button that was pressed; empty
// when the box could not be shown (no display, no zenity, zenity failing).
std::optional<std::size_t> show_message_box(const message_box_request& request);

// zenity's arguments for request (argv[0] included).
std::vector<std::string> zenity_arguments(const message_box_request& request);

// Test hook, not used by production code: while installed, every box goes to
// the hook instead of the screen, and the hook's answer (a button index, or
// empty for a box that could not be shown) is the answer. Pass an empty
// function to remove it; returns the previous one.
using message_box_hook = std::function<std::optional<std::size_t>(const message_box_request&)>;
message_box_hook set_message_box_hook_for_tests(message_box_hook hook);

} // namespace vx1::posix
