// How timelines step, go to frames and call them, and what they keep across
// a goto: probe movies run through the stage, their trace lines compared
// with what Flash Player prints.
#include "engine/core/MoviePlayer.h"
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
    // The stage gets a bare pointer to the loader, and the trace callback holds `lines` by
    // reference, so both are declared before the stage and outlive it.
    test::MemoryLoader loader;
    std::string lines;
    stage::StageSetup setup;
    setup.movieUrl = "main.swf";
    setup.loader = &loader;
    setup.trace = [&lines](std::string_view line) {
        // The separator goes in front of a line, not after it, so the result has no trailing space
        // and can be compared with a row's text as it stands.
        lines += lines.empty() ? "" : " ";
        lines += line;
    };
    stage::Stage stage(swf::parseMovie(file), std::move(setup));
    // Building the stage already runs the first frame, so the count starts at 1: run(file, 1)
    // calls beat() not once and returns only what the first frame traced, while run(file, 5) calls
    // it four times.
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

// The character id of the sprite under test, both here and in the test of the clip limit at the
// end.
constexpr std::uint16_t Sprite = 1;

// Each row plays a sprite for five beats. It goes back to frame 1 only if it has at least two
// closed frames, an End tag and nothing after the last ShowFrame; otherwise it stays where its
// tags ran out. The header's count plays no part: with two closed frames and End, counts of 1, 2
// and 5 all give "1 2 1 2 1". A single frame does not run its actions again.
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
        // These actions have no ShowFrame of their own, yet they make up a frame that plays: one
        // closed frame and this one give "1 t", and the clip then waits there.
        if (row.trailingFrame)
            traceAction(sprite, "t");
        movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(Sprite, sprite, row.declared, row.end));
        test::place(movie, 1, Sprite, {}, "clip");
        movie.showFrame();
        // The main timeline stops on its second frame, so over the five beats only the sprite's
        // own looping shows in the trace.
        ActionAssembler stop;
        stop.op(ActionCode::Stop);
        test::doAction(movie, stop.body());
        movie.showFrame();
        EXPECT_EQ(run(movie.finish(swf::Compression::None), 5), row.lines);
    }
}

// The main timeline follows the same rule as a sprite: two closed frames with End loop, while a
// missing End or a frame left open makes it wait at the last frame it has. With the open frame the
// five beats give "1 2 t" and then silence.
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
        // The lines must not depend on how the file is packed, so each row runs both plain and
        // compressed.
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
    // The "1 " is pushed first and lies under the call's operands, so that Add2 finds it below the
    // returned size and joins the two into one line, such as "1 90" for a file of 90 bytes.
    first.push({"1 "}).push({0, "_root"}).op(ActionCode::GetVariable).push({"getBytesTotal"});
    first.op(ActionCode::CallMethod).op(ActionCode::Add2).op(ActionCode::Trace);
    test::doAction(movie, first.body());
    movie.showFrame();
    // finish() is called here only to measure the file. The writer goes on taking tags afterwards,
    // and the second finish() below gives a file with both frames.
    std::vector<std::uint8_t> whole = movie.finish(swf::Compression::None);
    // Without the End tag the size is the offset just past the first ShowFrame, which is where the
    // second frame's tags start in the longer file.
    const auto firstFrameEnd = static_cast<std::uint32_t>(whole.size() - 2); // the End tag is 2 bytes
    traceAction(movie, "2");
    movie.showFrame();
    std::vector<std::uint8_t> file = movie.finish(swf::Compression::None);

    // With its true length the file loops, so the third beat runs frame 1 again and the size is
    // traced twice.
    EXPECT_EQ(run(file, 3), "1 " + std::to_string(file.size()) + " 2 1 " + std::to_string(file.size()));
    // The first length cuts exactly between two tags, the second three bytes later, inside the
    // second frame's DoAction. Either way frame 2 must not play, and four beats trace just the one
    // line with the declared size.
    for (const std::uint32_t declared : {firstFrameEnd, firstFrameEnd + 3}) {
        SCOPED_TRACE(declared);
        std::vector<std::uint8_t> cut = file;
        swfwriter::patchFileLength(cut, declared);
        EXPECT_EQ(run(cut, 4), "1 " + std::to_string(declared));
    }
}

