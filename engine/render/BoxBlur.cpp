#include "engine/render/BoxBlur.h"

#include <algorithm>
#include <cmath>

namespace vdn::render {

namespace {

// Flash Player caps a blur at 255 pixels; the cap also bounds the work a
// movie can ask for.
constexpr double maximumBlur = 255;
constexpr int maximumPasses = 15;

// Flash Player's box is the widest odd number of pixels the blur holds,
// centred on the pixel: a blur of 5 averages 5 pixels, one of 4 three and
// one of 2 none.
int radiusOf(double size)
{
    if (!(size >= 3)) // NaN included: a script may set anything
        return 0;
    return static_cast<int>(std::floor((std::min(size, maximumBlur) - 1) / 2));
}

// One pass of the box along a line of `count` values `stride` apart. The
// line's ends are empty beyond the picture.
void blurLine(float* line, int count, std::ptrdiff_t stride, int radius, std::vector<double>& sums)
{
    sums.assign(std::size_t(count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
        sums[std::size_t(i) + 1] = sums[std::size_t(i)] + line[i * stride];
    const auto sumTo = [&](int end) { return sums[std::size_t(std::clamp(end, 0, count))]; };
    const double width = 2 * radius + 1;
    for (int i = 0; i < count; ++i)
        line[i * stride] = static_cast<float>((sumTo(i + radius + 1) - sumTo(i - radius)) / width);
}

} // namespace

int blurReach(double size, int passes)
{
    return radiusOf(size) * std::clamp(passes, 0, maximumPasses);
}

void boxBlur(Plane& plane, double sizeX, double sizeY, int passes)
{
    passes = std::clamp(passes, 0, maximumPasses);
    const int radiusX = radiusOf(sizeX);
    const int radiusY = radiusOf(sizeY);
    std::vector<double> sums;
    const std::ptrdiff_t width = plane.width;
    for (int pass = 0; pass < passes; ++pass) {
        if (radiusX > 0) {
            for (int y = 0; y < plane.height; ++y)
                blurLine(plane.values.data() + y * width, plane.width, 1, radiusX, sums);
        }
        if (radiusY > 0) {
            for (int x = 0; x < plane.width; ++x)
                blurLine(plane.values.data() + x, plane.height, width, radiusY, sums);
        }
    }
}

} // namespace vdn::render
