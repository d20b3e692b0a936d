/*
 * Declares bitmaps and what builds them: a resource description naming a resource by id or by
 * string, a CBitmap sharing a platform bitmap, the nine-part inset description and bitmap, and
 * pixel access. Drawing goes from CBitmap::draw to the context's drawBitmap, which the nine-part
 * bitmap replaces with per-cell drawing. Pixel access can only be made through its create
 * function.
 */
#pragma once
// Bitmaps: from the module's PNG resources, from PNG bytes, or empty to draw
// into; nine-part tiled bitmaps; pixel access.
#include "platform/vstgui/cdrawcontext.h"
#include "platform/vstgui/platform/iplatformbitmap.h"

#include <string>

namespace VSTGUI {

// Tags a resource as an id or a name; type says which of the two fields holds it.
class CResourceDescription {
public:
    enum Type : std::uint32_t { kIntegerType, kStringType, kUnknownType };
    CResourceDescription() = default;
    // Implicit, so a plain integer converts to an id description.
    CResourceDescription(std::int32_t id) : type(kIntegerType), id_(id) {}
    // A null name gives the unknown type with an empty string, so name() never returns null.
    CResourceDescription(UTF8StringPtr name) : type(name ? kStringType : kUnknownType), name_(name ? name : "") {}
    // Always the string type, even for an empty name.
    CResourceDescription(const std::string& name) : type(kStringType), name_(name) {}

    // A public field, so it can be changed without changing the id or the name.
    Type type = kUnknownType;
    UTF8StringPtr name() const { return name_.c_str(); }
    std::int32_t id() const { return id_; }

private:
    std::int32_t id_ = 0;
    std::string name_;
};

class CBitmap : public CBaseObject {
public:
    // Loads the named PNG resource at scale factor 1; a missing resource
    // gives a bitmap without platform bitmap that draws nothing.
    explicit CBitmap(const CResourceDescription& desc);
    // Passed straight to the platform as the pixel size; the scale factor is not set here.
    CBitmap(CCoord width, CCoord height);
    // The size is logical and is scaled into pixels; see the constructor for the rounding.
    CBitmap(CPoint size, double scaleFactor);
    explicit CBitmap(const PlatformBitmapPtr& platformBitmap);
    ~CBitmap() noexcept override;

    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                      float alpha = 1.f);

    // Logical size: pixels divided by the scale factor.
    CCoord getWidth() const;
    CCoord getHeight() const;
    CPoint getSize() const { return {getWidth(), getHeight()}; }

    // True only when a platform bitmap exists, which a failed load or an integer id leaves unset.
    bool isLoaded() const { return platform_bitmap_ != nullptr; }
    const CResourceDescription& getResourceDescription() const { return resource_; }
    IPlatformBitmap* getPlatformBitmap() const { return platform_bitmap_; }
    // Replaces only the pixels; the resource description stays as it was.
    void setPlatformBitmap(const PlatformBitmapPtr& bitmap) { platform_bitmap_ = bitmap; }

protected:
    CBitmap();

private:
    CResourceDescription resource_;
    PlatformBitmapPtr platform_bitmap_;
};

// Insets from each edge, in logical units, that cut a rectangle into nine cells.
struct CNinePartTiledDescription {
    // Row-major order; calcRects writes cell row*3+col, so the order must stay as it is.
    enum Part {
        kPartTopLeft, kPartTop, kPartTopRight,
        kPartLeft, kPartCenter, kPartRight,
        kPartBottomLeft, kPartBottom, kPartBottomRight,
        kPartCount
    };
    CCoord left = 0, top = 0, right = 0, bottom = 0;

    CNinePartTiledDescription() = default;
    CNinePartTiledDescription(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // rects must hold kPartCount entries.
    void calcRects(const CRect& bitmapBounds, CRect rects[kPartCount]) const;
};

// Corners drawn as they are, edges and centre tiled to fill the rectangle.
class CNinePartTiledBitmap : public CBitmap {
public:
    CNinePartTiledBitmap(const CResourceDescription& desc, const CNinePartTiledDescription& offsets);
    CNinePartTiledBitmap(const PlatformBitmapPtr& platformBitmap, const CNinePartTiledDescription& offsets);
    ~CNinePartTiledBitmap() noexcept override;

    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
              float alpha = 1.f) override;
    void setPartOffsets(const CNinePartTiledDescription& offsets) { offsets_ = offsets; }
    const CNinePartTiledDescription& getPartOffsets() const { return offsets_; }

private:
    CNinePartTiledDescription offsets_;
};

// Direct access to a bitmap's pixels; changes show when the access is released.
class CBitmapPixelAccess : public ReferenceCounted {
public:
    using PixelFormat = IPlatformBitmapPixelAccess::PixelFormat;
    // Returns null for a null bitmap, a bitmap with no platform bitmap, or a failed lock.
    static SharedPointer<CBitmapPixelAccess> create(CBitmap* bitmap, bool alwaysPremultiplied = true);

    // The cursor starts at pixel (0,0), at the start of the locked memory.
    bool setPosition(std::uint32_t x, std::uint32_t y);
    void getColor(CColor& c) const;
    void setColor(const CColor& c);
    std::uint32_t getBitmapWidth() const { return width_; }
    std::uint32_t getBitmapHeight() const { return height_; }
    std::uint8_t* getAddress() const { return access_->getAddress(); }
    std::uint32_t getBytesPerRow() const { return access_->getBytesPerRow(); }
    PixelFormat getPixelFormat() const { return access_->getPixelFormat(); }

private:
    // Private, so create is the only way to get an access with a locked buffer.
    CBitmapPixelAccess() = default;
    SharedPointer<IPlatformBitmapPixelAccess> access_;
    std::uint32_t width_ = 0, height_ = 0;
    std::uint8_t* current_ = nullptr;
};

} // namespace VSTGUI