// trace(_currentframe)
ActionAssembler& traceCurrentFrame(ActionAssembler& script)
{
    return script.push({"", 4}).op(ActionCode::GetProperty).op(ActionCode::Trace);
}

// A movie of six frames labelled "false", "undefined", "2.5" and "null" on
// frames 2 to 5; each frame after the first traces its number. The first
// runs `script`, then traces _currentframe.
std::vector<std::uint8_t> labelledFrames(const ActionAssembler& script)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    // The script is copied because the closing trace is added to it, and the caller's assembler is
    // const.
    ActionAssembler first = script;
    // The trace comes after the goto in the same block, so it shows that the playhead has already
    // moved while the rest of frame 1's script still runs. The actions of the frame reached
    // follow: a goto to 3 gives "3 at 3".
    test::doAction(movie, traceCurrentFrame(first).body());
    movie.showFrame();
    // Indexed by frame - 2, so frame 2 is "false", 3 is "undefined", 4 is "2.5" and 5 is "null".
    // The null pointer leaves frame 6 without a label.
    const char* labels[] = {"false", "undefined", "2.5", "null", nullptr};
    for (int frame = 2; frame <= 6; ++frame) {
        traceAction(movie, "at " + std::to_string(frame));
        if (labels[frame - 2])
            movie.frameLabel(labels[frame - 2]);
        movie.showFrame();
    }
    return movie.finish(swf::Compression::None);
}

