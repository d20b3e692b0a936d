#include "aex_plugins/aex_debug.h"

#include <cstdio>
#include <string>

namespace vx1 {

void report_command_failure(PF_Cmd cmd, const char* what) noexcept
{
    try {
        std::string text = "Huedial: command " + std::to_string(int(cmd)) + " failed: " + (what ? what : "");
        std::fprintf(stderr, "%s\n", text.c_str()); // PLACEHOLDER: debug_output
    } catch (...) {
    }
}

} // namespace vx1
