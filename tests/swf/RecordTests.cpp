#include "engine/swf/ColorTransform.h"
#include "engine/swf/Matrix.h"
#include "engine/swf/Reader.h"
#include "tests/swf/FormatErrorMatch.h"
#include "tests/swfwriter/Records.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

// Bytes worked out by hand from the record layouts, so the reader is not
// only checked against the test writer.
TEST(Records, HandWrittenBytes)
{
    {
        SCOPED_TRACE("MATRIX translate only: 0 0 00110 011110 110010");
        const std::vector<std::uint8_t> bytes{0b0000'1100, 0b1111'0110, 0b0100'0000};
        Reader reader(bytes);
        EXPECT_EQ(readMatrix(reader), (Matrix{1, 1, 0, 0, {30}, {-14}}));
        EXPECT_TRUE(reader.atEnd());
    }
    {
        SCOPED_TRACE("MATRIX scale 2 and -0.5 in 19 bits, no translate");
        // 1 10011 0100000000000000000 1111000000000000000 0 00000
        const std::vector<std::uint8_t> bytes{0xCD, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00};
        Reader reader(bytes);
        EXPECT_EQ(readMatrix(reader), (Matrix{2, -0.5, 0, 0, {0}, {0}}));
        EXPECT_TRUE(reader.atEnd());
    }
    {
        SCOPED_TRACE("CXFORMWITHALPHA add only, -1 2 3 -32 in 6 bits");
        // 10 0110 111111 000010 000011 100000, padded to 32 bits
        const std::vector<std::uint8_t> bytes{0x9B, 0xF0, 0x83, 0x80};
        Reader reader(bytes);
        ColorTransform expected;
        expected.redAdd = -1;
        expected.greenAdd = 2;
        expected.blueAdd = 3;
        expected.alphaAdd = -32;
        EXPECT_EQ(readColorTransform(reader, ColorTransformAlpha::With), expected);
        EXPECT_TRUE(reader.atEnd());
    }
    {
        SCOPED_TRACE("RECT 0 11000 0 8000 in 15 bits");
        const std::vector<std::uint8_t> bytes{0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00};
        Reader reader(bytes);
        EXPECT_EQ(readRect(reader), (Rect{{0}, {11000}, {0}, {8000}}));
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(Records, WrittenAndReadBack)
{
    ColorTransform multiplyAndAdd;
    multiplyAndAdd.redMultiply = 128;
    multiplyAndAdd.alphaMultiply = -256;
    multiplyAndAdd.blueAdd = 255;
    ColorTransform noAlpha = multiplyAndAdd;
    noAlpha.alphaMultiply = 256;
    const Matrix matrices[] = {
        {},
        {1, 1, 0, 0, {-20}, {400000}},
        {0.75, -3.25, 0.5, -0.125, {1}, {0}},
        {0, 0, 1, -1, {0}, {-1}},
    };
    for (const Matrix& matrix : matrices) {
        SCOPED_TRACE(matrix.scaleX);
        swfwriter::BitWriter out;
        out.ub(3, 5); // records start byte-aligned whatever came before
        swfwriter::writeMatrix(out, matrix);
        Reader reader(out.data());
        reader.readUB(3);
        EXPECT_EQ(readMatrix(reader), matrix);
        EXPECT_TRUE(reader.atEnd());
    }
    for (const auto alpha : {ColorTransformAlpha::With, ColorTransformAlpha::Without}) {
        const ColorTransform& transform = alpha == ColorTransformAlpha::With ? multiplyAndAdd : noAlpha;
        swfwriter::BitWriter out;
        swfwriter::writeColorTransform(out, transform, alpha);
        Reader reader(out.data());
        EXPECT_EQ(readColorTransform(reader, alpha), transform);
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(Records, CutRecordsFailAtTheMissingByte)
{
    swfwriter::BitWriter out;
    swfwriter::writeMatrix(out, {0.75, -3.25, 0.5, -0.125, {1}, {0}});
    std::vector<std::uint8_t> bytes = out.take();
    bytes.resize(bytes.size() - 1);
    Reader reader(bytes, 0x40, "PlaceObject2");
    expectFormatError([&] { readMatrix(reader); }, {ErrorKind::Truncated, 0x40 + bytes.size(), "PlaceObject2"});
}

} // namespace
} // namespace vdn::swf::test
