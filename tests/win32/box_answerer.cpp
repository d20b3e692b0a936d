/*
 * Runs a background thread, started by the constructor, that polls the owner thread every 20 ms
 * for up to 30 seconds until that thread's active window is a standard dialog box. It records the
 * box's caption, whether OK, Yes and No exist, and the Yes and No texts, then posts a click of the
 * chosen button id. Both seen() and the destructor join the thread, so seen_ is read only after
 * run() has finished with it. If no box appears in time, found stays false and nothing is pressed.
 */
#include "box_answerer.h"

namespace win32_test {

namespace {

constexpr auto give_up_after = std::chrono::seconds(30);

std::wstring window_text(HWND window)
{
    wchar_t text[512] = {};
    ::GetWindowTextW(window, text, 512);
    return text;
}

std::wstring item_text(HWND box, int id)
{
    wchar_t text[512] = {};
    ::GetDlgItemTextW(box, id, text, 512);
    return text;
}

// The dialog box that is the thread's active window: by then the CBT hook
// has seen its activation.
HWND active_box_of(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(thread, &info) || !info.hwndActive)
        return nullptr;
    wchar_t class_name[16] = {};
    ::GetClassNameW(info.hwndActive, class_name, 16);
    // "#32770" is the window class of standard dialog boxes, so any other active window is
    // ignored.
    return std::wstring(class_name) == L"#32770" ? info.hwndActive : nullptr;
}

} // namespace

// thread_ is the last member declared, so it starts only after owner_thread_, button_id_ and seen_
// are initialised for run().
box_answerer::box_answerer(DWORD owner_thread, int button_id)
    : owner_thread_(owner_thread), button_id_(button_id), thread_([this] { run(); })
{
}

box_answerer::~box_answerer()
{
    if (thread_.joinable())
        thread_.join();
}

const box_buttons& box_answerer::seen()
{
    if (thread_.joinable())
        thread_.join();
    return seen_;
}

void box_answerer::run()
{
    const auto deadline = std::chrono::steady_clock::now() + give_up_after;
    while (std::chrono::steady_clock::now() < deadline) {
        const HWND box = active_box_of(owner_thread_);
        if (!box) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        seen_.found = true;
        seen_.caption = window_text(box);
        seen_.has_ok = ::GetDlgItem(box, IDOK) != nullptr;
        seen_.has_yes = ::GetDlgItem(box, IDYES) != nullptr;
        seen_.has_no = ::GetDlgItem(box, IDNO) != nullptr;
        seen_.yes_text = item_text(box, IDYES);
        seen_.no_text = item_text(box, IDNO);
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button_id_, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box, button_id_)));
        return;
    }
}

} // namespace win32_test
