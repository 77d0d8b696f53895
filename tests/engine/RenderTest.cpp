#include "engine/core/EditTextObject.h"
#include "engine/core/LoadedMovie.h"
#include "engine/core/TextFonts.h"
#include "engine/render/FillStyles.h"
#include "engine/render/Renderer.h"
#include "tests/engine/TestMovies.h"
#include "tests/swfwriter/BitmapWriter.h"
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/FontWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace vdn {
namespace {

using namespace test;

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Red = 0xFFFF0000;
constexpr QRgb Green = 0xFF00FF00;
constexpr QRgb Blue = 0xFF0000FF;

struct Probe {
    int x;
    int y;
    QRgb expected;
};

QImage draw(MoviePlayer& player, render::Quality quality = render::Quality::High)
{
    const swf::Rect& stage = player.definition().header.frameSize;
    QImage image(int(stage.width().pixels()), int(stage.height().pixels()), QImage::Format_ARGB32_Premultiplied);
    render::Renderer renderer(std::shared_ptr<const swf::MovieDefinition>(&player.definition(), [](auto*) {}));
    renderer.render(image, player.root(), {}, Qt::white, quality);
    return image;
}

// Probes sit away from edges, where antialiasing would blur the colour;
// a channel may be off by a little for the gradients' dithering.
void expectProbes(const QImage& image, std::initializer_list<Probe> probes, int tolerance = 2)
{
    for (const Probe& probe : probes) {
        const QRgb actual = image.pixel(probe.x, probe.y);
        const bool close = std::abs(qRed(actual) - qRed(probe.expected)) <= tolerance &&
                           std::abs(qGreen(actual) - qGreen(probe.expected)) <= tolerance &&
                           std::abs(qBlue(actual) - qBlue(probe.expected)) <= tolerance;
        EXPECT_TRUE(close) << "at " << probe.x << "," << probe.y << ": " << std::hex << actual << " instead of "
                           << probe.expected;
    }
}

swf::StyleChangeRecord moveTo(double x, double y, std::uint32_t fill0, std::uint32_t fill1)
{
    swf::StyleChangeRecord change;
    change.moveTo = pixelPoint(x, y);
    change.fillStyle0 = fill0;
    change.fillStyle1 = fill1;
    change.lineStyle = 0;
    return change;
}

swf::StraightEdgeRecord lineBy(double dx, double dy)
{
    return {{static_cast<std::int32_t>(dx * 20)}, {static_cast<std::int32_t>(dy * 20)}};
}

void defineShape(swfwriter::TagWriter& out, swf::Shape shape)
{
    shape.version = std::max(shape.version, 3);
    shape.bounds = swfwriter::pixelRect(100, 100);
    out.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(shape));
}

// The picture of a movie showing one shape at depth 1; `before` writes the
// tags the shape needs (its bitmaps).
QImage drawnShape(const swf::Shape& shape, const std::function<void(swfwriter::MovieWriter&)>& before = {})
{
    auto movie = newMovie();
    if (before)
        before(movie);
    defineShape(movie, shape);
    place(movie, 1, 1);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    return draw(player);
}

void placeWith(swfwriter::TagWriter& out, swf::PlaceObject tag)
{
    tag.version = 2;
    out.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(tag, 6));
}

TEST(Render, EdgesFillTheStylesOnBothTheirSides)
{
    // Two squares sharing the edge x = 50: red on its fill-1 side, blue on
    // its fill-0 side. The blue square's own edges run the other way round
    // with blue as fill 0, and come after the red square's.
    swf::Shape shape;
    shape.id = 1;
    shape.styles.fills = {swf::SolidFill{{255, 0, 0, 255}}, swf::SolidFill{{0, 0, 255, 255}}};
    shape.records = {moveTo(50, 10, 2, 1), lineBy(0, 40),  moveTo(50, 50, 0, 1), lineBy(-40, 0),
                     lineBy(0, -40),       lineBy(40, 0),  moveTo(50, 50, 2, 0), lineBy(40, 0),
                     lineBy(0, -40),       lineBy(-40, 0)};
    expectProbes(drawnShape(shape), {{30, 30, Red}, {70, 30, Blue}, {30, 70, White}, {95, 30, White}});
}

