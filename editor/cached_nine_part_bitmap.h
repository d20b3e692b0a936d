#pragma once
// A nine-part tiled bitmap that tiles once per drawn size into an offscreen
// bitmap; drawing afterwards is one bitmap copy. The user prepares every size
// before it is drawn; a size nobody prepared shows a magenta outline, so a
// missed preparation is seen at once instead of costing a tiling per frame.
#include <map>
#include <utility>

#include "vstgui/vstgui.h"

namespace vx1 {

class CCachedNinePartTiledBitmap : public VSTGUI::CBitmap {
public:
    explicit CCachedNinePartTiledBitmap(const VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>& source);
    ~CCachedNinePartTiledBitmap() noexcept override;

    void draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), float alpha = 1.f) override;

    // Sizes compare by width first, then by height.
    using size_key = std::pair<VSTGUI::CCoord, VSTGUI::CCoord>;
    const std::map<size_key, VSTGUI::SharedPointer<VSTGUI::CBitmap>>& cache() const { return cache_; }

private:
    friend bool prepare_for_size(CCachedNinePartTiledBitmap*, VSTGUI::CFrame*, VSTGUI::CCoord, VSTGUI::CCoord);

    VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap> source_;
    std::map<size_key, VSTGUI::SharedPointer<VSTGUI::CBitmap>> cache_;
};

// Takes over the nine-part bitmap.
VSTGUI::SharedPointer<CCachedNinePartTiledBitmap>
make_cached_nine_part_bitmap(const VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>& source);

// Tiles the source once for width x height (logical units, scale 1); does
// nothing when that size is ready. False when the offscreen bitmap cannot be
// made (or there is no bitmap or source): the size then draws as an outline.
bool prepare_for_size(CCachedNinePartTiledBitmap* bitmap, VSTGUI::CFrame* frame, VSTGUI::CCoord width,
                      VSTGUI::CCoord height);

} // namespace vx1
