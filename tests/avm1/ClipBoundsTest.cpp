// getBounds, getRect and _width on nested, turned and scaled clips: a
// clip's own box is as tight as its parts, a box measured in another
// object's space is the box round the own box, and the space may be given
// as a path from the clip.
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vdn::avm1::test {
namespace {

using A = ActionAssembler;
using C = ActionCode;

swf::Matrix turned(double cosine, double sine, double x = 0, double y = 0)
{
    swf::Matrix matrix = vdn::test::translatedBy(x, y);
    matrix.scaleX = cosine;
    matrix.rotateSkew0 = sine;
    matrix.rotateSkew1 = -sine;
    matrix.scaleY = cosine;
    return matrix;
}

// The 16.16 fixed-point value a file holds for cos 45 degrees.
constexpr double eighth = 0.7071075439453125;

// A 10x10 square (0..10) at every level:
// - outer at (50, 50): inner, turned by 45 degrees and holding the square
//   turned back by 45, so the square ends up upright; and a plain square
//   named "undefined" at its origin;
// - target: the square scaled to 300 % at 1 twip right of the origin;
//   probe: the square 2 twips right of the origin.
std::vector<std::string> run(int version, const A& script)
{
    constexpr std::uint16_t square = 1, turnedBack = 2, plain = 3, outer = 4;
    swfwriter::MovieWriter movie = vdn::test::newMovie(200, 200, std::uint8_t(version));
    vdn::test::defineRectangle(movie, square, {0, 0, 255, 255}, 0, 0, 10, 10);
    swfwriter::TagWriter backTimeline;
    vdn::test::place(backTimeline, 1, square, turned(eighth, -eighth));
    backTimeline.showFrame();
    vdn::test::defineSprite(movie, turnedBack, backTimeline);
    swfwriter::TagWriter plainTimeline;
    vdn::test::place(plainTimeline, 1, square);
    plainTimeline.showFrame();
    vdn::test::defineSprite(movie, plain, plainTimeline);
    swfwriter::TagWriter outerTimeline;
    vdn::test::place(outerTimeline, 1, turnedBack, turned(eighth, eighth), "inner");
    vdn::test::place(outerTimeline, 2, plain, {}, "undefined");
    outerTimeline.showFrame();
    vdn::test::defineSprite(movie, outer, outerTimeline);
    vdn::test::place(movie, 1, outer, vdn::test::translatedBy(50, 50), "outer");
    swf::Matrix tripled;
    tripled.scaleX = tripled.scaleY = 3;
    tripled.translateX.value = 1;
    vdn::test::place(movie, 2, plain, tripled, "target");
    swf::Matrix nudged;
    nudged.translateX.value = 2;
    vdn::test::place(movie, 3, plain, nudged, "probe");
    vdn::test::doAction(movie, script.body());
    movie.showFrame();
    std::vector<std::string> lines;
    MoviePlayer player(vdn::test::finish(movie), std::make_unique<ScriptRunner>(),
                       [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Traces "xMin xMax yMin yMax" of what the call left on the stack.
A& traceBox(A& a)
{
    a.storeRegister(1).op(C::Pop);
    a.push({A::Register{1}, "xMin"}).op(C::GetMember);
    for (const char* side : {"xMax", "yMin", "yMax"})
        a.push({" "}).op(C::Add2).push({A::Register{1}, side}).op(C::GetMember).op(C::Add2);
    return a.op(C::Trace);
}

// path.method(argument), the argument pushed by `pushArgument`.
template <typename PushArgument>
A& measure(A& a, const char* path, const char* method, PushArgument pushArgument)
{
    pushArgument(a);
    a.push({1, path}).op(C::GetVariable).push({method}).op(C::CallMethod);
    return traceBox(a);
}

A& measureBare(A& a, const char* path, const char* method = "getBounds")
{
    a.push({0, path}).op(C::GetVariable).push({method}).op(C::CallMethod);
    return traceBox(a);
}

A& measureIn(A& a, const char* path, A::Item space, const char* method = "getBounds")
{
    return measure(a, path, method, [&](A& s) { s.push({space}); });
}

A& measureInObject(A& a, const char* path, const char* spacePath)
{
    return measure(a, path, "getBounds", [&](A& s) { s.push({spacePath}).op(C::GetVariable); });
}

A& traceMember(A& a, const char* path, const char* property)
{
    return a.push({path}).op(C::GetVariable).push({property}).op(C::GetMember).op(C::Trace);
}

TEST(ClipBoundsTest, AClipsBoxIsAsTightAsItsParts)
{
    A script;
    measureBare(script, "outer");
    measureBare(script, "outer", "getRect");
    traceMember(script, "outer", "_width");
    // The square turned back, in inner's own space, is a diamond's box...
    measureBare(script, "outer.inner");
    // ...but in outer it is upright again: the whole map reaches the square.
    traceMember(script, "outer.inner", "_width");
    traceMember(script, "outer.inner", "_height");
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"0 10 0 10", "0 10 0 10", "10", "0 14.15 -7.05 7.05", "10",
                                                        "10"}));
}

TEST(ClipBoundsTest, InAnotherSpaceTheOwnBoxIsTakenThere)
{
    A script;
    // inner's own box (a diamond's) turned by 45 degrees: the box round it.
    measureInObject(script, "outer.inner", "outer");
    measureInObject(script, "outer", "outer.inner");
    measureInObject(script, "outer", "_root");
    // The inverse of target's map keeps its offset (-1/3 twip) in whole
    // twips, so probe's left side, 2 twips in, lands on 2/3 of a twip: 1.
    measureInObject(script, "probe", "target");
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"-5 15 -5 15", "0 14.15 -7.05 7.05", "50 60 50 60",
                                                        "0.05 3.35 0 3.35"}));
}

