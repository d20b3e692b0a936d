/*
 * Draws a nine-part tiled source through bitmaps cached by size. prepare_for_size tiles the source
 * once into an offscreen context at a given width and height and stores the resulting bitmap in
 * cache_. draw then copies the stored bitmap for a rect of matching size and never tiles by
 * itself. A size missing from the cache is stroked as a magenta outline instead.
 */
#include "editor/cached_nine_part_bitmap.h"

namespace vx1 {

namespace {

constexpr VSTGUI::CColor unprepared_outline{255, 0, 255, 255};

} // namespace

CCachedNinePartTiledBitmap::CCachedNinePartTiledBitmap(
    const VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>& source)
    : source_(source)
{
}

CCachedNinePartTiledBitmap::~CCachedNinePartTiledBitmap() noexcept = default;

void CCachedNinePartTiledBitmap::draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
                                      const VSTGUI::CPoint& offset, float alpha)
{
    if (!context)
        return;
    // The key is the rect's exact width and height, so a rect that differs by a fraction of a unit
    // misses the cache.
    auto found = cache_.find({rect.getWidth(), rect.getHeight()});
    if (found != cache_.end()) {
        found->second->draw(context, rect, offset, alpha);
        return;
    }
    // Saving and restoring the global state keeps the outline's colours and draw mode from
    // affecting later drawing on the same context.
    context->saveGlobalState();
    // A stroked rectangle takes the frame colour, so both colours are set.
    context->setFillColor(unprepared_outline);
    context->setFrameColor(unprepared_outline);
    context->setDrawMode(VSTGUI::kAntiAliasing);
    context->drawRect(rect, VSTGUI::kDrawStroked);
    context->restoreGlobalState();
}

VSTGUI::SharedPointer<CCachedNinePartTiledBitmap>
make_cached_nine_part_bitmap(const VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap>& source)
{
    return VSTGUI::makeOwned<CCachedNinePartTiledBitmap>(source);
}

bool prepare_for_size(CCachedNinePartTiledBitmap* bitmap, VSTGUI::CFrame* frame, VSTGUI::CCoord width,
                      VSTGUI::CCoord height)
{
    if (!bitmap || !bitmap->source_)
        return false;
    // A size already in the cache is not tiled again, so calling this again for the same size
    // costs only a map lookup.
    if (bitmap->cache_.count({width, height}))
        return true;
    auto offscreen = VSTGUI::COffscreenContext::create(frame, width, height, 1.0);
    if (!offscreen)
        return false;
    offscreen->beginDraw();
    bitmap->source_->draw(offscreen, VSTGUI::CRect(0, 0, width, height), VSTGUI::CPoint(0, 0), 1.f);
    offscreen->endDraw();
    // Only the offscreen context's bitmap is stored under the size.
    bitmap->cache_[{width, height}] = offscreen->getBitmap();
    return true;
}

} // namespace vx1
