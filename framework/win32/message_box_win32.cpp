#include "framework/win32/message_box_win32.h"

#include <utility>

namespace vx1::win32 {

namespace {

// The labels of the current two-button box and the hook that puts them on
// its buttons; each box replaces the previous box's labels. Boxes are shown
// from one thread at a time.
std::wstring first_button_label;
std::wstring second_button_label;
HHOOK relabel_hook = nullptr;

void remove_relabel_hook()
{
    if (relabel_hook) {
        ::UnhookWindowsHookEx(relabel_hook);
        relabel_hook = nullptr;
    }
}

LRESULT CALLBACK relabel_on_first_activation(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_ACTIVATE) {
        // The window being activated is the box itself.
        const HWND box = reinterpret_cast<HWND>(wparam);
        if (::GetDlgItem(box, IDYES) && ::GetDlgItem(box, IDNO)) {
            ::SetDlgItemTextW(box, IDYES, first_button_label.c_str());
            ::SetDlgItemTextW(box, IDNO, second_button_label.c_str());
        }
        remove_relabel_hook();
    } else {
        ::CallNextHookEx(relabel_hook, code, wparam, lparam);
    }
    return 0;
}

} // namespace

void show_ok_box(HWND parent, const std::wstring& caption, const std::wstring& text)
{
    ::MessageBoxW(parent, text.c_str(), caption.c_str(), MB_ICONWARNING);
}

bool show_two_button_box(HWND parent, const std::wstring& caption, const std::wstring& text,
                         std::wstring first_label, std::wstring second_label)
{
    first_button_label = std::move(first_label);
    second_button_label = std::move(second_label);
    remove_relabel_hook();
    relabel_hook = ::SetWindowsHookExW(WH_CBT, relabel_on_first_activation, nullptr, ::GetCurrentThreadId());
    const int answer = ::MessageBoxW(parent, text.c_str(), caption.c_str(), MB_ICONWARNING | MB_YESNO);
    // A box that never became active (it could not be made) must not leave the
    // hook to relabel the next window this thread activates.
    remove_relabel_hook();
    return answer == IDYES;
}

} // namespace vx1::win32
