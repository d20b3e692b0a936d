// The effect's side of its editor: making the view, handing it the preview
// images and asking it to show theme changes.
#include "editor/huedial_ui.h"
#include "theme/effect/huedial.h"

namespace vx1 {

namespace {

std::shared_ptr<huedial_ui> editor_of(const std::shared_ptr<iview_v1>& view)
{
    return std::dynamic_pointer_cast<huedial_ui>(view);
}

} // namespace

std::shared_ptr<iview_v1> huedial::create_view()
{
    // Throws bad_weak_ptr for a component not owned by a shared pointer.
    const std::weak_ptr<icomponent_v1> self = shared_from_this();
    auto view = std::make_shared<huedial_ui>(self);
    view_ = view;
    return view;
}

void huedial::show_preview(const host_event_v1& event)
{
    const auto editor = editor_of(view_);
    if (!editor || !editor->is_open())
        return;
    if (const std::shared_ptr<image> result = event.payload_b.lock())
        editor->set_preview_image(result);
}

void huedial::request_view_refresh(bool theme_list)
{
    const auto editor = editor_of(view_);
    if (!editor)
        return;
    if (theme_list) {
        editor->request_ui_refresh(3);
        editor->request_ui_refresh(1);
    } else if (editor->is_open()) {
        editor->request_ui_refresh(1);
    }
}

} // namespace vx1
