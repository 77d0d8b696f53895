// Writes a movie with sound for the end-to-end test: the timeline starts a
// one-second tone and streams another, and a script plays the tone too and,
// once it has ended, shows a red box. On a machine without an audio device
// the box still appears on time, and the player goes on.
//   sound_movie OUT.swf
#include "tests/audio/SoundFixtures.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/ShapeWriter.h"
#include "tests/swfwriter/SoundWriter.h"

#include <cstdio>
#include <fstream>

namespace {

using namespace vdn;
using avm1::ActionCode;
using avm1::test::ActionAssembler;

constexpr std::uint16_t ToneSound = 1;
constexpr std::uint16_t SquareShape = 2;
constexpr std::uint16_t BoxSprite = 3;
constexpr int pixel = 20;
constexpr int framesPerSecond = 12;
constexpr std::uint16_t streamFramesPerBlock = 22050 / framesPerSecond;

swf::Sound tone()
{
    swf::Sound sound = audio::test::steadySound(2, 22050, 8000, ToneSound);
    // A square wave rather than a constant level, so a device would sound it.
    for (std::size_t i = 0; i + 1 < sound.data.size(); i += 2) {
        if ((i / 2 / 50) % 2 == 1) {
            sound.data[i] = static_cast<std::uint8_t>(-8000 & 0xFF);
            sound.data[i + 1] = static_cast<std::uint8_t>((-8000 >> 8) & 0xFF);
        }
    }
    return sound;
}

swf::Shape redSquare()
{
    swf::Shape shape{SquareShape, 3, {{0}, {40 * pixel}, {0}, {40 * pixel}}};
    shape.styles.fills = {swf::SolidFill{{255, 0, 0, 255}}};
    shape.records =
        swfwriter::polygon({{{0}, {0}}, {{40 * pixel}, {0}}, {{40 * pixel}, {40 * pixel}}, {{0}, {40 * pixel}}}, 1, 0);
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

// box._visible = false; s = new Sound(); s.attachSound("tone");
// s.onSoundComplete = function () { box._visible = true; }; s.start();
std::vector<std::uint8_t> firstFrameScript()
{
    constexpr int visibleProperty = 7;
    ActionAssembler show;
    show.push({"box", visibleProperty, true}).op(ActionCode::SetProperty);
    ActionAssembler script;
    script.push({"box", visibleProperty, false}).op(ActionCode::SetProperty);
    audio::test::newSound(script, "s", std::nullopt);
    audio::test::callMethod(script, "s", "attachSound", {"tone"});
    script.push({"s"}).op(ActionCode::GetVariable).push({"onSoundComplete"});
    script.defineFunction("", {}, show).op(ActionCode::SetMember);
    audio::test::callMethod(script, "s", "start");
    return script.bytes();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_movie OUT.swf\n");
        return 64;
    }
    swfwriter::MovieWriter movie(6, swfwriter::pixelRect(400, 200), framesPerSecond * 256);
    movie.setBackgroundColor({255, 255, 255});
    movie.tag(swf::TagCode::DefineSound, swfwriter::defineSoundBody(tone()));
    movie.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{ToneSound, "tone"}}));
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
    swf::SoundStreamHead head;
    head.playback = head.stream = {swf::SoundFormat::UncompressedLittleEndian, 2, true, false};
    head.sampleCountPerBlock = streamFramesPerBlock;
    movie.tag(swf::TagCode::SoundStreamHead, swfwriter::soundStreamHeadBody(head));
    swf::StartSound start;
    start.soundId = ToneSound;
    movie.tag(swf::TagCode::StartSound, swfwriter::startSoundBody(start));
    movie.tag(swf::TagCode::DoAction, firstFrameScript());
    const swf::Sound streamed = tone();
    // Two seconds of frames, each with its block of the stream; then it loops.
    for (int frame = 0; frame < 2 * framesPerSecond; ++frame) {
        const std::size_t bytesPerBlock = 2u * streamFramesPerBlock;
        const std::size_t begin = (frame * bytesPerBlock) % streamed.data.size();
        std::vector<std::uint8_t> block(streamed.data.begin() + static_cast<std::ptrdiff_t>(begin),
                                        streamed.data.begin() +
                                            static_cast<std::ptrdiff_t>(std::min(streamed.data.size(), begin + bytesPerBlock)));
        movie.tag(swf::TagCode::SoundStreamBlock, block);
        movie.showFrame();
    }
    const auto bytes = movie.finish(swf::Compression::None);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
