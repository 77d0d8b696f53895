#include "engine/render/ColorMatrix.h"

#include <algorithm>
#include <cmath>

namespace vdn::render {

namespace {

// The transformed channel is kept in fractions and rounded to the nearest
// level once, where it meets a colour: _alpha 30 (multiply 76/256) leaves
// 76 of 255, where cutting the fraction off would leave 75.
int clampChannel(double value)
{
    return std::clamp(static_cast<int>(std::lround(std::clamp(value, -1.0, 256.0))), 0, 255);
}

} // namespace

ColorMatrix ColorMatrix::of(const swf::ColorTransform& t)
{
    return {{t.redMultiply / 256.0, t.greenMultiply / 256.0, t.blueMultiply / 256.0, t.alphaMultiply / 256.0},
            {double(t.redAdd), double(t.greenAdd), double(t.blueAdd), double(t.alphaAdd)}};
}

ColorMatrix ColorMatrix::after(const ColorMatrix& inner) const
{
    ColorMatrix result;
    for (std::size_t i = 0; i < 4; ++i) {
        result.multiply[i] = inner.multiply[i] * multiply[i];
        result.add[i] = inner.add[i] * multiply[i] + add[i];
    }
    return result;
}

bool ColorMatrix::isIdentity() const { return *this == ColorMatrix{}; }

QColor ColorMatrix::apply(const swf::Rgba& color) const
{
    return QColor(clampChannel(color.red * multiply[0] + add[0]), clampChannel(color.green * multiply[1] + add[1]),
                  clampChannel(color.blue * multiply[2] + add[2]), clampChannel(color.alpha * multiply[3] + add[3]));
}

QImage ColorMatrix::apply(const QImage& image) const
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(clampChannel(qRed(pixel) * multiply[0] + add[0]),
                            clampChannel(qGreen(pixel) * multiply[1] + add[1]),
                            clampChannel(qBlue(pixel) * multiply[2] + add[2]),
                            clampChannel(qAlpha(pixel) * multiply[3] + add[3]));
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace vdn::render
