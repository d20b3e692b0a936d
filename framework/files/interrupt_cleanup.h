#pragma once
// Temporary files that an interrupted process must not leave behind. Every
// file_replacement registers its temporary file here while it exists; a
// program that wants them removed on Ctrl+C or a termination request calls
// install_interrupt_cleanup() once at start (the command-line tools do; the
// plug-in modules never install handlers in their host's process).
#include <filesystem>

namespace vx1 {

// A slot number for remove_registered_temporary, or -1 when every slot is
// taken (the file then simply is not removed on an interrupt).
int register_temporary(const std::filesystem::path& path);
void unregister_temporary(int slot);

// On SIGINT, SIGTERM and SIGHUP (Windows: the console's Ctrl+C, Ctrl+Break
// and close events) the registered files are removed and the process then
// ends the way the signal would have ended it.
void install_interrupt_cleanup();

} // namespace vx1
