// MovieClip.transform and MovieClip.filters on a clip of a running movie.
#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/swfwriter/ControlTagWriter.h"
#include "tests/swfwriter/MovieWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vdn::avm1::test {
namespace {

using A = ActionAssembler;
using C = ActionCode;

// An empty sprite placed as "clip", with the 9-slice grid given, then the script.
std::vector<std::string> runOnClip(const A& script, std::optional<swf::Rect> scalingGrid = std::nullopt)
{
    swfwriter::TagWriter sprite;
    sprite.showFrame();
    swfwriter::MovieWriter movie(8);
    movie.tag(swf::TagCode::DefineSprite, swfwriter::defineSpriteBody(1, sprite));
    if (scalingGrid)
        movie.tag(swf::TagCode::DefineScalingGrid, swfwriter::scalingGridBody(1, *scalingGrid));
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 1;
    place.name = "clip";
    movie.tag(swfwriter::placeObjectCode(2), swfwriter::placeObjectBody(place, 8));
    movie.tag(swf::TagCode::DoAction, script.bytes());
    movie.showFrame();
    std::vector<std::string> lines;
    stage::Stage stage(swf::parseMovie(movie.finish(swf::Compression::None)),
                       {.trace = [&](std::string_view line) { lines.emplace_back(line); }});
    return lines;
}

// Pushes clip.transform.
A& clipTransform(A& a)
{
    return a.push({"clip"}).op(C::GetVariable).push({"transform"}).op(C::GetMember);
}

TEST(ClipTransformTest, TheMatrixAndColoursGoBothWaysThroughTransform)
{
    A a;
    // m = clip.transform.matrix; trace(m)
    a.push({"m"});
    clipTransform(a).push({"matrix"}).op(C::GetMember).op(C::DefineLocal);
    a.push({"m"}).op(C::GetVariable).op(C::Trace);
    // m.tx = 15; m.a = 2; clip.transform.matrix = m
    a.push({"m"}).op(C::GetVariable).push({"tx", 15}).op(C::SetMember);
    a.push({"m"}).op(C::GetVariable).push({"a", 2}).op(C::SetMember);
    clipTransform(a).push({"matrix", "m"}).op(C::GetVariable).op(C::SetMember);
    a.push({"clip"}).op(C::GetVariable).push({"_x"}).op(C::GetMember).op(C::Trace);
    a.push({"clip"}).op(C::GetVariable).push({"_xscale"}).op(C::GetMember).op(C::Trace);
    // c = clip.transform.colorTransform; c.redOffset = 50; back again
    a.push({"c"});
    clipTransform(a).push({"colorTransform"}).op(C::GetMember).op(C::DefineLocal);
    a.push({"c"}).op(C::GetVariable).push({"redOffset", 50}).op(C::SetMember);
    clipTransform(a).push({"colorTransform", "c"}).op(C::GetVariable).op(C::SetMember);
    clipTransform(a).push({"colorTransform"}).op(C::GetMember).push({"redOffset"}).op(C::GetMember).op(C::Trace);
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("(a=1, b=0, c=0, d=1, tx=0, ty=0)", "15", "200", "50"));
}

TEST(ClipTransformTest, FiltersAreCopiedInAndOut)
{
    A a;
    // clip.filters = [new flash.filters.BlurFilter(10)]
    a.push({"clip"}).op(C::GetVariable).push({"filters"});
    a.push({10, 1, "flash"}).op(C::GetVariable).push({"filters"}).op(C::GetMember).push({"BlurFilter"});
    a.op(C::NewMethod).push({1}).op(C::InitArray).op(C::SetMember);
    a.push({"clip"}).op(C::GetVariable).push({"filters"}).op(C::GetMember).push({0}).op(C::GetMember);
    a.push({"blurX"}).op(C::GetMember).op(C::Trace);
    // clip.filters == clip.filters: a new list each time
    a.push({"clip"}).op(C::GetVariable).push({"filters"}).op(C::GetMember);
    a.push({"clip"}).op(C::GetVariable).push({"filters"}).op(C::GetMember).op(C::Equals2).op(C::Trace);
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("10", "false"));
}

