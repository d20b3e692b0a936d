#pragma once
// Host memory handles as the simulated host hands them out: a handle points
// at a block record whose first member is the data pointer, so *handle is the
// memory, as plug-ins expect.
#include "platform/ae/ae_suites.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace aehost {

PF_Handle new_handle(std::uint64_t size);
void* lock_handle(PF_Handle h);
void unlock_handle(PF_Handle h);
void dispose_handle(PF_Handle h);
PF_Err resize_handle(std::uint64_t new_size, PF_Handle* h);

std::uint64_t handle_size(PF_Handle h);
int handle_lock_count(PF_Handle h);
std::vector<std::uint8_t> handle_bytes(PF_Handle h);
PF_Handle handle_from_bytes(const std::vector<std::uint8_t>& bytes);
// Handles made and not yet disposed, over the whole process.
long live_handle_count();

const PF_HandleSuite2& handle_suite();

} // namespace aehost
