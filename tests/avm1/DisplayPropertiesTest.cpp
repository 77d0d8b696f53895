// The display properties of a clip, a button and a text field, written and
// read back by a script: one set of rules for every kind, and the few
// places where a kind does something of its own.
#include "engine/avm1/ScriptRunner.h"
#include "engine/core/MoviePlayer.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace vdn::avm1::test {
namespace {

using A = ActionAssembler;
using C = ActionCode;

constexpr std::array<const char*, 3> kinds{"clip", "button", "field"};
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A 10x10 square as a clip and as a button; a 100x20 text field whose box
// starts 2 pixels left of and above its origin, as authored fields do.
// Each at (20, 30), named after its kind; then the script.
std::vector<std::string> run(int version, const A& script)
{
    constexpr std::uint16_t square = 1, sprite = 2, button = 3, field = 4;
    swfwriter::MovieWriter movie(version, swfwriter::pixelRect(100, 100));
    vdn::test::defineRectangle(movie, square, {0, 0, 255, 255}, 0, 0, 10, 10);
    swfwriter::TagWriter timeline;
    vdn::test::place(timeline, 1, square);
    timeline.showFrame();
    vdn::test::defineSprite(movie, sprite, timeline);
    swf::Button definition;
    definition.id = button;
    definition.version = 2;
    swf::ButtonRecord record;
    record.states = swf::ButtonState::Up | swf::ButtonState::Over | swf::ButtonState::Down | swf::ButtonState::HitTest;
    record.characterId = square;
    record.depth = 1;
    definition.records = {record};
    movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(definition));
    swf::EditText edit;
    edit.id = field;
    edit.bounds = {{-40}, {1960}, {-40}, {360}};
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
    vdn::test::place(movie, 1, sprite, vdn::test::translatedBy(20, 30), "clip");
    vdn::test::place(movie, 2, button, vdn::test::translatedBy(20, 30), "button");
    vdn::test::place(movie, 3, field, vdn::test::translatedBy(22, 32), "field");
    vdn::test::doAction(movie, script.body());
    movie.showFrame();
    std::vector<std::string> lines;
    MoviePlayer player(vdn::test::finish(movie), std::make_unique<ScriptRunner>(),
                       [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

A& setMember(A& a, const char* object, const char* property, A::Item value)
{
    return a.push({object}).op(C::GetVariable).push({property, value}).op(C::SetMember);
}

A& traceMember(A& a, const char* object, const char* property)
{
    return a.push({object}).op(C::GetVariable).push({property}).op(C::GetMember).op(C::Trace);
}

// What each kind reads: the clip's, the button's, the field's.
using PerKind = std::array<std::string, 3>;
PerKind all(const char* value)
{
    return {value, value, value};
}

struct Write {
    const char* property;
    A::Item first;  // written before, so that a value left alone shows
    A::Item value;
    PerKind reads;
};

// For every kind: the property set to `first`, then to `value`, read back.
void expectWrites(int version, const std::vector<Write>& rows)
{
    for (const Write& row : rows) {
        A script;
        for (const char* kind : kinds) {
            setMember(script, kind, row.property, row.first);
            setMember(script, kind, row.property, row.value);
            traceMember(script, kind, row.property);
        }
        const std::vector<std::string> lines = run(version, script);
        for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
            SCOPED_TRACE(std::string(kinds[kind]) + "." + row.property + " (row " + std::to_string(&row - rows.data())
                         + ", SWF " + std::to_string(version) + ")");
            ASSERT_EQ(lines.size(), kinds.size());
            EXPECT_EQ(lines[kind], row.reads[kind]);
        }
    }
}

TEST(DisplayPropertiesTest, PositionsAreWholeTwipsAndOutOfRangeIsTheLowest)
{
    expectWrites(8, {
        {"_x", 1, 12.33, all("12.35")},
        {"_x", 1, -5, all("-5")},
        {"_x", 1, "10", all("10")},
        {"_x", 1, infinity, all("-107374182.4")},
        {"_x", 1, -infinity, all("-107374182.4")},
        {"_x", 1, 1e300, all("-107374182.4")},
        // The field's box starts 2 pixels before its origin: its matrix
        // runs out of twips 2 pixels earlier.
        {"_x", 1, 107374182, {"107374182", "107374182", "107374180.35"}},
        {"_x", 1, nan, all("1")},
        {"_x", 1, "abc", all("1")},
        {"_x", 1, A::Undefined{}, all("1")},
        {"_y", 1, infinity, all("-107374182.4")},
        {"_y", 1, 0.024, all("0")},
        {"_y", 1, true, all("1")},
    });
}

// Before SWF 7 ToNumber makes undefined and null 0; a display property
// still takes them as NaN and stays as it was.
TEST(DisplayPropertiesTest, UndefinedAndNullLeaveAPropertyInEveryVersion)
{
    for (int version : {5, 6, 8}) {
        expectWrites(version, {
            {"_x", 1, A::Undefined{}, all("1")},
            {"_y", 1, A::Null{}, all("1")},
            {"_xscale", 50, A::Undefined{}, all("50")},
            {"_alpha", 50, A::Null{}, all("50")},
            {"_visible", false, A::Undefined{}, all("false")},
            {"_soundbuftime", 3, A::Null{}, all("3")},
        });
    }
}

TEST(DisplayPropertiesTest, ScalesAndRotationReadBackAsSet)
{
    expectWrites(8, {
        {"_xscale", 100, 50, all("50")},
        {"_xscale", 100, -30.3, all("-30.3")},
        {"_xscale", 100, nan, all("100")},
        {"_xscale", 100, infinity, all("Infinity")},
        {"_yscale", 100, 250, all("250")},
        {"_yscale", 100, -infinity, all("-Infinity")},
        {"_rotation", 0, 45, all("45")},
        {"_rotation", 0, 370, all("10")},
        {"_rotation", 0, -190, all("170")},
        {"_rotation", 0, -98, all("-98")},
        {"_rotation", 5, "x", all("5")},
        {"_rotation", 5, infinity, all("NaN")},
    });
}

// What the matrix cannot hold reads back as set, and the object keeps its
// size; a finite write afterwards builds on what the matrix has.
TEST(DisplayPropertiesTest, AnInfiniteScaleOrTurnLeavesTheMatrix)
{
    A script;
    for (const char* kind : kinds) {
        setMember(script, kind, "_xscale", infinity);
        setMember(script, kind, "_rotation", -infinity);
        traceMember(script, kind, "_width");
        setMember(script, kind, "_rotation", 90);
        traceMember(script, kind, "_height");
    }
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"10", "10", "10", "10", "100", "100"}));
}

