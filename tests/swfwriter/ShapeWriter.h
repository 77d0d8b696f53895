#pragma once

#include "engine/swf/MorphShape.h"
#include "engine/swf/Shape.h"
#include "engine/swf/Tags.h"
#include "tests/swfwriter/BitWriter.h"

#include <cstdint>
#include <vector>

namespace vdn::swfwriter {

void writeShapeStyles(BitWriter& out, const swf::ShapeStyles& styles, int shapeVersion);
// NumFillBits, NumLineBits and the records, closed with an end record.
void writeShapeRecords(BitWriter& out, const std::vector<swf::ShapeRecord>& records, std::size_t fillStyleCount,
                       std::size_t lineStyleCount, int shapeVersion);

// The body of DefineShape shape.version.
[[nodiscard]] std::vector<std::uint8_t> defineShapeBody(const swf::Shape& shape);
// The body of DefineMorphShape shape.version.
[[nodiscard]] std::vector<std::uint8_t> defineMorphShapeBody(const swf::MorphShape& shape);

// The tag code of the shape's version.
[[nodiscard]] swf::TagCode defineShapeCode(int version);

// A closed path through the points (twips, absolute) as a style change to
// the first point followed by straight edges; with the given styles set.
[[nodiscard]] std::vector<swf::ShapeRecord> polygon(std::initializer_list<swf::Point> points,
                                                    std::uint32_t fillStyle1, std::uint32_t lineStyle);

// A circle of eight quadratic curves from `startAngle` (radians, clockwise
// on screen from the x axis), with the given styles set; 0 sets none.
[[nodiscard]] std::vector<swf::ShapeRecord> circle(swf::Point centre, swf::Twips radius, std::uint32_t fillStyle1,
                                                   std::uint32_t lineStyle, double startAngle = 0);

} // namespace vdn::swfwriter
