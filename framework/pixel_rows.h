#pragma once
// Copies of rectangular blocks of 8-bit pixels into ARGB order, as 8-bit
// pixels or widened to 16 bits (x 128 or x 256, no rounding). Strides are in
// bytes for the source and in destination channel values for the destination.
// A fractional size covers the next whole pixel; a size of 0 or less copies
// nothing. Source and destination must not overlap.
#include <cstddef>
#include <cstdint>

namespace vx1 {

// Width then height, in pixels.
struct tSizeD {
    double width = 0.0;
    double height = 0.0;
};

void rgba8_to_argb8(std::uint8_t* destination, const std::uint8_t* source,
                     std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void rgba8_to_argb16_x128(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void rgba8_to_argb16_x256(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);

void bgra8_to_argb8(std::uint8_t* destination, const std::uint8_t* source,
                     std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void bgra8_to_argb16_x128(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void bgra8_to_argb16_x256(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);

void argb8_to_argb8(std::uint8_t* destination, const std::uint8_t* source,
                     std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void argb8_to_argb16_x128(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void argb8_to_argb16_x256(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);

void abgr8_to_argb8(std::uint8_t* destination, const std::uint8_t* source,
                     std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void abgr8_to_argb16_x128(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);
void abgr8_to_argb16_x256(std::uint16_t* destination, const std::uint8_t* source,
                          std::ptrdiff_t destination_stride, std::ptrdiff_t source_stride, const tSizeD& size);

} // namespace vx1
