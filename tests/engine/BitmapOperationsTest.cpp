#include "engine/core/BitmapOperations.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace vdn::core {
namespace {

BitmapBuffer makeBuffer(int width, int height, bool transparent, std::uint32_t fill)
{
    std::optional<BitmapBuffer> buffer = BitmapBuffer::make(10, width, height, transparent, fill);
    EXPECT_TRUE(buffer.has_value());
    return std::move(*buffer);
}

std::vector<std::uint32_t> straightPixels(const BitmapBuffer& buffer)
{
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < buffer.height(); ++y) {
        for (std::int32_t x = 0; x < buffer.width(); ++x)
            out.push_back(buffer.straightAt(x, y));
    }
    return out;
}

TEST(BitmapBufferTest, SizesAreRefusedBeforeAnythingIsAllocated)
{
    struct Row {
        const char* name;
        int swfVersion;
        double width, height;
        bool made;
    };
    const Row rows[] = {
        {"Flash Player 8's largest side", 8, 2880, 2880, true},
        {"one past it", 8, 2881, 1, false},
        {"SWF 10's largest side", 10, 8191, 1, true},
        {"one past it", 10, 8192, 1, false},
        {"just under the pixel count", 10, 4095, 4096, true},
        {"at the pixel count", 10, 4096, 4096, false},
        {"zero", 10, 0, 5, false},
        {"negative", 10, 5, -1, false},
        {"not a number", 10, std::nan(""), 5, false},
        {"far too big to multiply", 10, 1e300, 1e300, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BitmapBuffer::make(row.swfVersion, row.width, row.height, true, 0).has_value(), row.made);
    }
}

// Colours read back as Flash Player rounds them through premultiplied storage.
TEST(BitmapBufferTest, TranslucentColoursReadBackRoundedAsFlashPlayerDoes)
{
    struct Row {
        std::uint32_t written;
        std::uint32_t read;
    };
    const Row rows[] = {
        {0xAABBCCDD, 0xAABBCCDC}, // a half rounds down on the way out
        {0x12345678, 0x12395571},
        {0x98765432, 0x98755432},
        {0x80FFFFFF, 0x80FFFFFF},
        {0x00FFFFFF, 0x00000000}, // clear pixels lose their colour
        {0xFF123456, 0xFF123456},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.written));
        BitmapBuffer buffer = makeBuffer(1, 1, true, 0);
        buffer.setStraight(0, 0, row.written);
        EXPECT_EQ(buffer.straightAt(0, 0), row.read);
    }
    BitmapBuffer opaque = makeBuffer(1, 1, false, 0x12345678);
    EXPECT_EQ(opaque.straightAt(0, 0), 0xFF345678u);
}

TEST(BitmapOperationsTest, FloodFillTakesOnlyTheConnectedArea)
{
    // A wall down the middle column keeps the right side as it was.
    BitmapBuffer buffer = makeBuffer(3, 3, false, 0xFF000000);
    for (std::int32_t y = 0; y < 3; ++y)
        buffer.setStraight(1, y, 0xFFFFFFFF);
    EXPECT_TRUE(floodFill(buffer, {0, 0}, 0xFFFF0000));
    EXPECT_EQ(straightPixels(buffer), (std::vector<std::uint32_t>{0xFFFF0000, 0xFFFFFFFF, 0xFF000000, 0xFFFF0000,
                                                                   0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFFFFFFFF,
                                                                   0xFF000000}));
    EXPECT_FALSE(floodFill(buffer, {0, 0}, 0xFFFF0000)) << "the same colour changes nothing";
    EXPECT_FALSE(floodFill(buffer, {3, 0}, 0xFF00FF00)) << "outside the bitmap";
}

TEST(BitmapOperationsTest, FloodFillOfAWholeLargeBitmapNeedsNoRecursion)
{
    BitmapBuffer buffer = makeBuffer(2880, 2880, false, 0xFF000000);
    EXPECT_TRUE(floodFill(buffer, {1000, 1000}, 0xFF00FF00));
    EXPECT_EQ(buffer.straightAt(2879, 2879), 0xFF00FF00u);
}

TEST(BitmapOperationsTest, CopiesAreClippedToBothBitmaps)
{
    struct Row {
        const char* name;
        PixelRect source;
        PixelPoint destination;
        std::vector<std::uint32_t> expected;
    };
    constexpr std::uint32_t O = 0xFF000000, W = 0xFFFFFFFF;
    const Row rows[] = {
        {"inside", {0, 0, 1, 1}, {1, 1}, {O, O, O, O, W, O, O, O, O}},
        {"hanging over the right and bottom", {0, 0, 3, 3}, {2, 2}, {O, O, O, O, O, O, O, O, W}},
        {"from left of and above the target", {0, 0, 3, 3}, {-2, -2}, {W, O, O, O, O, O, O, O, O}},
        {"a source rectangle outside the source", {5, 5, 2, 2}, {0, 0}, {O, O, O, O, O, O, O, O, O}},
        {"a negative size", {0, 0, -3, 3}, {0, 0}, {O, O, O, O, O, O, O, O, O}},
        {"far away", {0, 0, 3, 3}, {2147483000, -2147483000}, {O, O, O, O, O, O, O, O, O}},
    };
    const BitmapBuffer source = makeBuffer(3, 3, false, 0xFFFFFFFF);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BitmapBuffer target = makeBuffer(3, 3, false, 0xFF000000);
        copyPixels(target, source, row.source, row.destination, std::nullopt, false);
        EXPECT_EQ(straightPixels(target), row.expected);
    }
}

