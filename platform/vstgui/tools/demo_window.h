#pragma once
// The demo content in a real editor window on the X server, until the user
// closes it: the road the editor takes (popup window, frame on its native
// handle, an idle loop on the window's thread).

namespace VSTGUI::Demo {

// Exit status: 0 once the window was closed, 1 when it could not be shown
// (no X display, no window, no frame).
int runInWindow(double zoom);

} // namespace VSTGUI::Demo