TEST(Render, AnOpenOutlineIsFilledClosedStraight)
{
    // Three sides of a square with the fill on their fill-0 side, in both
    // orders: the outline does not come back to where it began, and is
    // filled as the whole square all the same.
    const struct {
        const char* name;
        std::vector<swf::ShapeRecord> records;
    } rows[] = {
        {"in drawing order", {moveTo(10, 10, 1, 0), lineBy(80, 0), lineBy(0, 80), lineBy(-80, 0)}},
        {"last side first", {moveTo(90, 90, 1, 0), lineBy(-80, 0), moveTo(10, 10, 1, 0), lineBy(80, 0),
                             lineBy(0, 80)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        swf::Shape shape;
        shape.id = 1;
        shape.styles.fills = {swf::SolidFill{{255, 0, 0, 255}}};
        shape.records = row.records;
        expectProbes(drawnShape(shape), {{30, 70, Red}, {70, 30, Red}, {50, 50, Red}, {95, 50, White}});
    }
}

TEST(Render, CurvesBoundTheirFill)
{
    swf::Shape shape;
    shape.id = 1;
    shape.styles.fills = {swf::SolidFill{{255, 0, 0, 255}}};
    shape.records = swfwriter::circle(pixelPoint(50, 50), {800}, 1, 0);
    // Inside near the top of the circle, and in the corners of its box.
    expectProbes(drawnShape(shape), {{50, 50, Red}, {50, 14, Red}, {14, 50, Red}, {16, 16, White}, {84, 84, White}});
}

TEST(Render, GradientsSpanTheirSquareThroughTheirMatrix)
{
    struct Row {
        const char* name;
        swf::Matrix matrix;
        std::initializer_list<Probe> probes;
        std::vector<swf::GradientRecord> records = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
    };
    // The square is 32768 twips wide; scaled to the 100-pixel shape.
    const double scale = 2000.0 / 32768.0;
    swf::Matrix across;
    across.scaleX = across.scaleY = scale;
    across.translateX.value = across.translateY.value = 1000;
    swf::Matrix down = across; // turned a quarter: red at the top
    down.scaleX = down.scaleY = 0;
    down.rotateSkew0 = scale;
    down.rotateSkew1 = -scale;
    swf::Matrix half = across; // half as wide: padded with the end colours
    half.scaleX = half.scaleY = scale / 2;
    swf::Matrix wide; // each entry of the colour table 20 pixels wide, 128 first
    wide.scaleX = wide.scaleY = 400 / (32768.0 / 255);
    const Row rows[] = {
        {"across", across, {{1, 50, Red}, {98, 50, Blue}, {50, 50, 0xFF80007F}}},
        {"down", down, {{50, 1, Red}, {50, 98, Blue}}},
        {"half width pads", half, {{10, 50, Red}, {20, 50, Red}, {80, 50, Blue}, {90, 50, Blue}}},
        {"a repeated last ratio pads with the first of its records", half, {{90, 50, Blue}},
         {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}, {255, {0, 255, 0, 255}}}},
        {"a record whose ratio goes back paints nothing", across, {{50, 50, 0xFF80007F}, {98, 50, Blue}},
         {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}, {128, {0, 255, 0, 255}}}},
        {"records repeating a ratio take an entry each", wide,
         {{10, 50, Green}, {30, 50, Blue}, {50, 50, 0xFF000000}, {90, 50, 0xFF000000}},
         {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {128, {0, 0, 255, 255}}, {128, {0, 0, 0, 255}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        swf::GradientFill gradient;
        gradient.matrix = row.matrix;
        gradient.gradient.records = row.records;
        swf::Shape shape;
        shape.id = 1;
        shape.styles.fills = {gradient};
        shape.records = swfwriter::polygon(
            {pixelPoint(0, 0), pixelPoint(100, 0), pixelPoint(100, 100), pixelPoint(0, 100)}, 1, 0);
        expectProbes(drawnShape(shape), row.probes, 6);
    }
}

TEST(Render, ALinearRgbGradientMixesItsStopsAsWholeLevelsOfLinearLight)
{
    // Both stops have green 20: as linear light that is 1.78 of 255, cut to
    // 1, which comes back as 13 all along.
    swf::GradientFill fill;
    fill.kind = swf::GradientKind::Linear;
    fill.gradient.interpolation = swf::InterpolationMode::LinearRgb;
    fill.gradient.records = {{0, {255, 20, 25, 255}}, {255, {14, 20, 255, 255}}};
    QImage image(64, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QBrush brush = render::solidOrGradientBrush(fill, {});
    brush.setTransform(QTransform::fromScale(1.0 / 512, 1) * QTransform::fromTranslate(32, 0));
    painter.fillRect(image.rect(), brush);
    painter.end();
    for (const int x : {0, 20, 32, 44, 63})
        EXPECT_EQ(qGreen(image.pixel(x, 0)), 13) << x;
    EXPECT_GT(qRed(image.pixel(0, 0)), qRed(image.pixel(63, 0)));
}

// A focal point past 0.98 of the radius draws as at 0.98: the gradient
// repeats outside its circle no faster, whichever side the point is on.
TEST(Render, AFocalPointStopsShortOfTheCircle)
{
    const auto drawn = [](double focalPoint) {
        swf::GradientFill fill;
        fill.kind = swf::GradientKind::Focal;
        fill.focalPoint = focalPoint;
        fill.gradient.spread = swf::SpreadMode::Reflect;
        fill.gradient.records = {{0, {0, 0, 0, 255}}, {255, {255, 0, 0, 255}}};
        QImage image(200, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        QBrush brush = render::solidOrGradientBrush(fill, {});
        // A circle of radius 50 pixels centred at x = 100.
        brush.setTransform(QTransform::fromScale(50.0 / 16384, 50.0 / 16384) * QTransform::fromTranslate(100, 0));
        painter.fillRect(image.rect(), brush);
        painter.end();
        return image;
    };
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        const QImage limit = drawn(0.98 * side);
        EXPECT_EQ(drawn(side), limit);
        EXPECT_EQ(drawn(0.995 * side), limit);
        EXPECT_NE(drawn(0.97 * side), limit);
    }
}

TEST(Render, BitmapFillsMapPixelsThroughTheirMatrix)
{
    // A 2x2 bitmap, each pixel drawn 20 pixels wide.
    const std::vector<std::uint8_t> pixels{255, 255, 0, 0, 255, 0, 255, 0,     // red, green
                                           255, 0, 0, 255, 255, 255, 255, 255}; // blue, white
    struct Row {
        const char* name;
        bool repeating;
        std::initializer_list<Probe> probes;
    };
    const Row rows[] = {
        {"repeating tiles", true, {{10, 10, Red}, {30, 10, Green}, {10, 30, Blue}, {30, 30, White}, {50, 10, Red},
                                   {70, 50, Green}}},
        {"clipped", false, {{10, 10, Red}, {30, 10, Green}, {10, 30, Blue}, {30, 30, White}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        swf::BitmapFill fill;
        fill.bitmapId = 7;
        fill.matrix.scaleX = fill.matrix.scaleY = 400;
        fill.repeating = row.repeating;
        fill.smoothed = false;
        swf::Shape shape;
        shape.id = 1;
        shape.styles.fills = {fill};
        const double side = row.repeating ? 80 : 40;
        shape.records = swfwriter::polygon(
            {pixelPoint(0, 0), pixelPoint(side, 0), pixelPoint(side, side), pixelPoint(0, side)}, 1, 0);
        const auto defineBitmap = [&pixels](swfwriter::MovieWriter& movie) {
            movie.tag(swf::TagCode::DefineBitsLossless2, swfwriter::defineBitsLosslessBody(7, 5, 2, 2, {}, pixels, 2));
        };
        expectProbes(drawnShape(shape, defineBitmap), row.probes);
    }
}

// Bitmap 7 as one pixel of this colour, and shape 1, a 50-pixel square
// filled with bitmap 7: what the square shows tells whose bitmap 7 it found.
void defineOnePixelBitmap7(swfwriter::MovieWriter& movie, std::vector<std::uint8_t> argb)
{
    movie.tag(swf::TagCode::DefineBitsLossless2, swfwriter::defineBitsLosslessBody(7, 5, 1, 1, {}, argb, 1));
}

void defineSquareOfBitmap7(swfwriter::MovieWriter& movie)
{
    swf::BitmapFill fill;
    fill.bitmapId = 7;
    fill.matrix.scaleX = fill.matrix.scaleY = 1000;
    fill.smoothed = false;
    swf::Shape shape;
    shape.id = 1;
    shape.styles.fills = {fill};
    shape.records = swfwriter::polygon({pixelPoint(0, 0), pixelPoint(50, 0), pixelPoint(50, 50), pixelPoint(0, 50)}, 1, 0);
    defineShape(movie, shape);
}

// A movie loaded into a clip numbers its characters on its own: its bitmap 7
// is not the main movie's bitmap 7.
TEST(Render, ALoadedMoviesBitmapFillsUseItsOwnBitmaps)
{
    auto main = newMovie();
    defineOnePixelBitmap7(main, {255, 255, 0, 0});
    swfwriter::TagWriter empty;
    empty.showFrame();
    defineSprite(main, 2, empty);
    place(main, 1, 2);
    main.showFrame();
    MoviePlayer player(finish(main));

    auto loaded = newMovie();
    defineOnePixelBitmap7(loaded, {255, 0, 255, 0});
    defineSquareOfBitmap7(loaded);
    place(loaded, 1, 1);
    loaded.showFrame();
    core::MovieClip* clip = nullptr;
    for (const auto& [depth, object] : player.root().displayList())
        clip = static_cast<core::MovieClip*>(object.get());
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(core::replaceClipContent(*clip, finish(loaded)), nullptr);
    player.tick();
    expectProbes(draw(player), {{25, 25, Green}});
}

// Serves one library movie, answering at once when asked to.
class OneLibraryLoader : public core::ResourceLoader {
public:
    explicit OneLibraryLoader(std::vector<std::uint8_t> library) : m_library(std::move(library)) {}
    void fetch(core::ResourceRequest, Completion completion) override { m_waiting.push_back(std::move(completion)); }
    std::shared_ptr<core::BitmapBuffer> decodePicture(const std::vector<std::uint8_t>&) override { return nullptr; }
    void answer()
    {
        core::ResourceResponse response;
        response.outcome = core::ResourceResponse::Outcome::Loaded;
        response.bytes = m_library;
        for (Completion& completion : std::exchange(m_waiting, {}))
            completion(response);
    }

private:
    std::vector<std::uint8_t> m_library;
    std::vector<Completion> m_waiting;
};

// An imported sprite or button draws its library's shape with the
// library's bitmap 7, not the importing movie's bitmap 7.
TEST(Render, ImportedSpritesAndButtonsFillWithTheirLibrarysBitmaps)
{
    auto library = newMovie();
    defineOnePixelBitmap7(library, {255, 0, 255, 0});
    defineSquareOfBitmap7(library);
    swfwriter::TagWriter square;
    place(square, 1, 1);
    square.showFrame();
    defineSprite(library, 2, square);
    swf::Button knob;
    knob.id = 3;
    knob.version = 2;
    knob.records = {{swf::ButtonState::Up | swf::ButtonState::HitTest, 1, 1}};
    library.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(knob));
    library.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{2, "square"}, {3, "knob"}}));
    library.showFrame();
    const std::vector<std::uint8_t> libraryFile = library.finish(swf::Compression::None);

    for (const char* name : {"square", "knob"}) {
        SCOPED_TRACE(name);
        OneLibraryLoader loader(libraryFile);
        auto main = newMovie();
        defineOnePixelBitmap7(main, {255, 255, 0, 0});
        main.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({"lib.swf", {{9, name}}, 0}, 2));
        place(main, 1, 9);
        main.showFrame();
        MoviePlayer player(finish(main), {}, {}, nullptr, &loader);
        loader.answer();
        expectProbes(draw(player), {{25, 25, Green}});
    }
}

TEST(Render, AMaskShowsTheDepthsItClipsOnlyInsideItself)
{
    struct Row {
        const char* name;
        std::uint16_t maskId;
    };
    // The same square as one fill, as two fills sharing an edge, and as a
    // clip holding the one-fill square.
    const Row rows[] = {{"shape", 1}, {"shape of two fills", 4}, {"clip", 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto movie = newMovie();
        defineRectangle(movie, 1, {0, 255, 0, 128}, 20, 20, 40, 40); // a mask's colour and alpha do not show
        defineRectangle(movie, 2, {255, 0, 0, 255}, 0, 0, 100, 100);
        defineRectangle(movie, 3, {0, 0, 255, 255}, 70, 70, 20, 20);
        swf::Shape halves;
        halves.id = 4;
        halves.styles.fills = {swf::SolidFill{{0, 255, 0, 255}}, swf::SolidFill{{0, 0, 0, 255}}};
        halves.records = {moveTo(40, 20, 2, 1), lineBy(0, 40), moveTo(40, 60, 0, 1), lineBy(-20, 0),
                          lineBy(0, -40),       lineBy(20, 0), moveTo(40, 20, 0, 2), lineBy(20, 0),
                          lineBy(0, 40),        lineBy(-20, 0)};
        defineShape(movie, halves);
        swfwriter::TagWriter holder;
        place(holder, 1, 1);
        holder.showFrame();
        defineSprite(movie, 5, holder);
        swf::PlaceObject mask;
        mask.depth = 1;
        mask.characterId = row.maskId;
        mask.clipDepth = 2;
        placeWith(movie, mask);
        place(movie, 2, 2);
        place(movie, 3, 3); // above the clip depth: not masked
        movie.showFrame();
        MoviePlayer player(finish(movie));
        expectProbes(draw(player),
                     {{30, 40, Red}, {50, 40, Red}, {10, 10, White}, {65, 40, White}, {80, 80, Blue}});
    }
}

// A green hairline `length` pixels rightwards from (x, y).
void defineGreenHairline(swfwriter::TagWriter& out, std::uint16_t id, double x, double y, double length)
{
    swf::Shape line;
    line.id = id;
    line.styles.lines = {swf::LineStyle{}};
    line.styles.lines[0].fill = swf::SolidFill{{0, 255, 0, 255}};
    swf::StyleChangeRecord start;
    start.moveTo = pixelPoint(x, y);
    start.lineStyle = 1;
    line.records = {start, lineBy(length, 0)};
    defineShape(out, line);
}

TEST(Render, AtLowQualityFillsStrokesAndShapeMasksTakeThePixelsWhoseCentresTheyHold)
{
    // Every edge runs through pixel centres: those on left and top edges
    // are in, those on right and bottom edges out.
    auto movie = newMovie();
    defineRectangle(movie, 1, {255, 0, 0, 255}, 10.5, 10.5, 20, 20);
    defineRectangle(movie, 2, {0, 0, 0, 255}, 40.5, 10.5, 20, 20);
    defineRectangle(movie, 3, {0, 0, 255, 255}, 30, 0, 60, 60);
    defineGreenHairline(movie, 4, 10, 50, 20); // on the pixel border y = 50
    place(movie, 1, 1);
    swf::PlaceObject mask;
    mask.depth = 2;
    mask.characterId = 2;
    mask.clipDepth = 3;
    placeWith(movie, mask);
    place(movie, 3, 3);
    place(movie, 4, 4);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    const QImage image = draw(player, render::Quality::Low);
    expectProbes(image, {{10, 10, Red}, {29, 29, Red}, {30, 20, White}, {20, 30, White}, {9, 20, White},
                         {40, 10, Blue}, {59, 29, Blue}, {39, 20, White}, {60, 20, White}, {50, 30, White},
                         {20, 49, Green}, {20, 50, White}, {20, 48, White}},
                 0);
}

TEST(Render, AtHighAndMediumQualityEdgePixelsTakeTheShareOfTheirSamplesThatFillsAndStrokesCover)
{
    // A red square from 10.3 to 20.3 pixels and a hairline on the pixel
    // border y = 50, over white: at high quality the square's left column
    // holds 3 of 4 samples a row and its right one 1; the line, one pixel
    // wide about the border, half of each row beside it. Medium quality
    // has 2 samples a side, so each column holds 1 of 2.
    auto movie = newMovie();
    defineRectangle(movie, 1, {255, 0, 0, 255}, 10.3, 10, 10, 10);
    defineGreenHairline(movie, 2, 30, 50, 20);
    place(movie, 1, 1);
    place(movie, 2, 2);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    struct Case {
        render::Quality quality;
        QRgb left, right, lineAbove, lineBelow;
    };
    const Case cases[] = {
        {render::Quality::High, qRgb(254, 63, 63), qRgb(254, 191, 191), qRgb(127, 254, 127), qRgb(127, 254, 127)},
        {render::Quality::Medium, qRgb(254, 127, 127), qRgb(254, 127, 127), qRgb(127, 254, 127),
         qRgb(127, 254, 127)},
    };
    for (const Case& c : cases) {
        const QImage image = draw(player, c.quality);
        EXPECT_EQ(image.pixel(10, 15), c.left) << int(c.quality) << std::hex << " " << image.pixel(10, 15);
        EXPECT_EQ(image.pixel(15, 15), Red);
        EXPECT_EQ(image.pixel(20, 15), c.right) << int(c.quality) << std::hex << " " << image.pixel(20, 15);
        EXPECT_EQ(image.pixel(40, 49), c.lineAbove) << int(c.quality) << std::hex << " " << image.pixel(40, 49);
        EXPECT_EQ(image.pixel(40, 50), c.lineBelow) << int(c.quality) << std::hex << " " << image.pixel(40, 50);
    }
}

TEST(Render, AScriptsMaskCutsItsClipWhereverTheMaskSitsAndIsNotDrawnItself)
{
    // A red clip over the whole stage, and a green half-transparent square
    // (20..60) in a clip that a holder clip moves by 10: the mask covers
    // 30..70 of the stage.
    auto movie = newMovie();
    defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 100, 100);
    defineRectangle(movie, 2, {0, 255, 0, 128}, 20, 20, 40, 40);
    swfwriter::TagWriter masked;
    place(masked, 1, 1);
    masked.showFrame();
    defineSprite(movie, 10, masked);
    swfwriter::TagWriter mask;
    place(mask, 1, 2);
    mask.showFrame();
    defineSprite(movie, 11, mask);
    swfwriter::TagWriter holder;
    place(holder, 1, 11, translatedBy(10, 10));
    holder.showFrame();
    defineSprite(movie, 12, holder);
    place(movie, 1, 10);
    place(movie, 2, 12);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    core::MovieClip& root = player.root();
    core::DisplayObject& clip = *root.displayList().at(1);
    auto& holderClip = static_cast<core::MovieClip&>(*root.displayList().at(2));
    core::DisplayObject& maskClip = *holderClip.displayList().at(1);

    clip.setMask(&maskClip);
    expectProbes(draw(player), {{50, 50, Red}, {35, 35, Red}, {25, 25, White}, {80, 80, White}});

    // Its alpha does not matter, nor does a scrollRect over it stop it: it
    // masks where the scroll shows it, 20..60.
    core::Placement placement = maskClip.placement();
    placement.colorTransform.alphaMultiply = 0;
    maskClip.setPlacement(placement);
    core::Placement scrolled = holderClip.placement();
    scrolled.scrollRect = core::ScrollRect{10, 10, 100, 100};
    holderClip.setPlacement(scrolled);
    expectProbes(draw(player), {{25, 25, Red}, {55, 55, Red}, {15, 15, White}, {65, 65, White}});

    // Given to the holder instead, it leaves the red clip whole.
    holderClip.setMask(&maskClip);
    EXPECT_EQ(clip.mask(), nullptr);
    expectProbes(draw(player), {{5, 5, Red}, {90, 90, Red}});

    // A mask that leaves the stage ends the pairing, once the actions that
    // removed it have run.
    clip.setMask(&maskClip);
    root.removeByScript(2);
    root.context().runQueuedActions();
    expectProbes(draw(player), {{5, 5, Red}, {50, 50, Red}, {90, 90, Red}});
    EXPECT_EQ(clip.mask(), nullptr);
}

// A font of one glyph, 'A': a square 0.8 em wide standing on the baseline,
// advancing a whole em; and a 100-pixel field that sets it at 40 pixels.
swf::Font squareFont()
{
    swf::Font font;
    font.id = 20;
    font.version = 3;
    font.name = "Square";
    font.glyphs = {swfwriter::polygon({{{0}, {-16384}}, {{16384}, {-16384}}, {{16384}, {0}}, {{0}, {0}}}, 1, 0)};
    font.codes = {'A'};
    font.layout = swf::FontLayout{16384, 4096, 0, {20480}, {{}}, {}};
    return font;
}

swf::EditText squareField(const char* text)
{
    swf::EditText field;
    field.id = 21;
    field.bounds = swfwriter::pixelRect(100, 100);
    field.fontId = squareFont().id;
    field.fontHeight = swf::Twips{800};
    field.useOutlines = true;
    field.initialText = text;
    return field;
}

TEST(Render, ATextFieldMasksWithItsGlyphs)
{
    // One square: inside the 2-pixel gutter it covers 2..34 each way.
    const swf::Font font = squareFont();
    swf::EditText field = squareField("A");
    field.color = swf::Rgba{0, 0, 255, 0}; // a mask's own colour does not show, nor its alpha hide it
    field.readOnly = true;
    const struct {
        const char* name;
        bool byScript;
    } rows[] = {{"at a clip depth", false}, {"set by a script", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
        defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 100, 100);
        swf::PlaceObject mask;
        mask.depth = 1;
        mask.characterId = field.id;
        mask.clipDepth = row.byScript ? 0 : 2;
        placeWith(movie, mask);
        place(movie, 2, 1);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        core::MovieClip& root = player.root();
        if (row.byScript)
            root.displayList().at(2)->setMask(root.displayList().at(1).get());
        expectProbes(draw(player), {{18, 18, Red}, {30, 5, Red}, {40, 18, White}, {18, 60, White}, {80, 80, White}});
    }
}

TEST(Render, AFieldOfDeviceFontsShowsOnlyUprightAndOneOfEmbeddedFontsAnyWay)
{
    // A bordered field 20 pixels square placed with its corner at (30, 30):
    // its black border runs along x = 30, through (30, 40).
    const swf::Font font = squareFont();
    struct Row {
        const char* name;
        double scaleX, skew0, skew1, scaleY;
        bool embedded;
        bool shown;
    };
    const Row rows[] = {
        {"upright", 1, 0, 0, 1, false, true},
        {"scaled", 1, 0, 0, 2, false, true},
        {"sheared by under half a pixel: as upright", 1, 0, 0.02, 1, false, true},
        {"sheared by a pixel", 1, 0, 0.05, 1, false, false},
        {"flipped", 1, 0, 0, -1, false, false},
        {"turned a quarter", 0, 1, -1, 0, false, false},
        {"embedded fonts, flipped", 1, 0, 0, -1, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        swf::EditText field;
        field.id = 21;
        field.bounds = swfwriter::pixelRect(20, 20);
        field.border = true;
        if (row.embedded) {
            field.fontId = font.id;
            field.fontHeight = swf::Twips{800};
            field.useOutlines = true;
        }
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
        swf::PlaceObject placed;
        placed.depth = 1;
        placed.characterId = field.id;
        swf::Matrix matrix = translatedBy(30, row.scaleY < 0 ? 50 : 30);
        matrix.scaleX = row.scaleX;
        matrix.rotateSkew0 = row.skew0;
        matrix.rotateSkew1 = row.skew1;
        matrix.scaleY = row.scaleY;
        if (row.skew0 > 0)
            matrix.translateX.value = 50 * 20; // turned about its corner: x runs down from there
        placed.matrix = matrix;
        placeWith(movie, placed);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        const QImage image = draw(player);
        const QRgb along = row.skew0 > 0 ? image.pixel(40, 30) : image.pixel(30, 40);
        EXPECT_EQ(qRed(along) < 128, row.shown) << std::hex << along;
        if (row.shown && !row.embedded)
            EXPECT_EQ(image.pixel(30, 40), qRgb(0, 0, 0)); // on whole pixels, the shear dropped
    }
}

TEST(Render, ABordersBottomRightCornerIsLeftOutOrHalfCoveredWithTheMoviesFonts)
{
    // A bordered field 20 pixels square at (30, 30): its lines run through
    // the corners (30, 30), (50, 30) and (30, 50); the pixel at (50, 50) is
    // none of theirs.
    const swf::Font font = squareFont();
    for (const bool embedded : {false, true}) {
        SCOPED_TRACE(embedded ? "embedded fonts" : "device fonts");
        swf::EditText field;
        field.id = 21;
        field.bounds = swfwriter::pixelRect(20, 20);
        field.border = true;
        if (embedded) {
            field.fontId = font.id;
            field.fontHeight = swf::Twips{800};
            field.useOutlines = true;
        }
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
        swf::PlaceObject placed;
        placed.depth = 1;
        placed.characterId = field.id;
        placed.matrix = translatedBy(30, 30);
        placeWith(movie, placed);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        const QImage image = draw(player);
        for (const auto [x, y] : {std::pair{30, 30}, std::pair{50, 30}, std::pair{30, 50}})
            EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 0)) << x << "," << y;
        // Ten of sixteen samples: 255 * 6 / 16, cut.
        EXPECT_EQ(image.pixel(50, 50), embedded ? qRgb(95, 95, 95) : qRgb(255, 255, 255));
    }
}

