#include "tests/swfwriter/Records.h"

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

swf::Rect pixelRect(int width, int height)
{
    return {{0}, {width * swf::Twips::perPixel}, {0}, {height * swf::Twips::perPixel}};
}

} // namespace vdn::swfwriter