// Each label is the string form of a value that is not a whole number, so the frame reached tells
// how the value was read: 2.5 lands on frame 4, by its label, and not on 2 or 3. A goto that finds
// no frame, or names the current one, leaves just "1", since frame 1's script is not run again.
TEST(TimelineRulesTest, AGotoTakesAWholeNumberAsAFrameAndAnyOtherValueByItsStringAsALabel)
{
    using Item = ActionAssembler::Item;
    struct Case {
        const char* name;
        Item frame;
        std::uint16_t sceneBias;
        const char* lines; // _currentframe, then the actions of the frame reached
    };
    // The large number is 2^32 + 3 and wraps to 3. A scene bias is added to the frame found, for
    // numbers and labels alike: 2 with bias 1 gives 3, and "false", on frame 2, with bias 2 gives
    // 4.
    const Case cases[] = {
        {"a number", 3, 0, "3 at 3"},
        {"a number in a string", "3", 0, "3 at 3"},
        {"a number past 2^32 wraps", 4294967299.0, 0, "3 at 3"},
        {"a fraction is a label", 2.5, 0, "4 at 4"},
        {"false is a label", false, 0, "2 at 2"},
        {"labels ignore case", "FALSE", 0, "2 at 2"},
        {"undefined is a label", ActionAssembler::Undefined{}, 0, "3 at 3"},
        {"null is a label", ActionAssembler::Null{}, 0, "5 at 5"},
        {"a label that is not there", "nowhere", 0, "1"},
        {"frame 0", 0, 0, "1"},
        {"a frame before the first", -4, 0, "1"},
        {"the frame it is on", 1, 0, "1"},
        {"past the last frame: the last, its actions not run", 9999, 0, "6"},
        {"the last frame itself", 6, 0, "6 at 6"},
        {"a scene's frame", 2, 1, "3 at 3"},
        {"a scene's label", "false", 2, "4 at 4"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        script.push({row.frame});
        // The flag byte is 2 when a scene bias follows and 0 when none does. The bias takes two
        // bytes, low one first, and the high byte is written as zero, so a row's bias must stay
        // below 256.
        std::vector<std::uint8_t> payload{row.sceneBias ? std::uint8_t{2} : std::uint8_t{0}};
        if (row.sceneBias) {
            payload.push_back(static_cast<std::uint8_t>(row.sceneBias));
            payload.push_back(0);
        }
        script.record(static_cast<std::uint8_t>(ActionCode::GotoFrame2), payload);
        EXPECT_EQ(run(labelledFrames(script), 1), row.lines);
        // The method call below passes only a frame, with no place for a bias, so the rows with
        // one are checked through the action alone.
        if (row.sceneBias)
            continue;
        ActionAssembler method;
        // A method call takes its operands from the top of the stack down: name, object, argument
        // count, arguments. They are therefore pushed the other way round, with the frame first.
        method.push({row.frame, 1, "_root"}).op(ActionCode::GetVariable).push({"gotoAndStop"});
        method.op(ActionCode::CallMethod).op(ActionCode::Pop);
        EXPECT_EQ(run(labelledFrames(method), 1), row.lines) << "gotoAndStop()";
    }
}

// trace(expression) of a variable or path
ActionAssembler& traceVariable(ActionAssembler& script, const char* name)
{
    return script.push({name}).op(ActionCode::GetVariable).op(ActionCode::Trace);
}

// An id apart from Sprite; the test that needs a further sprite takes the next number after it.
constexpr std::uint16_t CalledSprite = 2;

// The main timeline's first frame runs `script` and stops; its third frame,
// labelled "called", holds two blocks that trace what they see. Clip "c"
// has a second frame that traces its own name and sets a variable.
std::vector<std::uint8_t> calledFrames(const ActionAssembler& script)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    swfwriter::TagWriter sprite;
    // The clip stops on its first frame, so its second frame's actions can run only through a
    // call.
    ActionAssembler stop;
    stop.op(ActionCode::Stop);
    test::doAction(sprite, stop.body());
    sprite.showFrame();
    ActionAssembler clipFrame;
    clipFrame.push({"c2 "}).push({"", 11}).op(ActionCode::GetProperty).op(ActionCode::Add2).op(ActionCode::Trace);
    clipFrame.setVariable("where", "in c");
    test::doAction(sprite, clipFrame.body());
    sprite.frameLabel("second");
    sprite.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(CalledSprite, sprite));
    test::place(movie, 1, CalledSprite, {}, "c");
    ActionAssembler first = script;
    // The main timeline stops too. Frames 2 and 3 are not reached by playing, and any "f2" or "f3"
    // in the trace would have to come from the script under test.
    first.op(ActionCode::Stop);
    test::doAction(movie, first.body());
    movie.showFrame();
    traceAction(movie, "f2");
    movie.showFrame();
    ActionAssembler called;
    // Traces "f3 1" when called from frame 1: the actions of frame 3 run, but _currentframe still
    // gives the frame the playhead is on.
    called.push({"f3 "}).push({"", 4}).op(ActionCode::GetProperty).op(ActionCode::Add2).op(ActionCode::Trace);
    called.setVariable("where", "in root");
    test::doAction(movie, called.body());
    // A second DoAction in the same frame, to show that a call runs all the blocks of the frame
    // and not just the first.
    traceAction(movie, "f3 again");
    movie.frameLabel("called");
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