TEST(Render, GlyphsThatMeetOrOverlapAreCoveredAsOneShapeAndTextStopsAtTheGutters)
{
    // Squares 32 pixels wide on a 40-pixel advance, the field half a pixel
    // right: letter spacing of -8 makes the two meet at 34.5, of -9 overlap
    // over 33.5..34.5. Pixel 34 is covered through by one or the other.
    const swf::Font font = squareFont();
    struct Row {
        const char* name;
        double letterSpacing;
        int hscroll;
        int x;
        QRgb expected;
    };
    const Row rows[] = {
        {"meeting: no seam", -8, 0, 34, qRgb(0, 0, 0)},
        {"overlapping: no hole", -9, 0, 34, qRgb(0, 0, 0)},
        {"scrolled: cut at the left gutter", -8, 10, 1, qRgb(255, 255, 255)},
        {"scrolled: shown from it", -8, 10, 3, qRgb(0, 0, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(squareField("AAAA")));
        swf::PlaceObject placed;
        placed.depth = 1;
        placed.characterId = 21;
        placed.matrix = swf::Matrix{};
        placed.matrix->translateX = swf::Twips{10};
        placeWith(movie, placed);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        auto& text = static_cast<core::EditTextObject&>(*player.root().displayList().at(1));
        core::TextFormat spacing;
        spacing.letterSpacing = row.letterSpacing;
        text.setTextFormat(0, text.length(), spacing);
        text.setHScroll(row.hscroll);
        EXPECT_EQ(draw(player).pixel(row.x, 20), row.expected) << std::hex << draw(player).pixel(row.x, 20);
    }
}

TEST(Render, AFocusedInputFieldShowsItsCaretInTheColourOfTheTextBeforeIt)
{
    // Two squares, 40 pixels apart from the gutter: the caret after them is
    // the pixel column at 82, over the line's ascent and descent (2..42).
    const swf::Font font = squareFont();
    swf::EditText field = squareField("AA");
    field.color = swf::Rgba{0, 0, 255, 255};
    auto movie = newMovie();
    movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
    place(movie, 1, field.id);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    auto& text = static_cast<core::EditTextObject&>(*player.root().displayList().at(1));
    const struct {
        const char* name;
        bool focused;
        std::size_t from;
        std::size_t to;
        QRgb atCaret;
    } rows[] = {
        {"focused, nothing selected", true, 2, 2, Blue},
        {"without the focus", false, 2, 2, White},
        {"with a selection", true, 1, 2, White},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        text.setFocused(row.focused);
        text.setSelection(row.from, row.to);
        expectProbes(draw(player), {{82, 3, row.atCaret}, {82, 41, row.atCaret}, {82, 44, White}, {83, 20, White},
                                    {90, 20, White}});
    }
}

TEST(Render, ASelectionIsBlackOnWholePixelsItsSidesRoundedToTheNearest)
{
    // The field stands 0.3 pixels right of whole pixels: its first square's
    // selection spans 2.3 to 42.3, drawn on pixels 2 to 41. Below the
    // glyph (its baseline at 34) only the selection shows.
    const swf::Font font = squareFont();
    swf::EditText field = squareField("AA");
    auto movie = newMovie();
    movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(font));
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
    swf::PlaceObject placed;
    placed.depth = 1;
    placed.characterId = field.id;
    placed.matrix = translatedBy(0.3, 0);
    placeWith(movie, placed);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    auto& text = static_cast<core::EditTextObject&>(*player.root().displayList().at(1));
    text.setFocused(true);
    text.setSelection(0, 1);
    for (const render::Quality quality : {render::Quality::Low, render::Quality::High}) {
        const QImage image = draw(player, quality);
        EXPECT_EQ(image.pixel(2, 38), qRgb(0, 0, 0)) << int(quality);
        EXPECT_EQ(image.pixel(41, 38), qRgb(0, 0, 0)) << int(quality);
        EXPECT_EQ(image.pixel(42, 38), White) << int(quality);
        EXPECT_EQ(image.pixel(1, 38), White) << int(quality);
    }
}

