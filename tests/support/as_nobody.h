#pragma once
// For the part of a test that needs a user without root's rights (root
// writes into read-only files and folders all the same): run as root, the
// test program runs the current test again as nobody through setpriv, and
// the test checks that run instead of its own.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace huedial_test {

struct run_as_nobody {
    std::string impossible; // why the test cannot run as nobody here; empty when it ran
    bool passed = false;    // it ran to its end as nobody, without a failure or a skip
    std::string output;     // the run's report, standard error included
};

inline std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline run_as_nobody run_current_test_as_nobody()
{
    run_as_nobody run;
    const std::string as_nobody = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    std::error_code ec;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    if (ec || std::system((as_nobody + "test -x " + shell_quoted(program) + " 2>/dev/null").c_str()) != 0) {
        run.impossible = "nobody cannot run " + program + " through setpriv";
        return run;
    }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The report of this program's own run stays where it is.
    const std::string command = as_nobody + "env -u GTEST_OUTPUT " + shell_quoted(program) +
                                " --gtest_filter=" + shell_quoted(name) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        run.impossible = "cannot start " + command;
        return run;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                 run.output.find("[       OK ] " + name) != std::string::npos;
    return run;
}

// As root: runs the current test again as nobody and checks that run, or
// skips the test where it cannot be run, and returns true: the caller ends
// there. As any other user: false, and the caller goes on itself.
inline bool ran_as_nobody_instead()
{
    if (::geteuid() != 0)
        return false;
    const run_as_nobody run = run_current_test_as_nobody();
    if (!run.impossible.empty())
        [&] { GTEST_SKIP() << run.impossible; }();
    else
        EXPECT_TRUE(run.passed) << run.output;
    return true;
}

} // namespace huedial_test
