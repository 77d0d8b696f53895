// When clip events run in a frame: probe movies run through the stage, their
// trace lines compared with the order Flash Player keeps.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/stage/MemoryLoader.h"
#include "tests/support/stage/TracingStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

constexpr std::uint16_t EmptySprite = 2;
constexpr std::uint16_t SpriteWithUnloadingChild = 3;

std::vector<std::string> run(const std::vector<std::uint8_t>& file, int beats,
                             std::map<std::string, std::vector<std::uint8_t>> files = {})
{
    test::MemoryLoader loader;
    loader.files = std::move(files);
    stage::StageSetup setup;
    setup.movieUrl = "main.swf";
    setup.loader = &loader;
    test::TracingStage running(file, std::move(setup));
    return running.beat(beats - 1);
}

// onClipEvent handlers, one a record, each tracing its text.
std::shared_ptr<const swf::ClipActions> onClipEvents(const std::vector<std::pair<std::uint32_t, std::string>>& handlers)
{
    auto actions = std::make_shared<swf::ClipActions>();
    for (const auto& [events, traced] : handlers) {
        ActionAssembler script;
        script.trace(traced.c_str());
        actions->records.push_back({events, std::nullopt, script.bytes()});
        actions->allEvents |= events;
    }
    return actions;
}

std::shared_ptr<const swf::ClipActions> onClipEvent(std::uint32_t events, const std::string& traced)
{
    return onClipEvents({{events, traced}});
}

void placeSprite(swfwriter::TagWriter& out, std::uint16_t depth, std::uint16_t id, const char* name,
                 std::shared_ptr<const swf::ClipActions> actions = nullptr)
{
    swf::PlaceObject tag;
    tag.version = 2;
    tag.depth = depth;
    tag.characterId = id;
    tag.name = name;
    tag.clipActions = std::move(actions);
    out.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(tag, 6));
}

// trace(name.method()) or trace(typeof name).
ActionAssembler& traceCall(ActionAssembler& script, const char* name, const char* method)
{
    script.push({0, name}).op(ActionCode::GetVariable).push({method}).op(ActionCode::CallMethod);
    return script.op(ActionCode::Trace);
}
ActionAssembler& traceTypeOf(ActionAssembler& script, const char* name)
{
    return script.push({name}).op(ActionCode::GetVariable).op(ActionCode::TypeOf).op(ActionCode::Trace);
}

