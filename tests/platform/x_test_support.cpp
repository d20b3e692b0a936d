/*
 * Support for the tests that need a real X server: a readiness check, a child-process runner with
 * a timeout, a plain X window and a /proc scan for this process's children. run_command spawns the
 * program with its standard output on a pipe, reads until end of file or the deadline, kills it on
 * timeout and always reaps it. test_window keeps its own display connection, which destroy and the
 * destructor use in turn. own_children reads the parent pid out of each /proc/<pid>/stat line, and
 * kill_own_children sends SIGKILL to what it finds.
 */
#include "x_test_support.h"

#include "framework/posix/process_launch.h"
#include "framework/posix/x11_display.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform_test {

std::string missing_for_x_test(const std::vector<std::string>& programs)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY is treated like an unset one.
    if (!display || !*display)
        return "DISPLAY is not set (scripts/test.sh starts Xvfb)";
    // The connection is opened only to prove the server answers, then closed at once.
    Display* d = vx1::posix::open_x_display();
    if (!d)
        return std::string("cannot open the X display ") + display;
    XCloseDisplay(d);
    for (const std::string& p : programs)
        if (vx1::posix::find_program(p).empty())
            return p + " is not installed";
    // An empty string means the test can run.
    return {};
}

command_result run_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    command_result result;
    const std::string file = vx1::posix::find_program(argv.at(0));
    // An unknown program returns the default result with exit status -1 and no output.
    if (file.empty())
        return result;
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except for the copy dup2 makes on its
    // standard output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, file.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timed_out = false;
    // Each poll waits only for the time left; a poll timeout or interruption loops back to the
    // deadline check, which ends the wait.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // Zero means the child closed its output; a read error also ends the loop.
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timed_out)
        ::kill(pid, SIGKILL);
    int status = 0;
    // Reaping the child even after SIGKILL leaves no zombie; waitpid is retried when a signal
    // interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only a normal exit before the deadline sets the status; death by a signal or a timeout
    // leaves -1.
    if (!timed_out && WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    return result;
}

// When the display cannot be opened, display_ and window_ stay empty, so ok() is false and the
// destructor does nothing.
test_window::test_window()
{
    Display* d = vx1::posix::open_x_display();
    if (!d)
        return;
    display_ = d;
    const int screen = DefaultScreen(d);
    screen_width_ = DisplayWidth(d, screen);
    screen_height_ = DisplayHeight(d, screen);
    // A 300 x 200 window at (10, 20) on the root of the default screen, with no border.
    window_ = XCreateSimpleWindow(d, RootWindow(d, screen), 10, 20, 300, 200, 0, 0, 0);
    XMapWindow(d, window_);
    // XSync waits until the server has handled the map, so the window exists before its id is used
    // elsewhere.
    XSync(d, False);
}

void test_window::destroy()
{
    if (display_ && window_) {
        XDestroyWindow(static_cast<Display*>(display_), window_);
        XSync(static_cast<Display*>(display_), False);
        // Zeroing the id makes a second destroy, including the one in the destructor, a no-op.
        window_ = 0;
    }
}

test_window::~test_window()
{
    if (display_) {
        destroy();
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

std::vector<int> own_children(const std::string& name)
{
    std::vector<int> children;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc)) {
        // Entries that are not numbers give 0 from atoi and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...
        const auto open = line.find('(');
        // rfind finds the last ')' because the command name may itself contain one: in "42 (a) b)
        // S 7" the name is "a) b" and the parent is 7.
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        // The fields after the name are the state letter and then the parent pid.
        rest >> state >> parent;
        if (parent == self && (name.empty() || comm == name))
            children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

// Only successful signals are counted; a process that is already gone is not.
int kill_own_children(const std::string& name)
{
    int killed = 0;
    for (const int pid : own_children(name))
        if (::kill(pid, SIGKILL) == 0)
            ++killed;
    return killed;
}

} // namespace platform_test
