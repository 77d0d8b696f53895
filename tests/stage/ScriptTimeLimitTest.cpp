// The time a movie's scripts get: the host's default, or what the movie's
// ScriptLimits asks for, up to the longest the host allows.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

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

} // namespace
} // namespace vdn
