// When a load's answer comes, for every kind of load and for the events the
// player queues for script objects: after the frame's scripts, with what
// the answers' handlers ask in turn answered in the same frame.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/stage/MemoryLoader.h"

#include <gtest/gtest.h>

#include <functional>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;
using Item = ActionAssembler::Item;

// Calls the global function with the arguments, its result dropped.
ActionAssembler& call(ActionAssembler& script, const char* function, const std::vector<Item>& arguments)
{
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
        script.push({*argument});
    return script.push({static_cast<int>(arguments.size()), function}).op(ActionCode::CallFunction).op(ActionCode::Pop);
}

// local.method(arguments...), its result dropped.
ActionAssembler& callMethod(ActionAssembler& script, const char* object, const char* method,
                            const std::vector<Item>& arguments)
{
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument)
        script.push({*argument});
    script.push({static_cast<int>(arguments.size()), object}).op(ActionCode::GetVariable);
    return script.push({method}).op(ActionCode::CallMethod).op(ActionCode::Pop);
}

// var local = new Class(); local.n = n;
ActionAssembler& made(ActionAssembler& script, const char* local, const char* className)
{
    script.push({local, 0, className}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    return script.push({local}).op(ActionCode::GetVariable).push({"n", "n"}).op(ActionCode::GetVariable).op(
        ActionCode::SetMember);
}

// local.member = the global function `function`.
ActionAssembler& handler(ActionAssembler& script, const char* local, const char* member, const char* function)
{
    script.push({local}).op(ActionCode::GetVariable).push({member, function}).op(ActionCode::GetVariable);
    return script.op(ActionCode::SetMember);
}

// The body of ask(n) for one kind of load: load number n starts, and its
// answer calls answered() with `this.n` being n.
struct Kind {
    const char* name;
    std::function<void(ActionAssembler&)> ask;
};

// _root.createEmptyMovieClip("c" + n, n), kept in the local `c`, c.n = n.
ActionAssembler& newClip(ActionAssembler& script)
{
    script.push({"c", "n"}).op(ActionCode::GetVariable).push({"c", "n"}).op(ActionCode::GetVariable);
    script.op(ActionCode::Add2).push({2, "_root"}).op(ActionCode::GetVariable);
    script.push({"createEmptyMovieClip"}).op(ActionCode::CallMethod).op(ActionCode::DefineLocal);
    return script.push({"c"}).op(ActionCode::GetVariable).push({"n", "n"}).op(ActionCode::GetVariable).op(
        ActionCode::SetMember);
}

// loadClip(url, new clip), telling the listener `event`.
std::function<void(ActionAssembler&)> clipLoad(const char* event)
{
    return [event](ActionAssembler& script) {
        made(script, "o", "Object");
        handler(script, "o", event, "answered");
        script.push({"l", 0, "MovieClipLoader"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
        script.push({"o"}).op(ActionCode::GetVariable).push({1, "l"}).op(ActionCode::GetVariable);
        script.push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
        newClip(script);
        script.push({"c"}).op(ActionCode::GetVariable).push({"child.swf", 2, "l"}).op(ActionCode::GetVariable);
        script.push({"loadClip"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    };
}

std::vector<Kind> kinds()
{
    const auto loaded = [](const char* className, const char* method, const char* url) {
        return [=](ActionAssembler& script) {
            made(script, "o", className);
            handler(script, "o", "onLoad", "answered");
            callMethod(script, "o", method, {url});
        };
    };
    return {
        {"LoadVars.load", loaded("LoadVars", "load", "data.txt")},
        {"XML.load", loaded("XML", "load", "data.xml")},
        {"Sound.loadSound", loaded("Sound", "loadSound", "tune.mp3")},
        {"a load of a missing file", loaded("LoadVars", "load", "missing.txt")},
        {"MovieClipLoader.loadClip", clipLoad("onLoadComplete")},
        {"loadVariables into a clip",
         [](ActionAssembler& script) {
             newClip(script);
             handler(script, "c", "onData", "answered");
             script.push({"data.txt", "c"}).op(ActionCode::GetVariable).record(0x9A, {0xC0});
         }},
        // Not a load: the events a LocalConnection queues go out by the same rule.
        {"LocalConnection.send",
         [](ActionAssembler& script) {
             script.push({"s", 0, "LocalConnection"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
             script.push({"n"}).op(ActionCode::GetVariable).push({"ping", "timing", 3, "s"});
             script.op(ActionCode::GetVariable).push({"send"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
         }},
    };
}

// The movie: frame 1 defines the functions, and each frame traces its
// number and runs its script. answered() traces "answer n" and asks for
// load n + 1 while n's last digit is below `chainLength`, so ask(1) and
// ask(11) start two chains.
std::vector<std::uint8_t> movieFile(const Kind& kind, int chainLength, const std::vector<ActionAssembler>& frames)
{
    ActionAssembler then;
    then.push({"n"}).op(ActionCode::GetVariable).push({10}).op(ActionCode::Modulo);
    then.push({"chainLength"}).op(ActionCode::GetVariable).op(ActionCode::Less2).op(ActionCode::Not).ifTrue("end");
    then.push({"n"}).op(ActionCode::GetVariable).push({1}).op(ActionCode::Add2);
    then.push({1, "ask"}).op(ActionCode::CallFunction).op(ActionCode::Pop).label("end");
    ActionAssembler answered;
    answered.push({"answer ", "this"}).op(ActionCode::GetVariable).push({"n"}).op(ActionCode::GetMember);
    answered.op(ActionCode::Add2).op(ActionCode::Trace);
    answered.push({"this"}).op(ActionCode::GetVariable).push({"n"}).op(ActionCode::GetMember);
    answered.push({1, "then"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    ActionAssembler heard;
    heard.push({"answer ", "n"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
    heard.push({"n"}).op(ActionCode::GetVariable).push({1, "then"}).op(ActionCode::CallFunction).op(ActionCode::Pop);
    ActionAssembler ask;
    kind.ask(ask);

    ActionAssembler first;
    first.setVariable("chainLength", chainLength);
    first.defineFunction("then", {"n"}, then).defineFunction("answered", {}, answered);
    first.defineFunction("heard", {"n"}, heard).defineFunction("ask", {"n"}, ask);
    first.push({"r", 0, "LocalConnection"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    handler(first, "r", "ping", "heard");
    callMethod(first, "r", "connect", {"timing"});

    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        ActionAssembler script = frame == 0 ? first : ActionAssembler();
        script.trace("frame " + std::to_string(frame + 1));
        test::doAction(movie, script.bytes());
        test::doAction(movie, frames[frame].bytes());
        movie.showFrame();
    }
    ActionAssembler last;
    last.op(ActionCode::Stop);
    test::doAction(movie, last.bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

std::vector<std::uint8_t> childMovie()
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(10, 10));
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

struct RunningStage {
    test::MemoryLoader loader;
    std::vector<std::string> lines;
    std::optional<stage::Stage> stage;

    explicit RunningStage(std::vector<std::uint8_t> file)
    {
        loader.files["data.txt"] = {'a', '=', '1'};
        const std::string xml = "<a/>";
        loader.files["data.xml"].assign(xml.begin(), xml.end());
        loader.files["tune.mp3"] = {0xFF, 0xFB, 0x90, 0x00};
        loader.files["child.swf"] = childMovie();
        stage::StageSetup setup;
        setup.movieUrl = "main.swf";
        setup.loader = &loader;
        setup.trace = [this](std::string_view line) { lines.emplace_back(line); };
        stage.emplace(swf::parseMovie(file), std::move(setup));
    }
};

ActionAssembler asking(std::initializer_list<int> loads)
{
    ActionAssembler script;
    for (const int load : loads)
        call(script, "ask", {load});
    return script;
}

TEST(LoadAnswerTimingTest, AnswersComeAfterTheFrameThatAskedAndTheLoadsTheyAskForInTheSameFrame)
{
    // A timer ten milliseconds on fires once the first frame's clock has moved.
    ActionAssembler timer;
    ActionAssembler once;
    once.push({"t"}).op(ActionCode::GetVariable).push({1, "clearInterval"}).op(ActionCode::CallFunction);
    once.op(ActionCode::Pop);
    call(once, "ask", {1});
    timer.defineFunction("fromTimer", {}, once);
    timer.push({"t", 10, "fromTimer"}).op(ActionCode::GetVariable).push({2, "setInterval"});
    timer.op(ActionCode::CallFunction).op(ActionCode::SetVariable);
    struct Variant {
        const char* name;
        std::vector<ActionAssembler> frames;
        std::vector<std::string> expected;
    };
    const std::vector<Variant> variants{
        {"a chain started in the first frame",
         {asking({1}), {}, {}},
         {"frame 1", "answer 1", "answer 2", "answer 3", "frame 2", "frame 3"}},
        {"a chain started in a later frame",
         {{}, asking({1}), {}},
         {"frame 1", "frame 2", "answer 1", "answer 2", "answer 3", "frame 3"}},
        {"two chains at once, answered round by round in the order asked",
         {asking({1, 11}), {}, {}},
         {"frame 1", "answer 1", "answer 11", "answer 2", "answer 12", "answer 3", "answer 13", "frame 2",
          "frame 3"}},
        {"a chain a timer starts, with the answers of the next frame",
         {timer, {}, {}},
         {"frame 1", "frame 2", "answer 1", "answer 2", "answer 3", "frame 3"}},
    };
    for (const Kind& kind : kinds()) {
        for (const Variant& variant : variants) {
            SCOPED_TRACE(std::string(kind.name) + ", " + variant.name);
            RunningStage run(movieFile(kind, 3, variant.frames));
            run.stage->beat();
            run.stage->beat();
            run.stage->beat();
            EXPECT_EQ(run.lines, variant.expected);
        }
    }
}

TEST(LoadAnswerTimingTest, ALoadAskedOnceALoadedMovieIsReadyWaitsForTheNextFrame)
{
    // onLoadInit follows the loaded movie's first frame, which the answer's
    // frame runs after its answers: what it asks for is answered a frame on.
    const Kind ready{"MovieClipLoader.onLoadInit", clipLoad("onLoadInit")};
    RunningStage run(movieFile(ready, 3, {asking({1}), {}, {}}));
    run.stage->beat();
    run.stage->beat();
    run.stage->beat();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"frame 1", "answer 1", "frame 2", "answer 2", "frame 3", "answer 3"}));
}

TEST(LoadAnswerTimingTest, AChainWithoutEndLetsTheFramesGoOn)
{
    // Every answer asks for another: a frame answers a bounded number of
    // them, and the next frame plays and answers more.
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        RunningStage run(movieFile(kind, 10, {asking({1}), {}, {}}));
        const auto framesTraced = [&run] {
            return std::count_if(run.lines.begin(), run.lines.end(),
                                 [](const std::string& line) { return line.starts_with("frame"); });
        };
        const std::size_t firstFrame = run.lines.size();
        EXPECT_GT(firstFrame, 10u);
        EXPECT_LT(firstFrame, 200u);
        run.stage->beat();
        EXPECT_EQ(framesTraced(), 2);
        EXPECT_GT(run.lines.size(), firstFrame + 10);
    }
}

} // namespace
} // namespace vdn
