#include "tests/demo/DemoMovie.h"

#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/Records.h"

#include <string>

namespace vdn::demo {

namespace {

constexpr int frameCount = 120;
constexpr int framesPerSection = 30;

} // namespace

std::vector<std::uint8_t> demoMovie(swf::Compression compression)
{
    // ZWS needs SWF 13; the rest of the movie reads the same in either.
    swfwriter::MovieWriter movie(compression == swf::Compression::Lzma ? 13 : 10, swfwriter::pixelRect(550, 400),
                                 12 * 256);
    movie.setBackgroundColor({0x20, 0x60, 0xA0});
    for (int frame = 0; frame < frameCount; ++frame) {
        if (frame % framesPerSection == 0)
            movie.frameLabel("section" + std::to_string(frame / framesPerSection + 1));
        movie.showFrame();
    }
    return movie.finish(compression);
}

} // namespace vdn::demo
