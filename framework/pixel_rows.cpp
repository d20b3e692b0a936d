/*
 * Copies rectangles of four-channel 8-bit pixels into ARGB order through one template,
 * convert_rows. A channel_order names the source byte for each destination slot, and the Shift
 * template argument widens each byte: 0 keeps 8 bits, 7 multiplies by 128 and 8 by 256. The macro
 * stamps out the three output variants for each of the four source orders.
 */
#include "framework/pixel_rows.h"

namespace vx1 {

namespace {

// Source byte positions of the destination's A, R, G and B.
struct channel_order {
    int a, r, g, b;
};

constexpr channel_order from_rgba{3, 0, 1, 2};
// BGRA source bytes are B, G, R, A, so A is read from byte 3 and R from byte 2.
constexpr channel_order from_bgra{3, 2, 1, 0};
constexpr channel_order from_argb{0, 1, 2, 3};
constexpr channel_order from_abgr{0, 3, 2, 1};

// The size is re-read for every row and pixel and compared as doubles, so a
// fractional size covers the next whole pixel.
template <class Channel, unsigned Shift>
void convert_rows(Channel* destination, const std::uint8_t* source, std::ptrdiff_t destination_stride,
                  std::ptrdiff_t source_stride, const tSizeD& size, channel_order order)
{
    // A width of 2.5 runs j through 0, 1 and 2, copying three pixels; a size of 0 or less never
    // enters the loops.
    for (double i = 0; size.height > i; i += 1) {
        for (double j = 0; size.width > j; j += 1) {
            // Within a row both pointers step four channel values per pixel; rows move only by the
            // strides.
            const std::uint8_t* s = source + 4 * static_cast<std::ptrdiff_t>(j);
            Channel* d = destination + 4 * static_cast<std::ptrdiff_t>(j);
            // With Shift 7 a byte of 255 becomes 32640, with Shift 8 it becomes 65280; both fit in
            // uint16_t.
            d[0] = static_cast<Channel>(static_cast<unsigned>(s[order.a]) << Shift);
            d[1] = static_cast<Channel>(static_cast<unsigned>(s[order.r]) << Shift);
            d[2] = static_cast<Channel>(static_cast<unsigned>(s[order.g]) << Shift);
            d[3] = static_cast<Channel>(static_cast<unsigned>(s[order.b]) << Shift);
        }
        // source is a byte pointer and destination a Channel pointer, so each stride is counted in
        // its own unit.
        source += source_stride;
        destination += destination_stride;
    }
}

} // namespace

#define VX1_DEFINE_PIXEL_ROW_CONVERSIONS(name, order)                                                       \
    void name##8_to_argb8(std::uint8_t* destination, const std::uint8_t* source,                            \
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size) \
    {                                                                                                       \
        convert_rows<std::uint8_t, 0>(destination, source, destination_stride, source_stride, size, order);  \
    }                                                                                                       \
    void name##8_to_argb16_x128(std::uint16_t* destination, const std::uint8_t* source,                     \
                                std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride,            \
                                const tSizeD& size)                                                         \
    {                                                                                                       \
        convert_rows<std::uint16_t, 7>(destination, source, destination_stride, source_stride, size, order); \
    }                                                                                                       \
    void name##8_to_argb16_x256(std::uint16_t* destination, const std::uint8_t* source,                     \
                                std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride,            \
                                const tSizeD& size)                                                         \
    {                                                                                                       \
        convert_rows<std::uint16_t, 8>(destination, source, destination_stride, source_stride, size, order); \
    }

VX1_DEFINE_PIXEL_ROW_CONVERSIONS(rgba, from_rgba)
VX1_DEFINE_PIXEL_ROW_CONVERSIONS(bgra, from_bgra)
VX1_DEFINE_PIXEL_ROW_CONVERSIONS(argb, from_argb)
VX1_DEFINE_PIXEL_ROW_CONVERSIONS(abgr, from_abgr)

#undef VX1_DEFINE_PIXEL_ROW_CONVERSIONS

} // namespace vx1
