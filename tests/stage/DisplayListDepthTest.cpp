// The display list's depths as scripts see them: timeline and script depths,
// the methods that read and move them, what removeMovieClip and the placing
// methods accept, and what a backward goto keeps. Probe movies run through
// the stage, their trace lines compared with what Flash Player prints.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/support/stage/TracingStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;
using Item = ActionAssembler::Item;
using Script = std::function<void(ActionAssembler&)>;

// The character ids every probe movie here shares; defineSprites defines both, so it has to run
// before anything is placed by id.
constexpr std::uint16_t EmptySprite = 1;
constexpr std::uint16_t NestingSprite = 2; // holds an EmptySprite named "inner"

// Pushes the value a variable or dotted path names.
void value(ActionAssembler& s, const char* path)
{
    // GetVariable resolves the whole dotted path by itself, so "c.inner" needs no separate member
    // lookup.
    s.push({path}).op(ActionCode::GetVariable);
}

// Pushes target.method(args...).
void call(ActionAssembler& s, const char* target, const char* method, std::vector<Item> args = {})
{
    // CallMethod pops the method name, the object, the argument count and then the arguments,
    // first one first. They are therefore pushed last to first: createEmptyMovieClip with {"e", 7}
    // pushes 7, "e", 2, the target and the name.
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg)
        s.push({*arg});
    // The count is pushed even when it is 0, since CallMethod pops it in any case.
    s.push({static_cast<int>(args.size())});
    value(s, target);
    s.push({method}).op(ActionCode::CallMethod);
}

// The result CallMethod leaves on the stack is what Trace pops and prints. A clip prints as its
// target path, such as _level0.a, and an absent one as undefined.
void traceCall(ActionAssembler& s, const char* target, const char* method, std::vector<Item> args = {})
{
    call(s, target, method, std::move(args));
    s.op(ActionCode::Trace);
}

void doCall(ActionAssembler& s, const char* target, const char* method, std::vector<Item> args = {})
{
    call(s, target, method, std::move(args));
    // CallMethod leaves a result even when the method returns nothing, so it has to be dropped to
    // keep the stack level for the actions that follow.
    s.op(ActionCode::Pop);
}

