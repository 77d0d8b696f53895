// The VM driving a running movie: scripts reach clips by name and move
// them, onEnterFrame runs each beat, and keys reach Key.isDown.
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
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
        auto runner = std::make_unique<ScriptRunner>();
        scripts = runner.get();
        player.emplace(movieWith(script), std::move(runner),
                       [this](std::string_view line) { lines.emplace_back(line); });
    }
    void beat()
    {
        player->tick();
        scripts->advanceClock(player->root(), 1000.0 / 12);
    }

    std::vector<std::string> lines;
    ScriptRunner* scripts = nullptr;
    std::optional<MoviePlayer> player;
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
    scripts->keyDown(39, 0);
    beat();
    scripts->keyUp(39);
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

} // namespace
} // namespace vdn::avm1::test
