/*
 * Sets up draw contexts that render into a bitmap: the create overloads check the size, make a
 * bitmap and pass it to createForBitmap, and copyFrom draws the finished bitmap into another
 * context.
 */
#include "platform/vstgui/coffscreencontext.h"


namespace VSTGUI {

// Takes the logical size from the bitmap and the scale from its platform bitmap, so both must
// exist; create checks this before building one.
COffscreenContext::COffscreenContext(CBitmap* bitmap)
    : CDrawContext(CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()),
                   bitmap->getPlatformBitmap()->getScaleFactor()),
      bitmap_(bitmap)
{
}

// The frame argument is ignored; only the size and the scale factor matter.
SharedPointer<COffscreenContext> COffscreenContext::create(CFrame*, CCoord width, CCoord height, double scaleFactor)
{
    return create(CPoint(width, height), scaleFactor);
}

SharedPointer<COffscreenContext> COffscreenContext::create(const CPoint& size, double scaleFactor)
{
    // A zero or negative width, height or scale returns null before any bitmap is made.
    if (size.x <= 0 || size.y <= 0 || scaleFactor <= 0)
        return nullptr;
    auto bitmap = owned(new CBitmap(size, scaleFactor));
    if (!bitmap->getPlatformBitmap())
        return nullptr;
    return createForBitmap(bitmap);
}

void COffscreenContext::copyFrom(CDrawContext* pContext, CRect destRect, CPoint srcOffset)
{
    // With a null target or no bitmap, copyFrom does nothing.
    if (pContext && bitmap_)
        pContext->drawBitmap(bitmap_, destRect, srcOffset);
}

} // namespace VSTGUI