TEST(Render, DeviceTextIsCoveredAsTheQualityCoversFillsOnTheDefaultFacesBaseline)
{
    // "I" of _sans at 40 pixels, unscaled at (10, 10): Liberation Sans stands
    // 0.905 em above its baseline, so the baseline is 10 + 2 (gutter) + 36.2,
    // and the I's stem (cap height 0.688 em) reaches up to 20.7: the pixel
    // rows 21 to 47 are covered past half, and row 20 to half at medium
    // quality, whose second sample row lies at 20.75.
    const struct {
        const char* name;
        double left;
        render::Quality quality;
        bool onlyWholeLevels;
        int top;
    } rows[] = {
        {"low, on whole pixels", 10, render::Quality::Low, true, 21},
        {"low, between pixels", 10.4, render::Quality::Low, true, 21},
        {"medium", 10, render::Quality::Medium, false, 20},
        {"high", 10.4, render::Quality::High, false, 21},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        swf::Font deviceFace;
        deviceFace.id = 3;
        deviceFace.version = 3;
        deviceFace.name = "_sans";
        swf::EditText field;
        field.id = 21;
        field.bounds = swfwriter::pixelRect(100, 60);
        field.fontId = deviceFace.id;
        field.fontHeight = swf::Twips{800};
        field.initialText = "IIII";
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(deviceFace));
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
        swf::PlaceObject placed;
        placed.depth = 1;
        placed.characterId = field.id;
        placed.matrix = translatedBy(row.left, 10);
        placeWith(movie, placed);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        const QImage image = draw(player, row.quality);
        int between = 0;
        int top = image.height();
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int level = qRed(image.pixel(x, y));
                between += level != 0 && level != 255;
                if (level < 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        EXPECT_EQ(between == 0, row.onlyWholeLevels) << between;
        EXPECT_EQ(top, row.top);
        EXPECT_EQ(bottom, 47);
    }
}

