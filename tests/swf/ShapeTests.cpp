#include "engine/swf/Movie.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swf/TestMovies.h"
#include "tests/swfwriter/BitWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

using swfwriter::polygon;

const Matrix gradientSquare{0.0625, 0.0625, 0, 0, {1000}, {1000}}; // exact in 16.16

Gradient twoStops(std::uint8_t alpha)
{
    return {SpreadMode::Pad, InterpolationMode::NormalRgb, {{0, {255, 0, 0, alpha}}, {255, {0, 0, 255, 255}}}};
}

std::vector<ShapeRecord> square(std::uint32_t fill, std::uint32_t line)
{
    return polygon({{{0}, {0}}, {{2000}, {0}}, {{2000}, {2000}}, {{0}, {2000}}}, fill, line);
}

struct ShapeRow {
    const char* name;
    Shape shape;
};

std::vector<ShapeRow> shapeRows()
{
    std::vector<ShapeRow> rows;
    {
        Shape shape{1, 1, {{-20}, {2020}, {-20}, {2020}}};
        shape.styles.fills = {SolidFill{{10, 20, 30, 255}}};
        shape.styles.lines = {LineStyle{{40}, SolidFill{{1, 2, 3, 255}}}};
        shape.records = square(1, 1);
        rows.push_back({"DefineShape: solid RGB fill and line", shape});
    }
    {
        Shape shape{2, 2, {{0}, {4000}, {0}, {2000}}};
        shape.styles.fills = {SolidFill{{255, 255, 0, 255}}};
        shape.records = square(1, 0);
        StyleChangeRecord change;
        change.moveTo = Point{{2000}, {0}};
        ShapeStyles replaced;
        replaced.fills = {SolidFill{{0, 255, 0, 255}}, GradientFill{GradientKind::Linear, gradientSquare, twoStops(255)}};
        replaced.lines = {LineStyle{{20}, SolidFill{{0, 0, 0, 255}}}};
        change.newStyles = std::make_shared<const ShapeStyles>(replaced);
        change.fillStyle0 = 0;
        change.fillStyle1 = 1;
        shape.records.push_back(change);
        shape.records.push_back(StraightEdgeRecord{{2000}, {0}});
        shape.records.push_back(StraightEdgeRecord{{0}, {2000}});
        StyleChangeRecord useGradient;
        useGradient.fillStyle1 = 2;
        useGradient.lineStyle = 1;
        shape.records.push_back(useGradient);
        shape.records.push_back(StraightEdgeRecord{{-2000}, {-2000}});
        rows.push_back({"DefineShape2: new styles, indexes into them", shape});
    }
    {
        Shape shape{3, 3, {{0}, {2000}, {0}, {2000}}};
        shape.styles.fills = {GradientFill{GradientKind::Linear, gradientSquare, twoStops(128)},
                              GradientFill{GradientKind::Radial, {}, twoStops(0)}};
        shape.styles.lines = {LineStyle{{1}, SolidFill{{9, 8, 7, 6}}}, LineStyle{{65535}, SolidFill{}}};
        StyleChangeRecord start;
        start.moveTo = Point{{-100000}, {100000}};
        start.fillStyle0 = 2;
        start.fillStyle1 = 1;
        start.lineStyle = 2;
        shape.records = {start, CurvedEdgeRecord{{1000}, {0}, {0}, {-1000}}, CurvedEdgeRecord{{-65536}, {1}, {-2}, {65535}},
                         StraightEdgeRecord{{0}, {-3}}, StraightEdgeRecord{{5}, {0}}};
        rows.push_back({"DefineShape3: gradients with alpha, curves, large coordinates", shape});
    }
    {
        Shape shape{4, 4, {{0}, {2000}, {0}, {2000}}};
        shape.edgeBounds = Rect{{10}, {1990}, {10}, {1990}};
        shape.usesFillWindingRule = true;
        shape.usesScalingStrokes = true;
        GradientFill focal{GradientKind::Focal, gradientSquare, twoStops(255), -0.75};
        focal.gradient.spread = SpreadMode::Reflect;
        focal.gradient.interpolation = InterpolationMode::LinearRgb;
        GradientFill repeat{GradientKind::Radial, gradientSquare, twoStops(255)};
        repeat.gradient.spread = SpreadMode::Repeat;
        shape.styles.fills = {focal,
                              repeat,
                              BitmapFill{7, {20, 20, 0, 0, {0}, {0}}, true, true},
                              BitmapFill{8, {}, false, true},
                              BitmapFill{9, {}, true, false},
                              BitmapFill{0xFFFF, {}, false, false}};
        LineStyle miter{{100}, SolidFill{{1, 2, 3, 4}}, CapStyle::None, CapStyle::Square, JoinStyle::Miter, 2.5};
        miter.noHorizontalScale = true;
        miter.pixelHinting = true;
        LineStyle filled{{60}, focal, CapStyle::Square, CapStyle::Round, JoinStyle::Bevel};
        filled.noVerticalScale = true;
        filled.noClose = true;
        shape.styles.lines = {miter, filled};
        shape.records = square(6, 2);
        rows.push_back({"DefineShape4: focal gradient, spread modes, bitmap fills, LINESTYLE2", shape});
    }
    {
        Shape shape{5, 3, {{0}, {20}, {0}, {20}}};
        for (int i = 0; i < 300; ++i)
            shape.styles.fills.push_back(SolidFill{{static_cast<std::uint8_t>(i), 0, 0, 255}});
        for (int i = 0; i < 256; ++i)
            shape.styles.lines.push_back(LineStyle{{i}, SolidFill{}});
        shape.records = square(300, 256);
        rows.push_back({"DefineShape3: extended style counts", shape});
    }
    {
        Shape shape{6, 4, {{0}, {0}, {0}, {0}}};
        shape.edgeBounds = shape.bounds;
        rows.push_back({"DefineShape4: no styles, no records", shape});
    }
    return rows;
}

