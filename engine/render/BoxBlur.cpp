#include "engine/render/BoxBlur.h"

#include <algorithm>
#include <cmath>

namespace vdn::render {

namespace {

// Flash Player caps a blur at 255 pixels; the cap also bounds the work a
// movie can ask for.
constexpr double maximumBlur = 255;

// Flash Player's box is the widest odd number of pixels the blur holds,
// centred on the pixel: a blur of 5 averages 5 pixels, one of 4 three and
// one of 2 none.
int radiusOf(double size)
{
    if (!(size >= 3)) // NaN included: a script may set anything
        return 0;
    return static_cast<int>(std::floor((std::min(size, maximumBlur) - 1) / 2));
}

// One pass of the box along a row of `count` values. The row's ends are
// empty beyond the picture.
void blurRow(float* line, int count, int radius, std::vector<double>& sums)
{
    sums.assign(std::size_t(count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
        sums[std::size_t(i) + 1] = sums[std::size_t(i)] + line[i];
    const auto sumTo = [&](int end) { return sums[std::size_t(std::clamp(end, 0, count))]; };
    const double width = 2 * radius + 1;
    for (int i = 0; i < count; ++i)
        line[i] = static_cast<float>((sumTo(i + radius + 1) - sumTo(i - radius)) / width);
}

// The box down the columns, all columns at once row by row, which keeps to
// the picture's memory order.
void blurColumns(Plane& plane, int radius, std::vector<double>& sums, std::vector<float>& result)
{
    const std::size_t width = std::size_t(plane.width);
    const auto row = [&](int y) { return plane.values.data() + std::size_t(y) * width; };
    sums.assign(width, 0.0);
    result.resize(plane.values.size());
    for (int y = 0; y < std::min(radius, plane.height); ++y)
        for (std::size_t x = 0; x < width; ++x)
            sums[x] += row(y)[x];
    const double boxWidth = 2 * radius + 1;
    for (int y = 0; y < plane.height; ++y) {
        if (y + radius < plane.height) {
            const float* entering = row(y + radius);
            for (std::size_t x = 0; x < width; ++x)
                sums[x] += entering[x];
        }
        float* out = result.data() + std::size_t(y) * width;
        for (std::size_t x = 0; x < width; ++x)
            out[x] = static_cast<float>(sums[x] / boxWidth);
        if (y - radius >= 0) {
            const float* leaving = row(y - radius);
            for (std::size_t x = 0; x < width; ++x)
                sums[x] -= leaving[x];
        }
    }
    plane.values.swap(result);
}

} // namespace

int blurReach(double size, int passes)
{
    return radiusOf(size) * std::clamp(passes, 0, MaximumBlurPasses);
}

void boxBlur(Plane& plane, double sizeX, double sizeY, int passes)
{
    passes = std::clamp(passes, 0, MaximumBlurPasses);
    const int radiusX = radiusOf(sizeX);
    const int radiusY = radiusOf(sizeY);
    std::vector<double> sums;
    std::vector<float> result;
    const std::ptrdiff_t width = plane.width;
    for (int pass = 0; pass < passes; ++pass) {
        if (radiusX > 0) {
            for (int y = 0; y < plane.height; ++y)
                blurRow(plane.values.data() + y * width, plane.width, radiusX, sums);
        }
        if (radiusY > 0)
            blurColumns(plane, radiusY, sums, result);
    }
}

} // namespace vdn::render
