#include "framework/files/standard_descriptors.h"

namespace vx1::files {

// The C runtime keeps descriptors 0 to 2 for the standard streams even when
// the process has no such handles, so no file opened later takes their
// numbers; and no name reaches a descriptor here (descriptor_named).
void take_caller_descriptors() {}

bool given_by_caller(int) { return true; }

} // namespace vx1::files
