#pragma once
// The editor's bitmaps and fonts: PNG resources of the module loaded at a
// chosen scale factor, and the factories the editor builds its images with.
#include <string>

#include "vstgui/vstgui.h"

namespace vx1 {

// A PNG resource at a scale factor (the artwork is drawn at twice the logical
// size: scale 2). A missing resource gives a bitmap that draws nothing; a
// resource the module carries whose pixels cannot be had throws
// std::bad_alloc, so the editor never goes on with an image of no size.
class CVXBitmap : public VSTGUI::CBitmap {
public:
    CVXBitmap(const std::string& resource_name, double scale_factor);
    ~CVXBitmap() noexcept override;
};

VSTGUI::SharedPointer<CVXBitmap> make_bitmap(const std::string& resource_name, double scale_factor);

// A PNG resource as the toolkit's plain bitmap, checked as CVXBitmap is.
VSTGUI::SharedPointer<VSTGUI::CBitmap> make_resource_bitmap(const std::string& resource_name);

// The font resolved at once; std::bad_alloc when it cannot be made.
VSTGUI::SharedPointer<VSTGUI::CFontDesc> make_font(const std::string& name, VSTGUI::CCoord size,
                                                   std::int32_t style);

// A nine-part tiled bitmap over a platform bitmap, margins left, top, right, bottom.
VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>
make_nine_part_bitmap(const VSTGUI::PlatformBitmapPtr& platform_bitmap,
                      const VSTGUI::CNinePartTiledDescription& margins);

} // namespace vx1
