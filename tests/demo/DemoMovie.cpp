/*
 * Builds a complete SWF movie in memory that shows gradients, a bitmap, nested sprites, a morph
 * and a mask. demoMovie() sets the background, defines the characters and then writes 120 frames,
 * each made of placement tags followed by a show-frame tag; finish() returns the bytes in the
 * chosen compression. Characters come before anything that refers to them, and an object is placed
 * once at its depth and from then on only moved. The stage is 550 by 400 pixels at 12 frames a
 * second, so one pass lasts 10 seconds.
 */
#include "tests/demo/DemoMovie.h"

#include "tests/swfwriter/BitmapWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <cmath>
#include <numbers>
#include <string>

namespace vdn::demo {

namespace {

using swf::Point;
using swf::Twips;

// The motions in animate() repeat after 30 or 60 frames and the sprites after 12 and 24, all
// divisors of 120, so the last frame leads back into the first without a jump.
constexpr int frameCount = 120;
constexpr int framesPerSection = 30;
constexpr int pixel = swf::Twips::perPixel;

// Shapes, bitmaps, sprites and morphs share one set of ids in a movie, so the numbers must stay
// distinct across kinds.
enum Id : std::uint16_t {
    BandShape = 1,
    DiscShape,
    CheckerBitmap,
    CheckerShape,
    StarShape,
    SpinSprite,
    OrbitSprite,
    Morph,
    MaskShape,
    StripesShape,
};

// A higher depth is drawn over a lower one. MaskDepth must stay directly below StripesDepth, as
// the mask clips the depths above its own up to its clip depth; an object put between them would
// be clipped too.
enum Depth : std::uint16_t {
    BandDepth = 1,
    DiscDepth,
    CheckerDepth,
    OrbitDepth,
    MorphDepth,
    MaskDepth,
    StripesDepth,
};

Point at(int x, int y)
{
    return {{x * pixel}, {y * pixel}};
}

// Scales, turns about the character's own origin, then shifts to x, y in pixels. As y runs
// downwards, a positive angle turns clockwise on screen. The shift is rounded to the nearest twip,
// a twentieth of a pixel, which keeps slow motion smooth.
swf::Matrix placedAt(double x, double y, double scale = 1, double angle = 0)
{
    swf::Matrix matrix;
    matrix.scaleX = matrix.scaleY = scale * std::cos(angle);
    matrix.rotateSkew0 = scale * std::sin(angle);
    matrix.rotateSkew1 = -scale * std::sin(angle);
    matrix.translateX.value = static_cast<std::int32_t>(std::lround(x * pixel));
    matrix.translateY.value = static_cast<std::int32_t>(std::lround(y * pixel));
    return matrix;
}

swf::Gradient gradient(std::initializer_list<swf::GradientRecord> records)
{
    return {swf::SpreadMode::Pad, swf::InterpolationMode::NormalRgb, records};
}

// A gradient's square is 32768 twips wide; this maps it onto `pixels`.
swf::Matrix gradientOver(double pixels, double centreX, double centreY, double angle = 0)
{
    // For 550 pixels the scale is 550 * 20 / 32768, about 0.336, which shrinks the square to 11000
    // twips.
    return placedAt(centreX, centreY, pixels * pixel / 32768.0, angle);
}

void define(swfwriter::MovieWriter& movie, const swf::Shape& shape)
{
    movie.tag(swfwriter::defineShapeCode(shape.version), swfwriter::defineShapeBody(shape));
}

swf::Shape band()
{
    swf::Shape shape{BandShape, 3, {{0}, {550 * pixel}, {0}, {60 * pixel}}};
    shape.styles.fills = {swf::GradientFill{
        swf::GradientKind::Linear, gradientOver(550, 275, 30),
        gradient({{0, {255, 200, 0, 255}}, {128, {255, 60, 120, 255}}, {255, {80, 0, 200, 255}}})}};
    // The last two arguments are the fill and line style, counted from 1; 0 means none, so the
    // band has no outline.
    shape.records = swfwriter::polygon({at(0, 0), at(550, 0), at(550, 60), at(0, 60)}, 1, 0);
    return shape;
}

swf::Shape disc()
{
    swf::Shape shape{DiscShape, 3, {{-50 * pixel}, {50 * pixel}, {-50 * pixel}, {50 * pixel}}};
    // The last colour has alpha 0, so the disc fades out towards its edge. 100 pixels is the
    // diameter, which puts ratio 255 at radius 50 and ratio 180 at about 35.
    shape.styles.fills = {swf::GradientFill{
        swf::GradientKind::Radial, gradientOver(100, 0, 0),
        gradient({{0, {255, 255, 255, 255}}, {180, {0, 160, 255, 255}}, {255, {0, 40, 120, 0}}})}};
    shape.records = swfwriter::circle(at(0, 0), {50 * pixel}, 1, 0);
    return shape;
}

// A 16x16 checkerboard, half transparent, as premultiplied ARGB rows.
std::vector<std::uint8_t> checkerPixels()
{
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Integer division makes blocks of 4 by 4 pixels: x = 5, y = 0 gives 1 + 0, which is
            // odd, so that pixel is orange. The orange bytes are alpha first, with the colour FF
            // 80 00 already halved to match alpha 80.
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            if (dark)
                rows.insert(rows.end(), {0xFF, 0x20, 0x20, 0x20});
            else
                rows.insert(rows.end(), {0x80, 0x80, 0x40, 0x00}); // orange at half opacity
        }
    }
    return rows;
}

