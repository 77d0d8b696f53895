#include "engine/core/Drawing.h"

#include <gtest/gtest.h>

namespace vdn::core {
namespace {

// lineGradientStyle keeps the stroke's width and caps and takes the fill;
// with no stroke in use it adds none.
TEST(DrawingLineFillTest, AGradientLineKeepsTheStrokeAndTakesTheFill)
{
    Drawing drawing;
    drawing.setLineFill(swf::GradientFill{});
    EXPECT_TRUE(drawing.shape().styles.lines.empty());

    swf::LineStyle line;
    line.width.value = 60;
    line.startCap = swf::CapStyle::Square;
    drawing.setLineStyle(line);
    swf::GradientFill gradient;
    gradient.gradient.records.push_back({0, {255, 0, 0, 255}});
    drawing.setLineFill(gradient);
    const auto& lines = drawing.shape().styles.lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].width.value, 60);
    EXPECT_EQ(lines[1].startCap, swf::CapStyle::Square);
    EXPECT_EQ(lines[1].fill, swf::FillStyle(gradient));

    drawing.setLineStyle(std::nullopt);
    drawing.setLineFill(gradient);
    EXPECT_EQ(drawing.shape().styles.lines.size(), 2u) << "no stroke, nothing to colour";
}

} // namespace
} // namespace vdn::core
