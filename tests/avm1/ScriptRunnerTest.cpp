// The VM driving a running movie: scripts reach clips by name and move
// them, onEnterFrame runs each beat, and keys reach Key.isDown.
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
#include "engine/swf/Movie.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"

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

} // namespace
} // namespace vdn::avm1::test