TEST(Render, DeviceFontsSetWithTheAdvancesOfTheWindowsFacesTheyStandFor)
{
    // Advances at 100 pixels of the faces movies were made with: Arial's
    // digits are 1139/2048 em, Times New Roman's half an em, Courier New's
    // every character 1229/2048 em; the default faces are those three.
    const struct {
        const char* family;
        char16_t character;
        double advance;
    } rows[] = {
        {"_sans", u'1', 55.6},         {"Arial", u'1', 55.6},   {"arial", u'7', 55.6},
        {"_serif", u'2', 50.0},        {"Times New Roman", u'2', 50.0},
        {"_typewriter", u'i', 60.0},   {"Courier New", u'W', 60.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.family);
        const core::DeviceFont font{row.family, 100};
        EXPECT_NEAR(core::DeviceFontMetrics::current().advance(font, row.character), row.advance, 0.3);
    }
}

TEST(Render, DeviceTextAdvancesByWholePixelsAndDropsSpacingThatWouldStopThePen)
{
    // Each character moves the pen by its face's advance at the size rounded
    // to the nearest pixel, not by the exact advance: at 2 pixels Liberation
    // Sans's "T" and "E" are 1.22 and 1.33 pixels and set as 1, its "O" 1.56
    // as 2. Letter
    // spacing adds to each advance, except where the sum would not be
    // positive: that character keeps its own advance.
    const char* pangram = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG"; // 43 characters
    const struct {
        const char* family;
        int size;
        int letterSpacing;
        const char* text;
        double width;
    } rows[] = {
        {"_sans", 2, 0, pangram, 51},
        {"_sans", 3, 0, pangram, 78},
        {"_sans", 4, 0, pangram, 106},
        {"_sans", 10, 0, pangram, 267},
        {"_sans", 2, 1, pangram, 51 + 43},
        {"_sans", 10, -2, pangram, 267 - 2 * 43},
        {"_sans", 2, -1, pangram, 43},  // the 35 of 1 pixel keep it, the 8 of 2 set as 1
        {"_sans", 2, -2, pangram, 51},  // none moves on with the spacing
        {"_typewriter", 3, 0, "iiiii", 10}, // 1.8 each
        {"_typewriter", 5, 0, "iiiii", 15}, // 3.0 each
        {"_typewriter", 3, -1, "iiiii", 5},
        {"_typewriter", 3, -2, "iiiii", 10},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.family) + " " + std::to_string(row.size) + " spaced "
                     + std::to_string(row.letterSpacing));
        swf::Font deviceFace;
        deviceFace.id = 3;
        deviceFace.version = 3;
        deviceFace.name = row.family;
        swf::EditText field;
        field.id = 21;
        field.bounds = swfwriter::pixelRect(400, 60);
        field.fontId = deviceFace.id;
        field.fontHeight = swf::Twips{row.size * 20};
        field.html = true;
        field.initialText = "<FONT LETTERSPACING=\"" + std::to_string(row.letterSpacing) + "\">" + row.text + "</FONT>";
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineFont3, swfwriter::defineFontBody(deviceFace));
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(field));
        place(movie, 1, field.id);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        const auto& text = static_cast<const core::EditTextObject&>(*player.root().displayList().at(1));
        EXPECT_DOUBLE_EQ(text.textWidth(), row.width);
    }
}

