#include "engine/render/BoxBlur.h"

#include <algorithm>
#include <cmath>

namespace vdn::render {

namespace {

// Flash Player caps a blur at 255 pixels; the cap also bounds the work a
// movie can ask for.
constexpr double maximumBlur = 255;
constexpr int maximumPasses = 15;

struct Box {
    int full = 0;       // pixels each side counted whole
    double edge = 0;    // weight of the next pixel out on each side
    double size = 1;    // the sum of the weights
};

Box boxOf(double size)
{
    size = std::min(size, maximumBlur);
    const double half = (size - 1) / 2;
    const int full = static_cast<int>(std::floor(half));
    return {full, half - full, size};
}

// One pass of the box along a line of `count` values `stride` apart. The
// line's ends are empty beyond the picture.
void blurLine(float* line, int count, std::ptrdiff_t stride, const Box& box, std::vector<double>& sums)
{
    sums.assign(std::size_t(count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
        sums[std::size_t(i) + 1] = sums[std::size_t(i)] + line[i * stride];
    const auto sumTo = [&](int end) { return sums[std::size_t(std::clamp(end, 0, count))]; };
    const auto value = [&](int i) { return i < 0 || i >= count ? 0.0 : double(sums[std::size_t(i) + 1] - sums[std::size_t(i)]); };
    for (int i = 0; i < count; ++i) {
        double total = sumTo(i + box.full + 1) - sumTo(i - box.full);
        if (box.edge > 0)
            total += box.edge * (value(i - box.full - 1) + value(i + box.full + 1));
        line[i * stride] = static_cast<float>(total / box.size);
    }
}

} // namespace

int blurReach(double size, int passes)
{
    if (size <= 1)
        return 0;
    const Box box = boxOf(size);
    return (box.full + (box.edge > 0 ? 1 : 0)) * std::clamp(passes, 0, maximumPasses);
}

void boxBlur(Plane& plane, double sizeX, double sizeY, int passes)
{
    passes = std::clamp(passes, 0, maximumPasses);
    std::vector<double> sums;
    const std::ptrdiff_t width = plane.width;
    for (int pass = 0; pass < passes; ++pass) {
        if (sizeX > 1) {
            const Box box = boxOf(sizeX);
            for (int y = 0; y < plane.height; ++y)
                blurLine(plane.values.data() + y * width, plane.width, 1, box, sums);
        }
        if (sizeY > 1) {
            const Box box = boxOf(sizeY);
            for (int x = 0; x < plane.width; ++x)
                blurLine(plane.values.data() + x, plane.height, width, box, sums);
        }
    }
}

} // namespace vdn::render
