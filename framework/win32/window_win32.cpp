// The editor's popup window on Windows: a window of the module's own class
// with the default window procedure, so its close box destroys it.
#include "framework/window.h"

#include "framework/win32/activation_context.h"
#include "framework/win32/module_win32.h"

#include <fmt/format.h>

#include <cstdint>

#include <windows.h>

namespace vx1 {

namespace {

// A visible popup with border, caption and a system menu with a close box;
// no minimise or maximise box, not resizable.
constexpr DWORD popup_style = WS_POPUPWINDOW | WS_VISIBLE | WS_DLGFRAME;
static_assert(popup_style == 0x90C80000);
constexpr const char* class_name_prefix = "vx_window";
constexpr const char* icon_extension = ".ico";
// The monitor query asks with a structure of 40 bytes.
static_assert(sizeof(MONITORINFO) == 40);

// The class of this module, registered by the first get_window_class and
// removed when the module unloads.
constinit std::uint64_t class_use_count = 0;
constinit std::string registered_class_name;
constinit WNDCLASSA registration{};

// "vx_window" and the module handle as 16 upper-case hexadecimal digits, as
// the runtime's "%p" writes a pointer, so every loaded module has its own class.
std::string class_name_for(HMODULE module)
{
    return fmt::format("{}{:016X}", class_name_prefix, reinterpret_cast<std::uintptr_t>(module));
}

// Centred on a span, truncated toward zero: a window larger than the span
// starts before it.
int centred(int start, int extent, int size)
{
    return start + (extent - size) / 2;
}

} // namespace

struct window::platform_state {};

window::window() = default;

window::~window()
{
    destroy();
}

void window::show() {}

bool window::pump_messages()
{
    if (::GetCurrentThreadId() != creator_thread_id_)
        return false;
    // The wide calls: the narrow ones would turn a typed character into the
    // ANSI code page on its way to the editor's Unicode frame, and one
    // outside that code page would arrive as '?'.
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return true;
}

bool window::is_valid() const
{
    return window_handle_ && ::IsWindow(static_cast<HWND>(window_handle_));
}

bool window::has_content() const
{
    return content_ != nullptr;
}

void window::clear_content()
{
    content_ = nullptr;
}

void window::destroy()
{
    if (!is_valid())
        return;
    const HWND gone = static_cast<HWND>(window_handle_);
    window_handle_ = nullptr;
    ::DestroyWindow(gone);
}

window_class::window_class(const std::string& icon_name) : icon_name_(icon_name)
{
    if (class_use_count++ != 0)
        return;
    const HMODULE module = win32::plugin_module();
    if (!icon_name_.empty())
        icon_name_ += icon_extension;
    registered_class_name = class_name_for(module);
    registration = WNDCLASSA{};
    registration.style = CS_HREDRAW | CS_VREDRAW;
    registration.lpfnWndProc = ::DefWindowProcA;
    registration.hInstance = module;
    registration.hIcon = icon_name_.empty() ? nullptr : ::LoadIconA(module, icon_name_.c_str());
    registration.lpszClassName = registered_class_name.c_str();
    // A failed registration shows as a failed window creation.
    const win32::module_activation_scope context;
    ::RegisterClassA(&registration);
}

window_class::~window_class()
{
    if (class_use_count == 0 || --class_use_count != 0)
        return;
    const win32::module_activation_scope context;
    ::UnregisterClassA(registered_class_name.c_str(), registration.hInstance);
}

window_class& get_window_class(const std::string& icon_name)
{
    static window_class the_class(icon_name);
    return the_class;
}

std::shared_ptr<window> window_class::create_window(tSize size, const std::string& title,
                                                    native_window_handle parent)
{
    std::shared_ptr<window> record(new window);
    const HWND owner = static_cast<HWND>(parent);

    // The outer size whose client area is exactly the asked size.
    RECT outer{0, 0, size.width - 1, size.height - 1};
    ::AdjustWindowRect(&outer, popup_style, FALSE);
    const int outer_width = outer.right - outer.left + 1;
    const int outer_height = outer.bottom - outer.top + 1;

    HWND created = nullptr;
    {
        const win32::module_activation_scope context;
        created = ::CreateWindowExA(0, registered_class_name.c_str(), title.c_str(), popup_style, CW_USEDEFAULT,
                                    CW_USEDEFAULT, outer_width, outer_height, owner, nullptr,
                                    registration.hInstance, nullptr);
    }
    record->creator_thread_id_ = ::GetCurrentThreadId();
    if (!created)
        return record;

    int x = centred(0, ::GetSystemMetrics(SM_CXSCREEN), outer_width);
    int y = centred(0, ::GetSystemMetrics(SM_CYSCREEN), outer_height);
    if (owner) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (::GetMonitorInfoA(::MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            x = centred(monitor.rcMonitor.left, monitor.rcMonitor.right - monitor.rcMonitor.left, outer_width);
            y = centred(monitor.rcMonitor.top, monitor.rcMonitor.bottom - monitor.rcMonitor.top, outer_height);
        }
    }
    ::SetWindowPos(created, nullptr, x, y, outer_width, outer_height, SWP_SHOWWINDOW);
    ::SetFocus(created);
    ::ReleaseCapture();

    record->window_handle_ = created;
    record->native_handle_ = created;
    return record;
}

} // namespace vx1