// "after" must come behind everything the called frame traces, which shows that the call finishes
// before the caller goes on. The last word tells whose variables the frame wrote: a root frame
// sets `where` on the root, while a clip's frame sets it in the clip and leaves the root's
// undefined. A frame that cannot be found is passed over and the script continues.
TEST(TimelineRulesTest, CallRunsAFramesActionsAtOnceOnItsTimelineAndComesBack)
{
    using Item = ActionAssembler::Item;
    struct Case {
        const char* name;
        Item frame;
        const char* lines;
    };
    const Case cases[] = {
        {"a frame number", 3, "f3 1 f3 again after in root"},
        {"a number in a string", "3", "f3 1 f3 again after in root"},
        {"a label", "CALLED", "f3 1 f3 again after in root"},
        {"a clip's frame by path", "c:2", "c2 /c after undefined"},
        {"a clip's label by path", "/c:second", "c2 /c after undefined"},
        {"a frame that is not there", 9, "after undefined"},
        {"frame 0", 0, "after undefined"},
        {"a label that is not there", "nowhere", "after undefined"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        script.push({row.frame}).op(ActionCode::Call);
        script.trace("after");
        traceVariable(script, "where");
        // The second beat would show it if the call had moved the playhead or set the timeline
        // playing, since more lines would follow.
        EXPECT_EQ(run(calledFrames(script), 2), row.lines);
    }
    // Under tellTarget the target's frame is called.
    ActionAssembler told;
    // The payload is the target's name and its terminating zero. The later SetTarget has only the
    // terminator, which ends the tellTarget, so "c.where" is read by path from the main timeline
    // and proves that the variable was set in the clip.
    told.record(static_cast<std::uint8_t>(ActionCode::SetTarget), {'c', 0});
    told.push({2}).op(ActionCode::Call);
    told.record(static_cast<std::uint8_t>(ActionCode::SetTarget), {0});
    traceVariable(told, "c.where");
    EXPECT_EQ(run(calledFrames(told), 2), "c2 /c in c");
}

// A script whose target or own clip leaves the stage while it runs: the
// actions and variables go to its own clip, then to the root; a call ends it.
TEST(TimelineRulesTest, AScriptWhoseClipsLeaveTheStageFallsBackToItsClipThenTheRoot)
{
    constexpr std::uint16_t EmptySprite = CalledSprite + 1;
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    swfwriter::TagWriter sprite;
    ActionAssembler own;
    own.op(ActionCode::Stop);
    own.push({"_root"}).op(ActionCode::GetVariable).push({"t"}).op(ActionCode::GetMember);
    // From here the script acts on clip t while still belonging to its own clip. RemoveSprite then
    // takes t away, and the property read after it has to find another clip.
    own.op(ActionCode::SetTarget2);
    own.push({"_root"}).op(ActionCode::GetVariable).push({"t"}).op(ActionCode::GetMember);
    own.op(ActionCode::RemoveSprite);
    own.push({"", 11}).op(ActionCode::GetProperty).op(ActionCode::Trace); // the target gone: this clip
    own.record(static_cast<std::uint8_t>(ActionCode::SetTarget), {0});
    own.push({"this"}).op(ActionCode::GetVariable).op(ActionCode::RemoveSprite);
    own.setVariable("v", "set");                                          // this clip gone: the root's
    own.push({"", 11}).op(ActionCode::GetProperty).op(ActionCode::Trace); // and the root's _target
    own.push({2}).op(ActionCode::Call);                                   // the root's frame 2, then the end
    own.trace("not reached");
    test::doAction(sprite, own.body());
    sprite.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(CalledSprite, sprite));
    swfwriter::TagWriter empty;
    empty.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(EmptySprite, empty));
    // Neither sprite is placed by a tag, so attachMovie can find them only by these exported
    // names.
    movie.tag(swf::TagCode::ExportAssets,
              swfwriter::exportAssetsBody({{CalledSprite, "base"}, {EmptySprite, "empty"}}));
    ActionAssembler attach;
    // The root stops on frame 1 and the test runs a single beat, so "root 2" can come only from
    // the call made by the clip's script.
    attach.op(ActionCode::Stop);
    // Arguments are pushed last to first, so this is attachMovie("empty", "t", 1). The next call
    // makes "base" at depth 2, whose script removes both clips.
    attach.push({1, "t", "empty", 3, "_root"}).op(ActionCode::GetVariable).push({"attachMovie"});
    attach.op(ActionCode::CallMethod).op(ActionCode::Pop);
    attach.push({2, "base", "base", 3, "_root"}).op(ActionCode::GetVariable).push({"attachMovie"});
    attach.op(ActionCode::CallMethod).op(ActionCode::Pop);
    test::doAction(movie, attach.body());
    movie.showFrame();
    ActionAssembler second;
    // Adding v to the line proves where the orphaned script's variable went: "root 2 set" appears
    // only if the assignment reached the root.
    second.push({"root 2 "}).push({"v"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
    test::doAction(movie, second.body());
    movie.showFrame();
    EXPECT_EQ(run(movie.finish(swf::Compression::None), 1), "/base / root 2 set");
}

// ifFrameLoaded(frame) { trace(name) } as WaitForFrame2 skipping one record.
ActionAssembler& ifFrameLoaded(ActionAssembler& script, ActionAssembler::Item frame, const std::string& name)
{
    // The 2 counts the actions to skip when the frame is not loaded: the Push and the Trace added
    // below. A longer body would need a larger count, or its tail would run regardless.
    script.push({frame}).record(static_cast<std::uint8_t>(ActionCode::WaitForFrame2), {2});
    return script.push({name.c_str()}).op(ActionCode::Trace);
}

// All the rows go into one script, each tracing its own name if its frame counts as loaded. With
// all frames in, even numbers past the movie's two frames are answered with yes, up to 16001. In
// the cut movie only the frames held are, so 3 and 6 turn to no. Frames below 1 and values that
// match no label count as loaded in both.
TEST(TimelineRulesTest, IfFrameLoadedAnswersForTheFramesHeldAndOnceAllAreInForAnyUpToTheFrameLimit)
{
    using Item = ActionAssembler::Item;
    struct Case {
        Item frame;
        bool loadedWhenComplete;
        bool loadedWhenCut; // the header counts 4 frames, the file holds 2
    };
    // The three values around 2^31 fit a 32-bit frame number made zero-based by subtracting 1.
    // 2147483648 becomes -2147483648 and wraps to 2147483647, far past the limit; 2147483649
    // becomes -2147483647, then -2147483648, which counts as loaded like other negative frames.
    const Case cases[] = {
        {1, true, true},         {2, true, true},          {3, true, false},     {6, true, false},
        {16001, true, false},    {16002, false, false},    {0, true, true},      {-43, true, true},
        {2147483647.0, false, false}, {2147483648.0, false, false}, {2147483649.0, true, true},
        {"2", true, true},       {"two", true, true},      {2.5, true, true},    {ActionAssembler::Undefined{}, true, true},
    };
    for (const bool complete : {true, false}) {
        ActionAssembler script;
        std::string expected;
        for (std::size_t row = 0; row < std::size(cases); ++row) {
            const std::string name = "r" + std::to_string(row);
            ifFrameLoaded(script, cases[row].frame, name);
            // Gathers the names that should be traced, in row order. For the cut movie that is "r0
            // r1 r6 r7 r10 r11 r12 r13 r14".
            if (complete ? cases[row].loadedWhenComplete : cases[row].loadedWhenCut)
                expected += (expected.empty() ? "" : " ") + name;
        }
        script.op(ActionCode::Stop);
        swfwriter::MovieWriter movie(7, swfwriter::pixelRect(100, 100));
        test::doAction(movie, script.body());
        movie.showFrame();
        movie.frameLabel("two");
        movie.showFrame();
        if (!complete)
            movie.setFrameCount(4);
        SCOPED_TRACE(complete ? "all frames in" : "frames still to come");
        EXPECT_EQ(run(movie.finish(swf::Compression::None), 1), expected);
    }
}

// A backward goto rebuilds the timeline's depths (below script depth 0):
// what a script made or moved there goes, and the timeline's objects come
// back new; at script depths everything stays.
TEST(TimelineRulesTest, AGotoBackwardsClearsTheTimelinesDepthsOfWhatScriptsPutThere)
{
    constexpr std::uint16_t EmptySprite = 2;
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    swfwriter::TagWriter empty;
    empty.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(EmptySprite, empty));
    test::place(movie, 1, EmptySprite, {}, "a");
    test::place(movie, 2, EmptySprite, {}, "b");
    test::place(movie, 3, EmptySprite, {}, "kept");
    movie.showFrame();
    ActionAssembler second;
    // Calls _root.createEmptyMovieClip(name, depth), with the depth pushed first because arguments
    // go on the stack in reverse.
    const auto make = [&second](const char* name, int depth) {
        second.push({depth, name, 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
        second.op(ActionCode::CallMethod).op(ActionCode::Pop);
    };
    make("low", -100);  // at a timeline depth
    make("high", 5);    // at a script depth
    // The marks tell an old instance from a new one of the same name, since a clip made anew by
    // the goto has no such variable.
    second.push({"a.marked", true}).op(ActionCode::SetVariable);
    second.push({"kept.marked", true}).op(ActionCode::SetVariable);
    second.push({10, 1, "a"}).op(ActionCode::GetVariable).push({"swapDepths"}); // out to a script depth
    second.op(ActionCode::CallMethod).op(ActionCode::Pop);
    second.push({"b"}).op(ActionCode::GetVariable);
    // The argument is the clip b and not a number, so the two change places: low goes to b's
    // timeline depth, -16382, and b to -100. Both now lie where the goto clears.
    second.push({1, "low"}).op(ActionCode::GetVariable).push({"swapDepths"});  // b and low trade places
    second.op(ActionCode::CallMethod).op(ActionCode::Pop);
    test::doAction(movie, second.body());
    movie.showFrame();
    ActionAssembler third;
    // The goto rebuilds frame 1 before the script goes on, so every trace below already sees the
    // display list as the goto left it.
    third.push({1}).record(static_cast<std::uint8_t>(ActionCode::GotoFrame2), {0});
    const auto depthOf = [&third](int depth) {
        third.push({depth, 1, "_root"}).op(ActionCode::GetVariable).push({"getInstanceAtDepth"});
        third.op(ActionCode::CallMethod).op(ActionCode::Trace);
    };
    // A depth in a tag is 16384 higher than the same depth in a script, so a, b and kept, placed
    // at 1, 2 and 3, are looked up at -16383, -16382 and -16381. The other three are the depths
    // the script used.
    for (const int depth : {-16383, -16382, -16381, -100, 5, 10})
        depthOf(depth);
    traceVariable(third, "a.marked"); // the new a, found first by its name
    // The old a still stands at depth 10 under its old name, out of the goto's reach. It is
    // fetched by depth because the name leads to the new one, and its mark is still there.
    third.push({10, 1, "_root"}).op(ActionCode::GetVariable).push({"getInstanceAtDepth"});
    third.op(ActionCode::CallMethod).push({"marked"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    // Nothing moved this clip from its depth, and it keeps its mark: the goto leaves such an
    // instance in place and does not make it anew.
    traceVariable(third, "kept.marked");
    test::doAction(movie, third.body());
    movie.showFrame();
    EXPECT_EQ(run(movie.finish(swf::Compression::None), 3),
              "_level0.a _level0.b _level0.kept undefined _level0.high _level0.a undefined true true");
}

// Clips are compared by the path they name and not by identity, so two clips that are both
// _level0.a are equal, and so are a removed clip's reference and its successor. The same last name
// under another parent is a different path.
TEST(TimelineRulesTest, TwoReferencesNamingOnePathAreOneValue)
{
    // Scripts make clips a (twice, at depths 1 and 2), b and c inside b;
    // each row compares two values, with == and with ===.
    struct Row {
        const char* name;
        const char* left;  // pushed by GetVariable
        const char* right;
        const char* lines; // ==, then ===
    };
    const Row rows[] = {
        {"one clip twice", "b", "_level0.b", "true true"},
        {"two clips of one name and parent", "one", "two", "true true"},
        {"clips of other names", "one", "b", "false false"},
        {"clips of one name and other parents", "b", "b.c", "false false"},
        {"a clip and an object", "b", "plain", "false false"},
        {"a removed clip's reference and the clip now at its path", "gone", "b.c", "true true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        const auto make = [&script](const char* parent, const char* name, int depth) {
            script.push({depth, name, 2, parent}).op(ActionCode::GetVariable);
            script.push({"createEmptyMovieClip"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
        };
        make("this", "a", 1);
        // Both clips are called a, so a name could reach only one of them; the depth tells them
        // apart. The variable's name is pushed first and waits under the call's operands until
        // SetVariable takes it with the result.
        script.push({"one", 1, 1, "this"}).op(ActionCode::GetVariable).push({"getInstanceAtDepth"});
        script.op(ActionCode::CallMethod).op(ActionCode::SetVariable);
        make("this", "a", 2);
        script.push({"two", 2, 1, "this"}).op(ActionCode::GetVariable).push({"getInstanceAtDepth"});
        script.op(ActionCode::CallMethod).op(ActionCode::SetVariable);
        make("this", "b", 3);
        make("b", "c", 1);
        script.push({"plain", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
        // gone: b.c, removed and made again.
        script.push({"gone", "b.c"}).op(ActionCode::GetVariable).op(ActionCode::SetVariable);
        // The reference was stored before this removal, so `gone` still refers to the first b.c.
        // The new one is made at another depth, 2 in place of 1, and shares only the path.
        script.push({0, "b.c"}).op(ActionCode::GetVariable).push({"removeMovieClip"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop);
        make("b", "c", 2);
        for (const ActionCode comparison : {ActionCode::Equals2, ActionCode::StrictEquals}) {
            script.push({row.left}).op(ActionCode::GetVariable).push({row.right}).op(ActionCode::GetVariable);
            script.op(comparison).op(ActionCode::Trace);
        }
        swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
        test::doAction(movie, script.body());
        movie.showFrame();
        EXPECT_EQ(run(movie.finish(swf::Compression::None), 1), row.lines);
    }
}

// Counts the clip itself and all clips nested below it, so the root is part of the total. Other
// kinds of display object are passed over, and the check of the kind is what allows the cast.
std::size_t clipsIn(const core::MovieClip& clip)
{
    std::size_t count = 1;
    for (const auto& [depth, child] : clip.displayList())
        if (child->kind() == core::DisplayObject::Kind::MovieClip)
            count += clipsIn(static_cast<const core::MovieClip&>(*child));
    return count;
}

// A sprite placing itself twice nests no deeper than the nesting limit
// and would still make 2^64 clips: the stage holds so many at most, and
// what would pass it is left out, by timelines and scripts alike, while
// the movie plays on.
TEST(TimelineRulesTest, TheStageHoldsSoManyClipsAtMostAndLeavesOutThoseThatWouldPassIt)
{
    struct Case {
        const char* what;
        std::function<void(swfwriter::MovieWriter&)> fill;
    };
    const Case cases[] = {
        {"a sprite placing itself twice",
         [](swfwriter::MovieWriter& movie) {
             swfwriter::TagWriter sprite;
             test::place(sprite, 1, Sprite);
             test::place(sprite, 2, Sprite);
             sprite.showFrame();
             test::defineSprite(movie, Sprite, sprite);
             test::place(movie, 1, Sprite);
         }},
        {"a script making clips in a loop",
         [](swfwriter::MovieWriter& movie) {
             // for (n = 0; n < 1000; n++) _root.createEmptyMovieClip("c" + n, n);
             ActionAssembler script;
             // The loop's test stands at its end, so the body runs with n from 0 to 999. The root
             // counts as one clip, so a limit of 100 leaves room for 99 of these and the other 901
             // calls make nothing.
             script.setVariable("n", 0).label("top");
             script.push({"n"}).op(ActionCode::GetVariable).push({"c", "n"}).op(ActionCode::GetVariable);
             script.op(ActionCode::Add2).push({2, "_root"}).op(ActionCode::GetVariable);
             script.push({"createEmptyMovieClip"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
             // The name is pushed twice: GetVariable replaces the upper one with its value, and
             // SetVariable uses the lower one to store the sum.
             script.push({"n", "n"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable);
             script.push({"n"}).op(ActionCode::GetVariable).push({1000}).op(ActionCode::Less2).ifTrue("top");
             test::doAction(movie, script.body());
         }},
    };
    // Well below what either row would make without a limit, so the exact count checked at the end
    // shows that the limit was reached and not passed.
    constexpr std::size_t mostClips = 100;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
        row.fill(movie);
        movie.showFrame();
        traceAction(movie, "played on");
        ActionAssembler stop;
        stop.op(ActionCode::Stop);
        test::doAction(movie, stop.body());
        movie.showFrame();

        std::string lines;
        stage::StageSetup setup;
        setup.movieUrl = "main.swf";
        setup.maximumClips = mostClips;
        setup.trace = [&lines](std::string_view line) { lines += line; };
        stage::Stage stage(swf::parseMovie(movie.finish(swf::Compression::None)), std::move(setup));
        // Building the stage fills it in the first frame; this beat must still reach the second
        // one, whose trace shows that the movie was not ended by the limit.
        stage.beat();
        EXPECT_EQ(lines, "played on");
        stage.controlTimeline([&](MoviePlayer& player) { EXPECT_EQ(clipsIn(player.root()), mostClips); });
    }
}

} // namespace
} // namespace vdn
