// The time a movie's scripts get: the host's default, or what the movie's
// ScriptLimits asks for, up to the longest the host allows; one allowance
// for all the scripts of a frame or of an input event.
#include "engine/core/MoviePlayer.h"
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/support/stage/TracingStage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;
using namespace std::chrono_literals;

// A movie whose first frame loops forever, with a ScriptLimits tag asking
// for `askedSeconds` when given.
std::vector<std::uint8_t> endlessLoop(std::optional<std::uint16_t> askedSeconds)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    if (askedSeconds) {
        const std::uint8_t limits[] = {0, 1, std::uint8_t(*askedSeconds & 0xFF), std::uint8_t(*askedSeconds >> 8)};
        movie.tag(swf::TagCode::ScriptLimits, limits);
    }
    ActionAssembler script;
    script.label("top").jump("top");
    test::doAction(movie, script.bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

struct TimeLimitCase {
    const char* what;
    std::optional<std::uint16_t> askedSeconds;
    std::chrono::milliseconds hostDefault;
    std::chrono::milliseconds hostLongest;
    std::chrono::milliseconds expected;
};

TEST(ScriptTimeLimitTest, AMovieGetsItsOwnLimitUpToTheLongestTheHostAllows)
{
    const TimeLimitCase cases[] = {
        {"no ScriptLimits: the host's default", std::nullopt, 200ms, 2000ms, 200ms},
        {"a longer limit asked: granted", 1, 200ms, 2000ms, 1000ms},
        {"a shorter limit asked: granted", 1, 3000ms, 5000ms, 1000ms},
        {"18 hours asked: the host's longest", 65535, 200ms, 400ms, 400ms},
    };
    for (const TimeLimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        stage::StageSetup setup;
        setup.movieUrl = "loop.swf";
        setup.scriptTimeout = c.hostDefault;
        setup.longestScriptTimeout = c.hostLongest;
        // The stage opens on the first frame, whose script runs until stopped.
        const auto started = std::chrono::steady_clock::now();
        stage::Stage stage(swf::parseMovie(endlessLoop(c.askedSeconds)), std::move(setup));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, c.expected);
        // Generous: the machine may be busy, but not by a whole limit more.
        EXPECT_LT(took, c.expected + 1500ms);
    }
}

// Pushes the wall clock's milliseconds: new Date().getTime(). getTimer
// stands still within a frame.
ActionAssembler& pushNow(ActionAssembler& script)
{
    return script.push({0}).push({0, "Date"}).op(ActionCode::NewObject).push({"getTime"}).op(ActionCode::CallMethod);
}

// A short script: it keeps busy for `milliseconds`, then traces `name`.
ActionAssembler busyThenTrace(int milliseconds, const std::string& name)
{
    ActionAssembler script;
    script.push({"started"});
    pushNow(script).op(ActionCode::SetVariable);
    script.label("busy");
    pushNow(script).push({"started"}).op(ActionCode::GetVariable).op(ActionCode::Subtract);
    script.push({milliseconds}).op(ActionCode::Less2).ifTrue("busy");
    return script.trace(name.c_str());
}

constexpr int ShortScripts = 12;
constexpr int ShortScriptMilliseconds = 50;
constexpr auto FrameLimit = 300ms;
constexpr std::uint16_t EmptySprite = 1;

// Places clip `name` running `actions` at its clip event.
void placeClip(swfwriter::TagWriter& out, std::uint16_t depth, const std::string& name, std::uint32_t event,
               const std::vector<std::uint8_t>& actions)
{
    auto clipActions = std::make_shared<swf::ClipActions>();
    clipActions->records.push_back({event, std::nullopt, actions});
    clipActions->allEvents = event;
    swf::PlaceObject tag;
    tag.version = 2;
    tag.depth = depth;
    tag.characterId = EmptySprite;
    tag.name = name;
    tag.clipActions = std::move(clipActions);
    out.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(tag, 6));
}

struct ShortScriptsCase {
    const char* what;
    // Writes the movie's first frame (its ShowFrame too) and the ones after.
    std::function<void(swfwriter::MovieWriter&)> frames;
    // What the host does once the stage is open.
    std::function<void(stage::Stage&)> drive;
};

