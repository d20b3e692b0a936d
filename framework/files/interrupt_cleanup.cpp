/*
 * Records temporary paths in fixed shared slots; each slot is claimed from free to reserved by an
 * atomic exchange, filled, then armed.
 */
#include "framework/files/interrupt_cleanup.h"

#include <cstring>

#include "framework/files/temporary_slots.h"

namespace vx1 {

int register_temporary(const std::filesystem::path& path)
{
    using files::temporary_slots;
    const auto& text = path.native();
    // A path that does not fit with its terminator gets no slot.
    if (text.size() >= std::size(temporary_slots[0].path))
        return -1;
    for (int i = 0; i < files::temporary_slot_count; ++i) {
        int expected = files::free_slot;
        if (temporary_slots[i].state.compare_exchange_strong(expected, files::reserved_slot,
                                                              std::memory_order_acq_rel)) {
            std::memcpy(temporary_slots[i].path, text.c_str(), (text.size() + 1) * sizeof text[0]);
            // Armed only after the copy; the release store lets a reader that sees armed see the
            // whole path.
            temporary_slots[i].state.store(files::armed_slot, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void unregister_temporary(int slot)
{
    // Out-of-range numbers, among them -1 from a failed registration, are ignored.
    if (slot >= 0 && slot < files::temporary_slot_count)
        files::temporary_slots[slot].state.store(files::free_slot, std::memory_order_release);
}

} // namespace vx1
