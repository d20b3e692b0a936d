#pragma once
// A draw context whose drawing lands in a bitmap.
#include "platform/vstgui/cbitmap.h"

namespace VSTGUI {

class CFrame;

class COffscreenContext : public CDrawContext {
public:
    // width x height logical units at scaleFactor pixels per unit; null when
    // the bitmap cannot be made (empty or too large).
    static SharedPointer<COffscreenContext> create(CFrame* frame, CCoord width, CCoord height,
                                                   double scaleFactor = 1.);
    static SharedPointer<COffscreenContext> create(const CPoint& size, double scaleFactor = 1.);

    CBitmap* getBitmap() const { return bitmap_; }
    CCoord getWidth() const { return bitmap_ ? bitmap_->getWidth() : 0; }
    CCoord getHeight() const { return bitmap_ ? bitmap_->getHeight() : 0; }
    // Draws this context's bitmap into pContext at destRect, from srcOffset.
    void copyFrom(CDrawContext* pContext, CRect destRect, CPoint srcOffset = CPoint(0, 0));

protected:
    explicit COffscreenContext(CBitmap* bitmap);
    // The draw device's context on bitmap (its platform bitmap is the device's).
    static SharedPointer<COffscreenContext> createForBitmap(CBitmap* bitmap);

private:
    SharedPointer<CBitmap> bitmap_;
};

} // namespace VSTGUI
