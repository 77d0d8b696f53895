#include "engine/swf/Movie.h"
#include "tests/demo/DemoMovie.h"

#include <gtest/gtest.h>

namespace vdn::swf::test {
namespace {

// The demo movie is what people look at first; it must read in every
// compression and hold what it promises.
TEST(DemoMovie, ReadsWithEveryCharacterInEveryCompression)
{
    for (const Compression compression : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        SCOPED_TRACE(static_cast<int>(compression));
        const auto movie = parseMovie(demo::demoMovie(compression));
        EXPECT_EQ(movie->header.frameSize.width().pixels(), 550);
        EXPECT_EQ(movie->header.framesPerSecond(), 12);
        ASSERT_EQ(movie->frames.size(), 120u);
        EXPECT_EQ(movie->frames[30].labels, (std::vector<FrameLabel>{{"section2", false}}));
        EXPECT_EQ(movie->characters.size(), 10u);

        const auto& morph = std::get<MorphShape>(*movie->character(8));
        EXPECT_EQ(morph.startEdges.size(), morph.endEdges.size());
        const auto& orbit = std::get<Sprite>(*movie->character(7));
        EXPECT_EQ(orbit.frames.size(), 24u);
        const auto& bitmap = std::get<LosslessBitmap>(std::get<Bitmap>(*movie->character(3)).image);
        EXPECT_EQ(bitmap.pixels.size(), 16u * 16u);

        bool masks = false;
        for (const ControlTag& tag : movie->frames[0].tags)
            if (const auto* place = std::get_if<PlaceObject>(&tag); place && place->clipDepth)
                masks = true;
        EXPECT_TRUE(masks);
    }
}

} // namespace
} // namespace vdn::swf::test