swf::Shape checkerSquare()
{
    swf::Shape shape{CheckerShape, 3, {{-40 * pixel}, {40 * pixel}, {-40 * pixel}, {40 * pixel}}};
    // Bitmap pixels to twips: 5 screen pixels per bitmap pixel.
    shape.styles.fills = {swf::BitmapFill{CheckerBitmap, placedAt(-40, -40, 5 * pixel), true, false}};
    shape.styles.lines = {swf::LineStyle{{2 * pixel}, swf::SolidFill{{255, 255, 255, 255}}}};
    shape.records = swfwriter::polygon({at(-40, -40), at(40, -40), at(40, 40), at(-40, 40)}, 1, 1);
    return shape;
}

swf::Shape star()
{
    swf::Shape shape{StarShape, 3, {{-20 * pixel}, {20 * pixel}, {-20 * pixel}, {20 * pixel}}};
    shape.styles.fills = {swf::SolidFill{{255, 240, 0, 255}}};
    shape.styles.lines = {swf::LineStyle{{pixel}, swf::SolidFill{{120, 60, 0, 255}}}};
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up, alternate between radius 20 and 8: i
        // = 0 gives (0, -20) and i = 1 gives (5, -6) after rounding.
        const double angle = i * std::numbers::pi / 5 - std::numbers::pi / 2;
        const double radius = i % 2 == 0 ? 20 : 8;
        points.push_back(at(static_cast<int>(std::lround(radius * std::cos(angle))),
                            static_cast<int>(std::lround(radius * std::sin(angle)))));
    }
    shape.records = swfwriter::polygon({points[0], points[1], points[2], points[3], points[4], points[5], points[6],
                                        points[7], points[8], points[9]},
                                       1, 1);
    return shape;
}

swf::PlaceObject place(std::uint16_t depth, std::optional<std::uint16_t> id, const swf::Matrix& matrix)
{
    swf::PlaceObject placed;
    placed.version = 2;
    placed.depth = depth;
    placed.characterId = id;
    // With no character id the tag changes the object already at this depth, so an earlier call
    // must have placed one there.
    placed.isMove = !id.has_value();
    placed.matrix = matrix;
    return placed;
}

void writePlace(swfwriter::TagWriter& writer, const swf::PlaceObject& placed)
{
    writer.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(placed, 10));
}

