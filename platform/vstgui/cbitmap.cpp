/*
 * Implements bitmaps over a platform bitmap whose logical size is its pixel size divided by its
 * scale factor. A nine-part bitmap cuts both the bitmap and the target rectangle into 3×3 grids
 * with the same insets. It then draws the corners as they are and tiles the edges and centre
 * through the context. Pixel access locks the platform pixels and keeps a cursor pointer that
 * setPosition moves and getColor and setColor read or write four bytes at.
 */
#include "platform/vstgui/cbitmap.h"

#include "platform/vstgui/coffscreencontext.h"

namespace VSTGUI {

CBitmap::CBitmap() = default;

CBitmap::CBitmap(const CResourceDescription& desc) : resource_(desc)
{
    // Only a string-named resource is loaded; an integer id leaves the bitmap without a platform
    // bitmap.
    if (desc.type == CResourceDescription::kStringType)
        platform_bitmap_ = IPlatformBitmap::createFromResource(desc.name());
}

CBitmap::CBitmap(CCoord width, CCoord height)
{
    CPoint size(width, height);
    platform_bitmap_ = IPlatformBitmap::create(&size);
}

CBitmap::CBitmap(CPoint size, double scaleFactor)
{
    // Rounds to the nearest pixel: 10.3×2 logical units at scale 1.5 give 15.45 and 3, then 15×3
    // pixels.
    CPoint pixels(std::floor(size.x * scaleFactor + 0.5), std::floor(size.y * scaleFactor + 0.5));
    platform_bitmap_ = IPlatformBitmap::create(&pixels);
    if (platform_bitmap_)
        platform_bitmap_->setScaleFactor(scaleFactor);
}

CBitmap::CBitmap(const PlatformBitmapPtr& platformBitmap) : platform_bitmap_(platformBitmap) {}

CBitmap::~CBitmap() noexcept = default;

CCoord CBitmap::getWidth() const
{
    // For example, 200 pixels at scale 2 give a width of 100.
    return platform_bitmap_ ? platform_bitmap_->getSize().x / platform_bitmap_->getScaleFactor() : 0;
}

CCoord CBitmap::getHeight() const
{
    return platform_bitmap_ ? platform_bitmap_->getSize().y / platform_bitmap_->getScaleFactor() : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (context && platform_bitmap_)
        context->drawBitmap(this, rect, offset, alpha);
}

void CNinePartTiledDescription::calcRects(const CRect& r, CRect rects[kPartCount]) const
{
    // Grid lines: for a rect from 0 to 100 with left 10 and right 20, x is 0, 10, 80 and 100.
    const CCoord x[4] = {r.left, r.left + left, r.right - right, r.right};
    const CCoord y[4] = {r.top, r.top + top, r.bottom - bottom, r.bottom};
    // Indices run row by row, so they match the order of the Part enum.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            rects[row * 3 + col] = CRect(x[col], y[row], x[col + 1], y[row + 1]);
}

CNinePartTiledBitmap::CNinePartTiledBitmap(const CResourceDescription& desc, const CNinePartTiledDescription& offsets)
    : CBitmap(desc), offsets_(offsets)
{
}

CNinePartTiledBitmap::CNinePartTiledBitmap(const PlatformBitmapPtr& platformBitmap,
                                           const CNinePartTiledDescription& offsets)
    : CBitmap(platformBitmap), offsets_(offsets)
{
}

CNinePartTiledBitmap::~CNinePartTiledBitmap() noexcept = default;

// Corners are copied, edges and the centre tiled; the offset does not apply.
void CNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint&, float alpha)
{
    if (!context || !getPlatformBitmap())
        return;
    CRect src[CNinePartTiledDescription::kPartCount];
    CRect dst[CNinePartTiledDescription::kPartCount];
    // The source grid uses the logical bitmap size, with the same insets as the destination.
    offsets_.calcRects(CRect(0, 0, getWidth(), getHeight()), src);
    offsets_.calcRects(rect, dst);
    for (int i = 0; i < CNinePartTiledDescription::kPartCount; ++i) {
        // A zero inset makes a zero-size cell, which is skipped; for example, left 0 drops the
        // whole left column.
        if (dst[i].isEmpty() || src[i].isEmpty())
            continue;
        const bool corner = i == 0 || i == 2 || i == 6 || i == 8;
        if (corner)
            context->drawBitmap(this, dst[i], src[i].getTopLeft(), alpha);
        else
            context->fillRectWithBitmap(this, src[i], dst[i], alpha);
    }
}

SharedPointer<CBitmapPixelAccess> CBitmapPixelAccess::create(CBitmap* bitmap, bool alwaysPremultiplied)
{
    if (!bitmap || !bitmap->getPlatformBitmap())
        return nullptr;
    auto access = owned(new CBitmapPixelAccess());
    access->access_ = bitmap->getPlatformBitmap()->lockPixels(alwaysPremultiplied);
    if (!access->access_)
        return nullptr;
    // Width and height are in pixels, not logical units, and they bound setPosition.
    access->width_ = static_cast<std::uint32_t>(bitmap->getPlatformBitmap()->getSize().x);
    access->height_ = static_cast<std::uint32_t>(bitmap->getPlatformBitmap()->getSize().y);
    access->current_ = access->access_->getAddress();
    return access;
}

bool CBitmapPixelAccess::setPosition(std::uint32_t x, std::uint32_t y)
{
    if (x >= width_ || y >= height_)
        return false;
    // Rows are addressed through bytesPerRow because they may be padded: x 3, y 2 and 64 bytes per
    // row give byte 140. Out-of-range input returns false and leaves the cursor where it was.
    current_ = access_->getAddress() + std::size_t(y) * access_->getBytesPerRow() + std::size_t(x) * 4;
    return true;
}

namespace {
// Byte positions of R, G, B, A for each pixel format.
constexpr int kOrder[4][4] = {{1, 2, 3, 0}, {0, 1, 2, 3}, {3, 2, 1, 0}, {2, 1, 0, 3}};
} // namespace

void CBitmapPixelAccess::getColor(CColor& c) const
{
    // The pixel format's value indexes kOrder directly, so it must be one of the table's four
    // rows.
    const int* o = kOrder[getPixelFormat()];
    c = CColor(current_[o[0]], current_[o[1]], current_[o[2]], current_[o[3]]);
}

void CBitmapPixelAccess::setColor(const CColor& c)
{
    const int* o = kOrder[getPixelFormat()];
    current_[o[0]] = c.red;
    current_[o[1]] = c.green;
    current_[o[2]] = c.blue;
    current_[o[3]] = c.alpha;
}

} // namespace VSTGUI