// A movie of three frames. Frame 1 places clip "a" (onClipEvent(unload)),
// "b" (no handler), "p" (a child with onClipEvent(unload)) and makes "d" by
// script with an onUnload method. Frame 2 is written by `secondFrame`;
// frame 3 asks which clips are left.
std::vector<std::uint8_t> unloadMovie(int version, const std::function<void(swfwriter::MovieWriter&)>& secondFrame)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100), 12 * 256);
    swfwriter::TagWriter empty;
    empty.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(EmptySprite, empty));
    swfwriter::TagWriter withChild;
    placeSprite(withChild, 1, EmptySprite, "child", onClipEvent(swf::ClipEvent::Unload, "unload child"));
    withChild.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(SpriteWithUnloadingChild, withChild));

    placeSprite(movie, 1, EmptySprite, "a", onClipEvent(swf::ClipEvent::Unload, "unload a"));
    placeSprite(movie, 2, EmptySprite, "b");
    placeSprite(movie, 4, SpriteWithUnloadingChild, "p");
    ActionAssembler first;
    first.push({5, "d", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
    first.op(ActionCode::CallMethod).op(ActionCode::Pop);
    ActionAssembler onUnload;
    onUnload.push({"onUnload "}).push({0, "this"}).op(ActionCode::GetVariable).push({"getDepth"});
    onUnload.op(ActionCode::CallMethod).op(ActionCode::Add2).op(ActionCode::Trace);
    first.push({"d"}).op(ActionCode::GetVariable).push({"onUnload"}).defineFunction("", {}, onUnload);
    first.op(ActionCode::SetMember);
    test::doAction(movie, first.body());
    movie.showFrame();

    secondFrame(movie);
    movie.showFrame();

    ActionAssembler last;
    for (const char* name : {"a", "b", "p", "d"})
        traceTypeOf(last, name);
    last.op(ActionCode::Stop);
    test::doAction(movie, last.body());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

TEST(ClipEventOrderTest, AClipWithUnloadHandlersStaysBelowTheTimelineUntilTheFrameActionsRan)
{
    struct Case {
        const char* name;
        std::function<void(swfwriter::MovieWriter&)> secondFrame;
        std::vector<std::string> secondFrameLines;
        std::vector<std::string> lastFrameLines; // typeof a, b, p, d
    };
    const auto depths = [] {
        ActionAssembler script;
        for (const char* name : {"a", "p"})
            traceCall(script, name, "getDepth");
        traceTypeOf(script, "b");
        return script;
    };
    const std::vector<Case> cases = {
        {"removed before the frame's actions: their unload handlers run first",
         [&](swfwriter::MovieWriter& movie) {
             for (std::uint16_t depth : {1, 2, 4})
                 test::removeAt(movie, depth);
             test::doAction(movie, depths().body());
         },
         {"unload a", "unload child", "-16386", "-16389", "undefined"},
         {"undefined", "undefined", "undefined", "movieclip"}},
        {"removed between two blocks: the handlers run between them, the clips moved for both",
         [&](swfwriter::MovieWriter& movie) {
             test::doAction(movie, depths().body());
             for (std::uint16_t depth : {1, 2, 4})
                 test::removeAt(movie, depth);
             test::doAction(movie, depths().body());
         },
         {"-16386", "-16389", "undefined", "unload a", "unload child", "-16386", "-16389", "undefined"},
         {"undefined", "undefined", "undefined", "movieclip"}},
        {"removed by a script: the onUnload method runs after the script, at the moved depth",
         [&](swfwriter::MovieWriter& movie) {
             ActionAssembler script;
             script.push({0, "d"}).op(ActionCode::GetVariable).push({"removeMovieClip"});
             script.op(ActionCode::CallMethod).op(ActionCode::Pop);
             traceCall(script, "d", "getDepth");
             script.trace("script done");
             test::doAction(movie, script.body());
         },
         {"-32774", "script done", "onUnload -32774"},
         {"movieclip", "movieclip", "movieclip", "undefined"}},
    };
    for (const int version : {6, 8}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + ", SWF " + std::to_string(version));
            std::vector<std::string> expected = row.secondFrameLines;
            expected.insert(expected.end(), row.lastFrameLines.begin(), row.lastFrameLines.end());
            EXPECT_EQ(run(unloadMovie(version, row.secondFrame), 3), expected);
        }
    }
}

// A movie of `version` whose library exports an empty sprite as "Ball".
swfwriter::MovieWriter movieExportingBall(int version)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100), 12 * 256);
    swfwriter::TagWriter empty;
    empty.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(EmptySprite, empty));
    movie.tag(swf::TagCode::ExportAssets, swfwriter::exportAssetsBody({{EmptySprite, "Ball"}}));
    return movie;
}