TEST(Shape, EveryVersionAndStyleReadsBackAsWritten)
{
    for (const ShapeRow& row : shapeRows()) {
        SCOPED_TRACE(row.name);
        const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
            writer.tag(swfwriter::defineShapeCode(row.shape.version), swfwriter::defineShapeBody(row.shape));
        });
        const Character* character = movie->character(row.shape.id);
        ASSERT_NE(character, nullptr);
        ASSERT_TRUE(std::holds_alternative<Shape>(*character));
        const Shape& read = std::get<Shape>(*character);
        EXPECT_EQ(read.bounds, row.shape.bounds);
        EXPECT_EQ(read.edgeBounds, row.shape.edgeBounds);
        EXPECT_EQ(read.styles.fills, row.shape.styles.fills);
        EXPECT_EQ(read.styles.lines, row.shape.styles.lines);
        ASSERT_EQ(read.records.size(), row.shape.records.size());
        for (std::size_t i = 0; i < read.records.size(); ++i)
            EXPECT_EQ(read.records[i], row.shape.records[i]) << "record " << i;
        EXPECT_EQ(read, row.shape);
    }
}

// A DefineShape of one red edge, its bits worked out by hand from the
// record layouts rather than by the test writer.
TEST(Shape, HandWrittenDefineShape)
{
    const std::vector<std::uint8_t> body{
        0x01, 0x00,                   // id 1
        0x30, 0x0A, 0x00, 0xA0,       // RECT 00110 | 0 | 20 | 0 | 20
        0x01, 0x00, 0xFF, 0x00, 0x00, // one fill style: solid red
        0x00,                         // no line styles
        // 0001 0000: NumFillBits 1, NumLineBits 0
        // 000101 00001 0 0 1: style change, moveTo (0, 0) in 1 bit, fill1 = 1
        // 11 0100 0 0 010100: straight edge, 6 bits, horizontal, dx = 20
        // 000000: end record
        0x10, 0x14, 0x27, 0x41, 0x40, 0x00,
    };
    const auto movie = parseMovie(oneTagMovie(1, TagCode::DefineShape, body));
    const auto& shape = std::get<Shape>(*movie->character(1));
    EXPECT_EQ(shape.bounds, (Rect{{0}, {20}, {0}, {20}}));
    EXPECT_EQ(shape.styles.fills, (std::vector<FillStyle>{SolidFill{{255, 0, 0, 255}}}));
    EXPECT_TRUE(shape.styles.lines.empty());
    StyleChangeRecord start;
    start.moveTo = Point{{0}, {0}};
    start.fillStyle1 = 1;
    EXPECT_EQ(shape.records, (std::vector<ShapeRecord>{start, StraightEdgeRecord{{20}, {0}}}));
}

TEST(Shape, StyleIndexBeyondTheStylesReadsAsNone)
{
    Shape shape{1, 3, {}};
    shape.styles.fills = {SolidFill{}, SolidFill{}};
    shape.records = square(3, 0); // 3 fits the 2 bits of two fill styles
    const auto movie = parseTags(8, [&](swfwriter::MovieWriter& writer) {
        writer.tag(TagCode::DefineShape3, swfwriter::defineShapeBody(shape));
    });
    const auto& records = std::get<Shape>(*movie->character(1)).records;
    EXPECT_EQ(std::get<StyleChangeRecord>(records[0]).fillStyle1, 0u);
}

TEST(Shape, MalformedShapesFailAtTheFaultyField)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> body;
        ExpectedError expected;
        std::string message;
    };
    std::vector<Row> rows;
    // id (2) + a RECT of 1-bit fields (2) come before the styles.
    constexpr std::size_t styles = firstLongTagBodyOffset + 4;
    {
        swfwriter::BitWriter body;
        body.u16(1);
        swfwriter::writeRect(body, {});
        body.u8(0xFF);
        body.u16(300);
        body.bytes(std::vector<std::uint8_t>(41, 0));
        rows.push_back({"300 fill styles, 41 bytes left", body.take(), {ErrorKind::Truncated, styles + 3, "DefineShape3"},
                        "DefineShape3 at offset 0x22: 300 fill styles, 41 bytes left"});
    }
    {
        swfwriter::BitWriter body;
        body.u16(1);
        swfwriter::writeRect(body, {});
        body.u8(2);
        body.u8(0x00);
        body.bytes(std::vector<std::uint8_t>{1, 2, 3, 4});
        body.u8(0x17);
        rows.push_back({"unknown fill style type", body.take(), {ErrorKind::Invalid, styles + 6, "DefineShape3"}, ""});
    }
    {
        Shape shape{1, 3, {}};
        shape.records = square(0, 0);
        auto body = swfwriter::defineShapeBody(shape);
        body.resize(body.size() - 3);
        const std::size_t end = firstLongTagBodyOffset + body.size();
        rows.push_back({"edge cut by the end of the tag", body, {ErrorKind::Truncated, end, "DefineShape3"}, ""});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = oneTagMovie(8, TagCode::DefineShape3, row.body);
        expectFormatError([&] { parseMovieStrictly(file); }, row.expected);
        if (!row.message.empty()) {
            try {
                parseMovie(file);
            } catch (const FormatError& error) {
                EXPECT_EQ(error.what(), row.message);
            }
        }
    }
}

} // namespace
} // namespace vdn::swf::test
