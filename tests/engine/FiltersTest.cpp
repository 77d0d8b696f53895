#include "engine/core/BitmapBuffer.h"
#include "engine/render/BitmapPainting.h"
#include "engine/render/Filters.h"
#include "engine/swf/Movie.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace vdn {
namespace {

using render::applyDisplacementMap;
using render::applyFilter;
using core::DisplacementMapFilter;
using render::filterGrowth;

// A picture of `size` pixels, transparent but for an opaque square of
// `color` at `square`.
QImage pictureWithSquare(QSize size, QRect square, QRgb color = 0xFFFF0000)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            image.setPixel(x, y, color);
    return image;
}

int alphaSum(const QImage& image)
{
    int sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

swf::DropShadowFilter shadow(double blur, double distance, double angle = 0)
{
    swf::DropShadowFilter filter;
    filter.color = {0, 0, 255, 255};
    filter.blurX = filter.blurY = blur;
    filter.distance = distance;
    filter.angle = angle;
    filter.strength = 1;
    filter.compositeSource = true;
    filter.passes = 1;
    return filter;
}

TEST(Filters, GrowTheirPictureByTheirBlurAndDistance)
{
    swf::BlurFilter highBlur{6, 6, 3};
    swf::DropShadowFilter inner = shadow(5, 4);
    inner.innerShadow = true;
    const struct {
        const char* name;
        swf::Filter filter;
        double scale;
        QMargins growth;
    } rows[] = {
        {"a blur of 5 averages 5 pixels", swf::BlurFilter{5, 5, 1}, 1, {2, 2, 2, 2}},
        {"a blur of 4 reaches into half of a third pixel", swf::BlurFilter{4, 4, 1}, 1, {2, 2, 2, 2}},
        {"a blur of 1 none", swf::BlurFilter{1, 1, 1}, 1, {}},
        {"each pass spreads further", highBlur, 1, {9, 9, 9, 9}},
        {"the stage's zoom scales the blur's reach", swf::BlurFilter{10, 10, 1}, 2, {9, 9, 9, 9}},
        {"a shadow reaches past its blur", shadow(5, 4), 1, {2, 2, 6, 2}},
        {"an inner shadow stays inside", inner, 1, {}},
        {"colour matrices keep the size", swf::ColorMatrixFilter{}, 1, {}},
        {"a huge blur is capped", swf::BlurFilter{1e12, 1e12, 255}, 1, {1905, 1905, 1905, 1905}},
        {"a blur of NaN is none", swf::BlurFilter{std::nan(""), std::nan(""), 1}, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(filterGrowth(row.filter, row.scale), row.growth);
    }
}

TEST(Filters, BlurSpreadsADotEvenlyOverItsBox)
{
    const QImage dot = pictureWithSquare({1, 1}, {0, 0, 1, 1}, 0xFFFFFFFF);
    const QImage blurred = applyFilter(dot, swf::BlurFilter{3, 3, 1});
    ASSERT_EQ(blurred.size(), QSize(3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_NEAR(qAlpha(blurred.pixel(x, y)), 255 / 9, 1) << x << "," << y;
    // Passes keep what there is: the alpha only moves, less what each
    // pixel's value loses to whole numbers, as in Flash Player.
    const QImage square = pictureWithSquare({10, 10}, {3, 3, 4, 4});
    const QImage spread = applyFilter(square, swf::BlurFilter{5, 5, 3});
    EXPECT_EQ(spread.size(), QSize(22, 22));
    EXPECT_LE(alphaSum(spread), alphaSum(square));
    EXPECT_GE(alphaSum(spread), alphaSum(square) - 22 * 22);
}

// The alpha along a row blurred across only, from a picture `width`
// pixels wide opaque at `opaque`.
std::vector<int> blurredRow(int width, QRect opaque, double blur, int passes, double scale = 1)
{
    const QImage result = applyFilter(pictureWithSquare({width, 1}, opaque), swf::BlurFilter{blur, 0, std::uint8_t(passes)}, scale);
    std::vector<int> alphas;
    for (int x = 0; x < result.width(); ++x)
        alphas.push_back(qAlpha(result.pixel(x, 0)));
    return alphas;
}

TEST(Filters, ABlurIsABoxOfItsWidthWhoseAveragesDropTheirFractions)
{
    const struct {
        const char* name;
        double blur;
        int passes;
        double scale;
        std::vector<int> dot; // one opaque pixel blurred
    } rows[] = {
        {"an odd width averages whole pixels", 5, 1, 1, {51, 51, 51, 51, 51}},
        {"an even width counts half of the pixels at its ends", 4, 1, 1, {31, 63, 63, 63, 31}},
        {"a fractional width counts its part of them", 3.5, 1, 1, {18, 72, 72, 72, 18}},
        {"a second pass blurs the first's whole values", 3, 2, 1, {28, 56, 85, 56, 28}},
        {"the zoom scales the reach beyond the centre", 2, 1, 2, {85, 85, 85}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(blurredRow(1, {0, 0, 1, 1}, row.blur, row.passes, row.scale), row.dot);
    }
    // An edge ramps over the box's width: 30 pixels from nothing to all,
    // half a pixel's worth at each end.
    const std::vector<int> edge = blurredRow(80, {20, 0, 60, 1}, 30, 1);
    ASSERT_EQ(edge.size(), 110u);
    EXPECT_EQ(edge[19], 0);
    EXPECT_EQ(edge[20], 4);   // 0.5 of 30 pixels
    EXPECT_EQ(edge[21], 12);  // 1.5 of 30
    EXPECT_EQ(edge[34], 123); // 14.5 of 30
    EXPECT_EQ(edge[35], 131);
    EXPECT_EQ(edge[50], 255);
}

TEST(Filters, ShadowsSitBehindKnockOutOrReplaceTheObject)
{
    const QImage square = pictureWithSquare({4, 4}, {0, 0, 4, 4});
    const QRgb red = 0xFFFF0000;
    const QRgb blue = 0xFF0000FF;
    swf::DropShadowFilter knockout = shadow(0, 2);
    knockout.knockout = true;
    swf::DropShadowFilter hidden = shadow(0, 2);
    hidden.compositeSource = false;
    swf::DropShadowFilter inner = shadow(0, 2);
    inner.innerShadow = true;
    const struct {
        const char* name;
        swf::DropShadowFilter filter;
        QRgb onTheObject; // at its left column, where no shadow falls
        QRgb whereBothOverlap;
        QRgb shadowAlone; // right of the object
    } rows[] = {
        {"under the object", shadow(0, 2), red, red, blue},
        {"knocked out", knockout, 0, 0, blue},
        {"hiding the object", hidden, 0, blue, blue},
        // Inside, the shadow of the object's outline falls on its left.
        {"inner", inner, blue, red, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage result = applyFilter(square, row.filter);
        const QPoint corner(filterGrowth(row.filter).left(), filterGrowth(row.filter).top());
        EXPECT_EQ(result.pixel(corner + QPoint(0, 1)), row.onTheObject);
        EXPECT_EQ(result.pixel(corner + QPoint(3, 1)), row.whereBothOverlap);
        if (row.filter.innerShadow)
            EXPECT_EQ(result.size(), square.size());
        else
            EXPECT_EQ(result.pixel(corner + QPoint(5, 1)), row.shadowAlone);
    }
}

TEST(Filters, ABevelLightsOneSideAndShadesTheOther)
{
    swf::BevelFilter bevel;
    bevel.highlightColor = {255, 255, 255, 255};
    bevel.shadowColor = {0, 0, 0, 255};
    bevel.distance = 1;
    bevel.angle = 0; // light from the left
    bevel.strength = 1;
    bevel.innerShadow = true;
    bevel.compositeSource = true;
    bevel.passes = 1;
    const QImage result = applyFilter(pictureWithSquare({6, 6}, {0, 0, 6, 6}), bevel);
    EXPECT_EQ(result.pixel(0, 3), 0xFFFFFFFF);
    EXPECT_EQ(result.pixel(5, 3), 0xFF000000);
    EXPECT_EQ(result.pixel(3, 3), 0xFFFF0000);
}

// An object's picture ends at its bounds, but its blurred outline reaches
// further: an inner effect whose offset looks past the picture sees it
// there, so the effect is the same however much empty room the picture has.
TEST(Filters, AnInnerEffectSeesTheBlurredOutlineBeyondTheObjectsPicture)
{
    swf::BevelFilter bevel;
    bevel.highlightColor = {255, 255, 255, 255};
    bevel.shadowColor = {0, 0, 0, 255};
    bevel.blurX = bevel.blurY = 8;
    bevel.distance = 3;
    bevel.angle = std::acos(-1.0) / 4; // lit from the upper left
    bevel.strength = 1;
    bevel.innerShadow = true;
    bevel.compositeSource = true;
    bevel.passes = 1;
    swf::DropShadowFilter innerShadow = shadow(8, 3, std::acos(-1.0) / 2);
    innerShadow.innerShadow = true;
    const struct {
        const char* name;
        swf::Filter filter;
    } rows[] = {{"a bevel", bevel}, {"an inner shadow", innerShadow}};
    const QImage bar = pictureWithSquare({20, 3}, {0, 0, 20, 3});
    const QImage roomy = pictureWithSquare({20, 23}, {0, 10, 20, 3});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage alone = applyFilter(bar, row.filter);
        const QImage withRoom = applyFilter(roomy, row.filter);
        ASSERT_EQ(alone.size(), bar.size());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 20; ++x)
                EXPECT_EQ(alone.pixel(x, y), withRoom.pixel(x, y + 10)) << x << "," << y;
    }
}

TEST(Filters, AColourMatrixWorksOnStraightColours)
{
    swf::ColorMatrixFilter swap;
    // Red and blue change places; alpha halves; green gains 10.
    swap.matrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0};
    const QImage source = pictureWithSquare({1, 1}, {0, 0, 1, 1}, qPremultiply(qRgba(200, 100, 50, 255)));
    const QRgb result = qUnpremultiply(applyFilter(source, swap).pixel(0, 0));
    EXPECT_NEAR(qRed(result), 50, 2);
    EXPECT_NEAR(qGreen(result), 110, 2);
    EXPECT_NEAR(qBlue(result), 200, 2);
    EXPECT_NEAR(qAlpha(result), 128, 1);
}

TEST(Filters, ConvolutionEdgesClampOrTakeTheDefaultColour)
{
    swf::ConvolutionFilter shiftLeft;
    shiftLeft.matrixX = 3;
    shiftLeft.matrixY = 1;
    shiftLeft.matrix = {0, 0, 1}; // each pixel takes its right neighbour's colour
    shiftLeft.defaultColor = {0, 255, 0, 255};
    const QImage source = pictureWithSquare({3, 1}, {0, 0, 3, 1});
    shiftLeft.clamp = false;
    EXPECT_EQ(applyFilter(source, shiftLeft).pixel(2, 0), 0xFF00FF00);
    shiftLeft.clamp = true;
    EXPECT_EQ(applyFilter(source, shiftLeft).pixel(2, 0), 0xFFFF0000);
    swf::ConvolutionFilter broken = shiftLeft;
    broken.matrix.clear(); // fewer weights than the size says: left alone
    EXPECT_EQ(applyFilter(source, broken).pixel(1, 0), 0xFFFF0000);
}

// A map of `width` by 1 pixels, all of one straight colour.
std::shared_ptr<core::BitmapBuffer> mapOf(int width, std::uint32_t argb)
{
    std::optional<core::BitmapBuffer> buffer = core::BitmapBuffer::make(10, width, 1, true, argb);
    EXPECT_TRUE(buffer.has_value());
    return std::make_shared<core::BitmapBuffer>(std::move(*buffer));
}

TEST(Filters, ADisplacementMapMovesPixelsByItsChannels)
{
    QImage source(4, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 4; ++x)
        source.setPixel(x, 0, qRgba(x * 60, 0, 0, 255));
    DisplacementMapFilter filter;
    filter.map = mapOf(4, 0xFF000000u | (128 + 64) << 16); // red: a quarter of scaleX to the right
    filter.componentX = DisplacementMapFilter::Channel::Red;
    filter.scaleX = 4;
    const struct {
        const char* name;
        DisplacementMapFilter::Mode mode;
        QRgb atTheEnd;
    } rows[] = {
        {"wrap", DisplacementMapFilter::Mode::Wrap, qRgba(0, 0, 0, 255)},
        {"clamp", DisplacementMapFilter::Mode::Clamp, qRgba(180, 0, 0, 255)},
        {"ignore", DisplacementMapFilter::Mode::Ignore, qRgba(180, 0, 0, 255)},
        {"color", DisplacementMapFilter::Mode::Color, qRgba(0, 0, 0, 0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        filter.mode = row.mode;
        const QImage result = applyDisplacementMap(source, filter);
        EXPECT_EQ(result.pixel(0, 0), qRgba(60, 0, 0, 255));
        EXPECT_EQ(result.pixel(3, 0), row.atTheEnd);
    }
}

// The map sits at mapPoint of the picture and moves nothing where it does
// not reach; a channel that is none of the four moves nothing; a negative
// value moves from the left; at a zoom the map's pixels and moves grow.
TEST(Filters, ADisplacementMapMovesOnlyWhereItLies)
{
    QImage source(6, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 6; ++x)
        source.setPixel(x, 0, qRgba(x * 40, 0, 0, 255));
    const auto reds = [](const QImage& image) {
        std::vector<int> values;
        for (int x = 0; x < image.width(); ++x)
            values.push_back(qRed(image.pixel(x, 0)));
        return values;
    };
    DisplacementMapFilter filter;
    filter.mode = DisplacementMapFilter::Mode::Clamp;
    filter.componentX = DisplacementMapFilter::Channel::Blue;
    filter.scaleX = 4;
    filter.map = mapOf(2, 0xFF000000u | 255); // blue 255: one pixel to the right
    filter.mapPointX = 2;
    EXPECT_EQ(reds(applyDisplacementMap(source, filter)), (std::vector<int>{0, 40, 120, 160, 160, 200}));
    filter.map = mapOf(2, 0xFF000000u); // blue 0: two pixels from the left
    EXPECT_EQ(reds(applyDisplacementMap(source, filter)), (std::vector<int>{0, 40, 0, 40, 160, 200}));
    filter.mapPointX = 0;
    EXPECT_EQ(reds(applyDisplacementMap(source, filter, 3)), (std::vector<int>{0, 0, 0, 0, 0, 0}))
        << "each map pixel covers three and moves them six to the left";
    filter.componentX = DisplacementMapFilter::Channel::None;
    EXPECT_EQ(reds(applyDisplacementMap(source, filter)), (std::vector<int>{0, 40, 80, 120, 160, 200}));
}

TEST(Filters, APictureTooLargeToFilterIsLeftAsItIs)
{
    const QImage square = pictureWithSquare({8000, 4}, {0, 0, 4, 4});
    const QImage result = applyFilter(square, shadow(0, std::numeric_limits<double>::max()));
    EXPECT_EQ(result.pixel(0, 0), 0xFFFF0000);
    EXPECT_LE(result.width(), 8000 + 8191);
}

// BitmapData.applyFilter is bounded as an object's filters are: past the
// bound the pixels are copied as they are, as the object would be drawn
// unfiltered. The blur here is within the bitmap limits and costs seconds.
TEST(Filters, ABitmapsFilterCostsNoMoreThanAnObjectsMay)
{
    render::BitmapPainting painting(std::make_shared<swf::MovieDefinition>());
    auto source = core::BitmapBuffer::make(8, 2880, 2880, true, 0xFF00FF00);
    auto target = core::BitmapBuffer::make(8, 2880, 2880, true, 0);
    ASSERT_TRUE(source && target);
    for (int x = 0; x < 10; ++x)
        source->setPremultiplied(1440 + x, 1440, 0xFFFF0000);
    const auto start = std::chrono::steady_clock::now();
    painting.applyFilter(*target, *source, {0, 0, 2880, 2880}, {0, 0}, swf::BlurFilter{40, 40, 15});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(target->premultipliedAt(1440, 1440), 0xFFFF0000u);
    EXPECT_EQ(target->premultipliedAt(0, 0), 0xFF00FF00u);
    // A filter within the bound works.
    painting.applyFilter(*target, *source, {1400, 1400, 100, 100}, {1400, 1400}, swf::BlurFilter{4, 4, 1});
    EXPECT_NE(target->premultipliedAt(1444, 1440), 0xFFFF0000u);
}

} // namespace
} // namespace vdn
