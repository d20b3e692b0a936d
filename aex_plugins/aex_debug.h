#pragma once
#include "platform/ae/pf_basic.h"

namespace vx1 {

// Sends "Huedial: command <n> failed: <what>" to the debug output.
void report_command_failure(PF_Cmd cmd, const char* what) noexcept;

} // namespace vx1
