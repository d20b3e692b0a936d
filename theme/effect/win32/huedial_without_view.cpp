// The effect's editor side in the Windows build, whose drawing backend is not
// built yet: the effect offers no view of its own, so there is no editor to
// hand previews to or to refresh.
#include "theme/effect/huedial.h"

namespace vx1 {

std::shared_ptr<iview_v1> huedial::create_view()
{
    return ccomponent_v1::create_view();
}

void huedial::show_preview(const host_event_v1&) {}

void huedial::request_view_refresh(bool) {}

} // namespace vx1
