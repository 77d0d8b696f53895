#include "engine/swf/Shape.h"

#include "engine/swf/Reader.h"

namespace vdn::swf {

Shape readDefineShape(Reader& body, int version)
{
    Shape shape;
    shape.id = body.readU16();
    shape.version = version;
    shape.bounds = readRect(body);
    if (version >= 4) {
        shape.edgeBounds = readRect(body);
        body.readUB(5);
        shape.usesFillWindingRule = body.readFlag();
        shape.usesNonScalingStrokes = body.readFlag();
        shape.usesScalingStrokes = body.readFlag();
    }
    shape.styles = readShapeStyles(body, version);
    shape.records = readShapeRecords(
        body, {version, shape.styles.fills.size(), shape.styles.lines.size(), true});
    return shape;
}

} // namespace vdn::swf
