/*
 * Turns images handed to the preview into a private packed copy, then into an on-screen bitmap of
 * 8-bit components, and computes the scale that fits an image into an area. copy_preview_image
 * fills a buffer the target owns, and make_preview_bitmap converts each row into the byte order
 * the bitmap's pixel access reports. Both take an optional row_workers that runs a row function
 * over bands of rows; without one, the same function runs once over all rows. Float ARGB rows go
 * through convert_float_row, which uses SSE2 for the B, G, R, A layout.
 */
#include "editor/preview_image.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "theme/pixel_simd.h"

namespace vx1 {

using namespace VSTGUI;

// Fits along the longer side first and switches to the other side when that overflows: 400x200
// into 300x100 gives 300/400 = 0.75, but 0.75*200 = 150 exceeds 100, so the result is 100/200 =
// 0.5.
double fit_scale(double w, double h, double vw, double vh) noexcept
{
    double s;
    if (w > h) {
        s = vw / w;
        if (vh < s * h)
            s = vh / h;
    } else {
        s = vh / h;
        if (vw < s * w)
            s = vw / w;
    }
    return s;
}

namespace {

std::uint64_t row_bytes_for(image_format format, std::uint64_t width)
{
    return width * image_pixel_size(format);
}

// Frees only a buffer the image owns in a known format; either way the pointer is cleared and
// ownership dropped, so a second release does nothing.
void release(image& img)
{
    if (img.owns_data && image_pixel_size(img.format) != 0)
        delete[] img.data;
    img.data = nullptr;
    img.owns_data = false;
}

} // namespace

bool copy_preview_image(image& target, const image& source, row_workers* workers)
{
    target.bottom_up = source.bottom_up;
    const std::uint64_t row_bytes = row_bytes_for(source.format, source.width);
    // A fresh buffer is needed when the target does not own its memory, shares the source's
    // buffer, or differs in size or format; otherwise the target's own buffer is overwritten in
    // place.
    const bool new_buffer = !target.owns_data || target.data == source.data || target.width != source.width ||
                            target.height != source.height || target.format != source.format;
    std::uint8_t* buffer = target.data;
    if (new_buffer) {
        buffer = nullptr;
        // Zero width or height, null source data, or a size that would overflow size_t gives no
        // buffer; the () zero-fills the new bytes.
        if (row_bytes != 0 && source.height != 0 && source.data != nullptr &&
            row_bytes <= SIZE_MAX / source.height)
            buffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(row_bytes * source.height)]();
        if (buffer == nullptr) {
            release(target);
            target.width = target.height = target.row_bytes = 0;
            target.format = image_format::none;
            return false;
        }
    }
    // Rows keep their order: both images carry the same bottom-up flag.
    const std::uint64_t copy_bytes = std::min(row_bytes, source.row_bytes);
    const auto copy_rows = [&](std::uint64_t first_row, std::uint64_t end_row) {
        for (std::uint64_t i = first_row; i < end_row; ++i)
            std::memcpy(buffer + i * row_bytes, source.data + i * source.row_bytes,
                        static_cast<std::size_t>(copy_bytes));
    };
    if (workers)
        workers->run(source.height, copy_rows);
    else
        copy_rows(0, source.height);
    // The old buffer is released only after the copy, because it may be the very memory the source
    // was read from.
    if (new_buffer) {
        release(target);
        target.data = buffer;
        target.owns_data = true;
    }
    target.width = source.width;
    target.height = source.height;
    target.row_bytes = row_bytes;
    target.format = source.format;
    return true;
}

namespace {

// NaN fails both tests and gives 0, as in the SSE2 form.
inline std::uint8_t from_float(float v)
{
    // For example 0.5 scales to 127.5 and truncates to 127; 1.2 clamps to 255 and -0.1 to 0.
    float scaled = v * 255.f;
    scaled = scaled > 0.f ? scaled : 0.f;
    scaled = scaled < 255.f ? scaled : 255.f;
    return static_cast<std::uint8_t>(static_cast<int>(scaled));
}

} // namespace

