// Writes a keyboard game for the end-to-end tests: a red square named "box"
// on a white stage moves 10 pixels right on every frame while the right
// arrow is held, as a game's script would move its player.
//   arrow_game OUT.swf
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace vdn;

constexpr std::uint16_t SquareShape = 1;
constexpr std::uint16_t BoxSprite = 2;
constexpr int pixel = 20;
constexpr int RightArrow = 39;

swf::Shape redSquare()
{
    swf::Shape shape{SquareShape, 3, {{0}, {40 * pixel}, {0}, {40 * pixel}}};
    shape.styles.fills = {swf::SolidFill{{255, 0, 0, 255}}};
    shape.records = swfwriter::polygon({{{0}, {0}}, {{40 * pixel}, {0}}, {{40 * pixel}, {40 * pixel}}, {{0}, {40 * pixel}}},
                                       1, 0);
    return shape;
}

std::vector<std::uint8_t> boxSprite()
{
    swfwriter::TagWriter timeline;
    swf::PlaceObject square;
    square.version = 2;
    square.depth = 1;
    square.characterId = SquareShape;
    timeline.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(square, 6));
    timeline.showFrame();
    return swfwriter::defineSpriteBody(BoxSprite, timeline);
}

// if (Key.isDown(39)) box._x = box._x + 10;
std::vector<std::uint8_t> moveWhileRightHeld()
{
    using avm1::ActionCode;
    constexpr int xProperty = 0;
    avm1::test::ActionAssembler script;
    script.push({RightArrow, 1, "Key"}).op(ActionCode::GetVariable).push({"isDown"}).op(ActionCode::CallMethod);
    script.op(ActionCode::Not).ifTrue("done");
    script.push({"box", xProperty, "box", xProperty}).op(ActionCode::GetProperty).push({10}).op(ActionCode::Add2);
    script.op(ActionCode::SetProperty);
    script.label("done");
    return script.bytes();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: arrow_game OUT.swf\n");
        return 64;
    }
    swfwriter::MovieWriter movie(6, swfwriter::pixelRect(400, 200), 12 * 256);
    movie.setBackgroundColor({255, 255, 255});
    movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(redSquare()));
    movie.tag(swf::TagCode::DefineSprite, boxSprite());
    swf::PlaceObject box;
    box.version = 2;
    box.depth = 1;
    box.characterId = BoxSprite;
    box.name = "box";
    box.matrix = swf::Matrix{};
    box.matrix->translateX = swf::Twips{20 * pixel};
    box.matrix->translateY = swf::Twips{80 * pixel};
    movie.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(box, 6));
    // Two frames, so the main timeline runs the script on every beat.
    for (int frame = 0; frame < 2; ++frame) {
        movie.tag(swf::TagCode::DoAction, moveWhileRightHeld());
        movie.showFrame();
    }
    const auto bytes = movie.finish(swf::Compression::None);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
