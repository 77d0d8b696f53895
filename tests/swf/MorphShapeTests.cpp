/*
 * Writes morph shapes as tag bodies and parses them back, expecting equal values for both versions
 * of the tag. The rows start from one shared pair of outlines and add their own fills and lines,
 * plus edge bounds in the second version. The last test corrupts the offset that leads to the end
 * edges and expects the fault at the byte after the styles.
 */
#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

using swfwriter::polygon;

// Both gradients have two stops and the same spread and interpolation, because a morph gradient
// stores its stops as start and end pairs under one count.
const Gradient stops{SpreadMode::Reflect, InterpolationMode::LinearRgb, {{0, {255, 0, 0, 255}}, {200, {0, 0, 255, 128}}}};
const Gradient endStops{SpreadMode::Reflect, InterpolationMode::LinearRgb, {{50, {0, 255, 0, 255}}, {255, {0, 0, 0, 0}}}};

// Keeps the move in the first record but clears its fill and line choice, since styles are chosen
// by the start edges alone. The list must begin with a StyleChangeRecord, or std::get throws.
std::vector<ShapeRecord> edgesOnly(std::vector<ShapeRecord> records)
{
    auto& start = std::get<StyleChangeRecord>(records.front());
    start.fillStyle1.reset();
    start.lineStyle.reset();
    return records;
}

// Both outlines have four corners, so each start edge has an end edge to turn into. The caller
// adds the styles that index 1 of the start edges refers to.
MorphShape squareToDiamond(int version)
{
    MorphShape shape;
    shape.id = 3;
    shape.version = version;
    shape.startBounds = {{0}, {2000}, {0}, {2000}};
    shape.endBounds = {{-500}, {2500}, {-500}, {2500}};
    shape.startEdges = polygon({{{0}, {0}}, {{2000}, {0}}, {{2000}, {2000}}, {{0}, {2000}}}, 1, 1);
    shape.endEdges = edgesOnly(polygon({{{1000}, {-500}}, {{2500}, {1000}}, {{1000}, {2500}}, {{-500}, {1000}}}, 0, 0));
    return shape;
}

TEST(MorphShape, BothVersionsReadBackAsWritten)
{
    std::vector<std::pair<const char*, MorphShape>> rows;
    {
        MorphShape shape = squareToDiamond(1);
        shape.fills = {{SolidFill{{255, 0, 0, 255}}, SolidFill{{0, 0, 255, 0}}},
                       {GradientFill{GradientKind::Linear, {0.5, 0.5, 0, 0, {1000}, {1000}}, stops},
                        GradientFill{GradientKind::Linear, {1, 1, 0.25, -0.25, {0}, {0}}, endStops}}};
        shape.lines = {{LineStyle{{20}, SolidFill{{0, 0, 0, 255}}}, LineStyle{{200}, SolidFill{{255, 255, 255, 64}}}}};
        rows.emplace_back("DefineMorphShape: solid and gradient fills, plain line", shape);
    }
    {
        MorphShape shape = squareToDiamond(2);
        shape.startEdgeBounds = Rect{{10}, {1990}, {10}, {1990}};
        shape.endEdgeBounds = Rect{{-490}, {2490}, {-490}, {2490}};
        shape.usesNonScalingStrokes = true;
        GradientFill focalStart{GradientKind::Focal, {}, stops, 0.5};
        GradientFill focalEnd{GradientKind::Focal, {}, endStops, -0.5};
        shape.fills = {{focalStart, focalEnd},
                       {BitmapFill{9, {20, 20, 0, 0, {0}, {0}}, false, true},
                        BitmapFill{9, {40, 40, 0, 0, {100}, {100}}, false, true}}};
        LineStyle lineStart{{20}, SolidFill{}, CapStyle::Square, CapStyle::None, JoinStyle::Miter, 4.0};
        lineStart.noHorizontalScale = true;
        // Copied before the fills are set, so caps, join, miter limit and scaling flag agree at
        // both ends; only width and fill differ.
        LineStyle lineEnd = lineStart;
        lineEnd.width = {60};
        lineStart.fill = focalStart;
        lineEnd.fill = focalEnd;
        shape.lines = {{lineStart, lineEnd}};
        rows.emplace_back("DefineMorphShape2: focal gradients, bitmap fill, MORPHLINESTYLE2 with a fill", shape);
    }
    for (const auto& [name, shape] : rows) {
        SCOPED_TRACE(name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(shape.version == 1 ? TagCode::DefineMorphShape : TagCode::DefineMorphShape2,
                       swfwriter::defineMorphShapeBody(shape));
        });
        const auto& read = std::get<MorphShape>(*movie->character(shape.id));
        // The member checks show which part differs; the whole comparison at the end also covers
        // id, version and bounds.
        EXPECT_EQ(read.fills, shape.fills);
        EXPECT_EQ(read.lines, shape.lines);
        EXPECT_EQ(read.startEdges, shape.startEdges);
        EXPECT_EQ(read.endEdges, shape.endEdges);
        EXPECT_EQ(read, shape);
    }
}

TEST(MorphShape, EndEdgesOffsetOutsideTheTagIsInvalid)
{
    MorphShape shape = squareToDiamond(1);
    shape.fills = {{SolidFill{}, SolidFill{}}};
    auto body = swfwriter::defineMorphShapeBody(shape);
    // id (2), a RECT of 12-bit fields (7) and one of 13-bit fields (8)
    // come before the offset.
    const std::size_t offsetField = 2 + 7 + 8;
    // This is the third byte of a little-endian 32-bit offset, so setting it to 1 adds 65536.
    body.at(offsetField + 2) = 0x01; // now 64 KiB past the styles
    // After the 4-byte offset come a fill count (1), one solid fill (a type byte and two 4-byte
    // colours, 9) and a line count (1), so the styles end 32 bytes into the body.
    const std::size_t stylesEnd = firstLongTagBodyOffset + offsetField + 4 + 1 + 9 + 1;
    expectFormatError([&] { parseMovieStrictly(oneTagMovie(8, TagCode::DefineMorphShape, body)); },
                      {ErrorKind::Invalid, stylesEnd, "DefineMorphShape"});
}

} // namespace
} // namespace vdn::swf::test
