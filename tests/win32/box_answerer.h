#pragma once
// Answers a modal box of another thread: a box blocks the thread that shows
// it, so a second thread finds it, reads its buttons and presses one by id.
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace win32_test {

struct box_buttons {
    bool found = false;
    std::wstring caption;
    bool has_ok = false, has_yes = false, has_no = false;
    std::wstring yes_text, no_text;
};

class box_answerer {
public:
    // Presses button_id on the first dialog box that owner_thread shows and
    // that has become its active window.
    box_answerer(DWORD owner_thread, int button_id);
    ~box_answerer();
    box_answerer(const box_answerer&) = delete;
    box_answerer& operator=(const box_answerer&) = delete;

    // Waits for the answer; what the box showed.
    const box_buttons& seen();

private:
    void run();

    DWORD owner_thread_;
    int button_id_;
    box_buttons seen_;
    std::thread thread_;
};

} // namespace win32_test
