#pragma once
// A program started by a test under Wine: its arguments each quoted, its
// standard output going to a file when one is named. One that still runs
// when the object goes is ended.
#include <windows.h>

#include <string>
#include <vector>

namespace win32_test {

class child_process {
public:
    child_process(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& stdout_file = {});
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    // The exit code, -1 when it did not start or did not end in time (it is
    // ended then).
    long wait(DWORD milliseconds);

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// Runs the program to its end (two minutes at most) and gives its exit code.
long run_program(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& stdout_file = {});

} // namespace win32_test