TEST(DisplayPropertiesTest, AlphaVisibleAndName)
{
    expectWrites(8, {
        {"_alpha", 100, 50, all("50")},
        {"_alpha", 100, 1.5, all("1.171875")},
        {"_alpha", 100, -5, all("-4.6875")},
        {"_alpha", 100, "10", all("9.765625")},
        // 2560000 keeps its low 16 bits, 4096.
        {"_alpha", 100, 1e6, all("1600")},
        {"_alpha", 100, 12800, all("-12800")},
        {"_alpha", 100, infinity, all("0")},
        {"_alpha", 100, -infinity, all("0")},
        {"_alpha", 100, nan, all("100")},
        {"_visible", true, 0, all("false")},
        {"_visible", false, 2, all("true")},
        {"_visible", false, -infinity, all("true")},
        {"_visible", false, "1", all("true")},
        {"_visible", true, "0", all("false")},
        // A string that is not a number is NaN, whatever it says.
        {"_visible", false, "true", all("false")},
        {"_visible", true, "", all("true")},
        {"_visible", false, nan, all("false")},
    });
}

// A new name finds the object, and the old one no longer does.
TEST(DisplayPropertiesTest, ANameWrittenRenamesTheObject)
{
    A script;
    for (const char* kind : kinds) {
        const std::string renamed = std::string("new_") + kind;
        setMember(script, kind, "_name", renamed);
        traceMember(script, renamed.c_str(), "_name");
        traceMember(script, renamed.c_str(), "_target");
        script.push({kind}).op(C::GetVariable).op(C::Trace);
    }
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"new_clip", "/new_clip", "undefined", "new_button",
                                                        "/new_button", "undefined", "new_field", "/new_field",
                                                        "undefined"}));
}

