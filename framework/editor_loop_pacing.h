#pragma once
// Pacing of the modal editor loops of the host adapters. Such a loop renders
// the preview and runs the view's idle back to back; between two passes it
// waits here instead of spinning, on the window's own thread, so the view's
// idle stays on the thread that made the window.
#include "framework/window.h"

#include <chrono>

namespace vx1 {

// The longest pause between two passes: input and timers are seen within it.
inline constexpr std::chrono::milliseconds editor_loop_longest_pause{10};

// Waits until the window has messages waiting, at most longest. Returns at
// once when the window is gone (the loop is about to end). An offscreen
// window has no messages to wait for: it waits the whole time.
void wait_for_window_messages(const window& w, std::chrono::milliseconds longest);

// The pause between two passes of an editor loop: until the window has
// messages or the toolkit's next timer is due, at least 1 ms and at most
// editor_loop_longest_pause.
void pace_editor_loop(const window& w);

} // namespace vx1
