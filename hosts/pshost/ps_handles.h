#pragma once
// Host handles as the simulated Photoshop hands them out, with counts that
// let tests see leaks and locks.
#include "platform/ps/ps_basic.h"

#include <cstdint>
#include <vector>

namespace pshost {

Handle new_handle(std::int32_t size);
void dispose_handle(Handle h);
std::int32_t handle_size(Handle h);
OSErr set_handle_size(Handle h, std::int32_t size);
Ptr lock_handle(Handle h, Boolean move_high);
void unlock_handle(Handle h);

std::vector<std::uint8_t> handle_bytes(Handle h);
Handle handle_from_bytes(const std::vector<std::uint8_t>& bytes);
int handle_lock_count(Handle h);
// Handles made and not yet disposed, over the whole process.
long live_handle_count();

// The procedures as the filter record carries them. Tests may change a copy.
HandleProcs handle_procs();

} // namespace pshost
