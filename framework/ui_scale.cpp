#include "framework/utils.h"

#include <cmath>

namespace vx1 {

namespace {
constexpr double reference_dpi = 96.0;
}

double ui_scale_from_dpi(double dpi_x, double dpi_y) noexcept
{
    const double r = (dpi_y + dpi_x) * 0.5 / reference_dpi;
    // Up to 2 the scale rounds up to the next step, above it down to a quarter.
    if (!(r > 1.0))
        return 1.0;
    if (r <= 1.25)
        return 1.25;
    if (r <= 1.5)
        return 1.5;
    if (r <= 2.0)
        return 2.0;
    return std::floor(4.0 * r) / 4.0;
}

} // namespace vx1
