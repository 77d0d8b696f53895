#pragma once

#include <cstdint>

namespace vdn::swf {

class Reader;

// CXFORM / CXFORMWITHALPHA: channel' = channel * multiply / 256 + add,
// clamped to 0..255 by whoever applies it. Multiply terms are 8.8 fixed
// point (256 is 1.0). A CXFORM without alpha leaves alpha unchanged.
struct ColorTransform {
    std::int16_t redMultiply = 256;
    std::int16_t greenMultiply = 256;
    std::int16_t blueMultiply = 256;
    std::int16_t alphaMultiply = 256;
    std::int16_t redAdd = 0;
    std::int16_t greenAdd = 0;
    std::int16_t blueAdd = 0;
    std::int16_t alphaAdd = 0;

    bool operator==(const ColorTransform&) const = default;
};

enum class ColorTransformAlpha { Without, With };

// Reads a CXFORM or CXFORMWITHALPHA; byte-aligned after it.
ColorTransform readColorTransform(Reader& reader, ColorTransformAlpha alpha);

} // namespace vdn::swf
