#pragma once
// The program's own allocation functions (operator new, malloc, calloc,
// realloc and the aligned forms), which fail chosen allocations: the k-th
// counted from the moment the failure is armed, on whichever thread asks,
// or every one from the k-th on, as memory that has run out and stays out.
// The modules it loads and the libraries they use take their memory through
// them too.
#include <cstddef>
#include <cstdint>

namespace memtest {

// Arms the failure of the k-th allocation from now (k from 1); 0 disarms.
// With lasting, every allocation from the k-th on fails until disarmed.
// With at_least, only those of at least that many bytes fail, as when an
// address-space cap leaves room in the heap already mapped for small
// requests but none for a block of its own.
void fail_allocation(std::uint64_t k, bool lasting = false, std::size_t at_least = 0);
// Whether an armed allocation has been failed since the arming.
bool allocation_failed();
// Allocations counted since the last arming (or disarming).
std::uint64_t allocations_counted();

} // namespace memtest
