#include "engine/core/MoviePlayer.h"
#include "engine/swf/Movie.h"
#include "tests/swfwriter/MovieWriter.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

// A movie of empty frames: the playhead rules need nothing on the stage.
MoviePlayer playerOfFrames(int frameCount)
{
    swfwriter::MovieWriter writer(6);
    for (int i = 0; i < frameCount; ++i)
        writer.showFrame();
    return MoviePlayer(swf::parseMovie(writer.finish(swf::Compression::None)));
}

TEST(MoviePlayer, PlaysFromTheFirstFrameAndLoopsByDefault)
{
    MoviePlayer player = playerOfFrames(3);
    EXPECT_TRUE(player.playing());
    EXPECT_TRUE(player.loop());
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_TRUE(player.tick());
    EXPECT_TRUE(player.tick());
    EXPECT_EQ(player.currentFrame(), 2);
    EXPECT_TRUE(player.tick());
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_TRUE(player.playing());
}

TEST(MoviePlayer, WithoutLoopStopsOnTheLastFrame)
{
    MoviePlayer player = playerOfFrames(2);
    player.setLoop(false);
    EXPECT_TRUE(player.tick());
    EXPECT_FALSE(player.tick());
    EXPECT_EQ(player.currentFrame(), 1);
    EXPECT_FALSE(player.playing());
}

TEST(MoviePlayer, GotosAndStepsStopAndClampToTheTimeline)
{
    struct Row {
        const char* name;
        void (*action)(MoviePlayer&);
        int expectedFrame;
    };
    const Row rows[] = {
        {"goto inside", [](MoviePlayer& p) { p.gotoFrame(4); }, 4},
        {"goto beyond the last", [](MoviePlayer& p) { p.gotoFrame(99); }, 9},
        {"goto negative", [](MoviePlayer& p) { p.gotoFrame(-5); }, 0},
        {"step forward", [](MoviePlayer& p) { p.stepForward(); }, 6},
        {"step back", [](MoviePlayer& p) { p.stepBack(); }, 4},
        {"step forward at the end holds", [](MoviePlayer& p) { p.gotoFrame(9); p.stepForward(); }, 9},
        {"step back at the start holds", [](MoviePlayer& p) { p.gotoFrame(0); p.stepBack(); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MoviePlayer player = playerOfFrames(10);
        player.gotoFrame(5);
        player.play();
        row.action(player);
        EXPECT_EQ(player.currentFrame(), row.expectedFrame);
        EXPECT_FALSE(player.playing());
        EXPECT_FALSE(player.tick());
    }
}

TEST(MoviePlayer, AMovieWithoutFramesNeverPlays)
{
    MoviePlayer player = playerOfFrames(0);
    EXPECT_FALSE(player.playing());
    player.play();
    player.gotoFrame(3);
    EXPECT_FALSE(player.tick());
    EXPECT_EQ(player.currentFrame(), 0);
}

} // namespace
} // namespace vdn
