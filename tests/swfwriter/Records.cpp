/*
 * Packs the basic SWF records into a BitWriter. The bit-packed ones first find a width that holds
 * their values, write that width, then write the values with it, so a reader knows how many bits
 * to take. They align before and after, so byte-sized fields can follow them; colours are plain
 * bytes.
 */
#include "tests/swfwriter/Records.h"

#include <algorithm>

namespace vdn::swfwriter {

void writeRect(BitWriter& out, const swf::Rect& rect)
{
    const unsigned bits = signedBitsFor({rect.xMin.value, rect.xMax.value, rect.yMin.value, rect.yMax.value});
    out.align();
    out.ub(5, bits);
    out.sb(bits, rect.xMin.value);
    out.sb(bits, rect.xMax.value);
    out.sb(bits, rect.yMin.value);
    out.sb(bits, rect.yMax.value);
    out.align();
}

void writeRgb(BitWriter& out, const swf::Rgb& color)
{
    out.u8(color.red);
    out.u8(color.green);
    out.u8(color.blue);
}

void writeRgba(BitWriter& out, const swf::Rgba& color)
{
    writeRgb(out, {color.red, color.green, color.blue});
    out.u8(color.alpha);
}

void writeMatrix(BitWriter& out, const swf::Matrix& matrix)
{
    out.align();
    // Both scales share a flag and a width, so if one differs from 1 both are written. The rotate
    // pair below works the same way around 0.
    const bool hasScale = matrix.scaleX != 1 || matrix.scaleY != 1;
    out.flag(hasScale);
    if (hasScale) {
        const unsigned bits = fixedBitsFor({matrix.scaleX, matrix.scaleY});
        out.ub(5, bits);
        out.fb(bits, matrix.scaleX);
        out.fb(bits, matrix.scaleY);
    }
    const bool hasRotate = matrix.rotateSkew0 != 0 || matrix.rotateSkew1 != 0;
    out.flag(hasRotate);
    if (hasRotate) {
        const unsigned bits = fixedBitsFor({matrix.rotateSkew0, matrix.rotateSkew1});
        out.ub(5, bits);
        out.fb(bits, matrix.rotateSkew0);
        out.fb(bits, matrix.rotateSkew1);
    }
    // Translation has no flag: its width is written even when there is none, and a width of 0 says
    // so.
    const bool noTranslate = matrix.translateX.value == 0 && matrix.translateY.value == 0;
    const unsigned bits = noTranslate ? 0 : signedBitsFor({matrix.translateX.value, matrix.translateY.value});
    out.ub(5, bits);
    out.sb(bits, matrix.translateX.value);
    out.sb(bits, matrix.translateY.value);
    out.align();
}

void writeColorTransform(BitWriter& out, const swf::ColorTransform& transform, swf::ColorTransformAlpha alpha)
{
    const bool withAlpha = alpha == swf::ColorTransformAlpha::With;
    const auto& t = transform;
    // 256 is a factor of 1.0. Without alpha, an alpha term cannot make its group present.
    const bool hasMultiply = t.redMultiply != 256 || t.greenMultiply != 256 || t.blueMultiply != 256
                             || (withAlpha && t.alphaMultiply != 256);
    const bool hasAdd = t.redAdd != 0 || t.greenAdd != 0 || t.blueAdd != 0 || (withAlpha && t.alphaAdd != 0);
    unsigned bits = 0;
    if (hasMultiply)
        bits = std::max(bits, signedBitsFor({t.redMultiply, t.greenMultiply, t.blueMultiply, t.alphaMultiply}));
    if (hasAdd)
        bits = std::max(bits, signedBitsFor({t.redAdd, t.greenAdd, t.blueAdd, t.alphaAdd}));
    // The add flag precedes the multiply flag, yet the multiply terms are written first. Both
    // groups share one width: with factors of 256 and offsets of 10, all take 10 bits.
    out.align();
    out.flag(hasAdd);
    out.flag(hasMultiply);
    out.ub(4, bits);
    const auto terms = [&](std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t alphaTerm) {
        out.sb(bits, red);
        out.sb(bits, green);
        out.sb(bits, blue);
        if (withAlpha)
            out.sb(bits, alphaTerm);
    };
    if (hasMultiply)
        terms(t.redMultiply, t.greenMultiply, t.blueMultiply, t.alphaMultiply);
    if (hasAdd)
        terms(t.redAdd, t.greenAdd, t.blueAdd, t.alphaAdd);
    out.align();
}

// 550 by 400 pixels become 11000 by 8000 twips.
swf::Rect pixelRect(int width, int height)
{
    return {{0}, {width * swf::Twips::perPixel}, {0}, {height * swf::Twips::perPixel}};
}

} // namespace vdn::swfwriter
