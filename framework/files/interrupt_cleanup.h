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

// While one exists, an interrupt waits: a temporary file is made and
// registered under one, so no interrupt can fall between the two and leave
// a file nobody removes. POSIX: the signals are blocked in this thread (the
// tools make their outputs on their main thread, alone at that point) and a
// pending one is taken when the hold ends; Windows: the console handler
// waits for the hold to end.
class interrupt_hold {
public:
    interrupt_hold();
    ~interrupt_hold();
    interrupt_hold(const interrupt_hold&) = delete;
    interrupt_hold& operator=(const interrupt_hold&) = delete;

private:
    alignas(16) unsigned char saved_[128]; // the thread's signal mask before (POSIX)
};

// On SIGINT, SIGTERM and SIGHUP (Windows: the console's Ctrl+C, Ctrl+Break
// and close events) the registered files are removed and the process then
// ends the way the signal would have ended it. SIGXFSZ and SIGPIPE are
// ignored, so a write past a file-size limit or into a pipe nobody reads
// any more fails as a write like any other.
void install_interrupt_cleanup();

} // namespace vx1
