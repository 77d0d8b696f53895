// A movie loaded into a clip while its file comes in pieces: it shows from
// its first frame, plays the frames that have come and waits at the first
// still to come; _framesloaded, getBytesLoaded and ifFrameLoaded follow the
// download; a goto to a frame still to come is held until it comes; a
// preloader ends; the listener hears of each piece. A file that comes whole
// (a local one) plays as before.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/stage/MemoryLoader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

// trace("f" + _currentframe + " " + _framesloaded + " " + getBytesLoaded() + " " + getBytesTotal())
void report(ActionAssembler& script)
{
    script.push({"f", "_currentframe"}).op(ActionCode::GetVariable).op(ActionCode::Add2);
    script.push({" ", "_framesloaded"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Add2);
    for (const char* method : {"getBytesLoaded", "getBytesTotal"}) {
        script.push({" ", 0, "this"}).op(ActionCode::GetVariable).push({method}).op(ActionCode::CallMethod);
        script.op(ActionCode::Add2).op(ActionCode::Add2);
    }
    script.op(ActionCode::Trace);
}

// Some bytes of the frame's own, so that pieces end inside its tags.
void padding(swfwriter::MovieWriter& movie)
{
    ActionAssembler pad;
    pad.push({std::string(150, 'x')}).op(ActionCode::Pop);
    test::doAction(movie, pad.bytes());
}

// ActionGotoFrame to a 0-based frame.
ActionAssembler& gotoFrame(ActionAssembler& script, int frame)
{
    return script.record(0x81, {static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8)});
}

// Six frames, each reporting. Frames 1 and 2 are a preloader: frame 1 asks
// ifFrameLoaded(5) (0-based 4), frame 2 goes back to frame 1 while frames
// are still to come. The last stops.
std::vector<std::uint8_t> preloadedMovie(swf::Compression compression)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(20, 20));
    for (int frame = 0; frame < 6; ++frame) {
        padding(movie);
        ActionAssembler script;
        report(script);
        if (frame == 0)
            script.record(0x8A, {4, 0, 2}).trace("frame 5 loaded");
        if (frame == 1) {
            script.push({"_framesloaded"}).op(ActionCode::GetVariable).push({"_totalframes"});
            script.op(ActionCode::GetVariable).op(ActionCode::Less2).op(ActionCode::Not).ifTrue("done");
            gotoFrame(script, 0).op(ActionCode::Play).label("done");
        }
        if (frame == 5)
            script.op(ActionCode::Stop);
        test::doAction(movie, script.bytes());
        movie.showFrame();
    }
    return movie.finish(compression);
}

// Frame 1 goes to frame 5 and plays; every frame traces its number, the last stops.
std::vector<std::uint8_t> leapingMovie()
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(20, 20));
    for (int frame = 0; frame < 6; ++frame) {
        padding(movie);
        ActionAssembler script;
        script.push({"at ", "_currentframe"}).op(ActionCode::GetVariable).op(ActionCode::Add2);
        script.push({" of ", "_framesloaded"}).op(ActionCode::GetVariable).op(ActionCode::Add2);
        script.op(ActionCode::Add2).op(ActionCode::Trace);
        if (frame == 0)
            gotoFrame(script, 4).op(ActionCode::Play);
        if (frame == 5)
            script.op(ActionCode::Stop);
        test::doAction(movie, script.bytes());
        movie.showFrame();
    }
    return movie.finish(swf::Compression::None);
}

// Four frames tracing "at N typeof t typeof u"; the third imports sprite
// "thing" from lib.swf as id 10 and places it as t, the fourth the same
// from lib2.swf as id 11, placed as u.
std::vector<std::uint8_t> importingMovie()
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(20, 20));
    for (int frame = 0; frame < 4; ++frame) {
        padding(movie);
        if (frame >= 2) {
            const std::uint16_t id = frame == 2 ? 10 : 11;
            const char* url = frame == 2 ? "lib.swf" : "lib2.swf";
            movie.tag(swf::TagCode::ImportAssets2, swfwriter::importAssetsBody({url, {{id, "thing"}}, 0}, 2));
            test::place(movie, frame, id, {}, frame == 2 ? "t" : "u");
        }
        ActionAssembler script;
        script.push({"at ", "_currentframe"}).op(ActionCode::GetVariable).op(ActionCode::Add2);
        for (const char* name : {"t", "u"}) {
            script.push({" ", name}).op(ActionCode::GetVariable).op(ActionCode::TypeOf).op(ActionCode::Add2);
            script.op(ActionCode::Add2);
        }
        script.op(ActionCode::Trace);
        if (frame == 3)
            script.op(ActionCode::Stop);
        test::doAction(movie, script.bytes());
        movie.showFrame();
    }
    return movie.finish(swf::Compression::None);
}

