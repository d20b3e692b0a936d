#pragma once
// The parent a message box of the editor is given: the editor window in the
// form the platform's utilities take.
#include "framework/native_window.h"
#include "framework/window.h"

namespace vx1 {

native_window_handle message_box_parent(const window& editor_window);

} // namespace vx1
