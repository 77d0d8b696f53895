#include "engine/swf/Rect.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

Rect readRect(Reader& reader)
{
    reader.alignToByte();
    const unsigned bits = reader.readUB(5);
    Rect rect;
    rect.xMin.value = reader.readSB(bits);
    rect.xMax.value = reader.readSB(bits);
    rect.yMin.value = reader.readSB(bits);
    rect.yMax.value = reader.readSB(bits);
    reader.alignToByte();
    return rect;
}

} // namespace vdn::swf
