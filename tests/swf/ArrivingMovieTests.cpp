// A movie read while its file comes in pieces: the frames come whole and in
// order, what has come never changes, and once the whole file is there the
// movie is as a reading of the whole file at once.
#include "engine/swf/ArrivingMovie.h"
#include "tests/demo/DemoMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vdn::swf {
namespace {

std::set<std::uint16_t> idsOf(const MovieDefinition& movie)
{
    std::set<std::uint16_t> ids;
    for (const auto& [id, character] : movie.characters)
        ids.insert(id);
    return ids;
}

TEST(ArrivingMovie, PiecesOfAnySizeGiveTheFramesInOrderAndEndAsTheWholeFile)
{
    for (const Compression compression : {Compression::None, Compression::Zlib, Compression::Lzma}) {
        const std::vector<std::uint8_t> file = demo::demoMovie(compression);
        const std::shared_ptr<const MovieDefinition> whole = parseMovie(file);
        // One byte at a time, the preamble alone, a piece ending inside a
        // tag, and a few large pieces.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{8}, std::size_t{37}, std::size_t{1000},
                                        file.size() / 3 + 1}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(compression)) + " in pieces of " + std::to_string(piece));
            ArrivingMovie arriving;
            std::size_t framesSeen = 0;
            const Frame* firstFrame = nullptr;
            for (std::size_t come = std::min(piece, file.size()); come < file.size();
                 come = std::min(come + piece, file.size())) {
                arriving.arrive(std::span(file).first(come));
                const auto movie = arriving.movie();
                if (!movie)
                    continue;
                ASSERT_GE(movie->frames.size(), framesSeen);
                ASSERT_LE(movie->frames.size(), whole->frames.size());
                // The frames that came stay where they are, as they are.
                if (!firstFrame)
                    firstFrame = movie->frames.data();
                EXPECT_EQ(movie->frames.data(), firstFrame);
                for (std::size_t frame = framesSeen; frame < movie->frames.size(); ++frame)
                    EXPECT_EQ(movie->frames[frame], whole->frames[frame]) << "frame " << frame;
                framesSeen = movie->frames.size();
                EXPECT_EQ(movie->end, TimelineEnd::Cut);
                EXPECT_EQ(movie->header, whole->header);
            }
            if (piece <= 37)
                EXPECT_GT(framesSeen, 1U) << "frames came before the whole file";
            arriving.complete(file);
            const auto movie = arriving.movie();
            ASSERT_TRUE(movie);
            EXPECT_TRUE(arriving.completed());
            EXPECT_EQ(movie->header, whole->header);
            EXPECT_EQ(movie->frames, whole->frames);
            EXPECT_EQ(movie->end, whole->end);
            EXPECT_EQ(idsOf(*movie), idsOf(*whole));
            EXPECT_EQ(movie->exports, whole->exports);
            EXPECT_EQ(movie->backgroundColor, whole->backgroundColor);
            EXPECT_EQ(movie->problemCount, whole->problemCount);
        }
    }
}

TEST(ArrivingMovie, NothingPlaysUntilTheFirstFrameHasComeWhole)
{
    const std::vector<std::uint8_t> file = demo::demoMovie(Compression::None);
    const std::shared_ptr<const MovieDefinition> whole = parseMovie(file);
    ArrivingMovie arriving;
    // Too little for a header, the header alone, and all but the last byte
    // of the first frame's tags (its ShowFrame is two bytes).
    EXPECT_FALSE(arriving.arrive(std::span(file).first(5)));
    EXPECT_FALSE(arriving.arrive(std::span(file).first(21)));
    EXPECT_EQ(arriving.movie(), nullptr);
    // A file that is no movie fails once it says so.
    ArrivingMovie notAMovie;
    const std::vector<std::uint8_t> picture{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(notAMovie.arrive(picture));
    EXPECT_EQ(notAMovie.movie(), nullptr);
    EXPECT_THROW(notAMovie.complete(picture), FormatError);
}

} // namespace
} // namespace vdn::swf