void convert_float_row_portable(const std::uint8_t* row, std::uint64_t width, const int at[4], std::uint8_t* out)
{
    // Each source pixel is four floats, A, R, G, B, copied out with memcpy so the row needs no
    // float alignment; at[] decides where each lands in the output pixel.
    for (std::uint64_t x = 0; x < width; ++x, row += 16, out += 4) {
        float c[4];
        std::memcpy(c, row, 16);
        out[at[0]] = from_float(c[0]);
        out[at[1]] = from_float(c[1]);
        out[at[2]] = from_float(c[2]);
        out[at[3]] = from_float(c[3]);
    }
}

void convert_float_row(const std::uint8_t* row, std::uint64_t width, const int at[4], std::uint8_t* out)
{
#if HUEDIAL_HAVE_SSE2
    if (at[0] == 3 && at[1] == 2 && at[2] == 1 && at[3] == 0) {
        // B, G, R, A in memory (the bitmaps' order on little-endian
        // machines): each pixel's four floats reversed, scaled and clamped
        // in the order of from_float (max against 0 first, which turns NaN
        // into 0), truncated, and four pixels packed into 16 bytes.
        const __m128 scale = _mm_set1_ps(255.f);
        const __m128 zero = _mm_setzero_ps();
        const __m128 top = _mm_set1_ps(255.f);
        const auto bytes_of = [&](const std::uint8_t* p) {
            __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(p));
            // Reverses the four lanes so A, R, G, B become B, G, R, A, the output byte order.
            v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
            v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(v, scale), zero), top);
            return _mm_cvttps_epi32(v);
        };
        std::uint64_t x = 0;
        for (; x + 4 <= width; x += 4, row += 64, out += 16) {
            // Values are already within 0..255, so neither the signed 32-to-16 pack nor the
            // unsigned 16-to-8 pack saturates; low holds pixels 0 and 1, high pixels 2 and 3,
            // giving 16 bytes in pixel order.
            const __m128i low = _mm_packs_epi32(bytes_of(row), bytes_of(row + 16));
            const __m128i high = _mm_packs_epi32(bytes_of(row + 32), bytes_of(row + 48));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
        }
        // The up to three leftover pixels go through the portable loop from the advanced pointers:
        // a width of 10 takes two vector steps for 8 pixels, then 2 portable ones.
        convert_float_row_portable(row, width - x, at, out);
        return;
    }
#endif
    convert_float_row_portable(row, width, at, out);
}

namespace {

std::uint8_t from_16(std::uint16_t v, bool host_scale)
{
    // The host's 16-bit pixels run to 32768.
    const int byte = host_scale ? static_cast<int>(v * (255.f / 32768.f)) : static_cast<int>(v * (1.f / 256.f));
    return static_cast<std::uint8_t>(byte > 255 ? 255 : byte);
}

// The four components of pixel x of a row as A, R, G, B bytes.
void read_pixel(const std::uint8_t* row, std::uint64_t x, image_format format, std::uint8_t argb[4])
{
    switch (format) {
    case image_format::argb8:
        std::memcpy(argb, row + x * 4, 4);
        return;
    case image_format::rgba8: {
        const std::uint8_t* p = row + x * 4;
        argb[0] = p[3], argb[1] = p[0], argb[2] = p[1], argb[3] = p[2];
        return;
    }
    case image_format::argb16:
    case image_format::argb16_host:
    case image_format::rgba16: {
        std::uint16_t c[4];
        std::memcpy(c, row + x * 8, 8);
        const bool host = format == image_format::argb16_host;
        // Maps A, R, G, B to source slots: rgba16 stores R, G, B, A, so A comes from slot 3, while
        // the ARGB formats read straight through.
        const int order[4] = {format == image_format::rgba16 ? 3 : 0, format == image_format::rgba16 ? 0 : 1,
                              format == image_format::rgba16 ? 1 : 2, format == image_format::rgba16 ? 2 : 3};
        for (int i = 0; i < 4; ++i)
            argb[i] = from_16(c[order[i]], host);
        return;
    }
    case image_format::argb_float:
    case image_format::rgba_float: {
        float c[4];
        std::memcpy(c, row + x * 16, 16);
        const bool rgba = format == image_format::rgba_float;
        argb[0] = from_float(c[rgba ? 3 : 0]);
        argb[1] = from_float(c[rgba ? 0 : 1]);
        argb[2] = from_float(c[rgba ? 1 : 2]);
        argb[3] = from_float(c[rgba ? 2 : 3]);
        return;
    }
    default:
        argb[0] = argb[1] = argb[2] = argb[3] = 0;
    }
}

} // namespace