// A sprite of one character moved by `matrixAt(turn)` over `frames`
// frames, turn going from 0 to just under a full circle.
template<typename MatrixAt>
std::vector<std::uint8_t> loopingSprite(std::uint16_t id, std::uint16_t character, int frames, MatrixAt matrixAt)
{
    swfwriter::TagWriter timeline;
    for (int frame = 0; frame < frames; ++frame) {
        // Dividing by frames and not by frames - 1 leaves out the full circle, which would show
        // the start position twice: 12 frames go from 0 to 330 degrees in steps of 30.
        const double turn = 2 * std::numbers::pi * frame / frames;
        writePlace(timeline, place(1, frame == 0 ? std::optional<std::uint16_t>(character) : std::nullopt,
                                   matrixAt(turn)));
        timeline.showFrame();
    }
    return swfwriter::defineSpriteBody(id, timeline);
}

// A star spinning once in 12 frames.
std::vector<std::uint8_t> spinSprite()
{
    return loopingSprite(SpinSprite, StarShape, 12, [](double turn) { return placedAt(0, 0, 1, turn); });
}

// The spinning star going round a 60-pixel circle in 24 frames.
std::vector<std::uint8_t> orbitSprite()
{
    return loopingSprite(OrbitSprite, SpinSprite, 24,
                         [](double turn) { return placedAt(60 * std::cos(turn), 60 * std::sin(turn)); });
}

swf::MorphShape squareToDisc()
{
    swf::MorphShape shape;
    shape.id = Morph;
    shape.startBounds = shape.endBounds = {{-40 * pixel}, {40 * pixel}, {-40 * pixel}, {40 * pixel}};
    shape.fills = {{swf::SolidFill{{230, 30, 30, 255}}, swf::SolidFill{{30, 60, 230, 255}}}};
    shape.lines = {{swf::LineStyle{{pixel}, swf::SolidFill{{0, 0, 0, 255}}},
                    swf::LineStyle{{6 * pixel}, swf::SolidFill{{255, 255, 255, 255}}}}};
    // Both ends need the same edges: the square as eight curves whose
    // control points sit on its sides, the disc as the circle.
    const std::vector<Point> corners{at(40, 0),   at(40, 40),   at(0, 40),  at(-40, 40),
                                     at(-40, 0),  at(-40, -40), at(0, -40), at(40, -40)};
    swf::StyleChangeRecord start;
    start.moveTo = at(40, -40);
    start.fillStyle1 = 1;
    start.lineStyle = 1;
    shape.startEdges.push_back(start);
    Point current = at(40, -40);
    // Each pass covers one side: corners[i] is its middle and corners[i + 1] its end. The side
    // becomes two curves, each with its control point halfway, so it stays straight; the first
    // goes from (40, -40) over (40, -20) to (40, 0).
    for (std::size_t i = 0; i < corners.size(); i += 2) {
        const Point control = corners[i];
        const Point anchor = corners[i + 1];
        const auto half = [](Point from, Point to) {
            return Point{{(from.x.value + to.x.value) / 2}, {(from.y.value + to.y.value) / 2}};
        };
        for (const auto& [c, a] : {std::pair{half(current, control), control}, std::pair{half(control, anchor), anchor}}) {
            // Records hold differences: the control point from the current point, the anchor from
            // the control point. The first curve is 0, 400, 0, 400 in twips.
            shape.startEdges.push_back(swf::CurvedEdgeRecord{{c.x.value - current.x.value}, {c.y.value - current.y.value},
                                                             {a.x.value - c.x.value}, {a.y.value - c.y.value}});
            current = a;
        }
    }
    // The disc, started where the square starts: its corner at -45 degrees.
    shape.endEdges = swfwriter::circle(at(0, 0), {40 * pixel}, 0, 0, -std::numbers::pi / 4);
    return shape;
}

swf::Shape maskDisc()
{
    swf::Shape shape{MaskShape, 3, {{-70 * pixel}, {70 * pixel}, {-70 * pixel}, {70 * pixel}}};
    shape.styles.fills = {swf::SolidFill{{255, 255, 255, 255}}};
    shape.records = swfwriter::circle(at(0, 0), {70 * pixel}, 1, 0);
    return shape;
}