// globalToLocal goes back from the stage as getBounds does: the inverse of
// target's map (300 %, 1 twip right) has its offset (-1/3 twip) on whole
// twips, so 2 twips in land on 2/3 of a twip, which rounds to 1.
TEST(ClipBoundsTest, TheWayBackFromTheStageHasItsOffsetInWholeTwips)
{
    A script;
    script.push({"point", "x", 0.1, "y", 0, 2}).op(C::InitObject).op(C::DefineLocal);
    script.push({"point"}).op(C::GetVariable).push({1, "target"}).op(C::GetVariable).push({"globalToLocal"})
        .op(C::CallMethod).op(C::Pop);
    script.push({"point"}).op(C::GetVariable).push({"x"}).op(C::GetMember).op(C::Trace);
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"0.05"}));
}

TEST(ClipBoundsTest, ASpaceGivenByNameIsAPathFromTheClip)
{
    A script;
    measureIn(script, "outer", "inner");
    measureIn(script, "outer", "inner", "getRect");
    measureIn(script, "outer", "/");
    measureIn(script, "outer", "_parent");
    measureIn(script, "outer", "/outer:inner");
    // Any value is read as its string: undefined names the child of that name.
    measureIn(script, "outer", A::Undefined{});
    measure(script, "outer", "getBounds", [](A& s) {
        s.push({"toString"}).defineFunction("", {}, A().push({"inner"}).op(C::Return)).push({1}).op(C::InitObject);
    });
    // A name that reaches nothing gives no box at all.
    for (A::Item nothing : {A::Item{""}, A::Item{"missing"}, A::Item{"inner.inner"}, A::Item{A::Null{}}})
        measureIn(script, "outer", nothing);
    measureIn(script, "outer.inner", A::Undefined{});
    const std::string inInner = "0 14.15 -7.05 7.05";
    const std::string none = "undefined undefined undefined undefined";
    EXPECT_EQ(run(8, script), (std::vector<std::string>{inInner, inInner, "50 60 50 60", "50 60 50 60", inInner,
                                                        "0 10 0 10", inInner, none, none, none, none, none}));
}

} // namespace
} // namespace vdn::avm1::test
