/*
 * Copies the built-in colour chart, pixel by pixel, into an owned world at 8 or 16 bits, with
 * alpha at full scale.
 */
#include "bench/aex/bench_frame.h"

#include "hosts/render/colour_chart.h"

namespace bench_aex {

aehost::owned_world make_frame(bool deep)
{
    aehost::rgba_image chart = aehost::make_colour_chart(std::uint32_t(frame_width), std::uint32_t(frame_height));
    aehost::owned_world w(frame_width, frame_height, deep);
    for (A_long y = 0; y < frame_height; ++y)
        for (A_long x = 0; x < frame_width; ++x) {
            const std::uint8_t* c = chart.rgba8.data() + (std::size_t(y) * frame_width + x) * 4;
            // c × 128 + c / 2 maps 255 to 32640 + 127 = 32767, one level below the 16-bit alpha of
            // 32768.
            if (deep)
                *w.pixel16(x, y) = {32768, std::uint16_t(c[0] * 128 + c[0] / 2), std::uint16_t(c[1] * 128 + c[1] / 2),
                                    std::uint16_t(c[2] * 128 + c[2] / 2)};
            else
                *w.pixel8(x, y) = {255, c[0], c[1], c[2]};
        }
    return w;
}

} // namespace bench_aex