// A movie exporting an empty sprite as "Ball", a class Ball linked to it
// whose constructor traces what the init object gave and whose prototype
// has a method, and a frame that attaches the symbol by `exportName`.
std::vector<std::uint8_t> registeredClassMovie(int version, const char* exportName)
{
    swfwriter::MovieWriter movie = movieExportingBall(version);
    ActionAssembler script;
    ActionAssembler constructor;
    constructor.push({"constructed with size "}).push({"this"}).op(ActionCode::GetVariable).push({"size"});
    constructor.op(ActionCode::GetMember).op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"Ball"}).defineFunction("", {}, constructor).op(ActionCode::SetVariable);
    ActionAssembler bounce;
    bounce.push({"bounce"}).op(ActionCode::Return);
    script.push({"Ball"}).op(ActionCode::GetVariable).push({"prototype"}).op(ActionCode::GetMember);
    script.push({"bounce"}).defineFunction("", {}, bounce).op(ActionCode::SetMember);
    script.push({"Ball"}).op(ActionCode::GetVariable).push({"Ball", 2, "Object"}).op(ActionCode::GetVariable);
    script.push({"registerClass"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"size", 3, 1}).op(ActionCode::InitObject).push({1, "toy", exportName, 4, "_root"});
    script.op(ActionCode::GetVariable).push({"attachMovie"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.trace("attached");
    traceCall(script, "toy", "bounce");
    script.push({"toy"}).op(ActionCode::GetVariable).push({"Ball"}).op(ActionCode::GetVariable);
    script.op(ActionCode::InstanceOf).op(ActionCode::Trace);
    test::doAction(movie, script.body());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

TEST(ClipEventOrderTest, AttachingASymbolLinkedToAClassMakesAnInstanceBeforeAttachMovieReturns)
{
    for (const int version : {6, 7, 8}) {
        SCOPED_TRACE("SWF " + std::to_string(version));
        EXPECT_EQ(run(registeredClassMovie(version, "Ball"), 1),
                  (std::vector<std::string>{"constructed with size 3", "attached", "bounce", "true"}));
    }
    // SWF 7 and later tell the names' letter case apart; SWF 6 does not.
    EXPECT_EQ(run(registeredClassMovie(6, "ball"), 1),
              (std::vector<std::string>{"constructed with size 3", "attached", "bounce", "true"}));
    EXPECT_EQ(run(registeredClassMovie(8, "ball"), 1),
              (std::vector<std::string>{"attached", "undefined", "false"}));
}

// name = function () { constructor }, a class for registerClass whose
// prototype inherits MovieClip's.
ActionAssembler& defineClass(ActionAssembler& script, const char* name, const ActionAssembler& constructor)
{
    script.push({name}).defineFunction("", {}, constructor).op(ActionCode::SetVariable);
    script.push({name}).op(ActionCode::GetVariable).push({"prototype"}).op(ActionCode::GetMember);
    script.push({"__proto__", "MovieClip"}).op(ActionCode::GetVariable).push({"prototype"});
    return script.op(ActionCode::GetMember).op(ActionCode::SetMember);
}
// Object.registerClass(linkageName, className).
ActionAssembler& registerClass(ActionAssembler& script, const char* linkageName, const char* className)
{
    script.push({className}).op(ActionCode::GetVariable).push({linkageName, 2, "Object"}).op(ActionCode::GetVariable);
    return script.push({"registerClass"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
}
// owner.prototype.name = function () { body }.
ActionAssembler& definePrototypeMethod(ActionAssembler& script, const char* owner, const char* name,
                                       const ActionAssembler& body)
{
    script.push({owner}).op(ActionCode::GetVariable).push({"prototype"}).op(ActionCode::GetMember);
    return script.push({name}).defineFunction("", {}, body).op(ActionCode::SetMember);
}
// trace(text + this.member).
ActionAssembler& traceWithMember(ActionAssembler& script, const char* text, const char* member)
{
    script.push({text, "this"}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember);
    return script.op(ActionCode::Add2).op(ActionCode::Trace);
}
// What `"" + undefined` gives.
std::string undefinedText(int version)
{
    return version >= 7 ? "undefined" : "";
}

void doInitAction(swfwriter::TagWriter& out, std::uint16_t spriteId, const ActionAssembler& script)
{
    out.tag(swf::TagCode::DoInitAction, swfwriter::doInitActionBody({spriteId, script.bytes()}));
}

constexpr std::uint16_t OuterSprite = 4;

// An empty sprite exported as "Inner" and "Plain", and one exported as
// "Outer" that places it as "inner" and traces in its first frame.
void defineLinkedSprites(swfwriter::MovieWriter& movie)
{
    swfwriter::TagWriter empty;
    empty.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(EmptySprite, empty));
    swfwriter::TagWriter outer;
    placeSprite(outer, 1, EmptySprite, "inner");
    ActionAssembler outerFrame;
    outerFrame.trace("outer frame");
    test::doAction(outer, outerFrame.body());
    outer.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(OuterSprite, outer));
    movie.tag(swf::TagCode::ExportAssets,
              swfwriter::exportAssetsBody({{EmptySprite, "Inner"}, {OuterSprite, "Outer"}, {EmptySprite, "Plain"}}));
}

// The sprites' init actions: they link "Outer" and "Inner" to classes
// whose constructors trace what they find on the clip; Outer's prototype
// has a kind and an onLoad method.
void linkClasses(swfwriter::TagWriter& frame)
{
    ActionAssembler outer;
    outer.trace("init Outer");
    ActionAssembler outerConstructor;
    traceWithMember(outerConstructor, "Outer constructor, its child ", "inner");
    traceWithMember(outerConstructor, "  its kind ", "kind");
    traceWithMember(outerConstructor, "  its size ", "size");
    defineClass(outer, "Outer", outerConstructor);
    outer.push({"Outer"}).op(ActionCode::GetVariable).push({"prototype"}).op(ActionCode::GetMember);
    outer.push({"kind", "outer"}).op(ActionCode::SetMember);
    ActionAssembler onLoad;
    onLoad.trace("onLoad outer");
    definePrototypeMethod(outer, "Outer", "onLoad", onLoad);
    registerClass(outer, "Outer", "Outer");
    doInitAction(frame, OuterSprite, outer);

    ActionAssembler inner;
    inner.trace("init Inner");
    ActionAssembler innerConstructor;
    traceWithMember(innerConstructor, "Inner constructor of ", "_name");
    defineClass(inner, "Inner", innerConstructor);
    registerClass(inner, "Inner", "Inner");
    doInitAction(frame, EmptySprite, inner);
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ClipEventOrderTest, AClipTheTimelinePlacesIsBuiltAfterTheInitActionsAndBeforeTheFrameActions)
{
    const std::vector<std::string> initActions = {"init Outer", "init Inner"};
    const std::vector<std::string> frameActions = {"frame actions"};
    const std::vector<std::string> outerLoaded = {"load outer", "onLoad outer", "outer frame"};
    for (const int version : {6, 7, 8}) {
        std::vector<std::pair<std::uint32_t, std::string>> handlers = {{swf::ClipEvent::Load, "load outer"},
                                                                       {swf::ClipEvent::Initialize, "initialize outer"}};
        std::vector<std::string> built = {"initialize outer"};
        // The construct event came with SWF 7.
        if (version >= 7) {
            handlers.emplace_back(swf::ClipEvent::Construct, "construct outer");
            built.emplace_back("construct outer");
        }
        built.insert(built.end(), {"Outer constructor, its child _level0.outer.inner", "  its kind outer",
                                   "  its size " + undefinedText(version), "Inner constructor of inner"});
        for (const bool actionsFirst : {true, false}) {
            SCOPED_TRACE("SWF " + std::to_string(version) + (actionsFirst ? ", actions first" : ", actions last"));
            swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100), 12 * 256);
            defineLinkedSprites(movie);
            ActionAssembler script;
            script.trace("frame actions");
            if (actionsFirst)
                test::doAction(movie, script.body());
            placeSprite(movie, 1, OuterSprite, "outer", onClipEvents(handlers));
            if (!actionsFirst)
                test::doAction(movie, script.body());
            // The init actions come last in the frame and still run first.
            linkClasses(movie);
            movie.showFrame();
            EXPECT_EQ(run(movie.finish(swf::Compression::None), 1),
                      actionsFirst ? joined({initActions, built, frameActions, outerLoaded})
                                   : joined({initActions, built, outerLoaded, frameActions}));
        }
    }
}