TEST(BitmapOperationsTest, ScrollingAndCopyingWithinOneBitmapReadTheOldPixels)
{
    BitmapBuffer buffer = makeBuffer(3, 1, false, 0xFF000000);
    buffer.setStraight(0, 0, 0xFF0000FF);
    buffer.setStraight(1, 0, 0xFF00FF00);
    scroll(buffer, 1, 0);
    // What the scroll uncovers keeps its old pixels.
    EXPECT_EQ(straightPixels(buffer), (std::vector<std::uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF00FF00}));
}

TEST(BitmapOperationsTest, ThresholdCountsAndReplacesThePixelsThatPass)
{
    BitmapBuffer source = makeBuffer(2, 1, false, 0xFF100000);
    source.setStraight(1, 0, 0xFF900000);
    struct Row {
        ThresholdTest test;
        std::int32_t passed;
    };
    const Row rows[] = {{ThresholdTest::Less, 1},  {ThresholdTest::LessOrEqual, 1}, {ThresholdTest::Greater, 1},
                        {ThresholdTest::Equal, 0}, {ThresholdTest::NotEqual, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.test));
        BitmapBuffer target = makeBuffer(2, 1, false, 0xFF000000);
        EXPECT_EQ(threshold(target, source, source.rect(), {}, row.test, 0x00800000, 0xFFFFFFFF, 0x00FF0000, true),
                  row.passed);
    }
}

TEST(BitmapOperationsTest, ColorBoundsAndCompareFindTheDifferingPixels)
{
    BitmapBuffer first = makeBuffer(4, 4, false, 0xFF000000);
    first.setStraight(1, 2, 0xFF00FF00);
    first.setStraight(2, 1, 0xFF00FF00);
    EXPECT_EQ(colorBounds(first, 0xFFFFFF, 0x00FF00, true), (PixelRect{1, 1, 2, 2}));
    EXPECT_TRUE(colorBounds(first, 0xFFFFFF, 0x0000FF, true).empty());
    BitmapBuffer corner = makeBuffer(3, 3, false, 0xFF000000);
    corner.setStraight(0, 0, 0xFF00FF00);
    EXPECT_TRUE(colorBounds(corner, 0xFFFFFF, 0x00FF00, true).empty()) << "Flash Player's lone top left pixel";

    const BitmapBuffer second = makeBuffer(4, 4, false, 0xFF000000);
    EXPECT_FALSE(compare(second, second).has_value());
    const std::optional<BitmapBuffer> difference = compare(first, second);
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->straightAt(1, 2), 0xFF00FF00u);
    EXPECT_EQ(difference->straightAt(0, 0), 0u);
}

TEST(BitmapOperationsTest, NoiseFollowsTheMinimalStandardGenerator)
{
    // Seed 1 gives 16807, 282475249, 1622650073: their low bytes.
    BitmapBuffer buffer = makeBuffer(1, 1, false, 0);
    noise(buffer, 1, 0, 255, 7, false);
    EXPECT_EQ(buffer.straightAt(0, 0), 0xFFA7F1D9u);
    noise(buffer, 0, 0, 255, 7, false);
    EXPECT_EQ(buffer.straightAt(0, 0), 0xFFA7F1D9u) << "seed 0 starts where seed 1 does";
    noise(buffer, 1, 10, 2, 7, false);
    EXPECT_EQ(buffer.straightAt(0, 0), 0xFF0A0A0Au) << "a high below the low gives the low";
}

TEST(BitmapOperationsTest, NoiseScalesColoursByAlphaOver256)
{
    // Seed 128's fifth grey and alpha are 214 and 0xF7: 214 * 247 / 256
    // keeps 206, which reads back as 213, where setPixel32's 207 reads 214.
    BitmapBuffer buffer = makeBuffer(3, 3, true, 0);
    noise(buffer, 128, 0, 255, 15, true);
    EXPECT_EQ(buffer.straightAt(1, 1), 0xF7D5D5D5u);
    EXPECT_EQ(buffer.straightAt(0, 0), 0x907F7F7Fu);
    EXPECT_EQ(buffer.straightAt(0, 1), 0x56060606u);
    buffer.setStraight(1, 1, 0xF7D6D6D6u);
    EXPECT_EQ(buffer.straightAt(1, 1), 0xF7D6D6D6u);
}

TEST(BitmapOperationsTest, PixelDissolveVisitsEveryPixelOnceBeforeAnyAgain)
{
    struct Row {
        const char* name;
        int width, height;
    };
    const Row rows[] = {{"square", 10, 10}, {"a prime count", 7, 1}, {"a tall strip", 2, 150}, {"one pixel", 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BitmapBuffer buffer = makeBuffer(row.width, row.height, false, 0xFF000000);
        std::int32_t seed = 0;
        const std::int32_t area = row.width * row.height;
        for (std::int32_t round = 1; round <= area + 2; ++round) {
            seed = pixelDissolve(buffer, buffer, buffer.rect(), {}, seed, 1, 0xFFFFFFFF);
            std::int32_t white = 0;
            for (std::uint32_t pixel : straightPixels(buffer))
                white += pixel == 0xFFFFFFFF;
            // Each step starts on the last one's pixel and adds one more.
            EXPECT_EQ(white, std::min(round + 1, area));
        }
    }
}

} // namespace
} // namespace vdn::core
