// How timelines step, go to frames and call them, and what they keep across
// a goto: probe movies run through the stage, their trace lines compared
// with what Flash Player prints.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/stage/MemoryLoader.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

// The trace lines of `beats` frames of the movie, the first included, joined
// by spaces.
std::string run(const std::vector<std::uint8_t>& file, int beats)
{
    test::MemoryLoader loader;
    std::string lines;
    stage::StageSetup setup;
    setup.movieUrl = "main.swf";
    setup.loader = &loader;
    setup.trace = [&lines](std::string_view line) {
        lines += lines.empty() ? "" : " ";
        lines += line;
    };
    stage::Stage stage(swf::parseMovie(file), std::move(setup));
    for (int beat = 1; beat < beats; ++beat)
        stage.beat();
    return lines;
}

void traceAction(swfwriter::TagWriter& out, const std::string& text)
{
    ActionAssembler script;
    script.trace(text.c_str());
    test::doAction(out, script.body());
}

constexpr std::uint16_t Sprite = 1;

TEST(TimelineRulesTest, ATimelineGoesRoundOnlyWhenItsTagsEndedWithShowFrameAndEnd)
{
    struct Case {
        const char* name;
        int closedFrames;       // frames ended by ShowFrame, each tracing its number
        bool trailingFrame;     // a DoAction after the last ShowFrame, tracing "t"
        swfwriter::EndTag end;
        std::uint16_t declared; // the sprite header's frame count
        const char* lines;      // over five beats
    };
    using swfwriter::EndTag;
    const Case cases[] = {
        {"two frames, End, header as many", 2, false, EndTag::Write, 2, "1 2 1 2 1"},
        {"two frames, End, header fewer", 2, false, EndTag::Write, 1, "1 2 1 2 1"},
        {"two frames, End, header more", 2, false, EndTag::Write, 5, "1 2 1 2 1"},
        {"three frames, End", 3, false, EndTag::Write, 3, "1 2 3 1 2"},
        {"one frame, End, header more", 1, false, EndTag::Write, 2, "1"},
        {"two frames, no End", 2, false, EndTag::Omit, 2, "1 2"},
        {"two frames, no End, header more", 2, false, EndTag::Omit, 4, "1 2"},
        {"frame after the last ShowFrame, End", 1, true, EndTag::Write, 2, "1 t"},
        {"frame after the last ShowFrame, no End", 1, true, EndTag::Omit, 0, "1 t"},
        {"only a frame after the last ShowFrame", 0, true, EndTag::Write, 1, "t"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        swfwriter::MovieWriter movie(6, swfwriter::pixelRect(100, 100));
        swfwriter::TagWriter sprite;
        for (int frame = 1; frame <= row.closedFrames; ++frame) {
            traceAction(sprite, std::to_string(frame));
            sprite.showFrame();
        }
        if (row.trailingFrame)
            traceAction(sprite, "t");
        movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(Sprite, sprite, row.declared, row.end));
        test::place(movie, 1, Sprite, {}, "clip");
        movie.showFrame();
        ActionAssembler stop;
        stop.op(ActionCode::Stop);
        test::doAction(movie, stop.body());
        movie.showFrame();
        EXPECT_EQ(run(movie.finish(swf::Compression::None), 5), row.lines);
    }
}

TEST(TimelineRulesTest, AMainTimelineCutAnywhereWaitsAtItsLastFrame)
{
    struct Case {
        const char* name;
        bool trailingFrame;
        swfwriter::EndTag end;
        const char* lines; // over five beats
    };
    using swfwriter::EndTag;
    const Case cases[] = {
        {"ShowFrame then End", false, EndTag::Write, "1 2 1 2 1"},
        {"no End", false, EndTag::Omit, "1 2"},
        {"a frame after the last ShowFrame", true, EndTag::Write, "1 2 t"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const swf::Compression compression : {swf::Compression::None, swf::Compression::Zlib}) {
            swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
            for (const char* frame : {"1", "2"}) {
                traceAction(movie, frame);
                movie.showFrame();
            }
            if (row.trailingFrame)
                traceAction(movie, "t");
            EXPECT_EQ(run(movie.finish(compression, row.end), 5), row.lines);
        }
    }
}

// A file longer than its header says: Flash Player reads no further than
// the declared length, so the frames past it are not there, and the movie
// counts the declared length as its size.
TEST(TimelineRulesTest, AMovieEndsWhereItsDeclaredLengthEnds)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    ActionAssembler first;
    first.push({"1 "}).push({0, "_root"}).op(ActionCode::GetVariable).push({"getBytesTotal"});
    first.op(ActionCode::CallMethod).op(ActionCode::Add2).op(ActionCode::Trace);
    test::doAction(movie, first.body());
    movie.showFrame();
    std::vector<std::uint8_t> whole = movie.finish(swf::Compression::None);
    const auto firstFrameEnd = static_cast<std::uint32_t>(whole.size() - 2); // the End tag is 2 bytes
    traceAction(movie, "2");
    movie.showFrame();
    std::vector<std::uint8_t> file = movie.finish(swf::Compression::None);

    EXPECT_EQ(run(file, 3), "1 " + std::to_string(file.size()) + " 2 1 " + std::to_string(file.size()));
    for (const std::uint32_t declared : {firstFrameEnd, firstFrameEnd + 3}) {
        SCOPED_TRACE(declared);
        std::vector<std::uint8_t> cut = file;
        swfwriter::patchFileLength(cut, declared);
        EXPECT_EQ(run(cut, 4), "1 " + std::to_string(declared));
    }
}

} // namespace
} // namespace vdn