std::vector<std::uint8_t> library()
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(20, 20));
    swfwriter::TagWriter sprite;
    sprite.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(3, sprite));
    movie.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{3, "thing"}}));
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

// The main movie loads child.swf into `target` (a new clip "_root.c", or a
// level's number) with a listener that traces its events, and stops on its
// second frame.
std::vector<std::uint8_t> loadingMovie(const ActionAssembler::Item& target)
{
    ActionAssembler script;
    script.push({1, "c", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
    script.op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"l", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    for (const char* event : {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"}) {
        ActionAssembler told;
        told.trace(event);
        script.push({"l"}).op(ActionCode::GetVariable).push({event});
        script.defineFunction("", {}, told).op(ActionCode::SetMember);
    }
    script.push({"m", 0, "MovieClipLoader"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    script.push({"l"}).op(ActionCode::GetVariable).push({1, "m"}).op(ActionCode::GetVariable);
    script.push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({target, "child.swf", 2, "m"}).op(ActionCode::GetVariable).push({"loadClip"});
    script.op(ActionCode::CallMethod).op(ActionCode::Pop);
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    test::doAction(movie, script.bytes());
    movie.showFrame();
    ActionAssembler stop;
    stop.op(ActionCode::Stop);
    test::doAction(movie, stop.bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

struct Report {
    int frame, framesLoaded;
    long come, total;
};

std::optional<Report> reportOf(const std::string& line)
{
    Report report{};
    if (std::sscanf(line.c_str(), "f%d %d %ld %ld", &report.frame, &report.framesLoaded, &report.come,
                    &report.total) != 4)
        return std::nullopt;
    return report;
}

// Runs the main movie until `last` is traced (or for long enough), with
// the child delivered `piece` bytes a frame (0: whole, as a local file).
std::vector<std::string> run(const std::vector<std::uint8_t>& child, std::size_t piece, const std::string& last,
                             const ActionAssembler::Item& target = "_root.c")
{
    test::MemoryLoader loader;
    loader.files["child.swf"] = child;
    loader.files["lib.swf"] = library();
    loader.files["lib2.swf"] = library();
    loader.bytesPerFrame = piece;
    std::vector<std::string> lines;
    stage::StageSetup setup;
    setup.movieUrl = "main.swf";
    setup.loader = &loader;
    setup.trace = [&lines](std::string_view line) { lines.emplace_back(line); };
    stage::Stage stage(swf::parseMovie(loadingMovie(target)), std::move(setup));
    for (int beat = 0; beat < 400 && std::find(lines.begin(), lines.end(), last) == lines.end(); ++beat)
        stage.beat();
    stage.beat();
    return lines;
}

TEST(StreamedMovieTest, APreloaderWaitsForTheFramesAsTheyComeAndEnds)
{
    struct Load {
        const char* name;
        swf::Compression compression;
        ActionAssembler::Item target;
    };
    const Load loads[] = {
        {"into a clip", swf::Compression::None, "_root.c"},
        {"into a clip, compressed", swf::Compression::Zlib, "_root.c"},
        {"into a level", swf::Compression::None, 1},
    };
    for (const Load& load : loads) {
        const std::vector<std::uint8_t> child = preloadedMovie(load.compression);
        // Whole, a header's worth, pieces that end inside tags, about a
        // frame's, and a few large ones.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{21}, std::size_t{45}, std::size_t{170},
                                        child.size() / 2 + 1}) {
            SCOPED_TRACE(std::string(load.name) + " in pieces of " + std::to_string(piece));
            const std::string whole = std::to_string(child.size());
            const std::vector<std::string> lines = run(child, piece, "f6 6 " + whole + " " + whole, load.target);
            std::vector<int> after;
            Report previous{0, 0, 0, 0};
            for (const std::string& line : lines) {
                // ifFrameLoaded skips its actions while the frame is to come.
                if (line == "frame 5 loaded")
                    EXPECT_GE(previous.framesLoaded, 5);
                const std::optional<Report> report = reportOf(line);
                if (!report)
                    continue;
                // The counts only grow; frames play only once they have come.
                EXPECT_GE(report->framesLoaded, previous.framesLoaded) << line;
                EXPECT_GE(report->come, previous.come) << line;
                EXPECT_LE(report->frame, report->framesLoaded) << line;
                EXPECT_LE(report->come, report->total) << line;
                EXPECT_EQ(report->total, static_cast<long>(child.size())) << line;
                if (report->frame >= 3)
                    after.push_back(report->frame);
                // Past the preloader everything has come.
                if (report->frame >= 3)
                    EXPECT_EQ(report->framesLoaded, 6) << line;
                previous = *report;
            }
            EXPECT_THAT(after, ::testing::ElementsAre(3, 4, 5, 6));
            // The listener: a start, a progress for each piece, then the end.
            std::vector<std::string> told;
            std::copy_if(lines.begin(), lines.end(), std::back_inserter(told),
                         [](const std::string& line) { return line.rfind("onLoad", 0) == 0; });
            ASSERT_GE(told.size(), 4U);
            EXPECT_EQ(told.front(), "onLoadStart");
            EXPECT_EQ(std::vector<std::string>(told.end() - 2, told.end()),
                      (std::vector<std::string>{"onLoadComplete", "onLoadInit"}));
            const auto progress = std::count(told.begin(), told.end(), "onLoadProgress");
            if (piece == 0)
                EXPECT_EQ(progress, 1);
            else
                EXPECT_GE(progress, static_cast<long>(child.size() / piece) / 2);
            // A movie that came in pieces plays its first frame before the
            // rest has come, and loops in the preloader while it comes.
            const auto firstFrames = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                return line.rfind("f1 ", 0) == 0;
            });
            if (piece == 0 || piece > child.size() / 2)
                EXPECT_LE(firstFrames, 2);
            else
                EXPECT_GT(firstFrames, 1);
        }
    }
}

TEST(StreamedMovieTest, AGotoToAFrameStillToComeIsHeldUntilItComes)
{
    const std::vector<std::uint8_t> child = leapingMovie();
    for (const std::size_t piece : {std::size_t{0}, std::size_t{45}, std::size_t{170}}) {
        SCOPED_TRACE("in pieces of " + std::to_string(piece));
        const std::vector<std::string> lines = run(child, piece, "at 6 of 6");
        std::vector<std::string> frames;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(frames),
                     [](const std::string& line) { return line.rfind("at ", 0) == 0; });
        // Frame 1 once; frame 5 once it has come, not before; then 6.
        ASSERT_EQ(frames.size(), 3U);
        EXPECT_EQ(frames[0].substr(0, 5), "at 1 ");
        EXPECT_EQ(frames[1].substr(0, 5), "at 5 ");
        int framesLoaded = 0;
        std::sscanf(frames[1].c_str(), "at 5 of %d", &framesLoaded);
        EXPECT_GE(framesLoaded, 5);
        EXPECT_EQ(frames[2], "at 6 of 6");
    }
}

// An import that comes with a later piece is asked for then, and its frame
// waits for the library as the frames of a movie that came whole do.
TEST(StreamedMovieTest, AnImportThatComesLaterIsLoadedBeforeItsFrame)
{
    for (const std::size_t piece : {std::size_t{0}, std::size_t{45}, std::size_t{170}}) {
        SCOPED_TRACE("in pieces of " + std::to_string(piece));
        const std::vector<std::string> lines = run(importingMovie(), piece, "at 4 movieclip movieclip");
        std::vector<std::string> frames;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(frames),
                     [](const std::string& line) { return line.rfind("at ", 0) == 0; });
        EXPECT_THAT(frames, ::testing::ElementsAre("at 1 undefined undefined", "at 2 undefined undefined",
                                                   "at 3 movieclip undefined", "at 4 movieclip movieclip"));
    }
}

} // namespace
} // namespace vdn
