// One key press as the clips, the Key listeners and the focused objects
// hear it: probe movies driven through the stage's key input.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/support/stage/TracingStage.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

constexpr std::uint16_t EmptySprite = 1;
constexpr std::uint16_t ParentSprite = 2;

// trace(label + Key.getCode() + " " + Key.getAscii())
ActionAssembler traceKey(const char* label)
{
    ActionAssembler script;
    script.push({label, 0, "Key"}).op(ActionCode::GetVariable).push({"getCode"}).op(ActionCode::CallMethod)
        .op(ActionCode::Add2).push({" "}).op(ActionCode::Add2);
    script.push({0, "Key"}).op(ActionCode::GetVariable).push({"getAscii"}).op(ActionCode::CallMethod)
        .op(ActionCode::Add2).op(ActionCode::Trace);
    return script;
}

std::shared_ptr<const swf::ClipActions> keyHandlers(const std::string& name)
{
    auto actions = std::make_shared<swf::ClipActions>();
    const std::string down = name + " keyDown ";
    const std::string up = name + " keyUp ";
    actions->records.push_back({swf::ClipEvent::KeyDown, std::nullopt, traceKey(down.c_str()).bytes()});
    actions->records.push_back({swf::ClipEvent::KeyUp, std::nullopt, traceKey(up.c_str()).bytes()});
    ActionAssembler pressed;
    pressed.trace((name + " mouseDown").c_str());
    actions->records.push_back({swf::ClipEvent::MouseDown, std::nullopt, pressed.bytes()});
    actions->allEvents = swf::ClipEvent::KeyDown | swf::ClipEvent::KeyUp | swf::ClipEvent::MouseDown;
    return actions;
}

void placeSprite(swfwriter::TagWriter& out, std::uint16_t depth, std::uint16_t id, const std::string& name)
{
    swf::PlaceObject tag;
    tag.version = 2;
    tag.depth = depth;
    tag.characterId = id;
    tag.name = name;
    tag.clipActions = keyHandlers(name);
    out.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(tag, 6));
}

// Clips "low" (depth 1, holding "child"), "high" (depth 2), and a Key
// listener, all tracing the key they hear. The listener takes "high" off
// the stage when it hears R.
std::vector<std::uint8_t> keyMovie(int version)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100));
    swfwriter::TagWriter empty;
    empty.showFrame();
    test::defineSprite(movie, EmptySprite, empty);
    swfwriter::TagWriter parent;
    placeSprite(parent, 1, EmptySprite, "child");
    parent.showFrame();
    test::defineSprite(movie, ParentSprite, parent);
    placeSprite(movie, 1, ParentSprite, "low");
    placeSprite(movie, 2, EmptySprite, "high");
    ActionAssembler heard = traceKey("listener onKeyDown ");
    heard.push({0, "Key"}).op(ActionCode::GetVariable).push({"getCode"}).op(ActionCode::CallMethod)
        .push({82}).op(ActionCode::Equals2).op(ActionCode::Not).ifTrue("keep");
    heard.push({100, 1, "high"}).op(ActionCode::GetVariable).push({"swapDepths"}).op(ActionCode::CallMethod)
        .op(ActionCode::Pop);
    heard.push({0, "high"}).op(ActionCode::GetVariable).push({"removeMovieClip"}).op(ActionCode::CallMethod)
        .op(ActionCode::Pop);
    heard.label("keep");
    ActionAssembler script;
    script.push({"listener", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    script.push({"listener"}).op(ActionCode::GetVariable).push({"onKeyDown"}).defineFunction("", {}, heard)
        .op(ActionCode::SetMember);
    script.push({"listener"}).op(ActionCode::GetVariable).push({"onKeyUp"})
        .defineFunction("", {}, traceKey("listener onKeyUp ")).op(ActionCode::SetMember);
    script.push({"listener"}).op(ActionCode::GetVariable).push({1, "Key"}).op(ActionCode::GetVariable)
        .push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.op(ActionCode::Stop);
    movie.tag(swf::TagCode::DoAction, script.bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

// What the stage is told: a key's press with the character it types, or
// its release.
struct KeyAct {
    bool down;
    int code;
    int ascii = 0;
};

// The Key listeners hear a key first, as broadcastMessage calls them at
// once; then every clip's onClipEvent runs, in the order the clips hear
// the pointer: children before their parents, the highest depth first. During
// each, Key.getCode and getAscii tell the key going down or up; a release
// tells the character its own press had, whatever was pressed since. A
// clip a handler takes off the stage hears the key no more.
TEST(KeyDelivery, ListenersThenEveryClipHearTheKeyGoingDownAndUp)
{
    struct Row {
        const char* name;
        std::vector<KeyAct> keys;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"one press and release",
         {{true, 65, 97}, {false, 65}},
         {"listener onKeyDown 65 97", "high keyDown 65 97", "child keyDown 65 97", "low keyDown 65 97",
          "listener onKeyUp 65 97", "high keyUp 65 97", "child keyUp 65 97", "low keyUp 65 97"}},
        {"a release after another press tells its own character",
         {{true, 65, 97}, {true, 66, 98}, {false, 65}, {false, 66}},
         {"listener onKeyDown 65 97", "high keyDown 65 97", "child keyDown 65 97", "low keyDown 65 97",
          "listener onKeyDown 66 98", "high keyDown 66 98", "child keyDown 66 98", "low keyDown 66 98",
          "listener onKeyUp 65 97", "high keyUp 65 97", "child keyUp 65 97", "low keyUp 65 97",
          "listener onKeyUp 66 98", "high keyUp 66 98", "child keyUp 66 98", "low keyUp 66 98"}},
        {"a key that types nothing",
         {{true, 16, 0}, {false, 16}},
         {"listener onKeyDown 16 0", "high keyDown 16 0", "child keyDown 16 0", "low keyDown 16 0",
          "listener onKeyUp 16 0", "high keyUp 16 0", "child keyUp 16 0", "low keyUp 16 0"}},
        {"a clip the listener takes off hears nothing more",
         {{true, 82, 114}, {false, 82}},
         {"listener onKeyDown 82 114", "child keyDown 82 114", "low keyDown 82 114", "listener onKeyUp 82 114",
          "child keyUp 82 114", "low keyUp 82 114"}},
    };
    for (int version : {6, 8}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + " " + row.name);
            test::TracingStage running(keyMovie(version));
            const std::size_t before = running.lines().size();
            for (const KeyAct& key : row.keys) {
                if (key.down)
                    running.stage().keyDown(key.code, key.ascii);
                else
                    running.stage().keyUp(key.code);
            }
            const std::vector<std::string> heard(running.lines().begin() + static_cast<std::ptrdiff_t>(before),
                                                 running.lines().end());
            EXPECT_EQ(heard, row.expected);
        }
    }
}

// The pointer's clip events go round the clips in the same order.
TEST(KeyDelivery, ThePointersClipEventsGoRoundTheClipsInTheSameOrder)
{
    test::TracingStage running(keyMovie(8));
    const std::size_t before = running.lines().size();
    running.stage().pointerButton(true, {50, 50});
    const std::vector<std::string> heard(running.lines().begin() + static_cast<std::ptrdiff_t>(before),
                                         running.lines().end());
    EXPECT_EQ(heard, (std::vector<std::string>{"high mouseDown", "child mouseDown", "low mouseDown"}));
}

} // namespace
} // namespace vdn
