/*
 * Loads the module's PNG resources as toolkit bitmaps and makes fonts and nine-part bitmaps. A
 * resource that exists but yields no pixels, or a font that cannot be resolved, becomes
 * std::bad_alloc instead of an empty image.
 */
#include "editor/vx_bitmap.h"

#include <new>

#include "framework/utils.h"

namespace vx1 {

namespace {

// The module's own artwork that gives no image: the memory for its pixels
// could not be had (our own PNGs always decode).
void require_pixels(const VSTGUI::CBitmap& bitmap, const std::string& resource_name)
{
    // A decoded bitmap needs no check. Without one, a resource that has bytes means decoding
    // failed for want of memory, while a missing or empty resource returns quietly and leaves a
    // bitmap that draws nothing.
    if (bitmap.getPlatformBitmap())
        return;
    byte_vector bytes;
    if (get_utils()->load_resource_data(resource_name, bytes) && !bytes.empty())
        throw std::bad_alloc();
}

} // namespace

CVXBitmap::CVXBitmap(const std::string& resource_name, double scale_factor)
    : VSTGUI::CBitmap(VSTGUI::CResourceDescription(resource_name))
{
    require_pixels(*this, resource_name);
    // The scale factor is set only when there are pixels to carry it.
    if (auto* platform_bitmap = getPlatformBitmap())
        platform_bitmap->setScaleFactor(scale_factor);
}

CVXBitmap::~CVXBitmap() noexcept = default;

VSTGUI::SharedPointer<CVXBitmap> make_bitmap(const std::string& resource_name, double scale_factor)
{
    return VSTGUI::makeOwned<CVXBitmap>(resource_name, scale_factor);
}

VSTGUI::SharedPointer<VSTGUI::CBitmap> make_resource_bitmap(const std::string& resource_name)
{
    auto bitmap = VSTGUI::makeOwned<VSTGUI::CBitmap>(VSTGUI::CResourceDescription(resource_name));
    require_pixels(*bitmap, resource_name);
    return bitmap;
}

VSTGUI::SharedPointer<VSTGUI::CFontDesc> make_font(const std::string& name, VSTGUI::CCoord size,
                                                   std::int32_t style)
{
    auto font = VSTGUI::makeOwned<VSTGUI::CFontDesc>(VSTGUI::UTF8String(name), size, style);
    if (!font->getPlatformFont())
        throw std::bad_alloc();
    return font;
}

VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>
make_nine_part_bitmap(const VSTGUI::PlatformBitmapPtr& platform_bitmap,
                      const VSTGUI::CNinePartTiledDescription& margins)
{
    return VSTGUI::makeOwned<VSTGUI::CNinePartTiledBitmap>(platform_bitmap, margins);
}

} // namespace vx1