// target.swapDepths(other), the other given as the clip itself.
void swapWithClip(ActionAssembler& s, const char* target, const char* other)
{
    // The argument has to be the clip that GetVariable finds rather than its path as a string, so
    // the stack is laid out by hand in the order call() uses: argument, count, target, method.
    value(s, other);
    s.push({1});
    value(s, target);
    s.push({"swapDepths"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
}

void traceValue(ActionAssembler& s, const char* path)
{
    value(s, path);
    s.op(ActionCode::Trace);
}

// target.onUnload = function () { trace("unload " + this._name); }
void traceUnloadOf(ActionAssembler& s, const char* target)
{
    // The handler is assembled on its own and embedded by defineFunction. GetVariable pops just
    // "this", so "unload " stays beneath it until Add2 joins it to the name.
    ActionAssembler body;
    body.push({"unload ", "this"}).op(ActionCode::GetVariable);
    body.push({"_name"}).op(ActionCode::GetMember).op(ActionCode::Add2).op(ActionCode::Trace);
    value(s, target);
    s.push({"onUnload"});
    // An empty name makes this a function expression: the function is left on the stack as the
    // value that SetMember stores under "onUnload" on the target.
    s.defineFunction("", {}, body);
    s.op(ActionCode::SetMember);
}

void gotoFrame(ActionAssembler& s, std::uint16_t frameFromZero)
{
    // The action's operand is a 16-bit frame index, low byte first, counted from zero: the movie's
    // first frame is 0, not the 1 that gotoAndStop would take.
    s.record(static_cast<std::uint8_t>(ActionCode::GotoFrame),
             {static_cast<std::uint8_t>(frameFromZero & 0xFF), static_cast<std::uint8_t>(frameFromZero >> 8)});
}

void defineSprites(swfwriter::MovieWriter& movie)
{
    // EmptySprite is defined before the sprite that places it, and each sprite gets a showFrame so
    // that it has one frame.
    swfwriter::TagWriter empty;
    empty.showFrame();
    test::defineSprite(movie, EmptySprite, empty);
    swfwriter::TagWriter nesting;
    // inner sits at depth 1 of its own parent's list, the same number that clip a has on the root.
    test::place(nesting, 1, EmptySprite, {}, "inner");
    nesting.showFrame();
    test::defineSprite(movie, NestingSprite, nesting);
}

// Puts a single space between lines, so a whole trace compares as one string. A line that has a
// space of its own, such as "unload e", reads like two lines in the expected text.
std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += (out.empty() ? "" : " ") + line;
    return out;
}

// A one-frame movie with timeline clips a, b (empty) and c (holding inner)
// at PlaceObject depths 1, 2 and 3, then the script; its trace over two beats.
// The methods read here came with SWF 7; the rules hold in every later version.
std::string runOnTimelineClips(const Script& script, std::uint8_t version)
{
    swfwriter::MovieWriter movie(version, swfwriter::pixelRect(100, 100));
    defineSprites(movie);
    test::place(movie, 1, EmptySprite, {}, "a");
    test::place(movie, 2, EmptySprite, {}, "b");
    test::place(movie, 3, NestingSprite, {}, "c");
    ActionAssembler actions;
    script(actions);
    actions.op(ActionCode::Stop);
    // The script follows the placements in the same frame, so a, b and c are already on the stage
    // when it runs.
    test::doAction(movie, actions.body());
    movie.showFrame();
    test::TracingStage stage(movie.finish(swf::Compression::None));
    return joined(stage.beat(1));
}

TEST(DisplayListDepthTest, ScriptsSeeTimelineDepthsBelowZeroAndTheirOwnFromZero)
{
    // One probe: the script to run on the timeline clips and its trace lines, joined by spaces.
    struct Case {
        const char* name;
        Script script;
        const char* lines;
    };
    const Case cases[] = {
        {"PlaceObject depth d is script depth d - 16384",
         [](auto& s) {
             // Both clips were placed at depth 1, and 1 - 16384 = -16383. They can share the
             // number because each parent keeps its own depths.
             traceCall(s, "a", "getDepth");
             traceCall(s, "c.inner", "getDepth");
         },
         "-16383 -16383"},
        {"next highest depth ignores the timeline's depths",
         [](auto& s) {
             // The root holds clips at -16383 to -16381 and c holds one at -16383, yet the answer
             // starts from 0. An a without children gives the same.
             traceCall(s, "_root", "getNextHighestDepth");
             traceCall(s, "c", "getNextHighestDepth");
             traceCall(s, "a", "getNextHighestDepth");
         },
         "0 0 0"},
        {"next highest depth is one above the deepest script clip",
         [](auto& s) {
             // The deeper clip is created first, so the answer has to come from the highest depth,
             // 7 + 1 = 8, and not from the latest clip.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 7});
             doCall(s, "_root", "createEmptyMovieClip", {"f", 3});
             traceCall(s, "_root", "getNextHighestDepth");
         },
         "8"},
        {"a clip swapped up counts for the next highest depth",
         [](auto& s) {
             // What counts is the depth a clip has now, not who placed it: a came from the
             // timeline, but at 40 it makes the next depth 41.
             doCall(s, "a", "swapDepths", {40});
             traceCall(s, "_root", "getNextHighestDepth");
         },
         "41"},
        {"instance at a timeline depth, a script depth, an empty depth",
         [](auto& s) {
             // The clip at 0 checks that the lowest script depth is found. The last two lookups
             // miss: nothing is at 1, and -16384 stands for PlaceObject depth 0, which no tag here
             // uses.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 0});
             traceCall(s, "_root", "getInstanceAtDepth", {-16383});
             traceCall(s, "_root", "getInstanceAtDepth", {-16382});
             traceCall(s, "c", "getInstanceAtDepth", {-16383});
             traceCall(s, "_root", "getInstanceAtDepth", {0});
             traceCall(s, "_root", "getInstanceAtDepth", {1});
             traceCall(s, "_root", "getInstanceAtDepth", {-16384});
         },
         "_level0.a _level0.b _level0.c.inner _level0.e undefined undefined"},
        {"instance at depths beyond either end",
         [](auto& s) {
             // These depths strain the conversion between script and timeline numbering:
             // 2147483647 + 16384 no longer fits 32 bits, 1e12 never did, and "x" is no number.
             // Each has to come back as undefined instead of wrapping round to a clip.
             traceCall(s, "_root", "getInstanceAtDepth", {-2147483647.0});
             traceCall(s, "_root", "getInstanceAtDepth", {2147483647.0});
             traceCall(s, "_root", "getInstanceAtDepth", {1e12});
             traceCall(s, "_root", "getInstanceAtDepth", {"x"});
         },
         "undefined undefined undefined undefined"},
        {"a fractional depth is cut to its whole part",
         [](auto& s) {
             // Both sides are cut: 4.7 places the clip at 4, and looking up 4.2 finds it there.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 4.7});
             traceCall(s, "e", "getDepth");
             traceCall(s, "_root", "getInstanceAtDepth", {4.2});
         },
         "4 _level0.e"},
    };
    // Every row runs in a new movie and stage for each version, so no row sees clips that another
    // one made or moved.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const std::uint8_t version : {7, 8, 10}) {
            SCOPED_TRACE(version);
            EXPECT_EQ(runOnTimelineClips(row.script, version), row.lines);
        }
    }
}

