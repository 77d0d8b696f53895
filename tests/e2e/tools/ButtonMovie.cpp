// Writes a movie with one button for the end-to-end tests: a 100x100
// square, red when idle, green under the pointer and blue while pressed,
// at (100, 50) on a white 300x200 stage.
//   button_movie OUT.swf
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace vdn;

constexpr int pixel = 20;
constexpr std::uint16_t buttonId = 4;

swf::Shape square(std::uint16_t id, swf::Rgba color)
{
    swf::Shape shape{id, 3, {{0}, {100 * pixel}, {0}, {100 * pixel}}};
    shape.styles.fills = {swf::SolidFill{color}};
    shape.records = swfwriter::polygon(
        {{{0}, {0}}, {{100 * pixel}, {0}}, {{100 * pixel}, {100 * pixel}}, {{0}, {100 * pixel}}}, 1, 0);
    return shape;
}

swf::ButtonRecord record(std::uint8_t states, std::uint16_t shape)
{
    swf::ButtonRecord out;
    out.states = states;
    out.characterId = shape;
    out.depth = shape;
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: button_movie OUT.swf\n");
        return 64;
    }
    swfwriter::MovieWriter movie(6, swfwriter::pixelRect(300, 200), 12 * 256);
    movie.setBackgroundColor({255, 255, 255});
    movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(square(1, {255, 0, 0, 255})));
    movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(square(2, {0, 255, 0, 255})));
    movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(square(3, {0, 0, 255, 255})));
    swf::Button button;
    button.id = buttonId;
    button.version = 2;
    button.records = {record(swf::ButtonState::Up | swf::ButtonState::HitTest, 1),
                      record(swf::ButtonState::Over, 2), record(swf::ButtonState::Down, 3)};
    movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(button));
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = buttonId;
    place.matrix = swf::Matrix{};
    place.matrix->translateX = swf::Twips{100 * pixel};
    place.matrix->translateY = swf::Twips{50 * pixel};
    movie.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(place, 6));
    movie.showFrame();
    const std::vector<std::uint8_t> file = movie.finish(swf::Compression::None);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out ? 0 : 1;
}
