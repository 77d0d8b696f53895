// MovieClip.hitTest as scripts call it on a running stage: where its point
// is, which box it meets, what its shape flag sees, and when a morph
// shape's new ratio is measured.
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/swfwriter/FontWriter.h"
#include "tests/swfwriter/ShapeWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;

// Runs `frames` frames of the movie and returns what it traced.
std::vector<std::string> traced(std::shared_ptr<const swf::MovieDefinition> movie, int frames = 1)
{
    std::vector<std::string> lines;
    stage::Stage stage(std::move(movie), {.trace = [&lines](std::string_view line) { lines.emplace_back(line); }});
    for (int frame = 1; frame < frames; ++frame)
        stage.beat();
    return lines;
}

// trace(path.hitTest(arguments...)).
void traceHitTest(ActionAssembler& script, const char* path, std::initializer_list<ActionAssembler::Item> arguments)
{
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it)
        script.push({*it});
    script.push({static_cast<int>(arguments.size()), path}).op(ActionCode::GetVariable).push({"hitTest"})
        .op(ActionCode::CallMethod).op(ActionCode::Trace);
}

void setOn(ActionAssembler& script, const char* path, const char* property, ActionAssembler::Item value)
{
    script.push({path}).op(ActionCode::GetVariable).push({property, value}).op(ActionCode::SetMember);
}

// Clips "a" at (100, 100) and "b" at (105, 105), each a 10-pixel square,
// and "far" at (300, 300); `script` runs on the first frame.
std::shared_ptr<const swf::MovieDefinition> squaresMovie(const ActionAssembler& script)
{
    swfwriter::MovieWriter movie = test::newMovie(400, 400);
    test::defineRectangle(movie, 1, {0, 0, 0, 255}, 0, 0, 10, 10);
    swfwriter::TagWriter square;
    test::place(square, 1, 1);
    square.showFrame();
    test::defineSprite(movie, 2, square);
    test::place(movie, 1, 2, test::translatedBy(100, 100), "a");
    test::place(movie, 2, 2, test::translatedBy(105, 105), "b");
    test::place(movie, 3, 2, test::translatedBy(300, 300), "far");
    test::doAction(movie, script.body());
    movie.showFrame();
    return test::finish(movie);
}

