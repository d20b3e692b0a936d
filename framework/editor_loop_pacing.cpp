/*
 * Turns the toolkit's next-timer time into one bounded wait on the window.
 */
#include "framework/editor_loop_pacing.h"

#include "platform/vstgui/cvstguitimer.h"

#include <algorithm>

namespace vx1 {

void pace_editor_loop(const window& w)
{
    std::chrono::milliseconds pause = editor_loop_longest_pause;
    // No pending timer (negative) keeps 10 ms; otherwise 0 becomes 1 and 25 becomes 10.
    if (const std::int64_t next = VSTGUI::CVSTGUITimer::millisecondsUntilNextTimer(); next >= 0)
        pause = std::clamp(std::chrono::milliseconds(next), std::chrono::milliseconds(1), editor_loop_longest_pause);
    wait_for_window_messages(w, pause);
}

} // namespace vx1
