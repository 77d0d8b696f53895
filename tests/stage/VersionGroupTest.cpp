// Movies of different SWF versions playing together: each group of versions
// (6 and older, 7 and later) has its own set of built-ins, and a function
// keeps its own movie's set wherever it is called from.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/stage/MemoryLoader.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

std::vector<std::uint8_t> movieFile(int version, const std::vector<ActionAssembler>& frames)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100));
    for (const ActionAssembler& script : frames) {
        test::doAction(movie, script.bytes());
        movie.showFrame();
    }
    return movie.finish(swf::Compression::None);
}

struct RunningStage {
    test::MemoryLoader loader;
    std::vector<std::string> lines;
    std::optional<stage::Stage> stage;

    void open(std::vector<std::uint8_t> file, QSizeF view = {})
    {
        stage::StageSetup setup;
        setup.movieUrl = "main.swf";
        setup.loader = &loader;
        setup.viewSize = view;
        setup.trace = [this](std::string_view line) { lines.emplace_back(line); };
        stage.emplace(swf::parseMovie(file), std::move(setup));
    }
    void beats(int count)
    {
        for (int beat = 0; beat < count; ++beat)
            stage->beat();
    }
};

// trace(label + object.member), the object a variable.
void traceMember(ActionAssembler& script, const char* label, const char* object, const char* member)
{
    script.push({label, object}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember);
    script.op(ActionCode::Add2).op(ActionCode::Trace);
}

// The main movie marks its _global and its MovieClip.prototype, loads
// child.swf into level 1, and then asks whether what the child left on
// _level0 belongs to its own set.
std::vector<std::uint8_t> mainMovie(int version)
{
    ActionAssembler first;
    first.push({"_global"}).op(ActionCode::GetVariable).push({"mark", "main"}).op(ActionCode::SetMember);
    first.push({"MovieClip"}).op(ActionCode::GetVariable).push({"prototype"}).op(ActionCode::GetMember);
    first.push({"tag", "main set"}).op(ActionCode::SetMember);
    first.push({"child.swf", "_level1"}).record(0x9A, {0});
    ActionAssembler last;
    // childObject.__proto__ === Object.prototype, and the same of what the
    // child's function makes when this movie calls it.
    const auto ownPrototype = [&](auto pushObject) {
        pushObject();
        last.push({"__proto__"}).op(ActionCode::GetMember);
        last.push({"Object"}).op(ActionCode::GetVariable).push({"prototype"}).op(ActionCode::GetMember);
        last.op(ActionCode::StrictEquals).op(ActionCode::Trace);
    };
    ownPrototype([&] { last.push({"childObject"}).op(ActionCode::GetVariable); });
    last.push({"childClass"}).op(ActionCode::GetVariable).push({"Object"}).op(ActionCode::GetVariable);
    last.op(ActionCode::StrictEquals).op(ActionCode::Trace);
    ownPrototype([&] { last.push({0, "made"}).op(ActionCode::CallFunction); });
    last.op(ActionCode::Stop);
    return movieFile(version, {first, {}, {}, last});
}

std::vector<std::uint8_t> childMovie(int version)
{
    ActionAssembler script;
    traceMember(script, "mark ", "_global", "mark");
    traceMember(script, "tag ", "this", "tag");
    script.push({"_level0"}).op(ActionCode::GetVariable).push({"childObject", 0}).op(ActionCode::InitObject);
    script.op(ActionCode::SetMember);
    script.push({"_level0"}).op(ActionCode::GetVariable).push({"childClass", "Object"}).op(ActionCode::GetVariable);
    script.op(ActionCode::SetMember);
    ActionAssembler makesObject;
    makesObject.push({0}).op(ActionCode::InitObject).op(ActionCode::Return);
    script.push({"_level0"}).op(ActionCode::GetVariable).push({"made"}).defineFunction("", {}, makesObject);
    script.op(ActionCode::SetMember);
    script.op(ActionCode::Stop);
    return movieFile(version, {script});
}