// A displacement map goes into the clip's list with its settings, and
// comes out a new filter over the same bitmap.
TEST(ClipTransformTest, ADisplacementMapFilterGoesIntoTheListWithItsBitmap)
{
    A a;
    const auto flashClass = [&](const char* package, const char* name) {
        a.push({"flash"}).op(C::GetVariable).push({package}).op(C::GetMember).push({name});
    };
    // map = new flash.display.BitmapData(3, 2, true, 0xFF804020)
    a.push({"map", double(0xFF804020), true, 2, 3, 4});
    flashClass("display", "BitmapData");
    a.op(C::NewMethod).op(C::DefineLocal);
    // clip.filters = [new DisplacementMapFilter(map, new Point(1, 2), 1, 4, 10, -20, "clamp", 0xFF0000, 0.2)]
    a.push({"clip"}).op(C::GetVariable).push({"filters"});
    a.push({0.2, 0xFF0000, "clamp", -20, 10, 4, 1});
    a.push({2, 1, 2});
    flashClass("geom", "Point");
    a.op(C::NewMethod);
    a.push({"map"}).op(C::GetVariable).push({9});
    flashClass("filters", "DisplacementMapFilter");
    a.op(C::NewMethod).push({1}).op(C::InitArray).op(C::SetMember);
    // f = clip.filters[0]; trace each setting
    a.push({"f", "clip"}).op(C::GetVariable).push({"filters"}).op(C::GetMember).push({0}).op(C::GetMember);
    a.op(C::DefineLocal);
    for (const char* name : {"mapPoint", "componentX", "componentY", "scaleX", "scaleY", "mode", "color", "alpha"})
        a.push({"f"}).op(C::GetVariable).push({name}).op(C::GetMember).op(C::Trace);
    // map.setPixel32(0, 0, 0xFF010203); trace(f.mapBitmap.getPixel32(0, 0) == map.getPixel32(0, 0))
    a.push({double(0xFF010203), 0, 0, 3, "map"}).op(C::GetVariable).push({"setPixel32"}).op(C::CallMethod).op(C::Pop);
    a.push({0, 0, 2, "f"}).op(C::GetVariable).push({"mapBitmap"}).op(C::GetMember).push({"getPixel32"});
    a.op(C::CallMethod);
    a.push({0, 0, 2, "map"}).op(C::GetVariable).push({"getPixel32"}).op(C::CallMethod);
    a.op(C::StrictEquals).op(C::Trace);
    a.push({"f"}).op(C::GetVariable).push({"mapBitmap"}).op(C::GetMember).push({"map"}).op(C::GetVariable);
    a.op(C::StrictEquals).op(C::Trace);
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("(x=1, y=2)", "1", "4", "10", "-20", "clamp", "16711680",
                                                     "0.2", "true", "false"));
}

// BitmapData.applyFilter takes the displacement map as well: a map of red
// 255 and scaleX 4 takes each pixel from one to its right.
TEST(ClipTransformTest, BitmapDataApplyFilterTakesADisplacementMap)
{
    A a;
    const auto flashClass = [&](const char* package, const char* name) {
        a.push({"flash"}).op(C::GetVariable).push({package}).op(C::GetMember).push({name});
    };
    const auto newBitmap = [&](const char* name, double fill) {
        a.push({name, fill, false, 1, 3, 4});
        flashClass("display", "BitmapData");
        a.op(C::NewMethod).op(C::DefineLocal);
    };
    newBitmap("source", 0xFF000000);
    a.push({double(0xFF0000FF), 0, 2, 3, "source"}).op(C::GetVariable).push({"setPixel32"});
    a.op(C::CallMethod).op(C::Pop);
    newBitmap("map", 0xFFFF0000);
    newBitmap("target", 0xFFFFFFFF);
    // target.applyFilter(source, source.rectangle, new Point(0, 0),
    //     new DisplacementMapFilter(map, new Point(0, 0), 1, 1, 4, 0, "clamp"))
    a.push({"clamp", 0, 4, 1, 1});
    a.push({0, 0, 2});
    flashClass("geom", "Point");
    a.op(C::NewMethod);
    a.push({"map"}).op(C::GetVariable).push({7});
    flashClass("filters", "DisplacementMapFilter");
    a.op(C::NewMethod);
    a.push({0, 0, 2});
    flashClass("geom", "Point");
    a.op(C::NewMethod);
    a.push({"source"}).op(C::GetVariable).push({"rectangle"}).op(C::GetMember);
    a.push({"source"}).op(C::GetVariable).push({4, "target"}).op(C::GetVariable).push({"applyFilter"});
    a.op(C::CallMethod).op(C::Trace);
    for (int x = 0; x < 3; ++x)
        a.push({0, x, 2, "target"}).op(C::GetVariable).push({"getPixel"}).op(C::CallMethod).op(C::Trace);
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("0", "0", "255", "255"));
}

