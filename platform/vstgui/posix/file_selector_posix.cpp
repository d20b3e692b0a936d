// CNewFileSelector's dialog under Linux: zenity's file chooser, read through
// a pipe; without a display or zenity every run reports cancel.
#include "platform/vstgui/cfileselector.h"

#include "framework/posix/process_launch.h"
#include "framework/posix/x11_display.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VSTGUI {

namespace {

// More than any list of paths a person picks; the rest is ignored.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// Runs argv with its standard output in a pipe; the output and the exit status
// (-1 when it did not start or did not end normally).
int run_capturing(const std::vector<std::string>& argv, std::string& out)
{
    out.clear();
    const std::string program = vx1::posix::find_program(argv[0]);
    if (program.empty())
        return -1;
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return -1;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (out.size() < kMaxAnswerBytes)
            out.append(buffer, static_cast<std::size_t>(std::min<ssize_t>(n, kMaxAnswerBytes - out.size())));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool CNewFileSelector::runNative()
{
    if (!vx1::posix::x_display_available() || vx1::posix::find_program("zenity").empty())
        return false;
    std::vector<std::string> argv = {"zenity", "--file-selection"};
    if (!title_.empty())
        argv.push_back("--title=" + title_.getString());
    if (style_ == kSelectDirectory)
        argv.push_back("--directory");
    if (style_ == kSelectSaveFile) {
        argv.push_back("--save");
        argv.push_back("--confirm-overwrite");
    }
    if (multiple_ && style_ == kSelectFile) {
        argv.push_back("--multiple");
        argv.push_back("--separator=\n");
    }
    std::string start = initial_directory_.getString();
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (style_ == kSelectSaveFile)
        start += default_save_name_.getString();
    if (!start.empty())
        argv.push_back("--filename=" + start);
    if (style_ != kSelectDirectory && !extensions_.empty()) {
        // The default type first, so the dialog starts with it.
        std::vector<const CFileExtension*> order;
        if (!default_extension_.empty())
            for (const auto& e : extensions_)
                if (e == default_extension_[0])
                    order.push_back(&e);
        for (const auto& e : extensions_)
            if (order.empty() || &e != order[0])
                order.push_back(&e);
        for (const auto* e : order)
            argv.push_back("--file-filter=" + e->getDescription().getString() + " | " + e->getPattern());
        if (extensions_.size() > 1) {
            std::string all = "--file-filter=All supported types |";
            for (const auto& e : extensions_)
                all += " " + e.getPattern();
            argv.push_back(all);
        }
    }
    std::string out;
    if (run_capturing(argv, out) != 0)
        return false;
    std::size_t begin = 0;
    while (begin < out.size()) {
        std::size_t end = out.find('\n', begin);
        if (end == std::string::npos)
            end = out.size();
        if (end > begin)
            result_.push_back(out.substr(begin, end - begin));
        begin = end + 1;
    }
    if (result_.empty())
        return false;
    selected_pattern_ = patternForChosenFile(result_[0]);
    return true;
}

} // namespace VSTGUI
