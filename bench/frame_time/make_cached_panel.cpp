// Writes the benchmark movie of a cached, glowing panel of 200 circles that
// stays still while a small square beside it moves every frame: the common
// case of a cached picture, one that the player keeps rather than draws.

#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace vdn;

constexpr std::uint16_t Circle = 1;
constexpr std::uint16_t Square = 2;
constexpr std::uint16_t Panel = 3;

swf::Matrix at(int x, int y)
{
    swf::Matrix matrix;
    matrix.translateX.value = x * 20;
    matrix.translateY.value = y * 20;
    return matrix;
}

void defineShape(swfwriter::TagWriter& out, std::uint16_t id, swf::Rgba color, std::vector<swf::ShapeRecord> records,
                 swf::Rect bounds)
{
    swf::Shape shape;
    shape.id = id;
    shape.version = 3;
    shape.bounds = bounds;
    shape.styles.fills.push_back(swf::SolidFill{color});
    shape.records = std::move(records);
    out.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(shape));
}

void place(swfwriter::TagWriter& out, swf::PlaceObject tag)
{
    out.tag(swfwriter::placeObjectCode(tag.version), swfwriter::placeObjectBody(tag, 8));
}

std::vector<std::uint8_t> cachedPanelMovie()
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(550, 400));
    movie.setBackgroundColor({255, 255, 255});
    defineShape(movie, Circle, {30, 90, 200, 160}, swfwriter::circle({}, swf::Twips{300}, 1, 0),
                {{-300}, {300}, {-300}, {300}});
    defineShape(movie, Square, {200, 40, 40, 255},
                swfwriter::polygon({{{0}, {0}}, {{400}, {0}}, {{400}, {400}}, {{0}, {400}}}, 1, 0),
                swfwriter::pixelRect(20, 20));
    swfwriter::TagWriter panel;
    for (int i = 0; i < 200; ++i) {
        swf::PlaceObject circle;
        circle.version = 2;
        circle.depth = static_cast<std::uint16_t>(i + 1);
        circle.characterId = Circle;
        circle.matrix = at(20 + (i % 20) * 22, 20 + (i / 20) * 30);
        place(panel, circle);
    }
    panel.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(Panel, panel));

    swf::PlaceObject cached;
    cached.version = 3;
    cached.depth = 1;
    cached.characterId = Panel;
    cached.matrix = at(30, 40);
    cached.cacheAsBitmap = true;
    swf::GlowFilter glow;
    glow.color = {0, 0, 0, 255};
    glow.blurX = glow.blurY = 6;
    glow.strength = 1;
    glow.compositeSource = true;
    glow.passes = 2;
    cached.extras = std::make_shared<swf::PlaceObjectExtras>(swf::PlaceObjectExtras{{{swf::Filter{glow}}}, {}, {}});
    place(movie, cached);
    for (int frame = 0; frame < 10; ++frame) {
        swf::PlaceObject square;
        square.version = 2;
        square.depth = 2;
        square.isMove = frame > 0;
        if (frame == 0)
            square.characterId = Square;
        square.matrix = at(20 + frame * 50, 360);
        place(movie, square);
        movie.showFrame();
    }
    return movie.finish(swf::Compression::None);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cached_panel OUTPUT.swf\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = cachedPanelMovie();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_cached_panel: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
