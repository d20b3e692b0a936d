// Waiting for a window's messages under Windows: any input in the thread's
// queue ends the wait.
#include "framework/editor_loop_pacing.h"

#include <windows.h>

namespace vx1 {

void wait_for_window_messages(const window& w, std::chrono::milliseconds longest)
{
    if (!w.is_valid() || longest.count() <= 0)
        return;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(longest.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
}

} // namespace vx1