TEST(Render, MorphShapesFollowTheirRatio)
{
    swf::MorphShape morph;
    morph.id = 1;
    morph.startBounds = morph.endBounds = swfwriter::pixelRect(100, 100);
    morph.fills = {{swf::SolidFill{{255, 0, 0, 255}}, swf::SolidFill{{0, 0, 255, 255}}}};
    morph.startEdges = swfwriter::polygon(
        {pixelPoint(0, 0), pixelPoint(20, 0), pixelPoint(20, 20), pixelPoint(0, 20)}, 1, 0);
    morph.endEdges = swfwriter::polygon(
        {pixelPoint(60, 0), pixelPoint(80, 0), pixelPoint(80, 20), pixelPoint(60, 20)}, 0, 0);
    struct Row {
        std::uint16_t ratio;
        std::initializer_list<Probe> probes;
    };
    const Row rows[] = {
        {0, {{10, 10, Red}, {70, 10, White}}},
        {32768, {{40, 10, 0xFF7F0080}, {10, 10, White}, {70, 10, White}}},
        {65535, {{70, 10, Blue}, {10, 10, White}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ratio);
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineMorphShape, swfwriter::defineMorphShapeBody(morph));
        swf::PlaceObject place;
        place.depth = 1;
        place.characterId = 1;
        place.ratio = row.ratio;
        placeWith(movie, place);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        expectProbes(draw(player), row.probes);
    }
}