TEST(ScriptTimeLimitTest, TheScriptsOfOneFrameOrOneInputEventShareOneAllowance)
{
    const auto each = [](const std::function<void(int)>& write) {
        for (int script = 0; script < ShortScripts; ++script)
            write(script);
    };
    const auto nothing = [](stage::Stage&) {};
    const ShortScriptsCase cases[] = {
        {"the first frame's DoActions",
         [&](swfwriter::MovieWriter& movie) {
             each([&](int n) { test::doAction(movie, busyThenTrace(ShortScriptMilliseconds, std::to_string(n)).bytes()); });
             movie.showFrame();
         },
         nothing},
        {"a later frame's DoActions",
         [&](swfwriter::MovieWriter& movie) {
             movie.showFrame();
             each([&](int n) { test::doAction(movie, busyThenTrace(ShortScriptMilliseconds, std::to_string(n)).bytes()); });
             movie.showFrame();
         },
         [](stage::Stage& stage) { stage.beat(); }},
        {"the enterFrame events of many clips",
         [&](swfwriter::MovieWriter& movie) {
             each([&](int n) {
                 placeClip(movie, std::uint16_t(n + 1), "c" + std::to_string(n), swf::ClipEvent::EnterFrame,
                           busyThenTrace(ShortScriptMilliseconds, std::to_string(n)).bytes());
             });
             movie.showFrame();
             movie.showFrame();
         },
         [](stage::Stage& stage) { stage.beat(); }},
        {"intervals due at once",
         [&](swfwriter::MovieWriter& movie) {
             ActionAssembler script;
             script.defineFunction("busy", {}, busyThenTrace(ShortScriptMilliseconds, "interval"));
             each([&](int) {
                 script.push({1, "busy"}).op(ActionCode::GetVariable).push({2, "setInterval"});
                 script.op(ActionCode::CallFunction).op(ActionCode::Pop);
             });
             test::doAction(movie, script.bytes());
             movie.showFrame();
             movie.showFrame();
         },
         [](stage::Stage& stage) { stage.beat(); }},
        {"one key's events of many clips",
         [&](swfwriter::MovieWriter& movie) {
             each([&](int n) {
                 placeClip(movie, std::uint16_t(n + 1), "c" + std::to_string(n), swf::ClipEvent::KeyDown,
                           busyThenTrace(ShortScriptMilliseconds, std::to_string(n)).bytes());
             });
             ActionAssembler stop;
             stop.op(ActionCode::Stop);
             test::doAction(movie, stop.bytes());
             movie.showFrame();
         },
         [](stage::Stage& stage) { stage.keyDown(65, 'a'); }},
    };
    for (const ShortScriptsCase& c : cases) {
        SCOPED_TRACE(c.what);
        swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
        swfwriter::TagWriter empty;
        empty.showFrame();
        movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(EmptySprite, empty));
        c.frames(movie);
        stage::StageSetup setup;
        setup.movieUrl = "short.swf";
        setup.scriptTimeout = FrameLimit;
        test::TracingStage running(movie.finish(swf::Compression::None), std::move(setup));
        stage::Stage& stage = running.stage();
        const std::vector<std::string>& lines = running.lines();
        c.drive(stage);
        // Each script is well within the limit; together they are twice it.
        // Those that fit ran, the one running at the limit stopped, and the
        // movie's scripts are off from then on.
        EXPECT_GE(lines.size(), 1u);
        EXPECT_LE(lines.size(), std::size_t(FrameLimit / std::chrono::milliseconds(ShortScriptMilliseconds)));
        const std::size_t ran = lines.size();
        stage.beat();
        stage.keyDown(65, 'a');
        EXPECT_EQ(lines.size(), ran);
    }
}

// Frames 2 and 3 each count to 5,000 and go to the other: every goto
// queues the other frame's actions, so one frame's short scripts follow
// each other up to the player's 100,000 gotos a frame, a minute or more.
// Frame 1 starts them when `start`, else stops.
std::vector<std::uint8_t> framesGoingToEachOther(bool start)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    const auto gotoAndStop = [](std::uint16_t frame) {
        // Counting, not reading the clock, which would make objects faster
        // than the collector, which runs between frames, frees them.
        ActionAssembler script;
        script.setVariable("i", 0).label("count");
        script.push({"i", "i"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable);
        script.push({"i"}).op(ActionCode::GetVariable).push({5000}).op(ActionCode::Less2).ifTrue("count");
        script.record(static_cast<std::uint8_t>(ActionCode::GotoFrame), {std::uint8_t(frame), 0});
        return script.op(ActionCode::Stop);
    };
    ActionAssembler first;
    first.op(ActionCode::Stop);
    test::doAction(movie, (start ? gotoAndStop(1) : first).bytes());
    movie.showFrame();
    test::doAction(movie, gotoAndStop(2).bytes());
    movie.showFrame();
    test::doAction(movie, gotoAndStop(1).bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

TEST(ScriptTimeLimitTest, ScriptsQueueingEachOtherWithoutEndStopAtTheFramesLimit)
{
    struct Row {
        const char* what;
        bool startsInFirstFrame;
        std::function<void(stage::Stage&)> drive;
    };
    const Row rows[] = {
        {"from the first frame", true, [](stage::Stage&) {}},
        {"from the control's goto", false,
         [](stage::Stage& stage) { stage.controlTimeline([](MoviePlayer& player) { player.gotoFrame(1); }); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        stage::StageSetup setup;
        setup.movieUrl = "pingpong.swf";
        setup.scriptTimeout = FrameLimit;
        const auto started = std::chrono::steady_clock::now();
        stage::Stage stage(swf::parseMovie(framesGoingToEachOther(row.startsInFirstFrame)), std::move(setup));
        row.drive(stage);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, FrameLimit);
        EXPECT_LT(took, FrameLimit + 1500ms);
    }
}

TEST(ScriptTimeLimitTest, EachFrameHasAnAllowanceOfItsOwn)
{
    constexpr int Frames = 4;
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    for (int frame = 0; frame < Frames; ++frame) {
        // A third of the limit a frame, well over it in all.
        for (int script = 0; script < 2; ++script)
            test::doAction(movie, busyThenTrace(ShortScriptMilliseconds, std::to_string(frame)).bytes());
        movie.showFrame();
    }
    stage::StageSetup setup;
    setup.movieUrl = "frames.swf";
    setup.scriptTimeout = FrameLimit;
    test::TracingStage running(movie.finish(swf::Compression::None), std::move(setup));
    EXPECT_EQ(running.beat(Frames - 1), (std::vector<std::string>{"0", "0", "1", "1", "2", "2", "3", "3"}));
}

} // namespace
} // namespace vdn