// A clip and a button scale to a size; a field's box takes it.
TEST(DisplayPropertiesTest, SizesScaleClipsAndButtonsAndResizeFields)
{
    expectWrites(8, {
        {"_width", 10, 50, all("50")},
        {"_height", 10, 25.5, all("25.5")},
        {"_width", 40, -5, all("40")},
        {"_width", 40, infinity, all("40")},
    });
    A script;
    for (const char* kind : kinds) {
        setMember(script, kind, "_width", 50);
        traceMember(script, kind, "_xscale");
        setMember(script, kind, "_xscale", 200);
        traceMember(script, kind, "_width");
    }
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"500", "20", "500", "20", "100", "100"}));
    // A field's size is its box's own, whatever its scale: at _xscale 300,
    // _width 60 makes a box 60 wide that shows 180; a clip scales to 60.
    A scaled;
    for (const char* kind : kinds) {
        setMember(scaled, kind, "_xscale", 300);
        setMember(scaled, kind, "_width", 60);
        traceMember(scaled, kind, "_width");
        traceMember(scaled, kind, "_xscale");
    }
    EXPECT_EQ(run(8, scaled), (std::vector<std::string>{"60", "600", "60", "600", "180", "300"}));
}

// A size is a scale by new over current: from nothing, that is infinite,
// and the matrix keeps no finite scale; the object measures nothing then,
// whatever it holds, until a scale is set.
TEST(DisplayPropertiesTest, ASizeSetOnNothingLeavesNoScaleUntilOneIsSet)
{
    A script;
    for (const char* kind : {"clip", "button"}) {
        setMember(script, kind, "_width", 0);
        traceMember(script, kind, "_width");
        setMember(script, kind, "_width", 50);
        traceMember(script, kind, "_width");
        traceMember(script, kind, "_height");
        traceMember(script, kind, "_x");
        // A turn set on the broken matrix still reads back as set.
        setMember(script, kind, "_rotation", 30);
        traceMember(script, kind, "_rotation");
        setMember(script, kind, "_rotation", 0);
        setMember(script, kind, "_xscale", 100);
        traceMember(script, kind, "_width");
        traceMember(script, kind, "_height");
    }
    // An empty clip sized, then drawn in.
    const auto call = [&](std::initializer_list<A::Item> arguments, const char* object, const char* method) {
        script.push(arguments).push({object}).op(C::GetVariable).push({method}).op(C::CallMethod).op(C::Pop);
    };
    call({5, "empty", 2}, "_root", "createEmptyMovieClip");
    setMember(script, "empty", "_height", 20);
    call({1, 1}, "empty", "lineStyle");
    call({10, 10, 2}, "empty", "lineTo");
    for (const char* property : {"_width", "_height"})
        traceMember(script, "empty", property);
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"0", "0", "0", "20", "30", "10", "10", "0", "0", "0", "20",
                                                        "30", "10", "10", "0", "0"}));
}

TEST(DisplayPropertiesTest, ATurnedObjectMeasuresBetweenItsSidesRoundedToWholeTwips)
{
    // The sides of the turned box, each rounded to whole twips, and not the
    // size between them rounded: the two differ by a twip in these rows.
    struct Row {
        double rotation;
        const char* property;
        PerKind reads;
    };
    const Row rows[] = {
        {45, "_width", {"14.1", "14.1", "84.85"}},
        {15, "_width", {"12.25", "12.25", "101.8"}},
        {25, "_width", {"13.3", "13.3", "99.05"}},
        {30, "_height", {"13.65", "13.65", "67.35"}},
    };
    for (const Row& row : rows) {
        A script;
        for (const char* kind : kinds) {
            setMember(script, kind, "_rotation", row.rotation);
            traceMember(script, kind, row.property);
        }
        SCOPED_TRACE(std::string(row.property) + " at " + std::to_string(row.rotation));
        EXPECT_EQ(run(8, script), std::vector<std::string>(row.reads.begin(), row.reads.end()));
    }
}

