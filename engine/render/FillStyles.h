#pragma once

#include "engine/render/ColorMatrix.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/ShapeStyles.h"

#include <QBrush>
#include <QPen>
#include <QTransform>

namespace vdn::render {

// The format's matrix as Qt's (row vectors: x' = m11 x + m21 y + dx).
[[nodiscard]] QTransform toQTransform(const swf::Matrix& matrix);

// The brush of a solid or gradient fill, in shape coordinates (twips), with
// the colour transform applied to its colours. Gradients span the format's
// gradient square, -16384 to 16384 on both axes, mapped by their matrix.
[[nodiscard]] QBrush solidOrGradientBrush(const swf::FillStyle& fill, const ColorMatrix& color);

} // namespace vdn::render
