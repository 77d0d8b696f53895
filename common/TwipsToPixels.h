#pragma once

#include <cmath>

namespace vdn {

// Window twips to whole pixels along one axis, to the nearest pixel: how
// every window of the programs places its designed controls and sizes.
[[nodiscard]] inline int twipsToPixels(double twips, double twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

} // namespace vdn
