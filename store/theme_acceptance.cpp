#include "store/theme_acceptance.h"

#include "theme/tintset_state_serializer.h"

namespace vx1 {

std::string theme_refusal(const tintset_v1& theme)
{
    const std::size_t anchors = theme.get_luts().size();
    if (anchors > tintset_state_serializer_v1::max_anchors)
        return "it has " + std::to_string(anchors) + " anchor LUTs, more than the " +
               std::to_string(tintset_state_serializer_v1::max_anchors) + " a theme can keep";
    if (!theme.is_self_consistent())
        return "it is not self-consistent (it needs at least two anchor LUTs at distinct angles)";
    return {};
}

} // namespace vx1
