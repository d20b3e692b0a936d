#include "framework/files/interrupt_cleanup.h"
#include "framework/files/temporary_slots.h"

#include <windows.h>

#include <mutex>

namespace vx1 {
namespace {

// Held while a temporary file is made and registered; the handler waits.
std::mutex& hold_lock()
{
    static std::mutex lock;
    return lock;
}

// The console handler runs on a thread of its own.
BOOL WINAPI remove_temporaries(DWORD)
{
    std::lock_guard<std::mutex> wait_for_holds(hold_lock());
    files::remove_armed_temporaries([](const wchar_t* path) { DeleteFileW(path); });
    // Not handled: the default handler ends the process.
    return FALSE;
}

} // namespace

interrupt_hold::interrupt_hold() { hold_lock().lock(); }

interrupt_hold::~interrupt_hold() { hold_lock().unlock(); }

void install_interrupt_cleanup() { SetConsoleCtrlHandler(remove_temporaries, TRUE); }

} // namespace vx1
