#pragma once
// One pixel or one colour-table cell: four single-precision floats A, R, G, B,
// nominally in 0..1 (nothing enforces the range).

namespace vx1 {

struct tColorARGB {
    float a = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    friend tColorARGB operator+(const tColorARGB& x, const tColorARGB& y)
    {
        return {x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b};
    }
    friend tColorARGB operator-(const tColorARGB& x, const tColorARGB& y)
    {
        return {x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b};
    }
    friend tColorARGB operator*(const tColorARGB& x, float f)
    {
        return {x.a * f, x.r * f, x.g * f, x.b * f};
    }
    friend bool operator==(const tColorARGB& x, const tColorARGB& y)
    {
        return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
    }
    friend bool operator!=(const tColorARGB& x, const tColorARGB& y) { return !(x == y); }
};

// The one clamp of the colour maths. The comparisons are written so that a NaN
// value comes out as `low`.
inline float clamp(float value, float low, float high)
{
    const float raised = value > low ? value : low;
    return high < raised ? high : raised;
}

} // namespace vx1
