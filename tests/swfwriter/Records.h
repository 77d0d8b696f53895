#pragma once

#include "engine/swf/Color.h"
#include "engine/swf/ColorTransform.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/Rect.h"
#include "tests/swfwriter/BitWriter.h"

namespace vdn::swfwriter {

// Basic records, written from the reader's own record types so a test can
// compare what it wrote with what was read.
void writeRect(BitWriter& out, const swf::Rect& rect);
void writeRgb(BitWriter& out, const swf::Rgb& color);
void writeRgba(BitWriter& out, const swf::Rgba& color);
void writeMatrix(BitWriter& out, const swf::Matrix& matrix);
void writeColorTransform(BitWriter& out, const swf::ColorTransform& transform, swf::ColorTransformAlpha alpha);

// A rectangle in pixels, from (0, 0).
[[nodiscard]] swf::Rect pixelRect(int width, int height);

} // namespace vdn::swfwriter
