#pragma once
// The editor window another process (a tool under test) shows: found by its
// title among that process's windows, and read from the screen.
#include <windows.h>

#include <chrono>
#include <set>
#include <string>

namespace win32_test {

// The wheel's centre row: the middle of the editor's right column (494 wide),
// 342 down.
constexpr int wheel_from_right = 247, wheel_y = 342;

// The process's visible editor window, found by its title; null when there
// is none yet.
HWND editor_window_of(DWORD process);

// The colours the screen shows along the wheel's row of the editor's frame
// (every fourth pixel of the right column).
std::set<COLORREF> wheel_row_colours(HWND frame);

// The process's editor window once its frame shows the wheel: many colours
// along a row through it. frame receives the frame's window; what was seen
// last goes to seen. Null when the time is up.
HWND drawn_editor_of(DWORD process, HWND& frame, std::string& seen, std::chrono::seconds limit);

} // namespace win32_test
