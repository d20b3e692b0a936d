/*
 * Finds another process's visible editor window by walking the top-level windows and matching the
 * owner process, visibility and exact title. It then judges whether the editor has drawn by
 * reading screen pixels along one row of the window's first child. drawn_editor_of polls every 100
 * ms, records a readable description of the last state in seen so a failing caller can report it,
 * and stops once more than 20 distinct colours appear or the time limit passes.
 */
#include "editor_window_finder.h"

#include <thread>

namespace win32_test {

namespace {

using clock_type = std::chrono::steady_clock;

constexpr const wchar_t* editor_title = L"Vexmora - Huedial";

struct window_search {
    DWORD process;
    HWND found = nullptr;
};

BOOL CALLBACK editor_of_process(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<window_search*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t title[64] = {};
    ::GetWindowTextW(window, title, 64);
    // Returning TRUE keeps EnumWindows going, and FALSE below stops it at the first match.
    if (owner != search->process || !::IsWindowVisible(window) || std::wstring(title) != editor_title)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

HWND editor_window_of(DWORD process)
{
    window_search search{process};
    ::EnumWindows(editor_of_process, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::set<COLORREF> wheel_row_colours(HWND frame)
{
    // Another process draws it: what the screen shows is read.
    RECT client{};
    ::GetClientRect(frame, &client);
    POINT origin{0, 0};
    ::ClientToScreen(frame, &origin);
    const HDC screen = ::GetDC(nullptr);
    std::set<COLORREF> colours;
    // Samples every fourth pixel of the rightmost 480 client pixels, which gives 120 samples at
    // the wheel's row.
    for (int x = client.right - 480; x < client.right; x += 4)
        colours.insert(::GetPixel(screen, origin.x + x, origin.y + wheel_y));
    ::ReleaseDC(nullptr, screen);
    return colours;
}

HWND drawn_editor_of(DWORD process, HWND& frame, std::string& seen, std::chrono::seconds limit)
{
    const auto deadline = clock_type::now() + limit;
    while (clock_type::now() < deadline) {
        const HWND window = editor_window_of(process);
        // The frame is taken to be the window's first child.
        frame = window ? ::GetWindow(window, GW_CHILD) : nullptr;
        seen = window ? "the window, no frame in it" : "no window";
        if (frame) {
            RECT client{};
            ::GetClientRect(frame, &client);
            const std::set<COLORREF> colours = wheel_row_colours(frame);
            seen = "a frame " + std::to_string(client.right) + " x " + std::to_string(client.bottom) + " with " +
                   std::to_string(colours.size()) + " colours along the wheel's row";
            if (colours.size() > 20)
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

} // namespace win32_test