TEST(VersionGroupTest, MoviesOfOneVersionGroupShareTheirBuiltInsAndNoOthers)
{
    struct Row {
        int main;
        int child;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> shared{"true", "true", "true"};
    const std::vector<std::string> separate{"false", "false", "false"};
    const Row rows[] = {
        // An SWF 5 movie has no _global to read, but its classes are the
        // SWF 6 movie's.
        {6, 5, {"mark ", "tag main set"}},
        {6, 6, {"mark main", "tag main set"}},
        {8, 6, {"mark ", "tag "}},
        {8, 5, {"mark ", "tag "}},
        {6, 7, {"mark undefined", "tag undefined"}},
        {7, 8, {"mark main", "tag main set"}},
        {9, 7, {"mark main", "tag main set"}},
        {10, 6, {"mark ", "tag "}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("main " + std::to_string(row.main) + ", child " + std::to_string(row.child));
        RunningStage run;
        run.loader.files["child.swf"] = childMovie(row.child);
        run.open(mainMovie(row.main));
        run.beats(5);
        std::vector<std::string> expected = row.lines;
        const bool oneGroup = (row.main >= 7) == (row.child >= 7);
        for (const std::string& line : oneGroup ? shared : separate)
            expected.push_back(line);
        EXPECT_EQ(run.lines, expected);
    }
}

// A function converts by its own movie's rules, whoever calls it: an SWF 6
// function reads undefined as "", an SWF 8 one as "undefined".
TEST(VersionGroupTest, AFunctionConvertsByTheRulesOfTheMovieThatDefinedIt)
{
    // _level0.name = function () { return "x" + undefined; }
    const auto joining = [](ActionAssembler& script, const char* name) {
        ActionAssembler body;
        body.push({"x", ActionAssembler::Undefined{}}).op(ActionCode::Add2).op(ActionCode::Return);
        script.push({"_level0"}).op(ActionCode::GetVariable).push({name}).defineFunction("", {}, body);
        script.op(ActionCode::SetMember);
    };
    // trace(_level0.name())
    const auto calling = [](ActionAssembler& script, const char* name) {
        script.push({0, "_level0"}).op(ActionCode::GetVariable).push({name}).op(ActionCode::CallMethod);
        script.op(ActionCode::Trace);
    };
    for (int childVersion : {6, 7}) {
        SCOPED_TRACE(childVersion);
        ActionAssembler first;
        joining(first, "mainJoin");
        first.push({"child.swf", "_level1"}).record(0x9A, {0});
        ActionAssembler child;
        joining(child, "childJoin");
        calling(child, "mainJoin");
        child.op(ActionCode::Stop);
        ActionAssembler last;
        calling(last, "childJoin");
        last.op(ActionCode::Stop);
        RunningStage run;
        run.loader.files["child.swf"] = movieFile(childVersion, {child});
        run.open(movieFile(8, {first, {}, {}, last}));
        run.beats(5);
        EXPECT_EQ(run.lines, (std::vector<std::string>{"xundefined", childVersion >= 7 ? "xundefined" : "x"}));
    }
}

// What the player tells every script (here a key) reaches the listeners of
// both sets, the first movie's first.
TEST(VersionGroupTest, KeyListenersOfEverySetHearTheKeys)
{
    const auto listening = [](const char* heard) {
        ActionAssembler script;
        script.push({"listener", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
        ActionAssembler handler;
        handler.trace(heard);
        script.push({"listener"}).op(ActionCode::GetVariable).push({"onKeyDown"});
        script.defineFunction("", {}, handler).op(ActionCode::SetMember);
        script.push({"listener"}).op(ActionCode::GetVariable).push({1, "Key"}).op(ActionCode::GetVariable);
        script.push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
        return script;
    };
    for (int childVersion : {6, 8}) {
        SCOPED_TRACE(childVersion);
        ActionAssembler first = listening("main heard");
        first.push({"child.swf", "_level1"}).record(0x9A, {0});
        ActionAssembler child = listening("child heard");
        child.op(ActionCode::Stop);
        RunningStage run;
        run.loader.files["child.swf"] = movieFile(childVersion, {child});
        ActionAssembler stop;
        stop.op(ActionCode::Stop);
        run.open(movieFile(8, {first, stop}));
        run.beats(3);
        run.stage->keyDown(65, 97);
        EXPECT_EQ(run.lines, (std::vector<std::string>{"main heard", "child heard"}));
    }
}

// Stage.addListener({onResize: trace(who + " resize " + Stage.width),
//                    onFullScreen(full): trace(who + " full " + full)}).
void listenToStage(ActionAssembler& script, const std::string& who)
{
    ActionAssembler resized;
    resized.push({who + " resize "}).push({"Stage"}).op(ActionCode::GetVariable).push({"width"});
    resized.op(ActionCode::GetMember).op(ActionCode::Add2).op(ActionCode::Trace);
    ActionAssembler full;
    full.push({who + " full "}).push({"full"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"onResize"}).defineFunction("", {}, resized);
    script.push({"onFullScreen"}).defineFunction("", {"full"}, full).push({2}).op(ActionCode::InitObject);
    script.push({1, "Stage"}).op(ActionCode::GetVariable).push({"addListener"}).op(ActionCode::CallMethod);
    script.op(ActionCode::Pop);
}

void setStage(ActionAssembler& script, const char* member, const char* value)
{
    script.push({"Stage"}).op(ActionCode::GetVariable).push({member, value}).op(ActionCode::SetMember);
}

// The player has one stage: a layout either movie writes is what the other
// reads and what sizes the stage for both, and every change of it reaches
// the listeners of both sets' Stage objects, each once.
TEST(VersionGroupTest, TheStageLayoutIsOneForEveryVersionGroup)
{
    for (const auto& [mainVersion, childVersion] : {std::pair{6, 8}, std::pair{8, 6}}) {
        SCOPED_TRACE("main " + std::to_string(mainVersion) + ", child " + std::to_string(childVersion));
        ActionAssembler first;
        listenToStage(first, "main");
        first.push({"child.swf", "_level1"}).record(0x9A, {0});
        ActionAssembler child;
        listenToStage(child, "child");
        setStage(child, "scaleMode", "noScale");
        setStage(child, "align", "tr");
        setStage(child, "displayState", "fullScreen");
        child.op(ActionCode::Stop);
        ActionAssembler last;
        for (const char* member : {"scaleMode", "align", "displayState", "width"})
            last.push({"Stage"}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember).op(ActionCode::Trace);
        setStage(last, "displayState", "normal");
        last.op(ActionCode::Stop);
        RunningStage run;
        run.loader.files["child.swf"] = movieFile(childVersion, {child});
        run.open(movieFile(mainVersion, {first, {}, {}, last}), QSizeF(300, 200));
        run.beats(5);
        run.stage->setViewSize(QSizeF(400, 300));
        EXPECT_EQ(run.lines, (std::vector<std::string>{"main resize 300", "child resize 300", "main full true",
                                                       "child full true", "noScale", "TR", "fullScreen", "300",
                                                       "main full false", "child full false", "main resize 400",
                                                       "child resize 400"}));
    }
}

} // namespace
} // namespace vdn
