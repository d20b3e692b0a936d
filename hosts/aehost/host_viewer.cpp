/*
 * Simulates the item and colour-settings suites over one process-wide viewer_settings.
 * get_active_item yields a fixed item token while has_active_item is set. get_item_mru_view
 * accepts only that token and yields a fixed viewer token while has_viewer is set, and both colour
 * calls accept only the viewer token. xform_working_to_view reads both worlds through the world
 * suite and runs every pixel through settings().transform. Each call can also be made to fail
 * through call_fails, under its host API name.
 */
#include "hosts/aehost/host_viewer.h"

#include "hosts/aehost/host_failures.h"
#include "hosts/aehost/host_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace aehost {
namespace {

// Stand-ins for the item and the viewer: plug-ins only pass them back.
int active_item_token;
int viewer_token;

viewer_settings& settings()
{
    // A function-local static: tests and suites share the one instance created on first use, and
    // reset_viewer assigns defaults to it.
    static viewer_settings s;
    return s;
}

AEGP_ItemH active_item() { return reinterpret_cast<AEGP_ItemH>(&active_item_token); }
AEGP_ItemViewP the_viewer() { return reinterpret_cast<AEGP_ItemViewP>(&viewer_token); }

A_Err get_active_item(AEGP_ItemH* item)
{
    if (!item)
        return A_Err_PARAMETER;
    if (call_fails("AEGP_GetActiveItem"))
        return A_Err_GENERIC;
    *item = settings().has_active_item ? active_item() : nullptr;
    return A_Err_NONE;
}

A_Err get_item_mru_view(AEGP_ItemH item, AEGP_ItemViewP* view)
{
    if (!view)
        return A_Err_PARAMETER;
    // Any item other than the active item token, null included, is rejected, so a plug-in has to
    // get the active item first.
    if (item != active_item() || call_fails("AEGP_GetItemMRUView"))
        return A_Err_GENERIC;
    *view = settings().has_viewer ? the_viewer() : nullptr;
    return A_Err_NONE;
}

PF_Err does_view_have_xform(AEGP_ItemViewP view, A_Boolean* has_xform)
{
    if (view != the_viewer() || !has_xform || call_fails("PF_DoesViewHaveColorSpaceXform"))
        return PF_Err_BAD_CALLBACK_PARAM;
    *has_xform = settings().transform ? 1 : 0;
    return PF_Err_NONE;
}

float clamp_unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

template <typename pixel_t> PF_PixelFloat to_float(const pixel_t& p, float full)
{
    // Divides each channel by full, so an 8-bit 128 becomes about 0.502 with full at 255.
    return {float(p.alpha) / full, float(p.red) / full, float(p.green) / full, float(p.blue) / full};
}

template <typename pixel_t, typename channel_t> pixel_t from_float(const PF_PixelFloat& p, float full)
{
    // Clamps to 0..1 before scaling and rounds to the nearest level. With full at 255, 0.502 gives
    // lround(128.01) = 128, and an out-of-range 1.2 gives 255.
    auto c = [full](float v) { return channel_t(std::lround(clamp_unit(v) * full)); };
    return {c(p.alpha), c(p.red), c(p.green), c(p.blue)};
}

// Float pixels go through the transform as they are; integer ones as
// fractions of full, rounded and clamped back.
template <typename pixel_t, typename channel_t>
void transform_pixels(const std::uint8_t* src, std::uint8_t* dst, std::size_t count, float full)
{
    const viewer_transform& t = settings().transform;
    for (std::size_t i = 0; i < count; ++i) {
        pixel_t p;
        // memcpy through a local pixel needs no alignment from the byte pointers. Each pixel is
        // read before it is written, so src and dst may be the same world.
        std::memcpy(&p, src + i * sizeof p, sizeof p);
        if constexpr (std::is_same_v<pixel_t, PF_PixelFloat>) {
            if (t)
                p = t(p);
        } else if (t) {
            p = from_float<pixel_t, channel_t>(t(to_float(p, full)), full);
        }
        std::memcpy(dst + i * sizeof p, &p, sizeof p);
    }
}

template <typename pixel_t, typename channel_t>
void transform_world(A_Err (*base_address)(AEGP_WorldH, pixel_t**), AEGP_WorldH src, AEGP_WorldH dst, A_long w,
                     A_long h, A_u_long src_row, A_u_long dst_row, float full)
{
    pixel_t *a = nullptr, *b = nullptr;
    base_address(src, &a);
    base_address(dst, &b);
    const auto* s = reinterpret_cast<const std::uint8_t*>(a);
    auto* d = reinterpret_cast<std::uint8_t*>(b);
    for (A_long y = 0; y < h; ++y)
        transform_pixels<pixel_t, channel_t>(s + y * src_row, d + y * dst_row, std::size_t(w), full);
}

// Source and destination are worlds of one type and size.
PF_Err xform_working_to_view(AEGP_ItemViewP view, AEGP_WorldH src, AEGP_WorldH dst)
{
    if (view != the_viewer() || !src || !dst || call_fails("PF_XformWorkingToViewColorSpace"))
        return PF_Err_BAD_CALLBACK_PARAM;
    const AEGP_WorldSuite3& worlds = world_suite();
    AEGP_WorldType src_type, dst_type;
    A_long w = 0, h = 0, dw = 0, dh = 0;
    A_u_long src_row = 0, dst_row = 0;
    // A failing query, a type mismatch or a size mismatch rejects the call before any pixel is
    // touched.
    if (worlds.AEGP_GetType(src, &src_type) || worlds.AEGP_GetType(dst, &dst_type) ||
        worlds.AEGP_GetSize(src, &w, &h) || worlds.AEGP_GetSize(dst, &dw, &dh) ||
        worlds.AEGP_GetRowBytes(src, &src_row) || worlds.AEGP_GetRowBytes(dst, &dst_row) ||
        src_type != dst_type || w != dw || h != dh)
        return PF_Err_BAD_CALLBACK_PARAM;
    switch (src_type) {
    case AEGP_WorldType_8:
        transform_world<PF_Pixel8, std::uint8_t>(worlds.AEGP_GetBaseAddr8, src, dst, w, h, src_row, dst_row, 255.0f);
        break;
    case AEGP_WorldType_16:
        // 16-bit channels run from 0 to 32768, so full is 32768 and not 65535.
        transform_world<PF_Pixel16, std::uint16_t>(worlds.AEGP_GetBaseAddr16, src, dst, w, h, src_row, dst_row,
                                                   32768.0f);
        break;
    case AEGP_WorldType_32:
        transform_world<PF_PixelFloat, float>(worlds.AEGP_GetBaseAddr32, src, dst, w, h, src_row, dst_row, 1.0f);
        break;
    default: return PF_Err_BAD_CALLBACK_PARAM;
    }
    return PF_Err_NONE;
}

} // namespace

viewer_settings& viewer() { return settings(); }

void reset_viewer() { settings() = viewer_settings{}; }

const AEGP_ItemSuite13& item_suite()
{
    static const AEGP_ItemSuite13 suite{get_active_item, get_item_mru_view};
    return suite;
}

const PF_ColorSettingsSuite3& color_settings_suite()
{
    static const PF_ColorSettingsSuite3 suite{does_view_have_xform, xform_working_to_view};
    return suite;
}

} // namespace aehost
