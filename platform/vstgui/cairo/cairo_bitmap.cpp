/*
 * Backs platform bitmaps with cairo ARGB32 image surfaces, which hold premultiplied alpha. PNG
 * bytes are first checked for chunk layout, then decoded by libpng with straight alpha directly
 * into surface memory and premultiplied in place. Encoding reverses the premultiplication into a
 * packed RGBA buffer before libpng writes it. A pixel-access object can switch the surface to
 * straight alpha while locked and back on release, then calls pixelsChanged, which empties the
 * small cache of copies that resampled keeps for drawing at reduced scale. Every surface made here
 * goes through new_surface, which enforces the size caps.
 */
#include "platform/vstgui/cairo/cairo_bitmap.h"

#include "framework/png_layout.h"
#include "framework/utils.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VSTGUI {

namespace {

// Keeps the bitmap locked for its own lifetime. The shared pointer keeps the bitmap alive for as
// long as callers hold the access object.
class CairoPixelAccess : public IPlatformBitmapPixelAccess {
public:
    CairoPixelAccess(SharedPointer<CairoBitmap> bitmap, bool premultiplied)
        : bitmap_(std::move(bitmap)), premultiplied_(premultiplied)
    {
        // Flushes cairo's pending drawing so the bytes the caller reads are current.
        cairo_surface_flush(bitmap_->surface());
        // When straight alpha is requested, the whole surface is converted in place for as long as
        // the lock is held.
        if (!premultiplied_)
            convert(false);
    }
    ~CairoPixelAccess() noexcept override
    {
        // The conversion back to premultiplied must come before mark_dirty and pixelsChanged, so
        // cairo and any later resampling see premultiplied values again.
        if (!premultiplied_)
            convert(true);
        cairo_surface_mark_dirty(bitmap_->surface());
        // The caller may have written pixels, so resampled copies made from the old pixels are
        // dropped.
        bitmap_->pixelsChanged();
    }
    std::uint8_t* getAddress() const override { return cairo_image_surface_get_data(bitmap_->surface()); }
    std::uint32_t getBytesPerRow() const override
    {
        return static_cast<std::uint32_t>(cairo_image_surface_get_stride(bitmap_->surface()));
    }
    // Native-endian 0xAARRGGBB words: B, G, R, A in memory on this machine.
    PixelFormat getPixelFormat() const override { return kBGRA; }

private:
    // Works in place on every pixel. Premultiplying 200 at alpha 128 gives (200*128+127)/255 =
    // 100, and undoing it gives (100*255+64)/128 = 199, so a round trip can lose a step. Opaque
    // pixels are left alone because both directions would leave them unchanged. Alpha 0 turns
    // colour to 0, and min caps any colour above its alpha at 255.
    void convert(bool toPremultiplied)
    {
        auto* s = bitmap_->surface();
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        std::uint8_t* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = data + std::size_t(y) * stride;
            for (int x = 0; x < w; ++x, p += 4) {
                unsigned a = p[3];
                if (a == 255)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    if (toPremultiplied)
                        p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
                    else
                        p[c] = a ? static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a)) : 0;
                }
            }
        }
    }

    SharedPointer<CairoBitmap> bitmap_;
    bool premultiplied_;
};

// Rejects non-positive sizes and anything over the caps before memory is taken. The pixel count is
// multiplied in 64 bits, so a product such as 40000*40000 cannot overflow int. cairo reports
// failure through the surface's status rather than through null, so a failed surface is destroyed
// here and null is returned.
cairo_surface_t* new_surface(int w, int h)
{
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide ||
        std::int64_t(w) * h > kMaxBitmapPixels)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace

// The size is read once from the surface, which is never replaced afterwards.
CairoBitmap::CairoBitmap(cairo_surface_t* surface)
    : surface_(surface),
      size_(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface))
{
}

CairoBitmap::~CairoBitmap() noexcept
{
    // Frees the cached resampled surfaces before the surface itself.
    pixelsChanged();
    cairo_surface_destroy(surface_);
}

void CairoBitmap::pixelsChanged()
{
    for (auto& r : resampled_)
        cairo_surface_destroy(r.surface);
    resampled_.clear();
}

// A cache hit needs a scale within 1e-9 of the request and is rotated to the front: with [0.5,
// 0.25] held, asking for 0.25 leaves [0.25, 0.5]. On a miss, each side is ceil(side*scale) with a
// minimum of 1, so 1000 px at 0.3 becomes 300 and 5 px at 0.1 becomes 1. If new_surface fails,
// null is returned and nothing is cached.
cairo_surface_t* CairoBitmap::resampled(double deviceScale)
{
    for (std::size_t i = 0; i < resampled_.size(); ++i) {
        if (std::fabs(resampled_[i].scale - deviceScale) < 1e-9) {
            // Rotating the single range [i, i+1) moves entry i to the front and keeps the others
            // in their order.
            std::rotate(resampled_.begin(), resampled_.begin() + static_cast<std::ptrdiff_t>(i),
                        resampled_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return resampled_.front().surface;
        }
    }
    const int w = std::max(1, static_cast<int>(std::ceil(size_.x * deviceScale)));
    const int h = std::max(1, static_cast<int>(std::ceil(size_.y * deviceScale)));
    cairo_surface_t* s = new_surface(w, h);
    if (!s)
        return nullptr;
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, deviceScale, deviceScale);
    cairo_set_source_surface(cr, surface_, 0, 0);
    // CAIRO_FILTER_GOOD averages over the reduced area. PAD extends the edge pixels, so the border
    // of the copy does not blend with transparency.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushes so the copy's memory is complete before it is used as a source.
    cairo_surface_flush(s);
    // At most kResampledKept copies are kept: the one used least recently, at the back, is freed
    // to make room.
    if (resampled_.size() == kResampledKept) {
        cairo_surface_destroy(resampled_.back().surface);
        resampled_.pop_back();
    }
    resampled_.insert(resampled_.begin(), Resampled{deviceScale, s});
    return s;
}

