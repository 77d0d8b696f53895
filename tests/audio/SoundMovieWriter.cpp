// Writes a movie with sound for the end-to-end test: the timeline starts a
// one-second tone and streams another, and a script plays the tone too and,
// once it has ended, draws a red box. On a machine without an audio device
// the box still appears on time, and the player goes on.
//   sound_movie OUT.swf
#include "tests/audio/SoundFixtures.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"
#include "tests/swfwriter/SoundWriter.h"

#include <cstdio>
#include <fstream>
#include <utility>

namespace {

using namespace vdn;
using avm1::ActionCode;
using avm1::test::ActionAssembler;

constexpr std::uint16_t ToneSound = 1;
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

// s = new Sound(); s.attachSound("tone");
// s.onSoundComplete = function () { a red box drawn in a new clip };
// s.start();
std::vector<std::uint8_t> firstFrameScript()
{
    ActionAssembler draw;
    draw.push({1, "box", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
    draw.op(ActionCode::CallMethod).op(ActionCode::Pop);
    audio::test::callMethod(draw, "box", "beginFill", {0xFF0000});
    audio::test::callMethod(draw, "box", "moveTo", {20, 80});
    for (const auto& [x, y] : {std::pair{60, 80}, {60, 120}, {20, 120}, {20, 80}})
        audio::test::callMethod(draw, "box", "lineTo", {x, y});
    audio::test::callMethod(draw, "box", "endFill");
    ActionAssembler script;
    audio::test::newSound(script, "s", std::nullopt);
    audio::test::callMethod(script, "s", "attachSound", {"tone"});
    script.push({"s"}).op(ActionCode::GetVariable).push({"onSoundComplete"});
    script.defineFunction("", {}, draw).op(ActionCode::SetMember);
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
    swf::SoundStreamHead head;
    head.playback = head.stream = {swf::SoundFormat::UncompressedLittleEndian, 2, true, false};
    head.sampleCountPerBlock = streamFramesPerBlock;
    movie.tag(swf::TagCode::SoundStreamHead, swfwriter::soundStreamHeadBody(head));
    swf::StartSound start;
    start.soundId = ToneSound;
    movie.tag(swf::TagCode::StartSound, swfwriter::startSoundBody(start));
    movie.tag(swf::TagCode::DoAction, firstFrameScript());
    const swf::Sound streamed = tone();
    // Two seconds of frames, each with its block of the stream; then it
    // loops, and the box is drawn again at the same place.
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
