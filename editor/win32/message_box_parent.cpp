#include "editor/message_box_parent.h"

namespace vx1 {

// The popup window itself owns the box.
native_window_handle message_box_parent(const window& editor_window)
{
    return editor_window.get_native_handle();
}

} // namespace vx1
