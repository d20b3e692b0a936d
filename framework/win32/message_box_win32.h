#pragma once
// Warning boxes whose two buttons carry any labels: a Yes/No box relabelled
// by a thread-local CBT hook when it first becomes active.
#include <string>

#include <windows.h>

namespace vx1::win32 {

// The plain warning box with the system's OK button.
void show_ok_box(HWND parent, const std::wstring& caption, const std::wstring& text);

// A Yes/No warning box whose buttons read first_label and second_label; true
// when the first was pressed. When the hook cannot be installed the box keeps
// the system's labels.
bool show_two_button_box(HWND parent, const std::wstring& caption, const std::wstring& text,
                         std::wstring first_label, std::wstring second_label);

} // namespace vx1::win32
