// What a script may make before the next collection: objects fronting a
// stage object weigh it too, so a loop making text fields or clips stops
// by their weight, long before their count would stop it.
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/SizeLimits.h"
#include "engine/avm1/TextFieldObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MovieClip.h"
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

TEST(ScriptMemoryLimitTest, ALoopMakingStageObjectsStopsByTheirWeightAndTheMovieGoesOn)
{
    struct Case {
        const char* what;
        std::function<void(ActionAssembler&)> make; // one object, made at the same depth each time
        std::size_t weight;                         // its script object and the stage object at least
    };
    const Case cases[] = {
        {"text fields",
         [](ActionAssembler& script) {
             script.push({"t", 5, 10, 0, 0, 100, 100, 6, "_root"}).op(ActionCode::GetVariable);
             script.push({"createTextField"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
         },
         sizeof(avm1::TextFieldObject) + sizeof(core::EditTextObject)},
        {"clips",
         [](ActionAssembler& script) {
             script.push({"c", 5, 2, "_root"}).op(ActionCode::GetVariable);
             script.push({"createEmptyMovieClip"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
         },
         sizeof(avm1::ClipObject) + sizeof(core::MovieClip)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        swfwriter::MovieWriter movie(8, swfwriter::pixelRect(100, 100));
        ActionAssembler loop;
        loop.setVariable("n", 0).label("top");
        row.make(loop);
        loop.push({"n", "n"}).op(ActionCode::GetVariable).op(ActionCode::Increment).op(ActionCode::SetVariable);
        loop.jump("top");
        test::doAction(movie, loop.body());
        movie.showFrame();
        ActionAssembler next;
        next.push({"n"}).op(ActionCode::GetVariable).op(ActionCode::Trace).op(ActionCode::Stop);
        test::doAction(movie, next.body());
        movie.showFrame();

        std::vector<std::string> lines;
        stage::StageSetup setup;
        setup.movieUrl = "loop.swf";
        setup.trace = [&lines](std::string_view line) { lines.emplace_back(line); };
        stage::Stage stage(swf::parseMovie(movie.finish(swf::Compression::None)), std::move(setup));
        stage.beat();
        // The next frame's script runs and counts what the loop made.
        ASSERT_EQ(lines.size(), 1u);
        const double made = std::stod(lines[0]);
        EXPECT_LT(made, double(avm1::MaximumHeapBytes) / double(row.weight)) << made;
        EXPECT_GT(made, double(avm1::MaximumHeapBytes) / double(4 * row.weight)) << made;
    }
}

} // namespace
} // namespace vdn
