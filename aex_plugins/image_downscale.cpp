/*
 * Box-filters any supported pixel layout into a float ARGB image that keeps the source's aspect
 * ratio. read_pixel decodes one source pixel into float A, R, G, B according to its format.
 * downscale_from sizes the target, averages each target pixel's block of source pixels, and clamps
 * the mean into the range 0 to 1.
 */
#include "aex_plugins/image_downscale.h"

#include "framework/color_argb.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx1 {
namespace {

constexpr std::size_t float_argb_size = sizeof(tColorARGB);
constexpr float byte_scale = 1.0f / 255.0f;
// 16-bit values are divided by 32767, so a full-scale 32768 reads slightly above 1 until clamp01
// brings it back.
constexpr float word_scale = 1.0f / 32767.0f;

template <typename channel_t>
channel_t read_channel(const std::uint8_t* p, int i)
{
    channel_t v;
    std::memcpy(&v, p + i * sizeof(channel_t), sizeof v);
    return v;
}

// One source pixel as float A, R, G, B.
tColorARGB read_pixel(const std::uint8_t* p, image_format format)
{
    switch (format) {
    case image_format::argb8:
        return {p[0] * byte_scale, p[1] * byte_scale, p[2] * byte_scale, p[3] * byte_scale};
    case image_format::rgba8:
        // The rgba layouts keep alpha last, so it is moved to the front here.
        return {p[3] * byte_scale, p[0] * byte_scale, p[1] * byte_scale, p[2] * byte_scale};
    case image_format::argb16:
    case image_format::argb16_host: {
        auto c = [&](int i) { return float(read_channel<std::uint16_t>(p, i)) * word_scale; };
        return {c(0), c(1), c(2), c(3)};
    }
    case image_format::rgba16: {
        auto c = [&](int i) { return float(read_channel<std::uint16_t>(p, i)) * word_scale; };
        return {c(3), c(0), c(1), c(2)};
    }
    case image_format::argb_float: {
        auto c = [&](int i) { return read_channel<float>(p, i); };
        return {c(0), c(1), c(2), c(3)};
    }
    case image_format::rgba_float: {
        auto c = [&](int i) { return read_channel<float>(p, i); };
        return {c(3), c(0), c(1), c(2)};
    }
    default:
        return {};
    }
}

// A NaN fails v > 0 and so becomes 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

} // namespace

void downscale_from(image& target, const image& source, std::uint64_t limit)
{
    // Owned pixels are freed first; the target never keeps its old buffer, even when the new size
    // is zero.
    if (target.owns_data)
        delete[] target.data;
    target.data = nullptr;
    target.owns_data = false;

    std::uint64_t width = 0, height = 0;
    if (source.width != 0 && source.height != 0) {
        float a = float(source.width) / float(source.height);
        // The longer edge is capped at limit and the other edge follows the aspect ratio,
        // truncated. For example, 2000 × 1000 with limit 1000 gives a = 2, width 1000 and height
        // 500. A very thin source can truncate its short edge to 0, which leaves the result empty.
        if (source.width > source.height) {
            width = std::min(limit, source.width);
            height = std::uint64_t(float(width) / a);
        } else {
            height = std::min(limit, source.height);
            width = std::uint64_t(float(height) * a);
        }
    }
    target.width = width;
    target.height = height;
    target.bottom_up = source.bottom_up;
    target.format = image_format::argb_float;
    target.row_bytes = width * float_argb_size;
    // At least one byte is allocated, so data is never null. The buffer is zero-filled, so any
    // pixel that receives no samples stays transparent black.
    target.data = new std::uint8_t[std::max<std::uint64_t>(width * height * float_argb_size, 1)]();
    target.owns_data = true;
    std::size_t pixel_size = image_pixel_size(source.format);
    if (width == 0 || height == 0 || !source.data || pixel_size == 0)
        return;

    // The scale factors are at least 1, so the target never samples finer than the source; a limit
    // above the source size keeps that size, with one source pixel per target pixel.
    float sx = std::max(1.0f, float(source.width) / float(width));
    float sy = std::max(1.0f, float(source.height) / float(height));
    for (std::uint64_t i = 0; i < height; ++i) {
        std::uint64_t r0 = std::uint64_t(float(i) * sy);
        // Target row i covers source rows [i·sy, (i+1)·sy), clipped to the image; with sy 2, row 3
        // averages source rows 6 and 7.
        std::uint64_t r1 = std::min(std::uint64_t(float(i + 1) * sy), source.height);
        auto* out = reinterpret_cast<tColorARGB*>(target.row(i));
        for (std::uint64_t j = 0; j < width; ++j) {
            std::uint64_t c0 = std::uint64_t(float(j) * sx);
            std::uint64_t c1 = std::min(std::uint64_t(float(j + 1) * sx), source.width);
            tColorARGB sum;
            std::uint64_t n = 0;
            for (std::uint64_t r = r0; r < r1; ++r) {
                const std::uint8_t* row = source.row(r);
                for (std::uint64_t c = c0; c < c1; ++c, ++n)
                    sum = sum + read_pixel(row + c * pixel_size, source.format);
            }
            // Rounding can produce an empty block; that pixel keeps its zeros instead of dividing
            // by zero.
            if (n == 0)
                continue;
            float k = float(n);
            out[j] = {clamp01(sum.a / k), clamp01(sum.r / k), clamp01(sum.g / k), clamp01(sum.b / k)};
        }
    }
}

} // namespace vx1
