#pragma once

#include "engine/core/BitmapBuffer.h"
#include "engine/core/BitmapObject.h"
#include "engine/render/ColorMatrix.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace vdn::render {

// A script's pixels as a premultiplied picture (opaque ones with full alpha).
[[nodiscard]] QImage imageOfPixels(const core::BitmapBuffer& pixels);

// Draws a bitmap object: a pixel over 20 of its twips, mapped by
// `transform` (its twips to the device) and coloured by `color`.
// characterImage is the decoded picture of a timeline's bitmap character
// (coloured already); a script's pixels are taken from the object.
// smoothing: the quality allows it; the object must ask for it too.
void drawBitmapObject(QPainter& painter, const core::BitmapObject& object, const QTransform& transform,
                      const ColorMatrix& color, const QImage& characterImage, bool smoothing);

// The object's box in the device pixels of `transform`.
[[nodiscard]] QRectF bitmapObjectBounds(const core::BitmapObject& object, const QTransform& transform);

} // namespace vdn::render
