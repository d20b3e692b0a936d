/*
 * Writes one line to the Windows debugger output and swallows any exception, including a failed
 * allocation.
 */
#include "framework/debug_output.h"

#include <string>

#include <windows.h>

namespace vx1 {

void write_platform_debug_output(std::string_view line) noexcept
{
    try {
        // The copy supplies the NUL terminator that a string_view need not have.
        const std::string text(line);
        ::OutputDebugStringA(text.c_str());
    } catch (...) {
    }
}

} // namespace vx1