TEST(DisplayPropertiesTest, ReadOnlyPropertiesByKind)
{
    struct Read {
        const char* property;
        PerKind reads;
    };
    const Read rows[] = {
        {"_x", {"20", "20", "20"}},
        {"_width", {"10", "10", "100"}},
        {"_target", {"/clip", "/button", "/field"}},
        {"_currentframe", {"1", "undefined", "undefined"}},
        {"_totalframes", {"1", "undefined", "undefined"}},
        {"_framesloaded", {"1", "undefined", "undefined"}},
        {"_droptarget", {"", "undefined", "undefined"}},
        {"_url", all("")},
        {"_quality", all("HIGH")},
        {"_highquality", all("1")},
        {"_soundbuftime", all("5")},
        {"_focusrect", all("true")},
    };
    for (const Read& row : rows) {
        SCOPED_TRACE(row.property);
        A script;
        for (const char* kind : kinds)
            traceMember(script, kind, row.property);
        EXPECT_EQ(run(8, script), (std::vector<std::string>{row.reads.begin(), row.reads.end()}));
    }
}

// The player's settings: written through a button, read alike through
// every kind.
TEST(DisplayPropertiesTest, PlayerSettingsAreOneForEveryKind)
{
    struct Row {
        int version;
        const char* written;
        A::Item value;
        const char* read;
        const char* reads;
    };
    const Row rows[] = {
        {8, "_quality", "low", "_quality", "LOW"},
        {8, "_quality", "Medium", "_quality", "MEDIUM"},
        {8, "_quality", "BEST", "_highquality", "2"},
        {8, "_quality", "fast", "_quality", "HIGH"},
        {8, "_quality", 0, "_quality", "HIGH"},
        {8, "_highquality", 0, "_quality", "LOW"},
        {8, "_highquality", 1.5, "_quality", "HIGH"},
        {8, "_highquality", "10", "_quality", "BEST"},
        {8, "_highquality", -5, "_highquality", "1"},
        {8, "_highquality", infinity, "_highquality", "2"},
        {8, "_highquality", -infinity, "_highquality", "1"},
        {6, "_highquality", A::Undefined{}, "_highquality", "1"},
        {8, "_focusrect", 0, "_focusrect", "false"},
        {6, "_focusrect", -0.5, "_focusrect", "true"},
        {5, "_focusrect", false, "_focusrect", "0"},
        {5, "_focusrect", 4294967296.0, "_focusrect", "1"},
        {8, "_focusrect", "abc", "_focusrect", "true"},
        {6, "_soundbuftime", 1.5, "_soundbuftime", "1"},
        {6, "_soundbuftime", -5, "_soundbuftime", "-5"},
        {6, "_soundbuftime", infinity, "_soundbuftime", "-2147483648"},
        {6, "_soundbuftime", 3e9, "_soundbuftime", "-2147483648"},
        {6, "_soundbuftime", "x", "_soundbuftime", "5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.written) + " then " + row.read + ", SWF " + std::to_string(row.version));
        A script;
        setMember(script, "button", row.written, row.value);
        for (const char* kind : kinds)
            traceMember(script, kind, row.read);
        EXPECT_EQ(run(row.version, script), (std::vector<std::string>{row.reads, row.reads, row.reads}));
    }
}

// An object hides the focus frame without being asked for its value.
TEST(DisplayPropertiesTest, AnObjectForTheFocusFrameHidesItUnasked)
{
    A script;
    // o = {valueOf: function() { trace("valueOf"); return 1; }}
    A valueOf;
    valueOf.trace("valueOf").push({1}).op(C::Return);
    script.push({"o", "valueOf"}).defineFunction("", {}, valueOf).push({1}).op(C::InitObject).op(C::DefineLocal);
    script.push({"clip"}).op(C::GetVariable).push({"_focusrect", "o"}).op(C::GetVariable).op(C::SetMember);
    traceMember(script, "field", "_focusrect");
    // The other numbers ask: _alpha = o
    script.push({"clip"}).op(C::GetVariable).push({"_alpha", "o"}).op(C::GetVariable).op(C::SetMember);
    traceMember(script, "clip", "_alpha");
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"false", "valueOf", "0.78125"}));
}

// The pointer in each object's own coordinates, through its scale.
TEST(DisplayPropertiesTest, ThePointerIsReadInTheObjectsOwnSpace)
{
    A script;
    for (const char* kind : kinds) {
        setMember(script, kind, "_xscale", 200);
        traceMember(script, kind, "_xmouse");
        traceMember(script, kind, "_ymouse");
    }
    // The pointer rests at the stage's corner.
    EXPECT_EQ(run(8, script), (std::vector<std::string>{"-10", "-30", "-10", "-30", "-11", "-32"}));
}

} // namespace
} // namespace vdn::avm1::test
