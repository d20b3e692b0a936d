#pragma once
// The platform's window handle (an HWND on Windows), passed through untouched.
namespace vx1 {

using native_window_handle = void*;

} // namespace vx1
