#pragma once
// The registry behind register_temporary: a fixed set of slots that an
// interrupt handler (a signal handler, a console handler on a thread of its
// own) can walk without locking or allocating. A slot's path is written while
// the slot is reserved and published by the armed state, so the handler only
// ever reads complete paths.
#include <atomic>
#include <cstddef>
#include <filesystem>

namespace vx1::files {

enum temporary_slot_state : int { free_slot = 0, reserved_slot = 1, armed_slot = 2 };

struct temporary_slot {
    std::atomic<int> state{free_slot};
    // The platform's own path text (UTF-16 on Windows), ended by a zero.
    std::filesystem::path::value_type path[4096 / sizeof(std::filesystem::path::value_type)];
};

inline constexpr int temporary_slot_count = 32;
inline temporary_slot temporary_slots[temporary_slot_count];

// Calls remove(path) for every registered file; safe in a signal handler.
template <class Remove>
void remove_armed_temporaries(Remove remove)
{
    for (temporary_slot& slot : temporary_slots)
        if (slot.state.load(std::memory_order_acquire) == armed_slot)
            remove(slot.path);
}

} // namespace vx1::files
