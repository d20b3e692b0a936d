#include "editor/vx_bitmap.h"

namespace vx1 {

CVXBitmap::CVXBitmap(const std::string& resource_name, double scale_factor)
    : VSTGUI::CBitmap(VSTGUI::CResourceDescription(resource_name))
{
    if (auto* platform_bitmap = getPlatformBitmap())
        platform_bitmap->setScaleFactor(scale_factor);
}

CVXBitmap::~CVXBitmap() noexcept = default;

VSTGUI::SharedPointer<CVXBitmap> make_bitmap(const std::string& resource_name, double scale_factor)
{
    return VSTGUI::makeOwned<CVXBitmap>(resource_name, scale_factor);
}

VSTGUI::SharedPointer<VSTGUI::CFontDesc> make_font(const std::string& name, VSTGUI::CCoord size,
                                                   std::int32_t style)
{
    return VSTGUI::makeOwned<VSTGUI::CFontDesc>(VSTGUI::UTF8String(name), size, style);
}

VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>
make_nine_part_bitmap(const VSTGUI::PlatformBitmapPtr& platform_bitmap,
                      const VSTGUI::CNinePartTiledDescription& margins)
{
    return VSTGUI::makeOwned<VSTGUI::CNinePartTiledBitmap>(platform_bitmap, margins);
}

} // namespace vx1
