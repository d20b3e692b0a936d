#include "store/theme_acceptance.h"

#include "framework/png_layout.h"
#include "theme/tintset_state_serializer.h"

namespace vx1 {

std::string wheel_image_refusal(const char* bytes, std::uint64_t size)
{
    if (size == 0)
        return {};
    // Only the layout is read here: the editor decodes the image when the
    // theme is chosen, and a chunk claiming more than the file holds would
    // make the decoder take that much memory first.
    const png_layout layout = read_png_layout(reinterpret_cast<const std::uint8_t*>(bytes), std::size_t(size));
    if (layout.fault == png_layout_fault::not_png)
        return "its wheel image is not a PNG file";
    if (layout.fault == png_layout_fault::chunk_too_long)
        return "its wheel image is cut short or damaged (a chunk runs past its end)";
    if (layout.width != layout.height || layout.width == 0 || layout.width > max_wheel_image_side)
        return "its wheel image is " + std::to_string(layout.width) + "x" + std::to_string(layout.height) +
               " pixels; a wheel image is square, 1 to " + std::to_string(max_wheel_image_side) + " pixels a side";
    return {};
}

std::string theme_refusal(const tintset_v1& theme)
{
    const std::size_t anchors = theme.get_luts().size();
    if (anchors > tintset_state_serializer_v1::max_anchors)
        return "it has " + std::to_string(anchors) + " anchor LUTs, more than the " +
               std::to_string(tintset_state_serializer_v1::max_anchors) + " a theme can keep";
    if (!theme.is_self_consistent())
        return "it is not self-consistent (it needs at least two anchor LUTs at distinct angles)";
    return wheel_image_refusal(theme.get_background_raw_data(), theme.get_background_raw_data_length());
}

} // namespace vx1
