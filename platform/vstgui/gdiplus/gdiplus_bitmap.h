#pragma once
// A platform bitmap whose premultiplied pixels (B, G, R, A bytes) live in our
// own memory, wrapped by a PixelFormat32bppPARGB Gdiplus::Bitmap that draws
// from and into that memory directly.
#include "platform/vstgui/gdiplus/gdiplus_session.h"
#include "platform/vstgui/platform/iplatformbitmap.h"

#include <windows.h>

#include <gdiplus.h>

#include <memory>

namespace VSTGUI {

class GdiplusBitmap : public IPlatformBitmap {
public:
    // A transparent bitmap of width x height pixels; null beyond the caps,
    // when memory runs out or GDI+ cannot start.
    static SharedPointer<GdiplusBitmap> create(int width, int height);
    ~GdiplusBitmap() noexcept override;

    const CPoint& getSize() const override { return size_; }
    SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool alphaPremultiplied) override;
    void setScaleFactor(double factor) override { scale_factor_ = factor > 0 ? factor : 1.; }
    double getScaleFactor() const override { return scale_factor_; }
    bool createMemoryPNGRepresentation(std::vector<std::uint8_t>& png) override;

    Gdiplus::Bitmap* bitmap() const { return bitmap_.get(); }
    std::uint8_t* pixels() { return pixels_.get(); }
    int stride() const { return stride_; }

private:
    GdiplusBitmap(int width, int height);

    GdiplusSession session_;
    CPoint size_;
    int stride_;
    std::unique_ptr<std::uint8_t[]> pixels_;
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
    double scale_factor_ = 1.;
};

} // namespace VSTGUI
