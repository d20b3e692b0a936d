#pragma once
// Diagnostic lines for developers (the debugger output on Windows). On Linux
// they go to standard error when HUEDIAL_DEBUG_OUTPUT is set to a value other
// than "" or "0", with a line end added when the line has none.
#include <functional>
#include <string_view>

namespace vx1 {

void debug_output(std::string_view line) noexcept;

// Test hook, not used by production code: while a sink is installed every line
// goes to it unchanged (and nowhere else). Pass an empty function to remove it.
// Returns the previous sink.
using debug_output_sink = std::function<void(std::string_view)>;
debug_output_sink set_debug_output_sink_for_tests(debug_output_sink sink);

// The platform's own channel; called by debug_output when no sink is installed.
void write_platform_debug_output(std::string_view line) noexcept;

} // namespace vx1
