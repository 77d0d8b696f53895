#pragma once

#include "engine/swf/Twips.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vdn::avm1 {

// How scripts read a display object's matrix: each column's length is a
// scale (1 for 100%), and _rotation is the first column's angle.
[[nodiscard]] inline double columnScale(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// _x and _y are written as whole twips; a value beyond their range is the
// lowest one, as Flash Player stores it.
[[nodiscard]] inline std::int32_t positionTwips(double pixels)
{
    const double value = std::round(pixels * swf::Twips::perPixel);
    return value >= -2147483648.0 && value <= 2147483647.0 ? static_cast<std::int32_t>(value)
                                                             : std::numeric_limits<std::int32_t>::min();
}

} // namespace vdn::avm1
