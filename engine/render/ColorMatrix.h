#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/ColorTransform.h"

#include <QColor>
#include <QImage>

#include <array>

namespace vdn::render {

// A colour transform as it applies to what is drawn: channel * multiply +
// add, multiply 1.0 for unchanged, add in 0..255 units. Nested clips compose
// their transforms without clamping in between; the result is clamped once,
// where it meets a colour.
struct ColorMatrix {
    std::array<double, 4> multiply{1, 1, 1, 1}; // red, green, blue, alpha
    std::array<double, 4> add{0, 0, 0, 0};

    [[nodiscard]] static ColorMatrix of(const swf::ColorTransform& transform);
    // This transform applied after `inner`, the transform of a child.
    [[nodiscard]] ColorMatrix after(const ColorMatrix& inner) const;
    [[nodiscard]] bool isIdentity() const;
    [[nodiscard]] QColor apply(const swf::Rgba& color) const;
    // Each pixel of a premultiplied image, taken back to straight alpha,
    // transformed and premultiplied again.
    [[nodiscard]] QImage apply(const QImage& image) const;

    bool operator==(const ColorMatrix&) const = default;
};

} // namespace vdn::render
