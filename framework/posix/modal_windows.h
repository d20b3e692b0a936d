#pragma once
// The editor windows of a thread while a modal dialog of another process is
// up (a message box, a file dialog): as the owner of a modal dialog on
// Windows, they keep answering the server, so what the dialog uncovers is
// drawn again, but take no input, so nothing the user clicks or types in them
// meanwhile is carried out when the dialog ends.
#include <vector>

namespace vx1::posix {

// The connections (file descriptors) of the X windows the calling thread
// made, to wait on beside the dialog.
std::vector<int> modal_window_connections();

// Handles what waits on those connections: exposes, size changes and the
// windows' destruction go on as usual; pointer and key input and the close
// box are dropped.
void pump_modal_windows();

// At the dialog's end: every event the server sent before now is read and
// handled as above, so no input made during the dialog is left for later;
// then each window learns where the pointer is now (its crossings were
// dropped too).
void finish_modal_windows();

} // namespace vx1::posix
