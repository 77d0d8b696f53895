// The VM driving a running movie: scripts reach clips by name and move
// them, onEnterFrame runs each beat, and keys reach Key.isDown.
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vdn::avm1::test {
namespace {

using ::testing::ElementsAre;

std::vector<std::uint8_t> doAction(const ActionAssembler& script)
{
    return script.bytes();
}

// A movie whose first frame places sprite 1 as "clip" and runs `script`.
std::shared_ptr<const swf::MovieDefinition> movieWith(const ActionAssembler& script)
{
    swfwriter::TagWriter sprite;
    ActionAssembler childScript;
    childScript.push({"child ", "this"}).op(ActionCode::GetVariable).push({"_name"}).op(ActionCode::GetMember)
        .op(ActionCode::Add2).op(ActionCode::Trace);
    sprite.tag(swf::TagCode::DoAction, doAction(childScript));
    sprite.showFrame();

    swfwriter::MovieWriter movie(8);
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(1, sprite));
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 1;
    place.name = "clip";
    movie.tag(swfwriter::placeObjectCode(2), swfwriter::placeObjectBody(place, 8));
    movie.tag(swf::TagCode::DoAction, doAction(script));
    movie.showFrame();
    movie.showFrame();
    const std::vector<std::uint8_t> file = movie.finish(swf::Compression::None);
    return swf::parseMovie(file);
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    void start(const ActionAssembler& script)
    {
        stage::StageSetup setup;
        setup.trace = [this](std::string_view line) { lines.emplace_back(line); };
        running.emplace(movieWith(script), std::move(setup));
        scripts = &running->scripts();
        player = &running->timeline();
    }
    void beat() { running->beat(); }

    std::vector<std::string> lines;
    std::optional<stage::Stage> running;
    ScriptRunner* scripts = nullptr;
    MoviePlayer* player = nullptr;
};

TEST_F(ScriptRunnerTest, ScriptsReachClipsByNameAndMoveThem)
{
    ActionAssembler script;
    script.push({"clip"}).op(ActionCode::GetVariable).push({"_name"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    script.push({"clip"}).op(ActionCode::GetVariable).push({"_x", 15}).op(ActionCode::SetMember);
    script.push({"_root.clip._x"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    script.push({"clip"}).op(ActionCode::GetVariable).op(ActionCode::TargetPath).op(ActionCode::Trace);
    script.op(ActionCode::Stop);
    start(script);
    EXPECT_THAT(lines, ::testing::IsSupersetOf({"clip", "15", "_level0.clip", "child clip"}));
    EXPECT_EQ(player->root().childClip("clip")->placement().matrix.translateX.value, 300);
    EXPECT_FALSE(player->playing());
}

TEST_F(ScriptRunnerTest, SetMaskPairsTheClipWithTheClipItNamesUntilGivenNone)
{
    // _root.createEmptyMovieClip("m", 5); clip.setMask(mask); clip.setMask(null)
    // with the mask given as the clip and as its name.
    using Item = ActionAssembler::Item;
    const struct {
        const char* name;
        std::function<void(ActionAssembler&)> pushMask;
    } rows[] = {
        {"the clip", [](ActionAssembler& s) { s.push({"m"}).op(ActionCode::GetVariable); }},
        {"its name", [](ActionAssembler& s) { s.push({"m"}); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        script.push({5, "m", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"})
            .op(ActionCode::CallMethod).op(ActionCode::Pop);
        row.pushMask(script);
        script.push({1, "clip"}).op(ActionCode::GetVariable).push({"setMask"}).op(ActionCode::CallMethod)
            .op(ActionCode::Pop);
        script.op(ActionCode::Stop);
        start(script);
        core::MovieClip& root = player->root();
        const core::MovieClip* clip = root.childClip("clip");
        ASSERT_NE(clip->mask(), nullptr);
        EXPECT_EQ(clip->mask(), root.childClip("m"));

        ActionAssembler unmask;
        unmask.push({Item(ActionAssembler::Null{}), 1, "clip"}).op(ActionCode::GetVariable).push({"setMask"})
            .op(ActionCode::CallMethod).op(ActionCode::Pop);
        scripts->runActions(root, unmask.bytes(), 8);
        EXPECT_EQ(clip->mask(), nullptr);
        EXPECT_EQ(root.childClip("m")->masked(), nullptr);
    }
}

TEST_F(ScriptRunnerTest, EnterFrameSeesTheKeysHeldDown)
{
    // _root.onEnterFrame = function () { trace(Key.isDown(Key.RIGHT)); }; stop();
    ActionAssembler handler;
    handler.push({"RIGHT", "Key"}).op(ActionCode::GetVariable).op(ActionCode::StackSwap).op(ActionCode::GetMember);
    handler.push({1, "Key"}).op(ActionCode::GetVariable).push({"isDown"}).op(ActionCode::CallMethod)
        .op(ActionCode::Trace);
    ActionAssembler script;
    script.push({"_root"}).op(ActionCode::GetVariable).push({"onEnterFrame"}).defineFunction("", {}, handler)
        .op(ActionCode::SetMember);
    script.op(ActionCode::Stop);
    start(script);
    lines.clear();
    running->keyDown(39, 0);
    beat();
    running->keyUp(39);
    beat();
    EXPECT_THAT(lines, ElementsAre("true", "false"));
}

// trace(target.method(args...)), the arguments given last first.
void traceCall(ActionAssembler& script, const char* target, const char* method,
               std::initializer_list<ActionAssembler::Item> argumentsLastFirst)
{
    script.push(argumentsLastFirst).push({static_cast<int>(argumentsLastFirst.size()), target});
    script.op(ActionCode::GetVariable).push({method}).op(ActionCode::CallMethod).op(ActionCode::Trace);
}

// The depth rules of the methods that make, remove and reorder clips, where
// the suite's movies leave them open. "clip" sits on the timeline at depth 1.
TEST_F(ScriptRunnerTest, ClipsMadeRemovedAndSwappedByScriptFollowTheDepthRules)
{
    struct Row {
        const char* name;
        std::function<void(ActionAssembler&)> script;
        std::vector<std::string> expected;
    };
    const std::vector<Row> rows{
        {"a depth whose timeline depth passes 32 bits places nothing",
         [](ActionAssembler& s) { traceCall(s, "_root", "createEmptyMovieClip", {2147483647, "a"}); },
         {"undefined"}},
        {"the next highest depth is 0 with only timeline objects, else above the deepest",
         [](ActionAssembler& s) {
             traceCall(s, "_root", "getNextHighestDepth", {});
             traceCall(s, "_root", "createEmptyMovieClip", {7, "a"});
             traceCall(s, "_root", "getNextHighestDepth", {});
         },
         {"0", "_level0.a", "8"}},
        {"a timeline clip stays when a script removes it",
         [](ActionAssembler& s) {
             traceCall(s, "clip", "removeMovieClip", {});
             s.push({"_root.clip._name"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
         },
         {"undefined", "clip"}},
        {"a clip swapped to a script depth is the script's to remove",
         [](ActionAssembler& s) {
             traceCall(s, "clip", "swapDepths", {3});
             traceCall(s, "clip", "getDepth", {});
             traceCall(s, "_root", "getInstanceAtDepth", {-16383});
             traceCall(s, "clip", "removeMovieClip", {});
             traceCall(s, "_root", "getInstanceAtDepth", {3});
         },
         {"undefined", "3", "undefined", "undefined", "undefined"}},
        {"the old reference to a removed clip answers through the clip now at its path",
         [](ActionAssembler& s) {
             s.push({"old"}).push({"b", 1, 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
             s.op(ActionCode::CallMethod).op(ActionCode::SetVariable);
             s.push({"old"}).op(ActionCode::GetVariable).push({"mark", 1}).op(ActionCode::SetMember);
             traceCall(s, "old", "removeMovieClip", {});
             s.push({"old"}).op(ActionCode::GetVariable).push({"mark"}).op(ActionCode::GetMember).op(ActionCode::Trace);
             traceCall(s, "_root", "createEmptyMovieClip", {1, "b"});
             s.push({"old"}).op(ActionCode::GetVariable).push({"mark"}).op(ActionCode::GetMember).op(ActionCode::Trace);
         },
         {"undefined", "undefined", "_level0.b", "undefined"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        lines.clear();
        ActionAssembler script;
        row.script(script);
        script.op(ActionCode::Stop);
        start(script);
        std::erase(lines, "child clip");
        EXPECT_EQ(lines, row.expected);
    }
}

// beginGradientFill's box matrix spans the gradient's square over the box,
// and the stops go as far as the shortest of the three arrays.
TEST_F(ScriptRunnerTest, GradientFillsSpanTheirBoxWithTheStopsAllArraysHave)
{
    ActionAssembler script;
    script.push({"reflect"});
    script.push({"matrixType", "box", "x", 10, "y", 20, "w", 100, "h", 50, "r", 0, 6}).op(ActionCode::InitObject);
    script.push({128, 255, 0, 3}).op(ActionCode::InitArray);
    script.push({50, 100, 2}).op(ActionCode::InitArray);
    script.push({0x0000FF, 0xFF0000, 2}).op(ActionCode::InitArray);
    script.push({"linear", 6, "_root"}).op(ActionCode::GetVariable).push({"beginGradientFill"});
    script.op(ActionCode::CallMethod).op(ActionCode::Pop).op(ActionCode::Stop);
    start(script);

    const core::Drawing* drawing = player->root().drawing();
    ASSERT_TRUE(drawing);
    ASSERT_EQ(drawing->shape().styles.fills.size(), 1u);
    const auto* fill = std::get_if<swf::GradientFill>(&drawing->shape().styles.fills[0]);
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->kind, swf::GradientKind::Linear);
    EXPECT_NEAR(fill->matrix.scaleX * 32768, 100 * 20, 1e-6);
    EXPECT_NEAR(fill->matrix.scaleY * 32768, 50 * 20, 1e-6);
    EXPECT_EQ(fill->matrix.translateX.value, 60 * 20);
    EXPECT_EQ(fill->matrix.translateY.value, 45 * 20);
    EXPECT_EQ(fill->gradient.spread, swf::SpreadMode::Reflect);
    ASSERT_EQ(fill->gradient.records.size(), 2u);
    EXPECT_EQ(fill->gradient.records[0].ratio, 0);
    EXPECT_EQ(fill->gradient.records[0].color, (swf::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(fill->gradient.records[1].ratio, 255);
    EXPECT_EQ(fill->gradient.records[1].color, (swf::Rgba{0, 0, 255, 127})); // 50 percent, the fraction cut off
}

// A radial gradient's focal point is the format's 8.8 fixed point, cut
// towards zero, whatever fraction the script gives.
TEST_F(ScriptRunnerTest, AFocalPointIsKeptInWholeTwoHundredFiftySixths)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double given;
        double kept;
    } rows[] = {{0.98, 250 / 256.0}, {-0.98, -250 / 256.0}, {0.5, 0.5}, {1.7, 1}, {-3, -1}, {nan, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        ActionAssembler script;
        script.push({row.given, "RGB", "pad"});
        script.push({"matrixType", "box", "x", 0, "y", 0, "w", 100, "h", 100, "r", 0, 6}).op(ActionCode::InitObject);
        script.push({0, 255, 2}).op(ActionCode::InitArray);
        script.push({100, 100, 2}).op(ActionCode::InitArray);
        script.push({0x0000FF, 0xFF0000, 2}).op(ActionCode::InitArray);
        script.push({"radial", 8, "_root"}).op(ActionCode::GetVariable).push({"beginGradientFill"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop).op(ActionCode::Stop);
        start(script);
        const core::Drawing* drawing = player->root().drawing();
        ASSERT_TRUE(drawing && drawing->shape().styles.fills.size() == 1);
        const auto* fill = std::get_if<swf::GradientFill>(&drawing->shape().styles.fills[0]);
        ASSERT_TRUE(fill);
        EXPECT_EQ(fill->kind, swf::GradientKind::Focal);
        EXPECT_EQ(fill->focalPoint, row.kept);
    }
}

// beginGradientFill gives no fill unless every part of the call is sound.
TEST_F(ScriptRunnerTest, AGradientFillNeedsItsTypeAnAlphaAndRatioForEachColourRatiosInRangeAndAMatrix)
{
    struct Row {
        const char* name;
        const char* type;
        std::vector<ActionAssembler::Item> ratios;
        bool matrix;
        int extraArguments;
        bool filled;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"a sound call", "linear", {0, 255}, true, 0, true},
        {"ratios cut to whole numbers, not a number as 0", "radial", {nan, 255.9}, true, 0, true},
        {"the type in capitals", "LINEAR", {0, 255}, true, 0, false},
        {"fewer ratios than colours", "linear", {255}, true, 0, false},
        {"a ratio below 0", "linear", {-1, 255}, true, 0, false},
        {"a ratio past 255", "linear", {0, 256}, true, 0, false},
        {"no matrix", "linear", {0, 255}, false, 0, false},
        {"a ninth argument", "linear", {0, 255}, true, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        for (int i = 0; i < row.extraArguments; ++i)
            script.push({i});
        if (row.extraArguments)
            script.push({0, "RGB", "pad"});
        if (row.matrix)
            script.push({"matrixType", "box", "x", 0, "y", 0, "w", 100, "h", 100, "r", 0, 6})
                .op(ActionCode::InitObject);
        else
            script.push({ActionAssembler::Undefined{}});
        for (const ActionAssembler::Item& ratio : row.ratios)
            script.push({ratio});
        script.push({int(row.ratios.size())}).op(ActionCode::InitArray);
        script.push({100, 100, 2}).op(ActionCode::InitArray);
        script.push({0x0000FF, 0xFF0000, 2}).op(ActionCode::InitArray);
        const int count = 5 + (row.extraArguments ? row.extraArguments + 3 : 0);
        script.push({row.type, count, "_root"}).op(ActionCode::GetVariable).push({"beginGradientFill"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop).op(ActionCode::Stop);
        start(script);
        const core::Drawing* drawing = player->root().drawing();
        const bool filled = drawing && !drawing->shape().styles.fills.empty();
        EXPECT_EQ(filled, row.filled);
    }
}

// A second beginGradientFill whose type is null leaves the fill begun
// before; undefined, as any other wrong type, ends it.
TEST_F(ScriptRunnerTest, AGradientFillOfTypeNullKeepsTheFillBefore)
{
    const struct {
        const char* name;
        ActionAssembler::Item type;
        int count;
        const char* filled;
    } rows[] = {
        {"null with nine more arguments", ActionAssembler::Null{}, 10, "true"},
        {"null alone", ActionAssembler::Null{}, 1, "true"},
        {"undefined with nine more arguments", ActionAssembler::Undefined{}, 10, "false"},
        {"a wrong type", "LINEAR", 1, "false"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        lines.clear();
        ActionAssembler script;
        script.push({"matrixType", "box", "x", 0, "y", 0, "w", 100, "h", 100, "r", 0, 6}).op(ActionCode::InitObject);
        script.push({0, 255, 2}).op(ActionCode::InitArray);
        script.push({100, 100, 2}).op(ActionCode::InitArray);
        script.push({0x0000FF, 0xFF0000, 2}).op(ActionCode::InitArray);
        script.push({"linear", 5, "_root"}).op(ActionCode::GetVariable).push({"beginGradientFill"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop);
        for (int i = 1; i < row.count; ++i)
            script.push({i});
        script.push({row.type, row.count, "_root"}).op(ActionCode::GetVariable).push({"beginGradientFill"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop);
        for (const auto& [x, y] : {std::pair{100, 0}, std::pair{100, 100}, std::pair{0, 0}}) {
            script.push({y, x, 2, "_root"}).op(ActionCode::GetVariable).push({"lineTo"});
            script.op(ActionCode::CallMethod).op(ActionCode::Pop);
        }
        script.push({true, 10, 90, 3, "_root"}).op(ActionCode::GetVariable).push({"hitTest"});
        script.op(ActionCode::CallMethod).op(ActionCode::Trace).op(ActionCode::Stop);
        start(script);
        std::erase(lines, "child clip");
        EXPECT_EQ(lines, std::vector<std::string>{row.filled});
    }
}

// A dragged clip keeps its offset from the pointer inside its bounds, and
// stays where it is once the drag stops.
TEST_F(ScriptRunnerTest, ADraggedClipFollowsThePointerWithinItsBounds)
{
    ActionAssembler script;
    script.push({"clip"}).op(ActionCode::GetVariable).push({"_x", 10}).op(ActionCode::SetMember);
    script.push({50, 60, 0, 0, false, 5, "clip"}).op(ActionCode::GetVariable).push({"startDrag"});
    script.op(ActionCode::CallMethod).op(ActionCode::Pop).op(ActionCode::Stop);
    start(script);
    const auto position = [this] {
        const swf::Matrix& matrix = player->root().childClip("clip")->placement().matrix;
        return std::pair(matrix.translateX.pixels(), matrix.translateY.pixels());
    };
    running->pointerMoved({30, 20});
    EXPECT_EQ(position(), std::pair(40.0, 20.0));
    running->pointerMoved({100, -5});
    EXPECT_EQ(position(), std::pair(60.0, 0.0));

    ActionAssembler stop;
    stop.push({0, "clip"}).op(ActionCode::GetVariable).push({"stopDrag"}).op(ActionCode::CallMethod);
    scripts->runActions(player->root(), stop.bytes(), 8);
    running->pointerMoved({5, 5});
    EXPECT_EQ(position(), std::pair(60.0, 0.0));
}

} // namespace
} // namespace vdn::avm1::test
