// Debug lines reach the debugger channel: OutputDebugStringA raises the
// debug-print exception, which a vectored handler sees first.
#include "framework/debug_output.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Filled by the handler only while it is installed, and cleared first so that output from earlier
// tests does not count.
std::vector<std::string> printed;

LONG CALLBACK catch_debug_print(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2) {
        // For the ANSI debug-print exception, parameter 0 is the byte count and parameter 1 is the
        // address of the text.
        const auto length = static_cast<std::size_t>(record.ExceptionInformation[0]);
        const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
        // The length counts the terminator.
        printed.emplace_back(text, length > 0 ? length - 1 : 0);
    }
    // Searching on lets the system finish handling the exception, so OutputDebugStringA returns
    // normally and the debugger still gets the text.
    return EXCEPTION_CONTINUE_SEARCH;
}

TEST(DebugOutput, LinesGoToTheDebuggerUnchanged)
{
    printed.clear();
    // The first argument, 1, puts this handler at the front of the vectored list, so it sees each
    // print before any other handler.
    void* handler = ::AddVectoredExceptionHandler(1, catch_debug_print);
    ASSERT_NE(handler, nullptr);
    vx1::debug_output("Huedial: command 11 failed: bad state");
    vx1::debug_output("Theme folder scanned.\n");
    ::RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(printed, (std::vector<std::string>{"Huedial: command 11 failed: bad state", "Theme folder scanned.\n"}));
}

TEST(DebugOutput, SinkTakesTheLinesInstead)
{
    std::vector<std::string> lines;
    // Restoring the previous sink before the check keeps later tests on the default path, even
    // when this expectation fails.
    auto previous = vx1::set_debug_output_sink_for_tests([&](std::string_view line) { lines.emplace_back(line); });
    vx1::debug_output("to the sink");
    vx1::set_debug_output_sink_for_tests(std::move(previous));
    EXPECT_EQ(lines, std::vector<std::string>{"to the sink"});
}

} // namespace
