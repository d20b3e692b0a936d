#pragma once
namespace VSTGUI {
// What a frame is opened on under Linux: a window record's native handle points to one.
struct LinuxNativeSurface {
    void* x11_display = nullptr;   // the Display* of the window; null for an offscreen (headless) surface
    unsigned long x11_window = 0;  // the X11 Window id; 0 for an offscreen surface
    int width = 0;                 // client size in pixels
    int height = 0;
    // Set by the scripted user's close box on an offscreen surface; the window
    // record then ends as after a real window's close box.
    bool close_requested = false;
};
}
