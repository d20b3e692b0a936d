#pragma once
// The draw device's bitmap: pixels in memory with a scale factor (pixels per
// logical unit). The draw device (cairo/ or gdiplus/) implements it.
#include "platform/vstgui/cpoint.h"

#include <cstdint>
#include <vector>

namespace VSTGUI {

// Bitmaps larger than this are refused, decoded ones from their header
// before any pixel memory is taken (outside input is capped).
constexpr int kMaxBitmapSide = 16384;
constexpr std::int64_t kMaxBitmapPixels = std::int64_t(64) << 20;

class IPlatformBitmap;
using PlatformBitmapPtr = SharedPointer<IPlatformBitmap>;

// Locked pixels: rows of four bytes per pixel in getPixelFormat() order.
class IPlatformBitmapPixelAccess : public ReferenceCounted {
public:
    enum PixelFormat { kARGB, kRGBA, kABGR, kBGRA };
    virtual std::uint8_t* getAddress() const = 0;
    virtual std::uint32_t getBytesPerRow() const = 0;
    virtual PixelFormat getPixelFormat() const = 0;
};

class IPlatformBitmap : public ReferenceCounted {
public:
    // An empty (transparent) bitmap of size pixels; a zero size gives null.
    static PlatformBitmapPtr create(CPoint* size = nullptr);
    // Decoded PNG bytes; null when they are no PNG the decoder reads.
    static PlatformBitmapPtr createFromMemory(const void* ptr, std::uint32_t memSize);
    // A PNG resource of the module (vx1::get_utils()->load_resource_data); null when missing.
    static PlatformBitmapPtr createFromResource(UTF8StringPtr name);

    virtual const CPoint& getSize() const = 0; // pixels
    // alphaPremultiplied false converts to straight alpha and back on unlock.
    virtual SharedPointer<IPlatformBitmapPixelAccess> lockPixels(bool alphaPremultiplied) = 0;
    virtual void setScaleFactor(double factor) = 0;
    virtual double getScaleFactor() const = 0;
    // PNG bytes of the pixels; false when encoding fails.
    virtual bool createMemoryPNGRepresentation(std::vector<std::uint8_t>& png) = 0;
};

} // namespace VSTGUI
