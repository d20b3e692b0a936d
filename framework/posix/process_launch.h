#pragma once
// Starting helper programs directly with an argument vector, never through a
// shell, so no text we pass can change what runs.
#include <string>
#include <vector>

namespace vx1::posix {

// The executable file for program: program itself when it holds a slash,
// otherwise the first match on PATH; empty when there is none.
std::string find_program(const std::string& program);

// Runs argv (argv[0] is found with find_program) and waits for it. The exit
// status 0 to 255, or -1 when it could not start or was ended by a signal.
int run_and_wait(const std::vector<std::string>& argv);

// Starts argv without waiting and without leaving a child to reap; false when
// the program is missing or could not be started.
bool start_detached(const std::vector<std::string>& argv);

} // namespace vx1::posix