TEST(ClipTransformTest, DrawingPropertiesKeepWhatScriptsSetAndClearOnNull)
{
    A a;
    const auto member = [&](const char* name) { a.push({"clip"}).op(C::GetVariable).push({name}); };
    const auto traceMember = [&](const char* name) { member(name); a.op(C::GetMember).op(C::Trace); };
    traceMember("opaqueBackground");
    // clip.opaqueBackground = 0x1000FF00: the colour keeps its low 24 bits
    member("opaqueBackground");
    a.push({double(0x1000FF00)}).op(C::SetMember);
    traceMember("opaqueBackground");
    member("opaqueBackground");
    a.push({A::Null{}}).op(C::SetMember);
    traceMember("opaqueBackground");
    // clip.cacheAsBitmap = 1
    member("cacheAsBitmap");
    a.push({1}).op(C::SetMember);
    traceMember("cacheAsBitmap");
    // clip.scrollRect = new flash.geom.Rectangle(1, 2, 30, 40); then undefined
    member("scrollRect");
    a.push({40, 30, 2, 1, 4, "flash"}).op(C::GetVariable).push({"geom"}).op(C::GetMember).push({"Rectangle"});
    a.op(C::NewMethod).op(C::SetMember);
    traceMember("scrollRect");
    member("scrollRect");
    a.push({A::Undefined{}}).op(C::SetMember);
    traceMember("scrollRect");
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("undefined", "65280", "undefined", "true",
                                                     "(x=1, y=2, w=30, h=40)", "undefined"));
}

// scale9Grid starts as the sprite's DefineScalingGrid, in pixels; a script
// sets a copy of a rectangle and takes any grid away with anything else.
TEST(ClipTransformTest, Scale9GridStartsAsTheSpritesGridAndKeepsWhatScriptsSet)
{
    A a;
    const auto member = [&] { a.push({"clip"}).op(C::GetVariable).push({"scale9Grid"}); };
    const auto trace = [&] { member(); a.op(C::GetMember).op(C::Trace); };
    trace();
    // r = new flash.geom.Rectangle(5, 6, 70, 80); clip.scale9Grid = r; r.x = 50
    a.push({"r"});
    a.push({80, 70, 6, 5, 4, "flash"}).op(C::GetVariable).push({"geom"}).op(C::GetMember).push({"Rectangle"});
    a.op(C::NewMethod).op(C::DefineLocal);
    member();
    a.push({"r"}).op(C::GetVariable).op(C::SetMember);
    a.push({"r"}).op(C::GetVariable).push({"x", 50}).op(C::SetMember);
    trace();
    member();
    a.push({A::Null{}}).op(C::SetMember);
    trace();
    const swf::Rect grid{{200}, {1000}, {300}, {700}};
    EXPECT_THAT(runOnClip(a, grid),
                ::testing::ElementsAre("(x=10, y=15, w=40, h=20)", "(x=5, y=6, w=70, h=80)", "undefined"));
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("undefined", "(x=5, y=6, w=70, h=80)", "undefined"));
}

