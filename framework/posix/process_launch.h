#pragma once
// Starting helper programs directly with an argument vector, never through a
// shell, so no text we pass can change what runs.
#include <cstddef>
#include <string>
#include <vector>

namespace vx1::posix {

// The executable file for program: program itself when it holds a slash,
// otherwise the first match on PATH; empty when there is none.
std::string find_program(const std::string& program);

// Runs argv (argv[0] is found with find_program) and waits for it. The exit
// status 0 to 255, or -1 when it could not start or was ended by a signal.
int run_and_wait(const std::vector<std::string>& argv);

// Runs argv as a modal dialog of the calling thread's editor windows and
// waits for it to end: meanwhile those windows are drawn again where the
// dialog uncovers them but take no input, and input that reached them is
// dropped when it ends (modal_windows.h). The program's standard output goes
// to out when given, up to max_output bytes (the rest is read and dropped).
// The exit status as run_and_wait gives it. The program reads its text in
// UTF-8 whatever the caller's locale (dialog_environment.h).
int run_modal(const std::vector<std::string>& argv, std::string* out = nullptr,
              std::size_t max_output = std::size_t{1} << 20);

// Starts argv without waiting and without leaving a child to reap; false when
// the program is missing or could not be started.
bool start_detached(const std::vector<std::string>& argv);

} // namespace vx1::posix
