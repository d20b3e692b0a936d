#pragma once
// How much memory a piece of work takes at its peak: it runs in a child
// process, and the child's peak resident size is measured against what it
// held when it started, so nothing the test program took before hides it.
// Linux only (fork, getrusage); sanitizers' shadow memory is barely touched.
#include <cstdint>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace huedial_test {

// Bytes by which body() raised the child's peak resident size; -1 when the
// child could not be run or did not report.
template <typename body_t>
std::int64_t peak_memory_growth_in_child(body_t body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        body();
        ::getrusage(RUSAGE_SELF, &after);
        const std::int64_t growth = std::int64_t(after.ru_maxrss - before.ru_maxrss) * 1024;
        const bool sent = ::write(channel[1], &growth, sizeof growth) == ssize_t(sizeof growth);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::int64_t growth = -1;
    if (pid < 0 || ::read(channel[0], &growth, sizeof growth) != ssize_t(sizeof growth))
        growth = -1;
    ::close(channel[0]);
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    return growth;
}

} // namespace huedial_test