TEST(DisplayListDepthTest, SwapDepthsMovesWithinOneParentOnly)
{
    struct Case {
        const char* name;
        Script script;
        const char* lines;
    };
    const Case cases[] = {
        {"to a free script depth",
         [](auto& s) {
             // The move has to free the old depth as well as fill the new one, so both are looked
             // up.
             doCall(s, "a", "swapDepths", {10});
             traceCall(s, "a", "getDepth");
             traceCall(s, "_root", "getInstanceAtDepth", {-16383});
             traceCall(s, "_root", "getInstanceAtDepth", {10});
         },
         "10 undefined _level0.a"},
        {"with a clip: the two trade depths",
         [](auto& s) {
             // b was at 2 - 16384 = -16382 and a at -16383; afterwards each reports the other's
             // number.
             swapWithClip(s, "a", "b");
             traceCall(s, "a", "getDepth");
             traceCall(s, "b", "getDepth");
         },
         "-16382 -16383"},
        {"into a depth a script clip holds: that clip takes the old depth",
         [](auto& s) {
             // The occupant is not replaced, as it would be by createEmptyMovieClip: e is pushed
             // down to -16383, which is a timeline depth.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 5});
             doCall(s, "a", "swapDepths", {5});
             traceCall(s, "a", "getDepth");
             traceCall(s, "e", "getDepth");
         },
         "5 -16383"},
        {"with a clip of another parent: nothing moves",
         [](auto& s) {
             swapWithClip(s, "a", "c.inner");
             traceCall(s, "a", "getDepth");
             traceCall(s, "c.inner", "getDepth");
         },
         "-16383 -16383"},
        {"to its own depth, or to no number: nothing moves",
         [](auto& s) {
             // Three calls that must change nothing, run one after the other: the depth a already
             // has, a string that is no number, and no argument at all.
             doCall(s, "a", "swapDepths", {-16383});
             doCall(s, "a", "swapDepths", {"x"});
             doCall(s, "a", "swapDepths");
             traceCall(s, "a", "getDepth");
         },
         "-16383"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const std::uint8_t version : {7, 8, 10}) {
            SCOPED_TRACE(version);
            EXPECT_EQ(runOnTimelineClips(row.script, version), row.lines);
        }
    }
}

