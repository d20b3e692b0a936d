#include "framework/files/interrupt_cleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace vx1 {
namespace {

// The handler may only read what is already complete: a slot's path is
// written while the slot is reserved and published by the armed state.
enum slot_state : int { free_slot = 0, reserved = 1, armed = 2 };

struct temporary_slot {
    std::atomic<int> state{free_slot};
    char path[PATH_MAX];
};

constexpr int slot_count = 32;
temporary_slot slots[slot_count];

extern "C" void remove_temporaries_and_end(int signal_number)
{
    for (temporary_slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == armed)
            ::unlink(slot.path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

int register_temporary(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    if (text.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < slot_count; ++i) {
        int expected = free_slot;
        if (slots[i].state.compare_exchange_strong(expected, reserved, std::memory_order_acq_rel)) {
            std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
            slots[i].state.store(armed, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void unregister_temporary(int slot)
{
    if (slot >= 0 && slot < slot_count)
        slots[slot].state.store(free_slot, std::memory_order_release);
}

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
}

} // namespace vx1