TEST(ClipHitTest, APointOfTheMainTimelineMeetsTheClipsBoxOnTheStage)
{
    struct Case {
        const char* name;
        std::function<void(ActionAssembler&)> script;
        std::vector<std::string> expected;
    };
    const auto rotated = [](ActionAssembler& script) { setOn(script, "_root", "_rotation", 45); };
    const std::vector<Case> cases{
        {"inside and outside the box",
         [](ActionAssembler& s) {
             traceHitTest(s, "a", {105, 105});
             traceHitTest(s, "a", {112, 105});
         },
         {"true", "false"}},
        // Turned 45 degrees, the box round the square on the stage is wider
        // than the square: (112, 105) is outside the square, inside that box.
        {"the main timeline turned",
         [&](ActionAssembler& s) {
             rotated(s);
             traceHitTest(s, "a", {105, 105});
             traceHitTest(s, "a", {112, 105});
             traceHitTest(s, "a", {120, 105});
         },
         {"true", "true", "false"}},
        {"the shape flag meets the square itself",
         [&](ActionAssembler& s) {
             rotated(s);
             traceHitTest(s, "a", {105, 105, true});
             traceHitTest(s, "a", {112, 105, true});
         },
         {"true", "false"}},
        {"a clip's mask cuts what the shape flag meets",
         [](ActionAssembler& s) {
             s.push({"b", 1, "a"}).op(ActionCode::GetVariable).push({"setMask"}).op(ActionCode::CallMethod)
                 .op(ActionCode::Pop);
             traceHitTest(s, "a", {102, 102, true});
             traceHitTest(s, "a", {108, 108, true});
             traceHitTest(s, "a", {102, 102});
         },
         {"false", "true", "true"}},
        {"two clips by their boxes, the target by object or path",
         [](ActionAssembler& s) {
             s.push({"b"}).op(ActionCode::GetVariable);
             s.push({1, "a"}).op(ActionCode::GetVariable).push({"hitTest"}).op(ActionCode::CallMethod)
                 .op(ActionCode::Trace);
             traceHitTest(s, "a", {"../b"});
             traceHitTest(s, "a", {"_root.far"});
             traceHitTest(s, "a", {"/"});
             traceHitTest(s, "a", {""});
         },
         {"true", "true", "false", "true", "false"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        row.script(script);
        EXPECT_EQ(traced(squaresMovie(script)), row.expected);
    }
}

TEST(ClipHitTest, TheShapeFlagMeetsAStaticTextsGlyphsUnlessItIsAdvancedText)
{
    // A font whose glyph 0 is the square of half the EM above the
    // baseline, glyph 1 nothing; a 20-pixel text in clip "t" at (100, 100)
    // sets glyphs 0, 1, 0 a pen's 20 pixels apart on a baseline 15 pixels
    // down: squares over x 0 to 10 and 40 to 50, y 5 to 15, in a box 60
    // by 20.
    swf::Font font;
    font.id = 1;
    font.version = 1;
    font.glyphs = {swfwriter::polygon({test::pixelPoint(0, 0), test::pixelPoint(25.6, 0), test::pixelPoint(25.6, -25.6),
                                       test::pixelPoint(0, -25.6)},
                                      1, 0),
                   {}};
    swf::Text text{2, 1, swfwriter::pixelRect(60, 20), swf::Matrix{}};
    text.records = {{1, swf::Rgba{0, 0, 0, 255}, swf::Twips{0}, swf::Twips{300}, swf::Twips{400},
                     {{0, {400}}, {1, {400}}, {0, {400}}}}};
    ActionAssembler script;
    for (const auto& [x, flag] : std::vector<std::pair<int, bool>>{{105, true}, {125, true}, {145, true}, {125, false}})
        traceHitTest(script, "t", {x, 110, flag});
    const auto run = [&](bool advanced) {
        swfwriter::MovieWriter movie = test::newMovie(400, 400);
        movie.tag(swf::TagCode::DefineFont, swfwriter::defineFontBody(font));
        movie.tag(swf::TagCode::DefineText, swfwriter::defineTextBody(text));
        if (advanced)
            movie.tag(swf::TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(2, {1, 1, 0, 0}));
        swfwriter::TagWriter clip;
        test::place(clip, 1, 2);
        clip.showFrame();
        test::defineSprite(movie, 3, clip);
        test::place(movie, 1, 3, test::translatedBy(100, 100), "t");
        test::doAction(movie, script.body());
        movie.showFrame();
        return traced(test::finish(movie));
    };
    EXPECT_EQ(run(false), (std::vector<std::string>{"true", "false", "true", "true"}));
    EXPECT_EQ(run(true), (std::vector<std::string>{"true", "true", "true", "true"}));
}

TEST(ClipHitTest, AMorphsNewRatioIsMeasuredOnceItHasBeenShown)
{
    // A morph from a 20-pixel square to a 100-pixel one, in clip "m" that
    // stops on its first frame (ratio 0) and morphs fully on its second.
    swf::MorphShape morph;
    morph.id = 1;
    morph.startBounds = swfwriter::pixelRect(20, 20);
    morph.endBounds = swfwriter::pixelRect(100, 100);
    morph.fills = {{swf::SolidFill{{255, 0, 0, 255}}, swf::SolidFill{{0, 0, 255, 255}}}};
    morph.startEdges = swfwriter::polygon(
        {test::pixelPoint(0, 0), test::pixelPoint(20, 0), test::pixelPoint(20, 20), test::pixelPoint(0, 20)}, 1, 0);
    morph.endEdges = swfwriter::polygon(
        {test::pixelPoint(0, 0), test::pixelPoint(100, 0), test::pixelPoint(100, 100), test::pixelPoint(0, 100)}, 0,
        0);
    swfwriter::MovieWriter movie = test::newMovie(400, 400);
    movie.tag(swf::TagCode::DefineMorphShape, swfwriter::defineMorphShapeBody(morph));
    swfwriter::TagWriter clip;
    swf::PlaceObject place;
    place.version = 2;
    place.depth = 1;
    place.characterId = 1;
    place.ratio = 0;
    clip.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(place, 6));
    test::doAction(clip, ActionAssembler().op(ActionCode::Stop).body());
    clip.showFrame();
    swf::PlaceObject grow;
    grow.version = 2;
    grow.depth = 1;
    grow.isMove = true;
    grow.ratio = 65535;
    clip.tag(swf::TagCode::PlaceObject2, swfwriter::placeObjectBody(grow, 6));
    clip.showFrame();
    test::defineSprite(movie, 2, clip);
    test::place(movie, 1, 2, {}, "m");
    // trace(m.getBounds(m).xMax + " " + m.hitTest(50, 50, true)).
    const auto measure = [](ActionAssembler& script) {
        script.push({"m"}).op(ActionCode::GetVariable).push({1, "m"}).op(ActionCode::GetVariable)
            .push({"getBounds"}).op(ActionCode::CallMethod)
            .push({"xMax"}).op(ActionCode::GetMember).push({" "}).op(ActionCode::Add2);
        script.push({true, 50, 50, 3, "m"}).op(ActionCode::GetVariable).push({"hitTest"})
            .op(ActionCode::CallMethod).op(ActionCode::Add2).op(ActionCode::Trace);
    };
    ActionAssembler first;
    measure(first);
    first.push({2, 1, "m"}).op(ActionCode::GetVariable).push({"gotoAndStop"}).op(ActionCode::CallMethod)
        .op(ActionCode::Pop);
    measure(first);
    test::doAction(movie, first.body());
    movie.showFrame();
    ActionAssembler second;
    measure(second);
    second.op(ActionCode::Stop);
    test::doAction(movie, second.body());
    movie.showFrame();
    EXPECT_EQ(traced(test::finish(movie), 2), (std::vector<std::string>{"20 false", "20 false", "100 true"}));
}

// A line is met where the stage shows it, and the player shows none
// thinner than a pixel: a hairline, or a thin line scaled down, still
// covers half a pixel on each side of its path; a hairline scaled up does
// not grow.
TEST(ClipHitTest, TheShapeFlagMeetsLinesNoThinnerThanAPixelOfTheStage)
{
    swfwriter::MovieWriter movie = test::newMovie(400, 400, 8);
    const auto defineLine = [&](std::uint16_t id, std::int32_t width) {
        swf::Shape shape;
        shape.id = id;
        shape.version = 3;
        shape.bounds = {{-200}, {200}, {-200}, {2200}};
        swf::LineStyle line;
        line.width = swf::Twips{width};
        line.fill = swf::SolidFill{{0, 0, 0, 255}};
        shape.styles.lines.push_back(line);
        shape.records = swfwriter::polygon({test::pixelPoint(0, 0), test::pixelPoint(0, 100)}, 0, 1);
        movie.tag(swf::TagCode::DefineShape3, swfwriter::defineShapeBody(shape));
        swfwriter::TagWriter timeline;
        test::place(timeline, 1, id);
        timeline.showFrame();
        test::defineSprite(movie, std::uint16_t(id + 10), timeline);
    };
    defineLine(1, 0);
    defineLine(2, 20);
    const auto scaled = [](double scale, double x) {
        swf::Matrix matrix = test::translatedBy(x, 100);
        matrix.scaleX = matrix.scaleY = scale;
        return matrix;
    };
    test::place(movie, 1, 11, scaled(1, 200), "plain");
    test::place(movie, 2, 11, scaled(8, 100), "big");
    test::place(movie, 3, 12, scaled(0.1, 300), "small");
    ActionAssembler script;
    for (const auto& [path, x, y] : std::vector<std::tuple<const char*, double, double>>{
             {"plain", 200.4, 140}, {"plain", 201, 140},
             {"big", 100.4, 140}, {"big", 103, 140},
             {"small", 300.4, 105}, {"small", 301, 105}})
        traceHitTest(script, path, {x, y, true});
    test::doAction(movie, script.body());
    movie.showFrame();
    EXPECT_EQ(traced(test::finish(movie)),
              (std::vector<std::string>{"true", "false", "true", "false", "true", "false"}));
}

} // namespace
} // namespace vdn
