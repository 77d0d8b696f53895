#include "engine/swf/ColorTransform.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

ColorTransform readColorTransform(Reader& reader, ColorTransformAlpha alpha)
{
    reader.alignToByte();
    ColorTransform transform;
    const bool hasAdd = reader.readFlag();
    const bool hasMultiply = reader.readFlag();
    const unsigned bits = reader.readUB(4);
    // A 4-bit width keeps every term within 16 bits.
    const auto term = [&] { return static_cast<std::int16_t>(reader.readSB(bits)); };
    if (hasMultiply) {
        transform.redMultiply = term();
        transform.greenMultiply = term();
        transform.blueMultiply = term();
        if (alpha == ColorTransformAlpha::With)
            transform.alphaMultiply = term();
    }
    if (hasAdd) {
        transform.redAdd = term();
        transform.greenAdd = term();
        transform.blueAdd = term();
        if (alpha == ColorTransformAlpha::With)
            transform.alphaAdd = term();
    }
    reader.alignToByte();
    return transform;
}

} // namespace vdn::swf