TEST(DisplayListDepthTest, RemovingAndReplacingByScript)
{
    struct Case {
        const char* name;
        Script script;
        const char* lines;
    };
    const Case cases[] = {
        {"a timeline clip refuses removeMovieClip",
         [](auto& s) {
             // a is at -16383, below the depths removeMovieClip accepts, so the call does nothing
             // and the name still resolves.
             doCall(s, "a", "removeMovieClip");
             traceValue(s, "a");
         },
         "_level0.a"},
        {"a timeline clip swapped to a script depth can be removed",
         [](auto& s) {
             // Here 3 is a script depth, so it doesn't collide with c, whose PlaceObject depth 3
             // is script depth -16381. Once a is at 3 its timeline origin no longer protects it.
             doCall(s, "a", "swapDepths", {3});
             doCall(s, "a", "removeMovieClip");
             traceValue(s, "a");
         },
         "undefined"},
        {"a script clip moved to a timeline depth refuses",
         [](auto& s) {
             // The reverse of the row before: e was made by a script, but its present depth of
             // -100 is what decides, so it stays.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 5});
             doCall(s, "e", "swapDepths", {-100});
             doCall(s, "e", "removeMovieClip");
             traceCall(s, "e", "getDepth");
         },
         "-100"},
        {"script clips are removed from depth 0 to 2130690031 only",
         [](auto& s) {
             // e and g sit on the two ends of the removable range, f lies between them, and h is
             // one past the upper end, so h alone survives.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 0});
             doCall(s, "_root", "createEmptyMovieClip", {"f", 1048576});
             doCall(s, "_root", "createEmptyMovieClip", {"g", 2130690031});
             doCall(s, "_root", "createEmptyMovieClip", {"h", 2130690032});
             for (const char* name : {"e", "f", "g", "h"})
                 doCall(s, name, "removeMovieClip");
             for (const char* name : {"e", "f", "g", "h"})
                 traceValue(s, name);
         },
         "undefined undefined undefined _level0.h"},
        {"createEmptyMovieClip into an occupied depth replaces the occupant",
         [](auto& s) {
             // The name e stops resolving as soon as f takes depth 5; without an onUnload nothing
             // holds the old clip back.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 5});
             doCall(s, "_root", "createEmptyMovieClip", {"f", 5});
             traceValue(s, "e");
             traceCall(s, "f", "getDepth");
         },
         "undefined 5"},
        {"duplicateMovieClip into an occupied depth replaces the occupant, which unloads",
         [](auto& s) {
             // The copy d, with its own inner, is in place before the script's next action, while
             // the handler of the replaced e runs after the script has finished. That is why
             // "unload e" comes last.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 5});
             traceUnloadOf(s, "e");
             doCall(s, "c", "duplicateMovieClip", {"d", 5});
             traceCall(s, "_root", "getInstanceAtDepth", {5});
             traceValue(s, "d.inner");
         },
         "_level0.d _level0.d.inner unload e"},
        {"createEmptyMovieClip into a timeline clip's depth replaces it",
         [](auto& s) {
             // Scripts may create clips at timeline depths too, and there they push out what the
             // timeline placed. A PlaceObject tag meeting a script clip does the opposite and
             // gives way.
             doCall(s, "_root", "createEmptyMovieClip", {"e", -16383});
             traceValue(s, "a");
             traceCall(s, "e", "getDepth");
         },
         "undefined -16383"},
        {"a clip with onUnload waits at -32769 - depth until it has run",
         [](auto& s) {
             // For depth 5 the waiting place is -32769 - 5 = -32774. The clip can still be reached
             // by name there, but depth 5 already reads as empty and the next highest depth is
             // back at 0.
             doCall(s, "_root", "createEmptyMovieClip", {"e", 5});
             traceUnloadOf(s, "e");
             doCall(s, "e", "removeMovieClip");
             traceCall(s, "e", "getDepth");
             traceCall(s, "_root", "getInstanceAtDepth", {5});
             traceCall(s, "_root", "getNextHighestDepth");
         },
         "-32774 undefined 0 unload e"},
        {"clips removed from one depth before the first has unloaded all unload",
         [](auto& s) {
             // All three clips come from depth 5 and so share the waiting depth -32774. None may
             // push out one still waiting, or its "unload" line would be lost; they run in the
             // order of removal.
             for (const char* name : {"e", "f", "g"}) {
                 doCall(s, "_root", "createEmptyMovieClip", {name, 5});
                 traceUnloadOf(s, name);
                 doCall(s, name, "removeMovieClip");
             }
             // Depth 5 is free for a new clip although three old ones have yet to unload, and h
             // reports 5 rather than a waiting depth.
             doCall(s, "_root", "createEmptyMovieClip", {"h", 5});
             traceCall(s, "h", "getDepth");
         },
         "5 unload e unload f unload g"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const std::uint8_t version : {7, 8, 10}) {
            SCOPED_TRACE(version);
            EXPECT_EQ(runOnTimelineClips(row.script, version), row.lines);
        }
    }
}

