#pragma once

#include "engine/swf/Rect.h"
#include "engine/swf/ShapeRecords.h"
#include "engine/swf/ShapeStyles.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vdn::swf {

class Reader;

// DefineShape, DefineShape2, DefineShape3 (alpha in colours) and
// DefineShape4 (edge bounds, LINESTYLE2, focal gradients).
struct Shape {
    std::uint16_t id = 0;
    int version = 1;
    Rect bounds;                   // including the strokes
    std::optional<Rect> edgeBounds; // DefineShape4: without the strokes
    bool usesFillWindingRule = false;  // DefineShape4: nonzero instead of even-odd
    bool usesNonScalingStrokes = false; // DefineShape4 hints
    bool usesScalingStrokes = false;
    ShapeStyles styles;
    std::vector<ShapeRecord> records;

    bool operator==(const Shape&) const = default;
};

Shape readDefineShape(Reader& body, int version);

} // namespace vdn::swf