SharedPointer<IPlatformBitmapPixelAccess> CairoBitmap::lockPixels(bool alphaPremultiplied)
{
    return owned<IPlatformBitmapPixelAccess>(new CairoPixelAccess(shared(this), alphaPremultiplied));
}

// The flush makes the pixel bytes current before they are read directly.
bool CairoBitmap::createMemoryPNGRepresentation(std::vector<std::uint8_t>& png)
{
    cairo_surface_flush(surface_);
    return encodePNG(cairo_image_surface_get_data(surface_), static_cast<int>(size_.x),
                     static_cast<int>(size_.y), cairo_image_surface_get_stride(surface_), png);
}

// Reads premultiplied pixels whose bytes are B, G, R, A, so s[2] is red. Each row is read at the
// source stride, and the pixels are unpremultiplied into packed RGBA rows of width*4 bytes. libpng
// is called twice: first with a null buffer to learn the encoded size, then to write. On any
// failure png is left empty and false is returned.
bool encodePNG(const std::uint8_t* data, int width, int height, int stride, std::vector<std::uint8_t>& png)
{
    png.clear();
    if (!data || width <= 0 || height <= 0)
        return false;
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = data + std::size_t(y) * stride;
        std::uint8_t* d = rgba.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            unsigned a = s[3];
            auto un = [a](unsigned v) {
                // The same rounding as CairoPixelAccess::convert, with alpha 0 giving black.
                return static_cast<std::uint8_t>(a ? std::min(255u, (v * 255u + a / 2) / a) : 0);
            };
            d[0] = un(s[2]);
            d[1] = un(s[1]);
            d[2] = un(s[0]);
            d[3] = static_cast<std::uint8_t>(a);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return false;
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) {
        png.clear();
        return false;
    }
    // The second call stores the size it actually wrote, which can be smaller than the size
    // reserved.
    png.resize(size);
    return true;
}

PlatformBitmapPtr IPlatformBitmap::create(CPoint* size)
{
    if (!size)
        return nullptr;
    cairo_surface_t* s = new_surface(static_cast<int>(size->x), static_cast<int>(size->y));
    if (!s)
        return nullptr;
    return owned<IPlatformBitmap>(new CairoBitmap(s));
}

// Returns null for empty input, bad chunk layout, an unreadable header, oversized dimensions or a
// failed decode.
PlatformBitmapPtr IPlatformBitmap::createFromMemory(const void* ptr, std::uint32_t memSize)
{
    if (!ptr || memSize == 0)
        return nullptr;
    // libpng takes the memory a chunk claims (a text chunk of 2 GB) before it
    // reads the chunk: bytes with a chunk that runs past their end are no
    // image, so what it takes stays within the bytes given.
    if (vx1::read_png_layout(static_cast<const std::uint8_t*>(ptr), memSize).fault != vx1::png_layout_fault::none)
        return nullptr;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads only the signature and header, which fills in width and height.
    if (!png_image_begin_read_from_memory(&image, ptr, memSize))
        return nullptr;
    // Only the header has been read: refuse sizes beyond the caps before any pixel memory is taken.
    cairo_surface_t* s = nullptr;
    // Comparing as png_uint_32 before the cast to int keeps a width above INT_MAX from wrapping to
    // a negative int. new_surface then applies the full caps.
    if (image.width <= png_uint_32(kMaxBitmapSide) && image.height <= png_uint_32(kMaxBitmapSide))
        s = new_surface(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!s) {
        png_image_free(&image);
        return nullptr;
    }
    // B G R A is the byte order that CairoPixelAccess reports for this surface.
    image.format = PNG_FORMAT_BGRA; // straight alpha, B G R A bytes
    int stride = cairo_image_surface_get_stride(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    // libpng writes each row at the surface's stride, straight into the surface's memory.
    if (!png_image_finish_read(&image, nullptr, data, stride, nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(s);
        return nullptr;
    }
    // cairo expects premultiplied pixels, so the straight values are premultiplied in place with
    // the same rounding as convert.
    for (png_uint_32 y = 0; y < image.height; ++y) {
        std::uint8_t* p = data + std::size_t(y) * stride;
        for (png_uint_32 x = 0; x < image.width; ++x, p += 4) {
            unsigned a = p[3];
            if (a != 255)
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((p[c] * a + 127) / 255);
        }
    }
    // The pixels were written behind cairo's back, so marking the surface dirty makes cairo reread
    // them.
    cairo_surface_mark_dirty(s);
    return owned<IPlatformBitmap>(new CairoBitmap(s));
}

// An empty name, a failed load or empty data yields null; otherwise the bytes take the same path
// as createFromMemory.
PlatformBitmapPtr IPlatformBitmap::createFromResource(UTF8StringPtr name)
{
    if (!name || !*name)
        return nullptr;
    vx1::byte_vector bytes;
    if (!vx1::get_utils()->load_resource_data(name, bytes) || bytes.empty())
        return nullptr;
    return createFromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace VSTGUI
