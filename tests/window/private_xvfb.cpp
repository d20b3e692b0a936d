/*
 * Starts a private Xvfb for one test and stops it when the object goes away. The constructor tries
 * display numbers upward, skipping any with a socket or lock file, spawns the server with its
 * output sent to /dev/null, and waits up to ten seconds for the socket. A server that exits in
 * that time lost the number, so the next number is tried. name_ is set only once the socket
 * exists, which is what ok() reports.
 */
#include "private_xvfb.h"

#include "framework/posix/process_launch.h"

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace window_test {

namespace {

bool exists(const std::string& path)
{
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

constexpr auto start_timeout = std::chrono::seconds(10);

} // namespace

private_xvfb::private_xvfb(int width, int height, int dpi)
{
    const std::string program = vx1::posix::find_program("Xvfb");
    if (program.empty())
        return;
    // Numbers far from those that people and scripts/test.sh pick.
    for (int n = 180 + static_cast<int>(::getpid() % 60); n < 400; ++n) {
        // The search starts at 180 plus the process id mod 60; for example, pid 12345 gives 225,
        // so parallel test processes usually start on different numbers.
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (exists(socket) || exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        const std::string display = ":" + std::to_string(n);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // -noreset: without it the server starts over, slowly, whenever its last client leaves.
        std::vector<std::string> argv = {program, display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
        if (dpi > 0) {
            argv.push_back("-dpi");
            argv.push_back(std::to_string(dpi));
        }
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        // posix_spawn needs a null-terminated argv; args points into argv's strings, which outlive
        // the call.
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn gives up without trying other numbers, so ok() stays false.
        if (rc != 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + start_timeout;
        int status = 0;
        while (!exists(socket) && std::chrono::steady_clock::now() < deadline) {
            // WNOHANG reaps a server that already exited, without blocking.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1; // lost the race for this number; try the next
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (pid < 0)
            continue;
        pid_ = pid;
        // On a time-out with the server still running, pid_ is kept for the destructor but name_
        // stays empty.
        if (exists(socket))
            name_ = display;
        return;
    }
}

private_xvfb::~private_xvfb()
{
    // SIGTERM, then a blocking waitpid so no zombie is left; with no server started, nothing is
    // done.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

} // namespace window_test
