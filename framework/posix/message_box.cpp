/*
 * Shows a message box by running zenity modally and mapping its exit status to a button index, or
 * writes the box to standard error when there is no display or no zenity. A process-wide hook
 * slot, guarded by a mutex, can take over every box; show_message_box consults it first, and
 * zenity_arguments builds the command line handed to run_modal.
 */
#include "framework/posix/message_box.h"

#include "framework/posix/process_launch.h"
#include "framework/posix/x11_display.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

namespace vx1::posix {

namespace {

// zenity's exit statuses for the first (OK) and second (cancel) button.
constexpr int zenity_first_button = 0;
constexpr int zenity_second_button = 1;

struct hook_slot {
    std::mutex mutex;
    message_box_hook hook;
};

hook_slot& the_hook_slot()
{
    // Function-local static, built on first use, so the slot exists whenever a test first installs
    // a hook.
    static hook_slot slot;
    return slot;
}

void write_to_stderr(const message_box_request& request)
{
    std::string line = "[" + request.caption + "] " + request.text + "\n";
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
        line += (i ? " / [" : "[") + request.buttons[i] + "]";
    line += " -> not shown, no button pressed\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

message_box_hook set_message_box_hook_for_tests(message_box_hook hook)
{
    hook_slot& slot = the_hook_slot();
    std::lock_guard lock(slot.mutex);
    return std::exchange(slot.hook, std::move(hook));
}

std::vector<std::string> zenity_arguments(const message_box_request& request)
{
    const bool question = request.buttons.size() > 1;
    // One argument per option ("--title=" + text), so no text can be taken for
    // an option of its own; --no-markup shows the text as it stands.
    std::vector<std::string> argv = {"zenity", question ? "--question" : "--warning",
                                     "--title=" + request.caption, "--text=" + request.text,
                                     "--no-markup"};
    if (question) {
        argv.push_back("--ok-label=" + request.buttons[0]);
        argv.push_back("--cancel-label=" + request.buttons[1]);
    }
    if (request.parent) {
        argv.push_back("--modal");
        argv.push_back("--attach=" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(request.parent)));
    }
    return argv;
}

std::optional<std::size_t> show_message_box(const message_box_request& request)
{
    {
        hook_slot& slot = the_hook_slot();
        std::unique_lock lock(slot.mutex);
        if (slot.hook) {
            // The hook is copied and the lock released before the call, so a hook that shows a box
            // itself or replaces the hook does not deadlock on the non-recursive mutex.
            message_box_hook hook = slot.hook;
            lock.unlock();
            return hook(request);
        }
    }

    if (x_display_available() && !find_program("zenity").empty()) {
        // Modal: the editor window stays drawn and takes no input meanwhile.
        const int status = run_modal(zenity_arguments(request));
        if (status == zenity_first_button)
            return 0;
        if (status == zenity_second_button)
            return request.buttons.size() > 1 ? 1 : 0;
        // Any other status means zenity could not show the box.
    }
    write_to_stderr(request);
    return std::nullopt;
}

} // namespace vx1::posix
