#include "framework/files/interrupt_cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vx1 {
namespace {

// The console handler runs on a thread of its own: it only reads slots whose
// path is complete, published by the armed state.
enum slot_state : int { free_slot = 0, reserved = 1, armed = 2 };

struct temporary_slot {
    std::atomic<int> state{free_slot};
    wchar_t path[2048];
};

constexpr int slot_count = 16;
temporary_slot slots[slot_count];

// Held while a temporary file is made and registered; the handler waits.
std::mutex& hold_lock()
{
    static std::mutex lock;
    return lock;
}

BOOL WINAPI remove_temporaries(DWORD)
{
    std::lock_guard<std::mutex> wait_for_holds(hold_lock());
    for (temporary_slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == armed)
            DeleteFileW(slot.path);
    // Not handled: the default handler ends the process.
    return FALSE;
}

} // namespace

int register_temporary(const std::filesystem::path& path)
{
    const std::wstring& text = path.native();
    if (text.size() >= sizeof slots[0].path / sizeof(wchar_t))
        return -1;
    for (int i = 0; i < slot_count; ++i) {
        int expected = free_slot;
        if (slots[i].state.compare_exchange_strong(expected, reserved, std::memory_order_acq_rel)) {
            std::memcpy(slots[i].path, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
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

interrupt_hold::interrupt_hold() { hold_lock().lock(); }

interrupt_hold::~interrupt_hold() { hold_lock().unlock(); }

void install_interrupt_cleanup() { SetConsoleCtrlHandler(remove_temporaries, TRUE); }

} // namespace vx1
