// A plug-in-like module that opens a window of its own class, loaded by the
// window tests to see the class follow the module's life.
#include "framework/window.h"

#include <windows.h>

#include <cstring>

extern "C" __declspec(dllexport) int probe_window_class_name(char* out, int size)
{
    const auto w = vx1::get_window_class("vx_icon").create_window({64, 48}, "probe", nullptr);
    if (!w->is_valid())
        return 0;
    return ::GetClassNameA(static_cast<HWND>(w->get_window_handle()), out, size);
}
