#pragma once
// The editor dialog's pieces: the host's main window, and one preview render
// of the dialog's loop.
#include "framework/component.h"
#include "framework/image.h"
#include "framework/native_window.h"
#include "platform/ae/pf_in_data.h"

#include <memory>

namespace vx1 {

// Asks the host for its main window, keeps it for the host objects'
// get_parent_window and returns it.
native_window_handle get_main_window(PF_InData* in_data);

// When the component's host is dirty: under the render mutex, rebuilds the
// table (render-begins), maps every pixel of source into result and hands
// the result to the editor (render-result, render-ended). True when it rendered.
bool render_editor_preview(PF_InData* in_data, icomponent_v1& component, const std::shared_ptr<image>& source,
                           const std::shared_ptr<image>& result);

} // namespace vx1