// A backward goto: frame 1 places a at depth 1, frame 2 places b at depth 2
// and runs `second`, frame 3 runs `third` (which may go back) and stops.
// Its trace over four beats.
std::string runThreeFrames(const Script& second, const std::function<void(swfwriter::TagWriter&)>& thirdTags,
                           const Script& third)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    defineSprites(movie);
    test::place(movie, 1, EmptySprite, {}, "a");
    movie.showFrame();
    test::place(movie, 2, EmptySprite, {}, "b");
    ActionAssembler frame2;
    second(frame2);
    test::doAction(movie, frame2.body());
    movie.showFrame();
    // These tags come before frame 3's script, so the script finds the display list as they have
    // already changed it.
    thirdTags(movie);
    ActionAssembler frame3;
    // Stop comes ahead of the probe, so a goto inside `third` leaves the movie resting on the
    // frame it went to.
    frame3.op(ActionCode::Stop);
    third(frame3);
    test::doAction(movie, frame3.body());
    movie.showFrame();
    test::TracingStage stage(movie.finish(swf::Compression::None));
    return joined(stage.beat(3));
}

TEST(DisplayListDepthTest, ABackwardGotoKeepsTheTimelinesLastingClipsAndTheScripts)
{
    const auto noTags = [](swfwriter::TagWriter&) {};
    // The mark is a variable on the clip object itself. After a goto it tells a kept clip (a.mark
    // is "kept") from a new one of the same name and depth (undefined), which the path _level0.a
    // cannot do.
    const auto markA = [](ActionAssembler& s) { s.push({"a.mark", "kept"}).op(ActionCode::SetVariable); };
    struct Case {
        const char* name;
        Script second;
        std::function<void(swfwriter::TagWriter&)> thirdTags;
        Script third;
        const char* lines;
    };
    const Case cases[] = {
        {"a clip in both frames is the same object; one placed later goes; a script clip stays",
         [&](auto& s) {
             markA(s);
             doCall(s, "_root", "createEmptyMovieClip", {"e", 5});
         },
         noTags,
         [](auto& s) {
             // Index 0 is frame 1, where a is placed and b is not. The script clip e at depth 5
             // lies outside the timeline's depths and is left alone.
             gotoFrame(s, 0);
             traceValue(s, "a.mark");
             traceValue(s, "b");
             traceValue(s, "e");
         },
         "kept undefined _level0.e"},
        {"a clip the timeline replaced by another character is placed anew",
         markA,
         [](swfwriter::TagWriter& out) {
             // The new clip takes the same name and depth, so just the character differs. Going
             // back must yield a new EmptySprite: neither the mark of the first a nor the inner of
             // the second may show.
             test::removeAt(out, 1);
             test::place(out, 1, NestingSprite, {}, "a");
         },
         [](auto& s) {
             gotoFrame(s, 0);
             traceValue(s, "a.mark");
             traceValue(s, "a.inner");
         },
         "undefined undefined"},
        {"a clip swapped to a script depth stays there; the timeline places its own again",
         [&](auto& s) {
             markA(s);
             doCall(s, "a", "swapDepths", {10});
         },
         noTags,
         [](auto& s) {
             gotoFrame(s, 0);
             // Two clips are now named a, so they are told apart by depth: the one at 10 still has
             // its mark, and the one placed anew at -16383 has none.
             call(s, "_root", "getInstanceAtDepth", {10});
             s.push({"mark"}).op(ActionCode::GetMember).op(ActionCode::Trace);
             traceCall(s, "_root", "getInstanceAtDepth", {-16383});
             call(s, "_root", "getInstanceAtDepth", {-16383});
             s.push({"mark"}).op(ActionCode::GetMember).op(ActionCode::Trace);
         },
         "kept _level0.a undefined"},
        {"what scripts made or moved into the timeline's depths goes",
         [](auto& s) {
             // e is created at a timeline depth and f is moved into one from 7. Both go, so the
             // present depth decides what a goto clears, not the way a clip got there.
             doCall(s, "_root", "createEmptyMovieClip", {"e", -100});
             doCall(s, "_root", "createEmptyMovieClip", {"f", 7});
             doCall(s, "f", "swapDepths", {-200});
         },
         noTags,
         [](auto& s) {
             gotoFrame(s, 0);
             traceValue(s, "e");
             traceValue(s, "f");
             traceValue(s, "a");
         },
         "undefined undefined _level0.a"},
        {"the timeline's later tags at a swapped clip's old depth leave it alone",
         [](auto& s) { doCall(s, "a", "swapDepths", {10}); },
         [](swfwriter::TagWriter& out) {
             // Both tags name depth 1, which a left for 10. Had they followed the clip, a would be
             // at x 30 or gone; it is still there with x 0.
             test::move(out, 1, test::translatedBy(30, 0));
             test::removeAt(out, 1);
         },
         [](auto& s) {
             traceCall(s, "_root", "getInstanceAtDepth", {10});
             traceValue(s, "a._x");
         },
         "_level0.a 0"},
        {"the timeline places another object at a swapped clip's old depth",
         [](auto& s) { doCall(s, "a", "swapDepths", {10}); },
         [](swfwriter::TagWriter& out) { test::place(out, 1, NestingSprite, {}, "n"); },
         [](auto& s) {
             // The swap left PlaceObject depth 1 vacant, so n lands there at -16383 and a is
             // undisturbed at 10.
             traceCall(s, "_root", "getInstanceAtDepth", {10});
             traceCall(s, "n", "getDepth");
         },
         "_level0.a -16383"},
        {"the timeline's PlaceObject into a depth a script clip holds is passed over",
         [](auto& s) { doCall(s, "_root", "createEmptyMovieClip", {"e", -16381}); },
         [](swfwriter::TagWriter& out) { test::place(out, 3, NestingSprite, {}, "n"); },
         [](auto& s) {
             // PlaceObject depth 3 is script depth 3 - 16384 = -16381, just where the script put e
             // in frame 2. The tag is skipped, so n never appears.
             traceValue(s, "n");
             traceCall(s, "_root", "getInstanceAtDepth", {-16381});
         },
         "undefined _level0.e"},
        {"a kept clip a script moved stays where the script put it",
         [](auto& s) { s.push({"a._x", 50}).op(ActionCode::SetVariable); },
         [](swfwriter::TagWriter& out) { test::move(out, 1, test::translatedBy(30, 0)); },
         [](auto& s) {
             // Once a script has set _x, neither the timeline's move to 30 in frame 3 nor the goto
             // to frame 1, where a was placed at 0, overrides the 50.
             gotoFrame(s, 0);
             traceValue(s, "a._x");
         },
         "50"},
        {"a kept clip the timeline moved goes back to the frame's place",
         [&](auto& s) { markA(s); },
         [](swfwriter::TagWriter& out) { test::move(out, 1, test::translatedBy(30, 0)); },
         [](auto& s) {
             // No script touched the position here, so the timeline still controls it: 30 in frame
             // 3, then 0 again in frame 1. The mark shows that the same object was moved back, not
             // replaced.
             traceValue(s, "a._x");
             gotoFrame(s, 0);
             traceValue(s, "a._x");
             traceValue(s, "a.mark");
         },
         "30 0 kept"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runThreeFrames(row.second, row.thirdTags, row.third), row.lines);
    }
}