swf::Shape stripes()
{
    swf::Shape shape{StripesShape, 3, {{0}, {400 * pixel}, {0}, {140 * pixel}}};
    shape.styles.fills = {swf::SolidFill{{20, 200, 90, 255}}, swf::SolidFill{{250, 250, 250, 255}}};
    for (int i = 0; i < 20; ++i) {
        const int x = i * 20;
        auto bar = swfwriter::polygon({at(x, 0), at(x + 20, 0), at(x + 20, 140), at(x, 140)}, 1 + i % 2, 0);
        shape.records.insert(shape.records.end(), bar.begin(), bar.end());
    }
    return shape;
}

void defineCharacters(swfwriter::MovieWriter& movie)
{
    define(movie, band());
    define(movie, disc());
    // Format 5 means 32-bit pixels with alpha, which use no colour table, hence the empty list.
    // The bitmap must come before the square that is filled with it.
    movie.tag(swf::TagCode::DefineBitsLossless2,
              swfwriter::defineBitsLosslessBody(CheckerBitmap, 5, 16, 16, {}, checkerPixels(), 2));
    define(movie, checkerSquare());
    define(movie, star());
    movie.tag(swf::TagCode::DefineSprite, spinSprite());
    movie.tag(swf::TagCode::DefineSprite, orbitSprite());
    movie.tag(swf::TagCode::DefineMorphShape, swfwriter::defineMorphShapeBody(squareToDisc()));
    define(movie, maskDisc());
    define(movie, stripes());
}

// What moves on frame `frame`; on frame 0 the objects are placed.
void animate(swfwriter::MovieWriter& movie, int frame)
{
    const bool first = frame == 0;
    const auto id = [first](std::uint16_t character) {
        return first ? std::optional<std::uint16_t>(character) : std::nullopt;
    };
    const double phase = 2 * std::numbers::pi * frame / frameCount;
    // Placed once and left alone: the band stays still, and the orbiting star further down moves
    // by its sprite's own timeline.
    if (first)
        writePlace(movie, place(BandDepth, BandShape, placedAt(0, 0)));
    writePlace(movie, place(DiscDepth, id(DiscShape), placedAt(110, 150, 1 + 0.3 * std::sin(4 * phase))));
    writePlace(movie, place(CheckerDepth, id(CheckerShape), placedAt(275, 150, 1, 2 * phase)));
    if (first)
        writePlace(movie, place(OrbitDepth, OrbitSprite, placedAt(440, 150)));

    swf::PlaceObject morph = place(MorphDepth, id(Morph), placedAt(110, 310));
    // Ratio 0 is the square, 65535 the disc: there and back in 60 frames.
    const double position = (1 - std::cos(2 * std::numbers::pi * frame / 60.0)) / 2;
    // Frame 0 gives 0, frame 30 gives 65535 and frame 60 is back at 0.
    morph.ratio = static_cast<std::uint16_t>(std::lround(position * 65535));
    writePlace(movie, morph);

    if (first) {
        // The mask stays at x from 310 to 450, while the stripes start between 100 and 260 and are
        // 400 wide, so they fill it throughout their slide.
        swf::PlaceObject mask = place(MaskDepth, MaskShape, placedAt(380, 320));
        mask.clipDepth = StripesDepth;
        writePlace(movie, mask);
    }
    writePlace(movie, place(StripesDepth, id(StripesShape), placedAt(180 + 80 * std::sin(phase * 2), 250)));
}

} // namespace

std::vector<std::uint8_t> demoMovie(swf::Compression compression)
{
    // ZWS needs SWF 13; the rest of the movie reads the same in either.
    swfwriter::MovieWriter movie(compression == swf::Compression::Lzma ? 13 : 10, swfwriter::pixelRect(550, 400),
                                 12 * 256);
    movie.setBackgroundColor({0x20, 0x60, 0xA0});
    defineCharacters(movie);
    for (int frame = 0; frame < frameCount; ++frame) {
        // Labels section1 to section4 fall on frames 0, 30, 60 and 90, ahead of the show-frame tag
        // that closes the frame they name.
        if (frame % framesPerSection == 0)
            movie.frameLabel("section" + std::to_string(frame / framesPerSection + 1));
        animate(movie, frame);
        movie.showFrame();
    }
    return movie.finish(compression);
}

} // namespace vdn::demo
