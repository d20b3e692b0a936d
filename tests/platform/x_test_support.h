#pragma once
// Helpers for the tests that need a real X server and desktop programs.
#include <chrono>
#include <string>
#include <vector>

namespace platform_test {

// Why an X test cannot run here, or empty when DISPLAY is set, the server
// answers and every named program is on PATH.
std::string missing_for_x_test(const std::vector<std::string>& programs);

struct command_result {
    int exit_status = -1; // -1 when it did not start, was killed or timed out
    std::string output;   // standard output
};

// Runs argv directly; kills it when it outlives timeout.
command_result run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

// A mapped 300 x 200 window on the X server, gone with the object.
class test_window {
public:
    test_window();
    ~test_window();
    test_window(const test_window&) = delete;
    test_window& operator=(const test_window&) = delete;

    bool ok() const { return window_ != 0; }
    unsigned long id() const { return window_; }
    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }
    void destroy();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    int screen_width_ = 0;
    int screen_height_ = 0;
};

// The process ids of this process's own children called name (any name when
// empty), zombies included.
std::vector<int> own_children(const std::string& name);

// Sends SIGKILL to this process's own children called name; returns how many.
int kill_own_children(const std::string& name);

} // namespace platform_test