// A frame that links the classes, gives every clip an onConstruct method,
// then runs `script` and traces "returned".
std::vector<std::uint8_t> scriptPlacingMovie(int version, const ActionAssembler& script)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100), 12 * 256);
    defineLinkedSprites(movie);
    linkClasses(movie);
    ActionAssembler frame;
    ActionAssembler onConstruct;
    traceWithMember(onConstruct, "onConstruct ", "_name");
    definePrototypeMethod(frame, "MovieClip", "onConstruct", onConstruct);
    test::doAction(movie, frame.body());
    test::doAction(movie, script.body());
    ActionAssembler last;
    last.trace("returned");
    test::doAction(movie, last.body());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

// _root.attachMovie(linkage, name, depth[, {size: 3}]); trace("placed").
ActionAssembler attachScript(const char* linkage, const char* name, bool withInitObject)
{
    ActionAssembler script;
    if (withInitObject)
        script.push({"size", 3, 1}).op(ActionCode::InitObject);
    script.push({1, name, linkage, withInitObject ? 4 : 3, "_root"}).op(ActionCode::GetVariable);
    script.push({"attachMovie"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    return script.trace("placed");
}

TEST(ClipEventOrderTest, AScriptBuildsTheClipItPlacesBeforeTheCallReturns)
{
    ActionAssembler empty;
    empty.push({2, "blank", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
    empty.op(ActionCode::CallMethod).op(ActionCode::Pop).trace("placed");
    ActionAssembler duplicate = attachScript("Outer", "first", false);
    duplicate.push({"size", 5, 1}).op(ActionCode::InitObject).push({9, "second", 3, "first"});
    duplicate.op(ActionCode::GetVariable).push({"duplicateMovieClip"}).op(ActionCode::CallMethod);
    duplicate.op(ActionCode::Pop).trace("duplicated");
    const std::vector<std::string> innerBuilt = {"onConstruct inner", "Inner constructor of inner"};
    struct Case {
        const char* name;
        ActionAssembler script;
        std::vector<std::string> lines; // after the init actions, up to "returned"
    };
    for (const int version : {6, 8}) {
        const std::vector<Case> cases = {
            {"attachMovie of a linked symbol: the init object, then the constructor; the clips inside by the queue",
             attachScript("Outer", "toy", true),
             joined({{"onConstruct toy", "Outer constructor, its child _level0.toy.inner", "  its kind outer",
                      "  its size 3", "placed"},
                     innerBuilt})},
            {"attachMovie by a name without a class, of a symbol linked under another",
             attachScript("Plain", "plain", false),
             {"onConstruct plain", "placed"}},
            {"createEmptyMovieClip", empty, {"onConstruct blank", "placed"}},
            {"duplicateMovieClip: another instance of the original's class, with its own init object",
             duplicate,
             joined({{"onConstruct first", "Outer constructor, its child _level0.first.inner", "  its kind outer",
                      "  its size " + undefinedText(version), "placed", "onConstruct second",
                      "Outer constructor, its child _level0.second.inner", "  its kind outer", "  its size 5",
                      "duplicated"},
                     innerBuilt, innerBuilt})},
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + ", SWF " + std::to_string(version));
            const std::vector<std::string> lines = run(scriptPlacingMovie(version, row.script), 1);
            const auto returned = std::ranges::find(lines, "returned");
            ASSERT_TRUE(lines.size() >= 2 && returned != lines.end());
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, returned), row.lines);
        }
    }
}

TEST(ClipEventOrderTest, AThrowInTheConstructEventEndsOnlyTheHandler)
{
    swfwriter::MovieWriter movie(7, swfwriter::pixelRect(100, 100), 12 * 256);
    ActionAssembler script;
    ActionAssembler throwing;
    throwing.trace("throwing").push({"from onConstruct"}).op(ActionCode::Throw);
    definePrototypeMethod(script, "MovieClip", "onConstruct", throwing);
    ActionAssembler guarded;
    guarded.push({1, "blank", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
    guarded.op(ActionCode::CallMethod).op(ActionCode::Pop).trace("placed");
    guarded.push({"from the script"}).op(ActionCode::Throw);
    ActionAssembler caught;
    caught.push({"caught "}).push({"error"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
    script.tryBlock(guarded, &caught, nullptr, "error");
    test::doAction(movie, script.body());
    movie.showFrame();
    EXPECT_EQ(run(movie.finish(swf::Compression::None), 1),
              (std::vector<std::string>{"throwing", "Warning: Uncaught exception, from onConstruct", "placed",
                                        "caught from the script"}));
}

// A movie that links `linkage` to a class of its own and then attaches its
// own sprite exported as "Ball": in its second frame, or with `other`, which
// its first frame loads into a clip, in its fourth, once the other has.
std::vector<std::uint8_t> linkingMovie(int version, const char* linkage, const char* other, const std::string& who)
{
    swfwriter::MovieWriter movie = movieExportingBall(version);
    ActionAssembler script;
    ActionAssembler constructor;
    constructor.trace(("constructed by " + who + "'s class").c_str());
    defineClass(script, "Linked", constructor);
    registerClass(script, linkage, "Linked");
    if (other) {
        script.push({5, "holder", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop);
        script.push({other, 1, "holder"}).op(ActionCode::GetVariable).push({"loadMovie"});
        script.op(ActionCode::CallMethod).op(ActionCode::Pop);
    }
    test::doAction(movie, script.body());
    movie.showFrame();
    if (other) {
        movie.showFrame();
        movie.showFrame();
    }
    ActionAssembler attach;
    attach.trace((who + " attaches").c_str());
    attach.push({1, "ball", "Ball", 3, "this"}).op(ActionCode::GetVariable).push({"attachMovie"});
    attach.op(ActionCode::CallMethod).op(ActionCode::Pop).op(ActionCode::Stop);
    test::doAction(movie, attach.body());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

TEST(ClipEventOrderTest, MoviesBeforeAndFromSwf7KeepTheirClassLinksApart)
{
    struct Case {
        int main;
        int loaded;
        bool shared;
    };
    for (const Case row : {Case{6, 6, true}, Case{7, 8, true}, Case{8, 7, true}, Case{6, 8, false}, Case{7, 6, false}}) {
        SCOPED_TRACE("SWF " + std::to_string(row.main) + " loads SWF " + std::to_string(row.loaded));
        // The main movie links "BALL", the loaded one "Ball", after it. Where
        // the links are shared the loaded movie's link takes the main
        // movie's place; "BALL" names "Ball" only where case does not count.
        std::vector<std::string> expected = {"loaded attaches", "constructed by loaded's class", "main attaches"};
        if (row.shared)
            expected.emplace_back("constructed by loaded's class");
        else if (row.main < 7)
            expected.emplace_back("constructed by main's class");
        EXPECT_EQ(run(linkingMovie(row.main, "BALL", "loaded.swf", "main"), 5,
                      {{"loaded.swf", linkingMovie(row.loaded, "Ball", nullptr, "loaded")}}),
                  expected);
    }
}

// A movie of `version` that traces `text` in its first frame.
std::vector<std::uint8_t> tracingMovie(int version, const char* text)
{
    swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100), 12 * 256);
    ActionAssembler script;
    script.trace(text).op(ActionCode::Stop);
    test::doAction(movie, script.body());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

TEST(ClipEventOrderTest, OnLoadInitWaitsForTheFirstFramesOfEveryMovieThatCameInTheFrame)
{
    for (const int version : {6, 8}) {
        SCOPED_TRACE("SWF " + std::to_string(version));
        swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100), 12 * 256);
        ActionAssembler script;
        script.push({"loader", 0, "MovieClipLoader"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
        for (const char* event : {"onLoadComplete", "onLoadInit"}) {
            ActionAssembler handler;
            handler.push({(std::string(event) + " ").c_str(), "target"}).op(ActionCode::GetVariable);
            handler.push({"_name"}).op(ActionCode::GetMember).op(ActionCode::Add2).op(ActionCode::Trace);
            script.push({"loader"}).op(ActionCode::GetVariable).push({event});
            script.defineFunction("", {"target"}, handler).op(ActionCode::SetMember);
        }
        int depth = 1;
        for (const char* name : {"first", "second", "text"}) {
            script.push({depth++, name, 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"});
            script.op(ActionCode::CallMethod).op(ActionCode::Pop);
            script.push({name}).op(ActionCode::GetVariable).push({(std::string(name) + ".swf").c_str(), 2, "loader"});
            script.op(ActionCode::GetVariable).push({"loadClip"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
        }
        script.op(ActionCode::Stop);
        test::doAction(movie, script.body());
        movie.showFrame();
        // The last is no movie: it leaves its clip empty and is announced as one.
        const std::string notAMovie = "plain text";
        EXPECT_EQ(run(movie.finish(swf::Compression::None), 3,
                      {{"first.swf", tracingMovie(version, "first frame of first")},
                       {"second.swf", tracingMovie(8, "first frame of second")},
                       {"text.swf", std::vector<std::uint8_t>(notAMovie.begin(), notAMovie.end())}}),
                  (std::vector<std::string>{"onLoadComplete first", "onLoadComplete second", "onLoadComplete text",
                                            "first frame of first", "first frame of second", "onLoadInit text",
                                            "onLoadInit second", "onLoadInit first"}));
    }
}

// Clips placed and taken off again within one frame: what was queued for a
// clip that left goes with it, and the others' actions keep their order,
// by depth, a clip placed where a removed one was included.
TEST(ClipEventOrderTest, AClipTakenOffTheStageTakesOnlyItsOwnQueuedActionsWithIt)
{
    constexpr std::uint16_t NamingSprite = 4;
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100), 12 * 256);
    swfwriter::TagWriter naming;
    for (const char* prefix : {"first ", "second "}) {
        ActionAssembler script;
        traceWithMember(script, prefix, "_name");
        test::doAction(naming, script.body());
    }
    naming.showFrame();
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(NamingSprite, naming));
    placeSprite(movie, 1, NamingSprite, "a");
    placeSprite(movie, 2, NamingSprite, "b");
    test::removeAt(movie, 1);
    placeSprite(movie, 1, NamingSprite, "c");
    placeSprite(movie, 3, NamingSprite, "d");
    test::removeAt(movie, 3);
    placeSprite(movie, 3, NamingSprite, "e");
    movie.showFrame();
    EXPECT_EQ(run(movie.finish(swf::Compression::None), 1),
              (std::vector<std::string>{"first c", "second c", "first b", "second b", "first e", "second e"}));
}

} // namespace
} // namespace vdn
