/*
 * An RGBA colour of four 8-bit channels, a factory and named constants.
 */
#pragma once
#include <cstdint>

namespace VSTGUI {

// Built with no arguments it is opaque black (0, 0, 0, 255).
struct CColor {
    constexpr CColor(std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0, std::uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a)
    {
    }
    // All four channels count, so kTransparentCColor and kWhiteCColor differ only in alpha.
    constexpr bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }

    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

constexpr CColor MakeCColor(std::uint8_t r = 0, std::uint8_t g = 0, std::uint8_t b = 0,
                            std::uint8_t a = 255)
{
    return CColor(r, g, b, a);
}

// Fully transparent, with its colour channels set to white.
constexpr CColor kTransparentCColor{255, 255, 255, 0};
constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};
// Mid grey uses 127 on each colour channel.
constexpr CColor kGreyCColor{127, 127, 127, 255};
constexpr CColor kRedCColor{255, 0, 0, 255};
constexpr CColor kGreenCColor{0, 255, 0, 255};
constexpr CColor kBlueCColor{0, 0, 255, 255};
constexpr CColor kYellowCColor{255, 255, 0, 255};
constexpr CColor kCyanCColor{0, 255, 255, 255};
constexpr CColor kMagentaCColor{255, 0, 255, 255};

} // namespace VSTGUI