TEST(Render, StrokesScaleWithTheirObjectUnlessTheyAskNotTo)
{
    struct Row {
        const char* name;
        bool noScale;
        std::initializer_list<Probe> probes;
    };
    // A 2-pixel line placed four times as large: 8 pixels thick, or still 2.
    const Row rows[] = {
        {"scaling", false, {{50, 50, Red}, {50, 53, Red}, {50, 56, White}}},
        {"no scale", true, {{50, 50, Red}, {50, 53, White}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        swf::LineStyle line;
        line.width.value = 40;
        line.fill = swf::SolidFill{{255, 0, 0, 255}};
        line.noHorizontalScale = line.noVerticalScale = row.noScale;
        swf::Shape shape;
        shape.id = 1;
        shape.version = 4;
        shape.bounds = shape.edgeBounds.emplace(swfwriter::pixelRect(20, 1));
        shape.styles.lines = {line};
        swf::StyleChangeRecord start;
        start.moveTo = pixelPoint(0, 0);
        start.lineStyle = 1;
        shape.records = {start, lineBy(20, 0)};
        auto movie = newMovie();
        movie.tag(swf::TagCode::DefineShape4, swfwriter::defineShapeBody(shape));
        swf::Matrix scaled = translatedBy(10, 50);
        scaled.scaleX = scaled.scaleY = 4;
        place(movie, 1, 1, scaled);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        expectProbes(draw(player), row.probes);
    }
}

TEST(Render, ColourTransformsComposeThroughNestedClips)
{
    auto movie = newMovie();
    defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 100, 100);
    swfwriter::TagWriter inner;
    swf::PlaceObject redToBlue;
    redToBlue.depth = 1;
    redToBlue.characterId = 1;
    redToBlue.colorTransform = swf::ColorTransform{0, 256, 256, 256, 0, 0, 255, 0};
    placeWith(inner, redToBlue);
    inner.showFrame();
    defineSprite(movie, 2, inner);
    swf::PlaceObject halfAlpha;
    halfAlpha.depth = 1;
    halfAlpha.characterId = 2;
    halfAlpha.colorTransform = swf::ColorTransform{256, 256, 256, 128, 0, 0, 0, 0};
    placeWith(movie, halfAlpha);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    expectProbes(draw(player), {{50, 50, 0xFF7F7FFF}});
}

// A script's drawing: fills close themselves when the pen moves or at
// endFill, curves bound their fill, and all of it lies below the clip's
// children.
TEST(Render, AColourTransformRoundsItsResultToTheNearestLevel)
{
    struct Case {
        swf::ColorTransform transform;
        swf::Rgba in;
        QColor out;
    };
    swf::ColorTransform thirty; // _alpha 30
    thirty.alphaMultiply = 76;
    swf::ColorTransform half;
    half.redMultiply = half.greenMultiply = half.blueMultiply = 128;
    half.greenAdd = 1;
    half.blueAdd = -300;
    const Case cases[] = {
        {thirty, {0, 0, 255, 255}, QColor(0, 0, 255, 76)},
        {half, {101, 100, 255, 255}, QColor(51, 51, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(render::ColorMatrix::of(c.transform).apply(c.in), c.out);
}

TEST(Render, AScriptsDrawingFillsBelowTheClipsChildren)
{
    auto movie = newMovie();
    defineRectangle(movie, 1, {0, 255, 0, 255}, 50, 0, 50, 50);
    swf::PlaceObject place;
    place.depth = 1;
    place.characterId = 1;
    placeWith(movie, place);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    const auto at = [](double x, double y) { return swf::Point{{std::int32_t(x * 20)}, {std::int32_t(y * 20)}}; };
    core::Drawing& drawing = player.root().drawingForScript();
    // Red over the top half, left open: moving the pen closes it.
    drawing.beginFill(swf::SolidFill{{255, 0, 0, 255}});
    drawing.lineTo(at(100, 0));
    drawing.lineTo(at(100, 50));
    drawing.lineTo(at(0, 50));
    // Blue below, its top bulging up to y = 60 by a curve; endFill closes it.
    drawing.moveTo(at(0, 90));
    drawing.beginFill(swf::SolidFill{{0, 0, 255, 255}});
    drawing.lineTo(at(0, 80));
    drawing.curveTo(at(50, 40), at(100, 80));
    drawing.lineTo(at(100, 90));
    drawing.endFill();
    expectProbes(draw(player), {{25, 25, Red}, {75, 25, Green}, {50, 65, Blue}, {5, 65, White}, {50, 95, White}});

    drawing.clear();
    EXPECT_TRUE(drawing.empty());
    expectProbes(draw(player), {{25, 25, White}, {75, 25, Green}, {50, 65, White}});
}

TEST(Render, AFillLeftOpenShowsClosedByTheLineStyle)
{
    auto movie = newMovie();
    movie.showFrame();
    MoviePlayer player(finish(movie));
    const auto at = [](double x, double y) { return swf::Point{{std::int32_t(x * 20)}, {std::int32_t(y * 20)}}; };
    core::Drawing& drawing = player.root().drawingForScript();
    swf::LineStyle line;
    line.width.value = 4 * 20;
    line.fill = swf::SolidFill{{0, 0, 255, 255}};
    drawing.setLineStyle(line);
    drawing.moveTo(at(10, 10));
    drawing.beginFill(swf::SolidFill{{255, 0, 0, 255}});
    drawing.lineTo(at(90, 10));
    drawing.lineTo(at(90, 90));
    drawing.lineTo(at(10, 90));
    // No endFill yet: the left side, from the pen back to the start, is
    // drawn as if it had come, in the line's colour.
    expectProbes(draw(player), {{50, 50, Red}, {10, 50, Blue}, {50, 10, Blue}, {5, 50, White}});
}

TEST(Render, AScrollRectShowsItsPartOfTheClipAndAnOpaqueBackgroundFillsTheBounds)
{
    // Two green squares with a gap between them, 0..20 and 60..80, the
    // first with bounds reaching to 50 that its fill leaves empty.
    auto movie = newMovie();
    swf::Shape square;
    square.id = 1;
    square.styles.fills = {swf::SolidFill{{0, 255, 0, 255}}};
    square.records = {moveTo(0, 0, 0, 1), lineBy(20, 0), lineBy(0, 20), lineBy(-20, 0), lineBy(0, -20)};
    square.version = 3;
    square.bounds = swfwriter::pixelRect(50, 50);
    movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(square));
    defineRectangle(movie, 2, {0, 255, 0, 255}, 60, 60, 20, 20);
    place(movie, 1, 1);
    place(movie, 2, 2);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    core::DisplayObject& first = *player.root().displayList().begin()->second;
    core::Placement withBackground = first.placement();
    withBackground.opaqueBackground = swf::Rgba{0, 0, 255, 255};
    first.setPlacement(withBackground);
    // Behind the square, up to its bounds, the background; beyond, the stage.
    expectProbes(draw(player), {{10, 10, Green}, {40, 40, Blue}, {55, 55, White}, {70, 70, Green}});
    withBackground.opaqueBackground.reset();
    first.setPlacement(withBackground);

    core::MovieClip& root = player.root();
    core::Placement placement = root.placement();
    placement.scrollRect = core::ScrollRect{50, 50, 20, 20};
    root.setPlacement(placement);
    // The second square's corner, moved to the origin and cut at 20 pixels.
    expectProbes(draw(player), {{5, 5, White}, {15, 15, Green}, {25, 15, White}, {15, 25, White}, {70, 70, White}});

    placement.scrollRect = core::ScrollRect{std::nan(""), 0, -5, 1e300};
    root.setPlacement(placement);
    // Nonsense from a script shows nothing rather than everything.
    expectProbes(draw(player), {{10, 10, White}, {70, 70, White}});
}

// An opaque background fills whole pixels: each side of the bounds goes to
// the nearest pixel boundary, a half towards the top left.
TEST(Render, AnOpaqueBackgroundFillsItsBoundsToTheNearestPixelBoundaries)
{
    auto movie = newMovie();
    swf::Shape empty;
    empty.id = 1;
    empty.styles.fills = {swf::SolidFill{{0, 255, 0, 255}}};
    empty.records = {moveTo(15, 15, 0, 1), lineBy(1, 0), lineBy(0, 1), lineBy(-1, 0), lineBy(0, -1)};
    empty.version = 3;
    // 10.5 to 30.5 across, 10.5 to 20.45 down.
    empty.bounds = {swf::Twips{210}, swf::Twips{610}, swf::Twips{210}, swf::Twips{409}};
    movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(empty));
    place(movie, 1, 1);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    core::DisplayObject& shape = *player.root().displayList().begin()->second;
    core::Placement withBackground = shape.placement();
    withBackground.opaqueBackground = swf::Rgba{0, 0, 255, 255};
    shape.setPlacement(withBackground);
    for (const render::Quality quality : {render::Quality::Low, render::Quality::High}) {
        SCOPED_TRACE(int(quality));
        expectProbes(draw(player, quality), {{9, 12, White}, {10, 12, Blue}, {29, 12, Blue}, {30, 12, White},
                                             {20, 9, White}, {20, 10, Blue}, {20, 19, Blue}, {20, 20, White}},
                     0);
    }
}

// An object's translation through its parents is held in whole twips: a
// square 500 pixels down a clip scaled by 36402/65536 starts at 5554.504
// twips, held as 5555, which takes its lower edge (555.45 twips further)
// past the centre of row 305.
TEST(Render, TranslationsThroughParentsAreHeldInWholeTwips)
{
    const struct {
        const char* name;
        double scale;
        int lastRed;
    } rows[] = {
        {"held a half twip further", 36402 / 65536.0, 305},
        {"held a third of a twip further", 36390 / 65536.0, 304},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto movie = newMovie(40, 400);
        defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 20, 50);
        swfwriter::TagWriter content;
        swf::Matrix down;
        down.translateY = swf::Twips{500 * 20};
        place(content, 1, 1, down);
        content.showFrame();
        defineSprite(movie, 2, content);
        swf::Matrix scaled;
        scaled.scaleY = row.scale;
        place(movie, 1, 2, scaled);
        movie.showFrame();
        MoviePlayer player(finish(movie));
        expectProbes(draw(player, render::Quality::Low), {{5, row.lastRed, Red}, {5, row.lastRed + 1, White}}, 0);
    }
}

TEST(Render, ACachedOrFilteredPictureMovesItsBoundsCornerToTheNearestPixel)
{
    // A clip at (20, 20) whose bounds start half a pixel left of and above
    // its origin: a marker square from -0.5, and a square from 5.5 to 10.5.
    auto movie = newMovie();
    defineRectangle(movie, 1, {0, 0, 0, 255}, -0.5, -0.5, 1, 1);
    defineRectangle(movie, 2, {255, 0, 0, 255}, 5.5, 5.5, 5, 5);
    swfwriter::TagWriter content;
    place(content, 1, 1);
    place(content, 2, 2);
    content.showFrame();
    defineSprite(movie, 3, content);
    swf::Matrix at20;
    at20.translateX = at20.translateY = swf::Twips{400};
    place(movie, 1, 3, at20);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    core::DisplayObject& clip = *player.root().displayList().begin()->second;
    swf::BlurFilter stillness; // blurs nothing, but makes the clip a filtered picture
    stillness.blurX = stillness.blurY = 0;
    stillness.passes = 1;
    const struct {
        const char* name;
        bool cached;
        std::vector<swf::Filter> filters;
        int firstRed; // the square's first column and row
    } rows[] = {
        {"drawn as it is", false, {}, 25},
        {"cached: the corner at 19.5 goes to 20", true, {}, 26},
        {"filtered", false, {stillness}, 26},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        core::Placement placement = clip.placement();
        placement.cacheAsBitmap = row.cached;
        placement.filters.assign(row.filters.begin(), row.filters.end());
        clip.setPlacement(placement);
        const QImage image = draw(player, render::Quality::Low);
        const int last = row.firstRed + 4;
        expectProbes(image, {{row.firstRed, row.firstRed, Red}, {last, last, Red}, {row.firstRed - 1, 28, White},
                             {last + 1, 28, White}, {28, row.firstRed - 1, White}, {28, last + 1, White}},
                     0);
    }
}

TEST(Render, FiltersDrawOverAndAroundTheObjectAndGiveWayPastTheBitmapLimits)
{
    auto movie = newMovie();
    defineRectangle(movie, 1, {255, 0, 0, 255}, 20, 20, 40, 40);
    place(movie, 1, 1);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    core::DisplayObject& square = *player.root().displayList().begin()->second;
    swf::DropShadowFilter shadow;
    shadow.color = {0, 0, 255, 255};
    shadow.strength = 1;
    shadow.compositeSource = true;
    shadow.passes = 1;
    const struct {
        const char* name;
        double distance;
        std::initializer_list<Probe> probes;
    } rows[] = {
        // Right of the square and below it, where nothing was.
        {"a shadow 10 pixels off", 10, {{40, 40, Red}, {65, 65, Blue}, {15, 15, White}}},
        // A shadow that would need a picture past 8191 pixels: none, and
        // the square as it is.
        {"a shadow too far", 1e9, {{40, 40, Red}, {65, 65, White}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        shadow.distance = row.distance;
        shadow.angle = std::numbers::pi / 4;
        core::Placement placement = square.placement();
        placement.filters = {shadow};
        square.setPlacement(placement);
        expectProbes(draw(player), row.probes);
    }
}

// A displacement map in an object's list moves the object's own picture:
// red 0 of the map takes each pixel from scaleX / 2 to its left, and one
// looking past the picture's edge takes the filter's colour, here clear.
TEST(Render, ADisplacementMapInTheListMovesTheObjectsPixels)
{
    auto movie = newMovie();
    defineRectangle(movie, 1, {255, 0, 0, 255}, 20, 20, 40, 40);
    place(movie, 1, 1);
    movie.showFrame();
    MoviePlayer player(finish(movie));
    core::DisplayObject& square = *player.root().displayList().begin()->second;
    core::DisplacementMapFilter displacement;
    displacement.map = std::make_shared<core::BitmapBuffer>(*core::BitmapBuffer::make(10, 80, 80, false, 0));
    displacement.componentX = core::DisplacementMapFilter::Channel::Red;
    displacement.scaleX = 20;
    displacement.mode = core::DisplacementMapFilter::Mode::Color;
    core::Placement placement = square.placement();
    placement.filters = {displacement};
    square.setPlacement(placement);
    expectProbes(draw(player, render::Quality::Low),
                 {{25, 40, White}, {28, 40, White}, {31, 40, Red}, {45, 40, Red}, {59, 40, Red}, {62, 40, White}},
                 0);
}

TEST(Render, FiltersPastTheirWorkBoundsGiveWayAsPastTheBitmapLimits)
{
    // A 255 by 255 convolution that leaves nothing: costly for every pixel.
    swf::ConvolutionFilter erase;
    erase.matrixX = erase.matrixY = 255;
    erase.matrix.assign(255 * 255, 0.0f);
    const struct {
        const char* name;
        int squares;
        int side;
        std::initializer_list<Probe> probes;
    } rows[] = {
        {"one small square: filtered", 1, 13, {{6, 6, White}}},
        // Each square costs seven eighths of one object's bound: two fit in
        // a picture's bound, the third draws unfiltered.
        {"three small squares: the picture's bound", 3, 13, {{6, 6, White}, {36, 6, White}, {66, 6, Red}}},
        {"one square too costly alone", 1, 40, {{20, 20, Red}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto movie = newMovie();
        for (int i = 0; i < row.squares; ++i) {
            const auto id = static_cast<std::uint16_t>(i + 1);
            defineRectangle(movie, id, {255, 0, 0, 255}, 30 * i, 0, row.side, row.side);
            place(movie, id, id);
        }
        movie.showFrame();
        MoviePlayer player(finish(movie));
        for (auto& [depth, object] : player.root().displayList()) {
            core::Placement placement = object->placement();
            placement.filters = {erase};
            object->setPlacement(placement);
        }
        expectProbes(draw(player), row.probes);
    }
}

} // namespace
} // namespace vdn
