#pragma once
// A whole PNG file fit to be a theme's wheel image: 4 x 4 pixels of one
// colour (40, 90, 160), made once with zlib so that tests need no encoder.
#include <string>

namespace huedial_test {

inline const std::string wheel_png(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04"
    "\x08\x02\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\xd0\x88\x5a\x00"
    "\x47\x0c\xc4\x71\x00\xd0\x03\x12\x21\xa1\x2c\x32\xb1\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
    "\x82",
    73);

// The same signature and header, then a text chunk that claims 2 GB of the
// few bytes that follow: a decoder that trusts the claim takes 2 GB.
inline const std::string wheel_png_claiming_2_gib =
    wheel_png.substr(0, 33) + std::string("\x7f\xff\xff\xff" "tEXt" "Comment\0a few words", 27);

} // namespace huedial_test
