#include "framework/files/interrupt_cleanup.h"
#include "framework/files/temporary_slots.h"

#include <csignal>

#include <pthread.h>
#include <unistd.h>

namespace vx1 {
namespace {

extern "C" void remove_temporaries_and_end(int signal_number)
{
    files::remove_armed_temporaries([](const char* path) { ::unlink(path); });
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

interrupt_hold::interrupt_hold()
{
    static_assert(sizeof(sigset_t) <= sizeof saved_);
    sigset_t held;
    sigemptyset(&held);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal_number);
    pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

interrupt_hold::~interrupt_hold() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr); }

void install_interrupt_cleanup()
{
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    // A signal the process was started with ignored (nohup) stays ignored.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal_number, &action, nullptr);
    }
    // Past a file-size limit (ulimit -f) the write fails with "File too
    // large" and the temporary file is removed like after any failed write;
    // the signal's default would end the process at once and leave it.
    std::signal(SIGXFSZ, SIG_IGN);
    // A pipe or FIFO whose reader has gone (| head) fails the write with
    // "Broken pipe", said like any failed write, where the signal would end
    // the tool without a word and lose what the user graded by hand.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace vx1
