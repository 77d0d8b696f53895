#pragma once

#include "engine/swf/MorphShape.h"
#include "engine/swf/Shape.h"

#include <QPointF>

#include <cstdint>
#include <optional>
#include <vector>

namespace vdn::render {

// One edge of a shape in absolute shape coordinates (twips), with the styles
// on its two sides and its line. Style indexes count from 1 into the styles
// of the edge's group; 0 is none.
struct OutlineEdge {
    QPointF from;
    std::optional<QPointF> control; // a quadratic curve when present
    QPointF to;
    std::uint32_t fillStyle0 = 0;
    std::uint32_t fillStyle1 = 0;
    std::uint32_t lineStyle = 0;
};

// The edges drawn with one set of styles. A shape starts a new group each
// time its records bring new styles, and groups are drawn in order: all of a
// group's fills, then its lines, then the next group.
struct OutlineGroup {
    swf::ShapeStyles styles;
    std::vector<OutlineEdge> edges;
};

using ShapeOutline = std::vector<OutlineGroup>;

// The records of a shape turned from relative moves into absolute edges.
[[nodiscard]] ShapeOutline shapeOutline(const swf::Shape& shape);

// A morph shape at `ratio` (0 is the start shape, 65535 the end shape):
// every coordinate, colour, matrix and width interpolated. Where one of a
// pair of edges is straight and the other curved, the straight one is taken
// as a curve with its control point in the middle.
[[nodiscard]] ShapeOutline morphOutline(const swf::MorphShape& morph, std::uint16_t ratio);

} // namespace vdn::render
