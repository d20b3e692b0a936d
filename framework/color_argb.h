#pragma once
// One pixel or one colour-table cell: four floats in the order A, R, G, B,
// nominally 0..1 (nothing enforces the range).
namespace vx1 {

struct tColorARGB {
    float a = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

constexpr tColorARGB operator+(const tColorARGB& x, const tColorARGB& y) noexcept
{
    return {x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b};
}

constexpr tColorARGB operator-(const tColorARGB& x, const tColorARGB& y) noexcept
{
    return {x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b};
}

constexpr tColorARGB operator*(const tColorARGB& x, float f) noexcept
{
    return {x.a * f, x.r * f, x.g * f, x.b * f};
}

// Float comparison: any NaN makes two colours unequal.
constexpr bool operator==(const tColorARGB& x, const tColorARGB& y) noexcept
{
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
}

constexpr bool operator!=(const tColorARGB& x, const tColorARGB& y) noexcept
{
    return !(x == y);
}

} // namespace vx1