SharedPointer<CBitmap> make_preview_bitmap(const image& source, row_workers* workers, CBitmap* reuse)
{
    // Empty images, null data, formats with no pixel size and images over 32768 on a side give no
    // bitmap.
    if (source.data == nullptr || source.width == 0 || source.height == 0 || image_pixel_size(source.format) == 0 ||
        source.width > 32768 || source.height > 32768)
        return nullptr;
    const CPoint size(static_cast<CCoord>(source.width), static_cast<CCoord>(source.height));
    SharedPointer<CBitmap> bitmap;
    // A reused bitmap must already have a platform bitmap of exactly this pixel size; anything
    // else gets a new bitmap at scale 1.
    if (reuse && reuse->getPlatformBitmap() && reuse->getPlatformBitmap()->getSize() == size)
        bitmap = reuse;
    else
        bitmap = makeOwned<CBitmap>(size, 1.);
    if (!bitmap->getPlatformBitmap())
        return nullptr;
    // Premultiplied access: the bytes go in as computed.
    const SharedPointer<CBitmapPixelAccess> access = CBitmapPixelAccess::create(bitmap, true);
    if (!access)
        return nullptr;
    // Positions of A, R, G, B within a pixel's four bytes.
    int at[4];
    switch (access->getPixelFormat()) {
    case CBitmapPixelAccess::PixelFormat::kARGB: at[0] = 0, at[1] = 1, at[2] = 2, at[3] = 3; break;
    case CBitmapPixelAccess::PixelFormat::kRGBA: at[0] = 3, at[1] = 0, at[2] = 1, at[3] = 2; break;
    case CBitmapPixelAccess::PixelFormat::kABGR: at[0] = 0, at[1] = 3, at[2] = 2, at[3] = 1; break;
    default: at[0] = 3, at[1] = 2, at[2] = 1, at[3] = 0; break; // BGRA
    }
    std::uint8_t* target = access->getAddress();
    const std::uint32_t target_row_bytes = access->getBytesPerRow();
    const auto convert_rows = [&](std::uint64_t first_row, std::uint64_t end_row) {
        for (std::uint64_t i = first_row; i < end_row; ++i) {
            const std::uint8_t* row = source.row(i);
            // The target's stride comes from the pixel access and may exceed four bytes times the
            // width.
            std::uint8_t* out = target + i * target_row_bytes;
            // Only argb_float takes the row converter and its SSE2 path; every other format,
            // rgba_float included, goes pixel by pixel through read_pixel.
            if (source.format == image_format::argb_float) {
                convert_float_row(row, source.width, at, out);
                continue;
            }
            std::uint8_t argb[4];
            for (std::uint64_t x = 0; x < source.width; ++x, out += 4) {
                read_pixel(row, x, source.format, argb);
                out[at[0]] = argb[0], out[at[1]] = argb[1], out[at[2]] = argb[2], out[at[3]] = argb[3];
            }
        }
    };
    if (workers)
        workers->run(source.height, convert_rows);
    else
        convert_rows(0, source.height);
    return bitmap;
}

} // namespace vx1
