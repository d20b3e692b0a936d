#pragma once
// A platform bitmap held in a cairo image surface (premultiplied ARGB32).
#include "platform/vstgui/platform/iplatformbitmap.h"

#include <cairo.h>

namespace VSTGUI {

class CairoBitmap : public IPlatformBitmap {
public:
    // Takes over the surface's reference.
    explicit CairoBitmap(cairo_surface_t* surface);
    ~CairoBitmap() noexcept override;

    const CPoint& getSize() const override { return size_; }
    SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool alphaPremultiplied) override;
    void setScaleFactor(double factor) override { scale_factor_ = factor > 0 ? factor : 1.; }
    double getScaleFactor() const override { return scale_factor_; }
    bool createMemoryPNGRepresentation(std::vector<std::uint8_t>& png) override;

    cairo_surface_t* surface() const { return surface_; }
    // The pixels resampled to deviceScale (below 1) with a good filter, made on
    // first use and kept (for the two scales used last) until the pixels
    // change, so drawing a large image smaller is a plain copy after the first time.
    cairo_surface_t* resampled(double deviceScale);
    void pixelsChanged();

private:
    struct Resampled {
        double scale;
        cairo_surface_t* surface;
    };
    static constexpr std::size_t kResampledKept = 2;

    cairo_surface_t* surface_;
    std::vector<Resampled> resampled_; // most recently used first
    CPoint size_;
    double scale_factor_ = 1.;
};

// PNG of a premultiplied ARGB32 image; false when encoding fails.
bool encodePNG(const std::uint8_t* data, int width, int height, int stride, std::vector<std::uint8_t>& png);

} // namespace VSTGUI
