// The properties the pointer reads of a clip (enabled, hitArea,
// trackAsMenu, useHandCursor) with getters that misbehave: each getter
// stops alone, the property reads as undefined, and the movie plays on.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

// A 50-pixel square clip `c` with an onPress handler and a getter for
// `property`; the second frame traces "alive".
std::vector<std::uint8_t> movieWithGetter(const std::string& property, const ActionAssembler& getter)
{
    swfwriter::MovieWriter movie = test::newMovie();
    test::defineRectangle(movie, 1, {255, 0, 0, 255}, 0, 0, 50, 50);
    swfwriter::TagWriter timeline;
    test::place(timeline, 1, 1);
    timeline.showFrame();
    test::defineSprite(movie, 2, timeline);
    test::place(movie, 1, 2, {}, "c");
    ActionAssembler script;
    script.push({"c"}).op(ActionCode::GetVariable).push({"onPress"});
    ActionAssembler press;
    press.trace("press");
    script.defineFunction("", {}, press).op(ActionCode::SetMember);
    script.push({ActionAssembler::Null{}});
    script.defineFunction("", {}, getter);
    script.push({property, 3, "c"}).op(ActionCode::GetVariable).push({"addProperty"}).op(ActionCode::CallMethod)
        .op(ActionCode::Pop);
    test::doAction(movie, script.bytes());
    movie.showFrame();
    ActionAssembler last;
    last.trace("alive").op(ActionCode::Stop);
    test::doAction(movie, last.bytes());
    movie.showFrame();
    return movie.finish(swf::Compression::None);
}

TEST(PointerPropertyTest, AGetterThatThrowsOrRecursesStopsAloneAndThePointerGoesOn)
{
    for (const char* property : {"enabled", "hitArea", "trackAsMenu", "useHandCursor"}) {
        ActionAssembler throws;
        throws.push({"no"}).op(ActionCode::Throw);
        ActionAssembler recurses; // return this[property]
        recurses.push({"this"}).op(ActionCode::GetVariable).push({property}).op(ActionCode::GetMember)
            .op(ActionCode::Return);
        for (const auto& [what, getter] : {std::pair{"throws", throws}, std::pair{"recurses", recurses}}) {
            SCOPED_TRACE(std::string(property) + " " + what);
            std::vector<std::string> lines;
            stage::StageSetup setup;
            setup.movieUrl = "pointer.swf";
            setup.trace = [&](std::string_view line) { lines.emplace_back(line); };
            stage::Stage stage(swf::parseMovie(movieWithGetter(property, getter)), std::move(setup));
            stage.pointerMoved({25, 25});
            stage.pointerButton(true, {25, 25});
            stage.pointerButton(false, {25, 25});
            stage.beat();
            EXPECT_THAT(lines, ::testing::Contains("press"));
            EXPECT_THAT(lines, ::testing::Contains("alive"));
        }
    }
}

} // namespace
} // namespace vdn