// localToGlobal and globalToLocal take a point through every matrix between
// the clip and the stage, the main timeline's own among them, in place;
// a point whose x or y is no number is left as it is.
TEST(ClipTransformTest, PointsGoBetweenAClipAndTheStageThroughEveryMatrix)
{
    A a;
    const auto setMember = [&](const char* object, const char* name, A::Item value) {
        a.push({object}).op(C::GetVariable).push({name, value}).op(C::SetMember);
    };
    const auto newPoint = [&](const char* name, A::Item x, A::Item y) {
        a.push({name, "x", x, "y", y, 2}).op(C::InitObject).op(C::DefineLocal);
    };
    const auto map = [&](const char* clip, const char* method, const char* point) {
        a.push({point}).op(C::GetVariable).push({1, clip}).op(C::GetVariable).push({method});
        a.op(C::CallMethod).op(C::Pop);
        for (const char* axis : {"x", "y"})
            a.push({point}).op(C::GetVariable).push({axis}).op(C::GetMember).op(C::Trace);
    };
    setMember("clip", "_x", 100);
    setMember("clip", "_y", 50);
    setMember("clip", "_xscale", 200);
    newPoint("p", 10.5, 10);
    map("clip", "localToGlobal", "p");
    map("clip", "globalToLocal", "p");
    // inner = clip.createEmptyMovieClip("inner", 1), turned a quarter
    a.push({"inner", 1, "inner", 2, "clip"}).op(C::GetVariable).push({"createEmptyMovieClip"});
    a.op(C::CallMethod).op(C::DefineLocal);
    setMember("inner", "_rotation", 90);
    newPoint("q", 10, 0);
    map("inner", "localToGlobal", "q");
    setMember("_root", "_x", 5);
    newPoint("origin", 0, 0);
    map("clip", "localToGlobal", "origin");
    newPoint("text", "10", 10);
    map("clip", "localToGlobal", "text");
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("121", "60", "10.5", "10", "100", "60", "105", "50", "10", "10"));
}

// blendMode reads back as a name; a script sets it by an exact name, by a
// number's low byte, or to normal with null or undefined; anything else
// leaves the mode it had.
TEST(ClipTransformTest, BlendModeIsSetByNameOrNumberAndReadAsAName)
{
    struct Row {
        A::Item value;
        const char* readBack;
    };
    const Row rows[] = {
        {"layer", "layer"},      {"hardlight", "hardlight"}, {A::Null{}, "normal"}, {A::Undefined{}, "normal"},
        {3, "multiply"},         {259, "multiply"},          {14.9, "hardlight"},    {1, "normal"},
        {0, "invert"},           {15, "invert"},             {-1, "invert"},         {true, "invert"},
        {"Layer", "invert"},     {"3", "invert"},            {"", "invert"},
    };
    for (const Row& row : rows) {
        A a;
        // clip.blendMode = "invert"; clip.blendMode = value; trace(clip.blendMode)
        a.push({"clip"}).op(C::GetVariable).push({"blendMode", "invert"}).op(C::SetMember);
        a.push({"clip"}).op(C::GetVariable).push({"blendMode"}).push({row.value}).op(C::SetMember);
        a.push({"clip"}).op(C::GetVariable).push({"blendMode"}).op(C::GetMember).op(C::Trace);
        EXPECT_THAT(runOnClip(a), ::testing::ElementsAre(row.readBack)) << row.readBack;
    }
}

// A Color or Sound made with a path reads it anew on each call, from the
// timeline of the code calling: the same object names root.inner from the
// root and clip.inner from inside tellTarget("clip"). An empty path names
// nothing.
TEST(ClipTransformTest, BuiltInTargetPathsAreReadFromTheCallingTimeline)
{
    A a;
    const auto call = [&](std::uint8_t reg, const char* method, std::initializer_list<A::Item> args) {
        for (const A::Item& item : args)
            a.push({item});
        a.push({static_cast<int>(args.size()), A::Register{reg}, method}).op(C::CallMethod);
    };
    // clip.createEmptyMovieClip("inner", 1); r1 = new Color("inner"); r2 = new Sound("inner")
    a.push({1, "inner", 2, "clip"}).op(C::GetVariable).push({"createEmptyMovieClip"}).op(C::CallMethod).op(C::Pop);
    a.push({"inner", 1, "Color"}).op(C::NewObject).storeRegister(1).op(C::Pop);
    a.push({"inner", 1, "Sound"}).op(C::NewObject).storeRegister(2).op(C::Pop);
    call(1, "getRGB", {});
    a.op(C::Trace);
    call(2, "getVolume", {});
    a.op(C::Trace);
    a.push({"clip"}).op(C::SetTarget2);
    call(1, "setRGB", {0xFF00});
    a.op(C::Pop);
    call(2, "setVolume", {30});
    a.op(C::Pop);
    call(1, "getRGB", {});
    a.op(C::Trace);
    call(2, "getVolume", {});
    a.op(C::Trace);
    a.push({""}).op(C::SetTarget2);
    call(1, "getRGB", {});
    a.op(C::Trace);
    // new Color("").getRGB()
    a.push({"", 1, "Color"}).op(C::NewObject).storeRegister(3).op(C::Pop);
    call(3, "getRGB", {});
    a.op(C::Trace);
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("undefined", "undefined", "65280", "30", "undefined",
                                                     "undefined"));
}

