#include "engine/swf/Color.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

Rgb readRgb(Reader& reader)
{
    const auto bytes = reader.readBytes(3);
    return {bytes[0], bytes[1], bytes[2]};
}

Rgba readRgba(Reader& reader)
{
    const auto bytes = reader.readBytes(4);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

Rgba readRgbAsRgba(Reader& reader)
{
    const Rgb rgb = readRgb(reader);
    return {rgb.red, rgb.green, rgb.blue, 255};
}

} // namespace vdn::swf
