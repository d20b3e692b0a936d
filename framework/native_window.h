#pragma once
// The platform's window handle, passed through untouched. On Windows an HWND.
// On Linux two kinds travel in it: a host's window (the parent of the editor,
// the window whose monitor the utilities measure, a message box's owner) is an
// X11 window id; the handles of the editor's own popup window record point to
// a VSTGUI::LinuxNativeSurface (framework/window.h), whose x11_window is the id.
namespace vx1 {

using native_window_handle = void*;

} // namespace vx1