// Color.setTransform reads the parts its object owns, undefined ones too, a
// part that is no finite number as 0; each part keeps 16 bits and wraps.
TEST(ClipTransformTest, ColorPartsAreOwnedNumbersKeptIn16Bits)
{
    struct Row {
        const char* part;
        A::Item value;
        const char* readBack;
    };
    const Row rows[] = {
        {"ra", "NaN", "0"},
        {"ga", A::Undefined{}, "0"},
        {"ba", "0x64", "100"},
        {"rb", true, "1"},
        {"gb", "Infinity", "0"},
        {"aa", 1, "0.78125"},            // 2.56 levels, cut to 2
        {"ra", 12800, "-12800"},         // 32768 / 256 wraps
        {"ga", -99999, "2401.171875"},
        {"rb", 65546, "10"},
        {"gb", -32832, "32704"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        A a;
        // c = new Color(clip); c.setTransform({ra: -50} then the part); trace(c.getTransform()[part])
        a.push({"c", "clip"}).op(C::GetVariable).push({1, "Color"}).op(C::NewObject).op(C::DefineLocal);
        a.push({"o", 0}).op(C::InitObject).op(C::DefineLocal);
        a.push({"o"}).op(C::GetVariable).push({row.part, -50}).op(C::SetMember);
        a.push({"o"}).op(C::GetVariable).push({row.part}).push({row.value}).op(C::SetMember);
        a.push({"o"}).op(C::GetVariable).push({1, "c"}).op(C::GetVariable).push({"setTransform"}).op(C::CallMethod);
        a.op(C::Pop);
        a.push({0, "c"}).op(C::GetVariable).push({"getTransform"}).op(C::CallMethod).push({row.part});
        a.op(C::GetMember).op(C::Trace);
        EXPECT_THAT(runOnClip(a), ::testing::ElementsAre(row.readBack));
    }
    // A part only the prototype has is not taken; getRGB ors the offsets as
    // they are, negative ones spilling into the higher parts.
    A a;
    a.push({"c", "clip"}).op(C::GetVariable).push({1, "Color"}).op(C::NewObject).op(C::DefineLocal);
    a.push({"Object"}).op(C::GetVariable).push({"prototype"}).op(C::GetMember).push({"ab", -66}).op(C::SetMember);
    a.push({"o", 0}).op(C::InitObject).op(C::DefineLocal);
    a.push({"o"}).op(C::GetVariable).push({"rb", -50}).op(C::SetMember);
    a.push({"o"}).op(C::GetVariable).push({"gb", -25}).op(C::SetMember);
    a.push({"o"}).op(C::GetVariable).push({"bb", 25}).op(C::SetMember);
    a.push({"o"}).op(C::GetVariable).push({1, "c"}).op(C::GetVariable).push({"setTransform"}).op(C::CallMethod);
    a.op(C::Pop);
    a.push({0, "c"}).op(C::GetVariable).push({"getTransform"}).op(C::CallMethod).push({"ab"}).op(C::GetMember);
    a.op(C::Trace);
    a.push({0, "c"}).op(C::GetVariable).push({"getRGB"}).op(C::CallMethod).op(C::Trace);
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("0", "-6375"));
}

// for..in over a clip visits its own properties, then its named children,
// the highest depth first.
TEST(ClipTransformTest, ForInOverAClipVisitsItsNamedChildren)
{
    A a;
    for (const auto& [name, depth] : {std::pair{"low", 1}, std::pair{"high", 2}}) {
        a.push({depth, name, 2, "clip"}).op(C::GetVariable).push({"createEmptyMovieClip"}).op(C::CallMethod);
        a.op(C::Pop);
    }
    a.push({"clip"}).op(C::GetVariable).push({"foo", 1}).op(C::SetMember);
    a.push({"clip"}).op(C::GetVariable).op(C::Enumerate2);
    a.label("next").storeRegister(0).push({A::Null{}}).op(C::Equals2).ifTrue("done");
    a.push({A::Register{0}}).op(C::Trace).jump("next");
    a.label("done");
    EXPECT_THAT(runOnClip(a), ::testing::ElementsAre("foo", "high", "low"));
}

} // namespace
} // namespace vdn::avm1::test