// The timeline takes a clip away, puts a new one at that depth and takes it
// away again, all by gotos of one script (which runs once), before any has
// unloaded.
TEST(DisplayListDepthTest, EveryClipTheTimelineTakesFromOneDepthUnloads)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    defineSprites(movie);
    test::place(movie, 1, EmptySprite, {}, "a");
    ActionAssembler script;
    script.op(ActionCode::Stop);
    // Each goto back to index 0 enters the frame that holds this script. The flag is set before
    // the first goto, so another run jumps straight to the end.
    value(script, "done");
    script.ifTrue("end");
    script.setVariable("done", true);
    for (int round = 0; round < 3; ++round) {
        // The clip is looked up by depth, not by its name a, because clips still waiting to unload
        // have that name as well. This finds the one placed most recently.
        call(script, "_root", "getInstanceAtDepth", {-16383});
        script.push({"onUnload"});
        ActionAssembler body;
        body.trace("unload");
        script.defineFunction("", {}, body);
        script.op(ActionCode::SetMember);
        // Index 1 is the frame whose removeAt takes the clip away; index 0 then places a new one
        // at the same depth. Three rounds give three removed clips with handlers, and a fourth
        // clip that stays on the stage without one.
        gotoFrame(script, 1);
        gotoFrame(script, 0);
    }
    script.label("end");
    test::doAction(movie, script.body());
    movie.showFrame();
    test::removeAt(movie, 1);
    movie.showFrame();
    test::TracingStage stage(movie.finish(swf::Compression::None));
    EXPECT_EQ(joined(stage.beat(1)), "unload unload unload");
}

} // namespace
} // namespace vdn
