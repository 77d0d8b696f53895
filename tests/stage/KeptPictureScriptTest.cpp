// A cached clip's kept picture follows what scripts and timelines change
// below it, frame by frame: the stage that draws every frame (and keeps the
// picture) draws each frame as a stage drawing that frame for the first time.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"

#include <gtest/gtest.h>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;
using Item = ActionAssembler::Item;

// cached.inner (or cached) . property = value
ActionAssembler setOn(bool inner, const char* property, Item value)
{
    // Builds the actions alone; scriptedMovie puts them into a frame. The object is pushed first,
    // then the property and value, as SetMember expects.
    ActionAssembler script;
    script.push({"cached"}).op(ActionCode::GetVariable);
    if (inner)
        script.push({"inner"}).op(ActionCode::GetMember);
    script.push({property, value}).op(ActionCode::SetMember);
    return script;
}

// cached.inner.method(argument)
ActionAssembler callOnInner(const char* method, Item argument)
{
    ActionAssembler script;
    // The argument and its count go beneath the object. The count is fixed at 1, so a call that
    // needs no argument still passes one.
    script.push({argument, 1}).push({"cached"}).op(ActionCode::GetVariable).push({"inner"}).op(ActionCode::GetMember);
    script.push({method}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    return script;
}

// One step of the test: the script its movie frame runs, and the name shown when the drawing of
// that frame differs.
struct Frame {
    const char* name;
    ActionAssembler script;
};

std::vector<Frame> frames()
{
    // The order matters because changes add up from frame to frame. Caching is switched on first,
    // and the swap to depth 5 has to precede the removal: inner is placed by a timeline, and
    // removeMovieClip refuses clips at timeline depths.
    return {
        {"cached", setOn(false, "cacheAsBitmap", true)},
        {"nothing changes", {}},
        {"the inner clip moves", setOn(true, "_x", 20)},
        {"the inner clip fades", setOn(true, "_alpha", 40)},
        {"the inner clip stops on its second frame", callOnInner("gotoAndStop", 2)},
        {"the cached clip moves by whole pixels", setOn(false, "_x", 7)},
        {"the cached clip turns", setOn(false, "_rotation", 10)},
        {"the inner clip goes to another depth", callOnInner("swapDepths", 5)},
        {"the inner clip is removed", callOnInner("removeMovieClip", Item(ActionAssembler::Undefined{}))},
    };
}

std::shared_ptr<const swf::MovieDefinition> scriptedMovie()
{
    // Version 8 is needed because cacheAsBitmap came with SWF 8.
    auto movie = test::newMovie(100, 100, 8);
    test::defineRectangle(movie, 1, {0, 0, 255, 255}, 10, 10, 20, 20);
    test::defineRectangle(movie, 2, {0, 160, 0, 200}, 25, 25, 15, 15);
    ActionAssembler stop;
    stop.op(ActionCode::Stop);
    swfwriter::TagWriter inner;
    // inner stops itself on its first frame, which shows one rectangle; the second joins it when
    // the script calls gotoAndStop(2).
    test::place(inner, 1, 1);
    test::doAction(inner, stop.bytes());
    inner.showFrame();
    test::place(inner, 2, 2);
    inner.showFrame();
    test::defineSprite(movie, 3, inner);
    swfwriter::TagWriter cached;
    test::place(cached, 1, 3, {}, "inner");
    cached.showFrame();
    test::defineSprite(movie, 4, cached);
    test::place(movie, 1, 4, test::translatedBy(5.5, 5), "cached");
    // Movie frame n runs step n, which lets the test use one index for both.
    for (const Frame& frame : frames()) {
        test::doAction(movie, frame.script.bytes());
        movie.showFrame();
    }
    // A last frame with a stop keeps the movie from looping back to the first step.
    test::doAction(movie, stop.bytes());
    movie.showFrame();
    return test::finish(movie);
}

QImage drawn(stage::Stage& stage)
{
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    stage.render(picture, {}, stage.backgroundColor(), render::Quality::High);
    return picture;
}

TEST(KeptPictureScriptTest, EachFrameOfACachedClipThatScriptsChangeIsDrawnAsFreshlyDrawn)
{
    const auto movie = scriptedMovie();
    stage::Stage everyFrame(movie, {.trace = [](std::string_view) {}});
    const std::vector<Frame> steps = frames();
    for (std::size_t frame = 0; frame < steps.size(); ++frame) {
        SCOPED_TRACE(steps[frame].name);
        // A new stage already shows the first frame, so step n takes n beats: at step 3 both
        // stages have had three, but everyFrame has also been drawn three times before.
        if (frame > 0)
            everyFrame.beat();
        stage::Stage once(movie, {.trace = [](std::string_view) {}});
        for (std::size_t beat = 0; beat < frame; ++beat)
            once.beat();
        // The pictures are compared pixel for pixel, so a kept picture that is out of date in a
        // single spot fails the step.
        EXPECT_EQ(drawn(everyFrame), drawn(once));
    }
}

} // namespace
} // namespace vdn
