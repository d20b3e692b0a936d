#include "framework/posix/process_launch.h"

#include "framework/posix/dialog_environment.h"
#include "framework/posix/modal_windows.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <poll.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vx1::posix {

namespace {

std::vector<char*> c_argv(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

int wait_for(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string find_program(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        // An empty entry means the current folder.
        const std::string candidate =
            (end > start ? dirs.substr(start, end - start) : std::string(".")) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

// Starts argv with its standard output into output_fd when that is not -1;
// -1 when it did not start.
pid_t spawn(const std::vector<std::string>& argv, int output_fd, int other_end, char* const* environment = environ)
{
    if (argv.empty())
        return -1;
    const std::string file = find_program(argv[0]);
    if (file.empty())
        return -1;
    std::vector<char*> args = c_argv(argv);

    // The helper starts with default signal handling and no blocked signals,
    // whatever the host did to its own threads.
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return -1;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, output_fd);
        posix_spawn_file_actions_addclose(&actions, other_end);
    }

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, file.c_str(), &actions, &attr, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// The exit status when the child has ended, nothing while it runs.
std::optional<int> ended(pid_t pid)
{
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0)
        return std::nullopt;
    if (got < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what the pipe holds now; false at its end (or on an error).
bool read_available(int fd, std::string* out, std::size_t max_output)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return false;
        if (out && out->size() < max_output)
            out->append(buffer, std::min(static_cast<std::size_t>(n), max_output - out->size()));
    }
}

// How long one wait for the windows or the output may last before the child
// is asked again whether it ended.
constexpr int child_check_milliseconds = 10;

} // namespace

int run_and_wait(const std::vector<std::string>& argv)
{
    const pid_t pid = spawn(argv, -1, -1);
    return pid < 0 ? -1 : wait_for(pid);
}

int run_modal(const std::vector<std::string>& argv, std::string* out, std::size_t max_output)
{
    if (out)
        out->clear();
    int fds[2] = {-1, -1};
    if (out && ::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const std::vector<std::string> environment = dialog_environment(environ);
    const pid_t pid = spawn(argv, fds[1], fds[0], c_argv(environment).data());
    if (fds[1] >= 0)
        ::close(fds[1]);
    if (pid < 0) {
        if (fds[0] >= 0)
            ::close(fds[0]);
        return -1;
    }
    int reading = fds[0];
    if (reading >= 0)
        ::fcntl(reading, F_SETFL, ::fcntl(reading, F_GETFL) | O_NONBLOCK);

    std::optional<int> status;
    while (!status || reading >= 0) {
        // Events Xlib has read already would never wake the poll.
        pump_modal_windows();
        if (status) {
            // What the child wrote before it ended is in the pipe; a process
            // it started and that still holds the pipe is not waited for.
            read_available(reading, out, max_output);
            ::close(reading);
            reading = -1;
            break;
        }
        std::vector<pollfd> waits;
        if (reading >= 0)
            waits.push_back({reading, POLLIN, 0});
        for (const int connection : modal_window_connections())
            waits.push_back({connection, POLLIN, 0});
        ::poll(waits.data(), waits.size(), child_check_milliseconds);
        if (reading >= 0 && !read_available(reading, out, max_output)) {
            ::close(reading);
            reading = -1;
        }
        status = ended(pid);
    }
    finish_modal_windows();
    return *status;
}

bool start_detached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    const std::string file = find_program(argv[0]);
    if (file.empty())
        return false;
    std::vector<char*> args = c_argv(argv);

    // Two forks: the short-lived middle child is reaped here, the program
    // itself is handed to init, so the host never sees a stray child.
    // Between fork and exec only async-signal-safe calls are made.
    const pid_t middle = ::fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::setsid();
            ::execve(file.c_str(), args.data(), environ);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    return wait_for(middle) == 0;
}

} // namespace vx1::posix
