#pragma once

#include "engine/swf/Rect.h"
#include "engine/swf/ShapeRecords.h"
#include "engine/swf/ShapeStyles.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vdn::swf {

class Reader;

// A morph style is a pair of styles of the same kind, the shape at ratio 0
// and at ratio 65535; in between, every number is interpolated.
struct MorphFillStyle {
    FillStyle start;
    FillStyle end;

    bool operator==(const MorphFillStyle&) const = default;
};

struct MorphLineStyle {
    LineStyle start;
    LineStyle end;

    bool operator==(const MorphLineStyle&) const = default;
};

// DefineMorphShape and DefineMorphShape2 (edge bounds, stroke hints,
// MORPHLINESTYLE2, focal gradients). The end edges have the same edges as
// the start edges, in the same order; only their coordinates differ.
struct MorphShape {
    std::uint16_t id = 0;
    int version = 1;
    Rect startBounds;
    Rect endBounds;
    std::optional<Rect> startEdgeBounds; // DefineMorphShape2
    std::optional<Rect> endEdgeBounds;
    bool usesNonScalingStrokes = false;
    bool usesScalingStrokes = false;
    std::vector<MorphFillStyle> fills;
    std::vector<MorphLineStyle> lines;
    std::vector<ShapeRecord> startEdges;
    std::vector<ShapeRecord> endEdges;

    bool operator==(const MorphShape&) const = default;
};

MorphShape readDefineMorphShape(Reader& body, int version);

} // namespace vdn::swf
