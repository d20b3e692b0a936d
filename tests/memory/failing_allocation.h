#pragma once
// The program's own operator new, which fails one chosen allocation: the
// k-th counted from the moment the failure is armed, on whichever thread
// asks. The modules it loads take their memory through it too.
#include <cstdint>

namespace memtest {

// Arms the failure of the k-th allocation from now (k from 1); 0 disarms.
void fail_allocation(std::uint64_t k);
// Whether the armed allocation has been failed since the arming.
bool allocation_failed();
// Allocations counted since the last arming (or disarming).
std::uint64_t allocations_counted();

} // namespace memtest
