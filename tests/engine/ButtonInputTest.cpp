// Buttons and the pointer, and the keyboard focus, driven through the
// stage as a player drives them.
#include "engine/avm1/ButtonDispatch.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/avm1/StageObject.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MoviePlayer.h"
#include "engine/stage/Stage.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace vdn {
namespace {

using avm1::ActionCode;
using avm1::test::ActionAssembler;
namespace Condition = swf::ButtonCondition;

constexpr std::uint16_t upShape = 1;
constexpr std::uint16_t overShape = 2;
constexpr std::uint16_t downShape = 3;
constexpr std::uint16_t hitShape = 4;
constexpr std::uint16_t buttonId = 5;

swf::ButtonRecord record(std::uint8_t states, std::uint16_t shape)
{
    swf::ButtonRecord out;
    out.states = states;
    out.characterId = shape;
    out.depth = shape;
    return out;
}

swf::ButtonCondAction traceOn(std::uint16_t conditions, const char* line)
{
    swf::ButtonCondAction action;
    action.conditions = conditions;
    action.actions = ActionAssembler().trace(line).bytes();
    return action;
}

// A 100x100 stage with one button whose up state covers all of it, but
// whose hit state is only the square from 20 to 60: the pointer must meet
// the hit state. Each transition traces its name. `script` runs on frame 1.
// With `menu`, a second copy of the button, a menu item (trackAsMenu),
// sits 40 pixels to the right of the first.
std::shared_ptr<const swf::MovieDefinition> buttonMovie(const ActionAssembler& script = {}, bool menu = false)
{
    swfwriter::MovieWriter movie = test::newMovie();
    test::defineRectangle(movie, upShape, {0, 0, 255, 255}, 0, 0, 100, 100);
    test::defineRectangle(movie, overShape, {0, 255, 0, 255}, 0, 0, 100, 100);
    test::defineRectangle(movie, downShape, {255, 0, 0, 255}, 0, 0, 100, 100);
    test::defineRectangle(movie, hitShape, {0, 0, 0, 255}, 20, 20, 40, 40);
    swf::Button button;
    button.id = buttonId;
    button.version = 2;
    button.trackAsMenu = menu;
    button.records = {record(swf::ButtonState::Up, upShape), record(swf::ButtonState::Over, overShape),
                      record(swf::ButtonState::Down, downShape), record(swf::ButtonState::HitTest, hitShape)};
    button.actions = {traceOn(Condition::IdleToOverUp, "rollOver"), traceOn(Condition::OverUpToIdle, "rollOut"),
                      traceOn(Condition::OverUpToOverDown, "press"), traceOn(Condition::OverDownToOverUp, "release"),
                      traceOn(Condition::OverDownToOutDown, "dragOut"),
                      traceOn(Condition::OutDownToOverDown, "dragOver"),
                      traceOn(Condition::OutDownToIdle, "releaseOutside")};
    movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(button));
    test::place(movie, 1, buttonId, {}, "button");
    if (menu)
        test::place(movie, 2, buttonId, test::translatedBy(40, 0), "menuItem");
    test::doAction(movie, script.body());
    movie.showFrame();
    return test::finish(movie);
}

// What a player does to the pointer, in stage pixels.
struct Pointer {
    enum class Act { Move, Down, Up } act;
    double x = 0;
    double y = 0;
};
Pointer moveTo(double x, double y) { return {Pointer::Act::Move, x, y}; }
Pointer down(double x, double y) { return {Pointer::Act::Down, x, y}; }
Pointer up(double x, double y) { return {Pointer::Act::Up, x, y}; }

struct RunningMovie {
    std::vector<std::string> lines;
    stage::Stage stage;
    avm1::ScriptRunner* scripts = &stage.scripts();
    MoviePlayer* player = &stage.timeline();

    explicit RunningMovie(std::shared_ptr<const swf::MovieDefinition> movie)
        : stage(std::move(movie), {.trace = [this](std::string_view line) { lines.emplace_back(line); }})
    {
    }
    void apply(const Pointer& pointer)
    {
        if (pointer.act == Pointer::Act::Move)
            stage.pointerMoved({pointer.x, pointer.y});
        else
            stage.pointerButton(pointer.act == Pointer::Act::Down, {pointer.x, pointer.y});
    }
    [[nodiscard]] const core::ButtonObject& button() const
    {
        return static_cast<const core::ButtonObject&>(*player->root().objectAt(1));
    }
};

struct TransitionCase {
    const char* name;
    std::vector<Pointer> pointer;
    std::vector<std::string> expected;
};

TEST(ButtonInput, PointerTransitionsRunTheirConditionActions)
{
    const std::vector<TransitionCase> cases{
        {"over and away", {moveTo(40, 40), moveTo(90, 90)}, {"rollOver", "rollOut"}},
        {"outside the hit state is nothing, though the up state is drawn there", {moveTo(80, 80)}, {}},
        {"a click", {moveTo(40, 40), down(40, 40), up(40, 40)}, {"rollOver", "press", "release"}},
        {"dragged off and back",
         {moveTo(40, 40), down(40, 40), moveTo(90, 90), moveTo(30, 30), up(30, 30)},
         {"rollOver", "press", "dragOut", "dragOver", "release"}},
        {"let go elsewhere", {moveTo(40, 40), down(40, 40), moveTo(90, 90), up(90, 90)},
         {"rollOver", "press", "dragOut", "releaseOutside"}},
        {"let go elsewhere, over it again after", {moveTo(40, 40), down(40, 40), moveTo(90, 90), moveTo(40, 40),
                                                   moveTo(90, 90), up(90, 90), moveTo(40, 40)},
         {"rollOver", "press", "dragOut", "dragOver", "dragOut", "releaseOutside", "rollOver"}},
        {"a press that starts outside reaches nothing until let go",
         {down(90, 90), moveTo(40, 40), up(40, 40)}, {"rollOver"}},
    };
    for (const TransitionCase& row : cases) {
        SCOPED_TRACE(row.name);
        RunningMovie run(buttonMovie());
        for (const Pointer& pointer : row.pointer)
            run.apply(pointer);
        EXPECT_EQ(run.lines, row.expected);
    }
}

TEST(ButtonInput, AHeldPressMovesToAMenuItem)
{
    const std::vector<Pointer> pointer{moveTo(30, 40), down(30, 40), moveTo(90, 40), up(90, 40)};
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "menu items" : "plain buttons");
        RunningMovie run(buttonMovie({}, menu));
        for (const Pointer& event : pointer)
            run.apply(event);
        const std::vector<std::string> plain{"rollOver", "press", "dragOut", "releaseOutside"};
        const std::vector<std::string> menuItem{"rollOver", "press", "dragOut", "dragOver", "release"};
        EXPECT_EQ(run.lines, menu ? menuItem : plain);
    }
}

TEST(ButtonInput, EachStateShowsItsOwnCharacters)
{
    const std::vector<std::pair<std::vector<Pointer>, std::uint16_t>> cases{
        {{}, upShape},
        {{moveTo(40, 40)}, overShape},
        {{moveTo(40, 40), down(40, 40)}, downShape},
        // Held but off the button, it shows the over state.
        {{moveTo(40, 40), down(40, 40), moveTo(90, 90)}, overShape},
        {{moveTo(40, 40), down(40, 40), up(40, 40)}, overShape},
        {{moveTo(40, 40), down(40, 40), moveTo(90, 90), up(90, 90)}, upShape},
    };
    for (const auto& [pointer, shown] : cases) {
        SCOPED_TRACE(testing::Message() << pointer.size() << " pointer events");
        RunningMovie run(buttonMovie());
        for (const Pointer& event : pointer)
            run.apply(event);
        const auto& children = run.button().displayList();
        ASSERT_EQ(children.size(), 1U);
        EXPECT_EQ(children.begin()->second->placement().characterId, shown);
    }
}

TEST(ButtonInput, ADisabledButtonHearsNothing)
{
    ActionAssembler disable;
    disable.push({"button"}).op(ActionCode::GetVariable).push({"enabled", false}).op(ActionCode::SetMember);
    RunningMovie run(buttonMovie(disable));
    for (const Pointer& pointer : {moveTo(40, 40), down(40, 40), up(40, 40)})
        run.apply(pointer);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_FALSE(run.stage.showsHandCursor());
}

TEST(ButtonInput, TheHandShowsOverAButtonUnlessTheScriptSaysNo)
{
    RunningMovie run(buttonMovie());
    run.apply(moveTo(40, 40));
    EXPECT_TRUE(run.stage.showsHandCursor());
    run.apply(moveTo(90, 90));
    EXPECT_FALSE(run.stage.showsHandCursor());

    ActionAssembler noHand;
    noHand.push({"button"}).op(ActionCode::GetVariable).push({"useHandCursor", false}).op(ActionCode::SetMember);
    RunningMovie without(buttonMovie(noHand));
    without.apply(moveTo(40, 40));
    EXPECT_FALSE(without.stage.showsHandCursor());
}

// Clips named clip1.. placed at the given positions (pixels), each a 10x10
// square; `script` runs after they are placed.
std::shared_ptr<const swf::MovieDefinition> clipsMovie(const std::vector<std::pair<double, double>>& positions,
                                                       const ActionAssembler& script, std::uint8_t version = 6)
{
    swfwriter::MovieWriter movie = test::newMovie(400, 400, version);
    test::defineRectangle(movie, 1, {0, 0, 0, 255}, 0, 0, 10, 10);
    swfwriter::TagWriter square;
    test::place(square, 1, 1);
    square.showFrame();
    test::defineSprite(movie, 2, square);
    std::uint16_t depth = 1;
    for (const auto& [x, y] : positions) {
        test::place(movie, depth, 2, test::translatedBy(x, y), "clip" + std::to_string(depth));
        ++depth;
    }
    test::doAction(movie, script.body());
    movie.showFrame();
    return test::finish(movie);
}

ActionAssembler& setOn(ActionAssembler& script, const std::string& clip, const std::string& property,
                       ActionAssembler::Item value)
{
    return script.push({clip}).op(ActionCode::GetVariable).push({property, value}).op(ActionCode::SetMember);
}

struct TabCase {
    const char* name;
    std::vector<std::pair<double, double>> positions;
    std::function<void(ActionAssembler&)> script;
    std::vector<std::string> expected;
};

TEST(ButtonInput, APressActsWhereItIsInTheMoviesFrame)
{
    // The frame runs from (100, 100) to (200, 200); a 10-pixel clip with
    // onPress sits at (150, 150) of the main timeline, and a
    // non-selectable HTML field whose text is one link at (100, 180).
    swfwriter::MovieWriter movie(6, {{2000}, {4000}, {2000}, {4000}});
    test::defineRectangle(movie, 1, {0, 0, 0, 255}, 0, 0, 10, 10);
    swfwriter::TagWriter square;
    test::place(square, 1, 1);
    square.showFrame();
    test::defineSprite(movie, 2, square);
    test::place(movie, 1, 2, test::translatedBy(150, 150), "clip1");
    swf::EditText edit;
    edit.id = 3;
    edit.bounds = {{0}, {2000}, {0}, {400}};
    edit.html = true;
    edit.noSelect = true;
    edit.readOnly = true;
    edit.initialText = "<a href=\"asfunction:linked,yes\">mmmm</a>";
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
    test::place(movie, 2, 3, test::translatedBy(100, 180), "field");
    ActionAssembler script;
    ActionAssembler pressed;
    pressed.push({"pressed"}).op(ActionCode::Trace);
    script.push({"clip1"}).op(ActionCode::GetVariable).push({"onPress"}).defineFunction("", {}, pressed)
        .op(ActionCode::SetMember);
    ActionAssembler linked;
    linked.push({"linked "}).push({"a"}).op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"linked"}).defineFunction("", {"a"}, linked).op(ActionCode::SetVariable);
    test::doAction(movie, script.body());
    movie.showFrame();
    const auto definition = test::finish(movie);
    struct Case {
        const char* name;
        std::vector<Pointer> pointer;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"the picture's corner is the frame's", {moveTo(55, 55), down(55, 55), up(55, 55)}, {"pressed"}},
        {"where the main timeline's origin would be drawn", {moveTo(5, 5), down(5, 5), up(5, 5)}, {}},
        {"a press where the pointer went unseen", {down(52, 58), up(52, 58)}, {"pressed"}},
        {"a press on a link in a field that cannot be selected", {down(5, 90), up(5, 90)}, {"linked yes"}},
        {"past the link's text", {down(99, 90), up(99, 90)}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RunningMovie run(definition);
        for (const Pointer& pointer : row.pointer)
            run.apply(pointer);
        EXPECT_EQ(run.lines, row.expected);
    }
}

TEST(ButtonInput, ClipsAndButtonsReadTheButtonDefaultsFromTheirPrototypes)
{
    // trace(clip1.enabled + " " + clip1.useHandCursor), then each name a
    // for-in over clip1 and over the button lists.
    const auto traceDefaults = [](ActionAssembler& script, const char* path) {
        script.push({path}).op(ActionCode::GetVariable).push({"enabled"}).op(ActionCode::GetMember).push({" "})
            .op(ActionCode::Add2).push({path}).op(ActionCode::GetVariable).push({"useHandCursor"})
            .op(ActionCode::GetMember).op(ActionCode::Add2).op(ActionCode::Trace);
    };
    // trace("names " + every name a for-in over `path` lists, joined).
    const auto traceNames = [](ActionAssembler& script, const char* path) {
        const std::string done = std::string("done ") + path;
        const std::string next = std::string("next ") + path;
        script.setVariable("names", "names");
        script.push({path}).op(ActionCode::GetVariable).op(ActionCode::Enumerate2);
        script.label(next).op(ActionCode::PushDuplicate).push({ActionAssembler::Null{}}).op(ActionCode::Equals2)
            .ifTrue(done);
        script.push({" "}).op(ActionCode::StackSwap).op(ActionCode::Add2).push({"names"})
            .op(ActionCode::GetVariable).op(ActionCode::StackSwap).op(ActionCode::Add2).push({"names"})
            .op(ActionCode::StackSwap).op(ActionCode::SetVariable).jump(next);
        script.label(done).op(ActionCode::Pop).push({"names"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    };
    // A clip lists neither; a button lists `enabled`, as Flash Player does.
    ActionAssembler clipScript;
    traceDefaults(clipScript, "clip1");
    traceNames(clipScript, "clip1");
    RunningMovie clips(clipsMovie({{0, 0}}, clipScript));
    EXPECT_EQ(clips.lines, (std::vector<std::string>{"true true", "names"}));

    ActionAssembler buttonScript;
    traceDefaults(buttonScript, "button");
    traceNames(buttonScript, "button");
    RunningMovie buttons(buttonMovie(buttonScript));
    EXPECT_EQ(buttons.lines, (std::vector<std::string>{"true true", "names enabled"}));
}

TEST(ButtonInput, ALevelsMainTimelineIsNeverAButton)
{
    // _root and clip1 (at 0, 0, 10 pixels a side) both have onPress.
    ActionAssembler script;
    for (const char* path : {"_root", "clip1"}) {
        ActionAssembler pressed;
        pressed.push({std::string(path) + " pressed"}).op(ActionCode::Trace);
        script.push({path}).op(ActionCode::GetVariable).push({"onPress"}).defineFunction("", {}, pressed)
            .op(ActionCode::SetMember);
    }
    RunningMovie run(clipsMovie({{0, 0}}, script));
    for (const Pointer& pointer : {moveTo(5, 5), down(5, 5), up(5, 5), moveTo(50, 50), down(50, 50), up(50, 50)})
        run.apply(pointer);
    EXPECT_EQ(run.lines, std::vector<std::string>{"clip1 pressed"});
    EXPECT_FALSE(run.stage.showsHandCursor());
}

TEST(ButtonInput, AClipInAButtonsStateHasTheButtonForItsParentFromSwf6On)
{
    // Button "button" shows in its up state a sprite whose first frame
    // traces this and _parent; the main timeline then reads the clip
    // through the button, by the name the player gave it.
    const auto run = [](std::uint8_t version) {
        swfwriter::MovieWriter movie = test::newMovie(100, 100, version);
        test::defineRectangle(movie, upShape, {0, 0, 255, 255}, 0, 0, 10, 10);
        swfwriter::TagWriter sprite;
        ActionAssembler own;
        own.push({"this"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
        own.push({"_parent"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
        test::doAction(sprite, own.body());
        test::place(sprite, 1, upShape);
        sprite.showFrame();
        test::defineSprite(movie, 10, sprite);
        swf::Button button;
        button.id = buttonId;
        button.version = 2;
        button.records = {record(swf::ButtonState::Up | swf::ButtonState::HitTest, 10)};
        movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(button));
        test::place(movie, 1, buttonId, test::translatedBy(30, 0), "button");
        ActionAssembler script;
        script.push({"button"}).op(ActionCode::GetVariable).push({"instance1"}).op(ActionCode::GetMember)
            .op(ActionCode::Trace);
        test::doAction(movie, script.body());
        movie.showFrame();
        return RunningMovie(test::finish(movie)).lines;
    };
    EXPECT_EQ(run(6), (std::vector<std::string>{"_level0.button.instance1", "_level0.button",
                                                "_level0.button.instance1"}));
    EXPECT_EQ(run(5), (std::vector<std::string>{"_level0.instance1", "_level0", "undefined"}));
}

TEST(KeyboardFocus, TabVisitsInFlashPlayersOrder)
{
    const auto allTabbable = [](int count) {
        return [count](ActionAssembler& script) {
            for (int clip = 1; clip <= count; ++clip)
                setOn(script, "clip" + std::to_string(clip), "tabEnabled", true);
        };
    };
    const std::vector<TabCase> cases{
        {"row by row, left to right", {{200, 100}, {0, 100}, {100, 0}, {300, 0}}, allTabbable(4),
         {"_level0.clip3", "_level0.clip4", "_level0.clip2", "_level0.clip1"}},
        {"tabEnabled false leaves one out",
         {{0, 0}, {100, 0}, {200, 0}},
         [&](ActionAssembler& script) {
             allTabbable(3)(script);
             setOn(script, "clip2", "tabEnabled", false);
         },
         {"_level0.clip1", "_level0.clip3"}},
        {"a clip without handlers or tabEnabled is not visited", {{0, 0}, {100, 0}},
         [](ActionAssembler& script) { setOn(script, "clip2", "tabEnabled", true); }, {"_level0.clip2"}},
        {"tabIndex, where any has one, orders them and leaves out the rest",
         {{0, 0}, {100, 0}, {200, 0}},
         [&](ActionAssembler& script) {
             allTabbable(3)(script);
             setOn(script, "clip1", "tabIndex", 2);
             setOn(script, "clip3", "tabIndex", 1);
         },
         {"_level0.clip3", "_level0.clip1"}},
        {"a tabIndex of -1 counts as none; other negative ones order",
         {{0, 0}, {100, 0}, {200, 0}},
         [&](ActionAssembler& script) {
             allTabbable(3)(script);
             setOn(script, "clip1", "tabIndex", 1);
             setOn(script, "clip2", "tabIndex", -1);
             setOn(script, "clip3", "tabIndex", -2);
         },
         {"_level0.clip3", "_level0.clip1"}},
        {"the main timeline's tabChildren false leaves out all",
         {{0, 0}, {100, 0}},
         [&](ActionAssembler& script) {
             allTabbable(2)(script);
             setOn(script, "_root", "tabChildren", false);
         },
         {}},
        {"hidden clips are left out",
         {{0, 0}, {100, 0}},
         [&](ActionAssembler& script) {
             allTabbable(2)(script);
             setOn(script, "clip1", "_visible", false);
         },
         {"_level0.clip2"}},
    };
    for (const TabCase& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        row.script(script);
        RunningMovie run(clipsMovie(row.positions, script));
        std::vector<std::string> order;
        for (avm1::StageObject* object : run.scripts->buttons()->focus().tabOrder())
            order.push_back(object->targetPath());
        EXPECT_EQ(order, row.expected);
    }
}

TEST(KeyboardFocus, TabAndShiftTabGoRoundTheOrder)
{
    ActionAssembler script;
    for (const char* clip : {"clip1", "clip2", "clip3"})
        setOn(script, clip, "tabEnabled", true);
    RunningMovie run(clipsMovie({{0, 0}, {100, 0}, {200, 0}}, script));
    constexpr int tab = 9;
    constexpr int shift = 16;
    const auto focused = [&run] {
        avm1::StageObject* object = run.scripts->buttons()->focus().focus();
        return object ? object->targetPath() : std::string("null");
    };
    std::vector<std::string> visited;
    for (int press = 0; press < 4; ++press) {
        run.stage.keyDown(tab, 0);
        run.stage.keyUp(tab);
        visited.push_back(focused());
    }
    run.stage.keyDown(shift, 0);
    for (int press = 0; press < 2; ++press) {
        run.stage.keyDown(tab, 0);
        run.stage.keyUp(tab);
        visited.push_back(focused());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"_level0.clip1", "_level0.clip2", "_level0.clip3", "_level0.clip1",
                                                 "_level0.clip3", "_level0.clip2"}));
}

// An input field "field" from (10, 10) to (90, 30) and, below it, a
// read-only one "label" from (10, 50) to (90, 70).
std::shared_ptr<const swf::MovieDefinition> fieldsMovie()
{
    swfwriter::MovieWriter movie = test::newMovie();
    const auto field = [&movie](std::uint16_t id, double top, bool readOnly) {
        swf::EditText edit;
        edit.id = id;
        edit.bounds = {{200}, {1800}, {int(top * 20)}, {int((top + 20) * 20)}};
        edit.readOnly = readOnly;
        edit.initialText = "text";
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
    };
    field(1, 10, false);
    field(2, 50, true);
    test::place(movie, 1, 1, {}, "field");
    test::place(movie, 2, 2, {}, "label");
    movie.showFrame();
    return test::finish(movie);
}

TEST(KeyboardFocus, APressFocusesAnInputFieldAndAPressElsewhereTakesItAway)
{
    const std::vector<std::pair<std::vector<std::pair<double, double>>, std::string>> cases{
        {{{50, 20}}, "_level0.field"},
        {{{50, 20}, {50, 90}}, "null"},
        // A field scripts can only read takes the focus too while it is selectable.
        {{{50, 60}}, "_level0.label"},
        {{{50, 20}, {50, 60}}, "_level0.label"},
        {{{50, 20}, {50, 20}}, "_level0.field"},
    };
    for (const auto& [presses, focused] : cases) {
        SCOPED_TRACE(testing::Message() << presses.size() << " presses, then " << focused);
        RunningMovie run(fieldsMovie());
        for (const auto& [x, y] : presses) {
            run.apply(moveTo(x, y));
            run.apply(down(x, y));
            run.apply(up(x, y));
        }
        avm1::StageObject* object = run.scripts->buttons()->focus().focus();
        EXPECT_EQ(object ? object->targetPath() : std::string("null"), focused);
    }
}

// Input fields "field1", "field2", ... in a row, 100 pixels apart, with
// `script` on the first frame.
std::shared_ptr<const swf::MovieDefinition> inputFieldsMovie(int count, const ActionAssembler& script)
{
    swfwriter::MovieWriter movie = test::newMovie();
    for (int i = 0; i < count; ++i) {
        swf::EditText edit;
        edit.id = static_cast<std::uint16_t>(i + 1);
        edit.bounds = {{i * 2000}, {i * 2000 + 1600}, {0}, {400}};
        edit.initialText = "text";
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
        test::place(movie, static_cast<std::uint16_t>(i + 1), edit.id, {}, "field" + std::to_string(i + 1));
    }
    test::doAction(movie, script.body());
    movie.showFrame();
    return test::finish(movie);
}

TEST(KeyboardFocus, TextFieldsAreVisitedByTheirTypeAndOrderedByTheirTabIndex)
{
    const std::vector<TabCase> cases{
        {"by position without any tabIndex", {}, [](ActionAssembler&) {},
         {"_level0.field1", "_level0.field2", "_level0.field3"}},
        {"by tabIndex, the fields without one left out", {},
         [](ActionAssembler& script) {
             setOn(script, "field3", "tabIndex", 1);
             setOn(script, "field1", "tabIndex", 5);
         },
         {"_level0.field3", "_level0.field1"}},
        {"an index taken away again by undefined", {},
         [](ActionAssembler& script) {
             setOn(script, "field2", "tabIndex", 1);
             setOn(script, "field2", "tabIndex", ActionAssembler::Undefined{});
         },
         {"_level0.field1", "_level0.field2", "_level0.field3"}},
        {"only input fields are visited, unless tabEnabled is false", {},
         [](ActionAssembler& script) {
             setOn(script, "field1", "type", "dynamic");
             setOn(script, "field1", "tabEnabled", true);
             setOn(script, "field2", "tabEnabled", false);
         },
         {"_level0.field3"}},
    };
    for (const TabCase& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        row.script(script);
        RunningMovie run(inputFieldsMovie(3, script));
        std::vector<std::string> order;
        for (avm1::StageObject* object : run.scripts->buttons()->focus().tabOrder())
            order.push_back(object->targetPath());
        EXPECT_EQ(order, row.expected);
    }
    // trace(field1.tabIndex) after field1.tabIndex = 7.
    ActionAssembler script;
    setOn(script, "field1", "tabIndex", 7);
    script.push({"field1"}).op(ActionCode::GetVariable).push({"tabIndex"}).op(ActionCode::GetMember)
        .op(ActionCode::Trace);
    RunningMovie run(inputFieldsMovie(1, script));
    EXPECT_EQ(run.lines, std::vector<std::string>{"7"});
}

TEST(KeyInput, EveryKeyAndPointerButtonIsToggledByEachPress)
{
    // Each key press traces Key.isToggled of Caps Lock, the letter A and
    // the primary pointer button (1), then of the key pressed.
    ActionAssembler handler;
    for (int code : {20, 65, 1})
        handler.push({code, 1, "Key"}).op(ActionCode::GetVariable).push({"isToggled"})
            .op(ActionCode::CallMethod).op(ActionCode::Trace);
    handler.push({0, "Key"}).op(ActionCode::GetVariable).push({"getCode"}).op(ActionCode::CallMethod);
    handler.push({1, "Key"}).op(ActionCode::GetVariable).push({"isToggled"}).op(ActionCode::CallMethod)
        .op(ActionCode::Trace);
    ActionAssembler script;
    script.push({"listener", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    script.push({"listener"}).op(ActionCode::GetVariable).push({"onKeyDown"}).defineFunction("", {}, handler)
        .op(ActionCode::SetMember);
    script.push({"listener"}).op(ActionCode::GetVariable).push({1, "Key"}).op(ActionCode::GetVariable)
        .push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    RunningMovie run(inputFieldsMovie(0, script));
    const auto press = [&run](int code) {
        run.stage.keyDown(code, 0);
        run.stage.keyUp(code);
    };
    press(65);
    // A key held down repeats its press without flipping again.
    run.stage.keyDown(20, 0);
    run.stage.keyDown(20, 0);
    run.stage.keyUp(20);
    run.stage.pointerButton(true, {99, 99});
    run.stage.pointerButton(false, {99, 99});
    // The other pointer buttons are keys 2 and 4 of their own.
    run.stage.pointerButton(true, {99, 99}, stage::PointerButton::Middle);
    press(4);
    press(65);
    run.stage.pointerButton(true, {99, 99});
    press(66);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"false", "true", "false", "true",  // a
                                                   "true", "true", "false", "true",   // Caps Lock on
                                                   "true", "true", "false", "true",   // held, no flip
                                                   "true", "true", "true", "true",    // key 4: the middle button's, held
                                                   "true", "false", "true", "false",  // a off
                                                   "true", "false", "false", "true"})); // pointer pressed again
}

// Calls path.method() and drops what it answers.
ActionAssembler& callOn(ActionAssembler& script, const std::string& path, const std::string& method,
                        std::initializer_list<ActionAssembler::Item> arguments = {})
{
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it)
        script.push({*it});
    script.push({static_cast<int>(arguments.size()), path}).op(ActionCode::GetVariable).push({method.c_str()})
        .op(ActionCode::CallMethod);
    return script.op(ActionCode::Pop);
}

// Selection's listeners trace each change as "old -> new".
void traceFocusChanges(ActionAssembler& script)
{
    ActionAssembler changed;
    changed.push({"o"}).op(ActionCode::GetVariable).push({" -> "}).op(ActionCode::Add2).push({"n"})
        .op(ActionCode::GetVariable).op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"focusListener", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    script.push({"focusListener"}).op(ActionCode::GetVariable).push({"onSetFocus"})
        .defineFunction("", {"o", "n"}, changed).op(ActionCode::SetMember);
    script.push({"focusListener"}).op(ActionCode::GetVariable).push({1, "Selection"}).op(ActionCode::GetVariable)
        .push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
}

void setFocusTo(ActionAssembler& script, const std::string& path)
{
    script.push({path}).op(ActionCode::GetVariable).push({1, "Selection"}).op(ActionCode::GetVariable)
        .push({"setFocus"}).op(ActionCode::CallMethod).op(ActionCode::Trace);
}

void traceFocus(ActionAssembler& script)
{
    script.push({"focus: "}).push({0, "Selection"}).op(ActionCode::GetVariable).push({"getFocus"})
        .op(ActionCode::CallMethod).op(ActionCode::Add2).op(ActionCode::Trace);
}

TEST(KeyboardFocus, TheFocusLeavesWithItsObjectOrWhenItIsHidden)
{
    // Clips a, a.b and c made by the script, and a text field a.t; the
    // focus is put on `focused`, then `withdraw` runs.
    struct Case {
        const char* name;
        const char* focused;
        std::function<void(ActionAssembler&)> withdraw;
        std::vector<std::string> expected;
    };
    const auto remove = [](const char* path) {
        return [path](ActionAssembler& script) { callOn(script, path, "removeMovieClip"); };
    };
    const auto hide = [](const char* path) {
        return [path](ActionAssembler& script) { setOn(script, path, "_visible", false); };
    };
    const std::vector<Case> cases{
        {"the focused clip removed", "a.b", remove("a.b"), {"_level0.a.b -> null", "focus: null"}},
        {"the clip holding it removed", "a.b", remove("a"), {"_level0.a.b -> null", "focus: null"}},
        {"a text field in a clip removed", "a.t", remove("a"), {"_level0.a.t -> null", "focus: null"}},
        {"the focused clip hidden", "a.b", hide("a.b"), {"_level0.a.b -> null", "focus: null"}},
        {"a text field hidden", "a.t", hide("a.t"), {"_level0.a.t -> null", "focus: null"}},
        {"another clip removed", "a.b", remove("c"), {"focus: _level0.a.b"}},
        {"a clip inside the focused one removed", "a", remove("a.b"), {"focus: _level0.a"}},
        {"a clip inside the focused one hidden", "a", hide("a.b"), {"focus: _level0.a"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        callOn(script, "_root", "createEmptyMovieClip", {"a", 1});
        callOn(script, "a", "createEmptyMovieClip", {"b", 1});
        callOn(script, "a", "createTextField", {"t", 2, 0, 0, 50, 20});
        callOn(script, "_root", "createEmptyMovieClip", {"c", 2});
        for (const char* clip : {"a", "a.b", "c"})
            setOn(script, clip, "focusEnabled", true);
        traceFocusChanges(script);
        setFocusTo(script, row.focused);
        row.withdraw(script);
        traceFocus(script);
        RunningMovie run(clipsMovie({}, script));
        std::vector<std::string> expected{"null -> _level0." + std::string(row.focused), "true"};
        expected.insert(expected.end(), row.expected.begin(), row.expected.end());
        EXPECT_EQ(run.lines, expected);
    }
}

TEST(KeyboardFocus, NoLevelsMainTimelineTakesTheFocusAndTheWindowsLossTakesItAway)
{
    ActionAssembler script;
    callOn(script, "_root", "createEmptyMovieClip", {"a", 1});
    setOn(script, "a", "focusEnabled", true);
    traceFocusChanges(script);
    setFocusTo(script, "_root");
    setFocusTo(script, "_level0");
    setFocusTo(script, "a");
    RunningMovie run(clipsMovie({}, script));
    run.stage.windowFocusLost();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"false", "false", "null -> _level0.a", "true",
                                                   "_level0.a -> null"}));
}

TEST(KeyboardFocus, AScriptFocusesButtonLikeOrFocusEnabledClipsAndAnyTextField)
{
    const auto handler = [](const char* path, const char* method) {
        return [path, method](ActionAssembler& script) {
            script.push({path}).op(ActionCode::GetVariable).push({method}).defineFunction("", {}, ActionAssembler())
                .op(ActionCode::SetMember);
        };
    };
    struct Case {
        const char* name;
        std::function<void(ActionAssembler&)> setup;
        const char* target;
        bool focused;
    };
    const std::vector<Case> cases{
        {"a plain clip", [](ActionAssembler&) {}, "clip1", false},
        {"focusEnabled true", [](ActionAssembler& s) { setOn(s, "clip1", "focusEnabled", true); }, "clip1", true},
        {"focusEnabled is read as a boolean",
         [](ActionAssembler& s) { setOn(s, "clip1", "focusEnabled", 1); }, "clip1", true},
        {"focusEnabled false", [](ActionAssembler& s) { setOn(s, "clip1", "focusEnabled", false); }, "clip1", false},
        {"a clip with a button handler", handler("clip1", "onRelease"), "clip1", true},
        {"a button-like clip, focusEnabled false",
         [&](ActionAssembler& s) {
             handler("clip1", "onPress")(s);
             setOn(s, "clip1", "focusEnabled", false);
         },
         "clip1", true},
        {"a disabled button-like clip",
         [&](ActionAssembler& s) {
             handler("clip1", "onRollOver")(s);
             setOn(s, "clip1", "enabled", false);
         },
         "clip1", true},
        {"a clip inside another, focusEnabled",
         [](ActionAssembler& s) {
             callOn(s, "clip1", "createEmptyMovieClip", {"inner", 1});
             setOn(s, "clip1.inner", "focusEnabled", true);
         },
         "clip1.inner", true},
        {"a text field that cannot be selected",
         [](ActionAssembler& s) {
             callOn(s, "_root", "createTextField", {"label", 5, 0, 0, 50, 20});
             setOn(s, "label", "selectable", false);
         },
         "label", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        row.setup(script);
        setFocusTo(script, row.target);
        traceFocus(script);
        RunningMovie run(clipsMovie({{0, 0}}, script));
        const std::string focus = row.focused ? "_level0." + std::string(row.target) : "null";
        EXPECT_EQ(run.lines, (std::vector<std::string>{row.focused ? "true" : "false", "focus: " + focus}));
    }
}

// trace(Selection.getBeginIndex() + " " + Selection.getEndIndex() + " " +
// Selection.getCaretIndex()).
void traceSelection(ActionAssembler& script)
{
    const auto index = [&script](const char* method) {
        script.push({0, "Selection"}).op(ActionCode::GetVariable).push({method}).op(ActionCode::CallMethod);
    };
    index("getBeginIndex");
    script.push({" "}).op(ActionCode::Add2);
    index("getEndIndex");
    script.op(ActionCode::Add2).push({" "}).op(ActionCode::Add2);
    index("getCaretIndex");
    script.op(ActionCode::Add2).op(ActionCode::Trace);
}

TEST(KeyboardFocus, AFieldAScriptFocusesHasAllItsTextSelected)
{
    const auto select = [](ActionAssembler& script, int begin, int end) {
        script.push({end, begin, 2, "Selection"}).op(ActionCode::GetVariable).push({"setSelection"})
            .op(ActionCode::CallMethod).op(ActionCode::Pop);
    };
    const auto focus = [](ActionAssembler& script, const char* field) {
        script.push({field}).op(ActionCode::GetVariable).push({1, "Selection"}).op(ActionCode::GetVariable)
            .push({"setFocus"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    };
    struct Case {
        const char* name;
        std::function<void(ActionAssembler&)> script;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"nothing focused", [](ActionAssembler& s) { traceSelection(s); }, {"-1 -1 -1"}},
        {"focused by a script",
         [&](ActionAssembler& s) {
             focus(s, "field1");
             traceSelection(s);
         },
         {"0 4 4"}},
        {"focused again after the caret moved",
         [&](ActionAssembler& s) {
             focus(s, "field1");
             select(s, 1, 1);
             focus(s, "field1");
             traceSelection(s);
         },
         {"0 4 4"}},
        {"the caret goes to setSelection's second position",
         [&](ActionAssembler& s) {
             focus(s, "field1");
             select(s, 3, 1);
             traceSelection(s);
         },
         {"1 3 1"}},
        {"setSelection with one position does nothing",
         [&](ActionAssembler& s) {
             focus(s, "field1");
             s.push({2, 1, "Selection"}).op(ActionCode::GetVariable).push({"setSelection"})
                 .op(ActionCode::CallMethod).op(ActionCode::Pop);
             traceSelection(s);
         },
         {"0 4 4"}},
        {"a field that lost the focus inserts at its start",
         [&](ActionAssembler& s) {
             focus(s, "field1");
             select(s, 2, 3);
             focus(s, "field2");
             callOn(s, "field1", "replaceSel", {"|"});
             s.push({"field1"}).op(ActionCode::GetVariable).push({"text"}).op(ActionCode::GetMember)
                 .op(ActionCode::Trace);
         },
         {"|text"}},
        {"while the focus events run no field has a selection",
         [&](ActionAssembler& s) {
             s.push({"field2"}).op(ActionCode::GetVariable).push({"onSetFocus"});
             ActionAssembler during;
             traceSelection(during);
             s.defineFunction("", {}, during).op(ActionCode::SetMember);
             focus(s, "field1");
             focus(s, "field2");
             traceSelection(s);
         },
         {"-1 -1 -1", "0 4 4"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        row.script(script);
        RunningMovie run(inputFieldsMovie(2, script));
        EXPECT_EQ(run.lines, row.expected);
    }
}

TEST(KeyboardFocus, TabSelectsAFieldsTextAndAPressPutsTheCaret)
{
    constexpr int tab = 9;
    RunningMovie run(inputFieldsMovie(2, {}));
    const auto selection = [&run] {
        core::EditTextObject* field = run.scripts->buttons()->focus().selectingField();
        return field ? std::to_string(field->selectionBegin()) + " " + std::to_string(field->selectionEnd())
                     : std::string("none");
    };
    run.stage.keyDown(tab, 0);
    run.stage.keyUp(tab);
    EXPECT_EQ(selection(), "0 4");
    run.apply(moveTo(1, 10));
    run.apply(down(1, 10));
    run.apply(up(1, 10));
    EXPECT_EQ(selection(), "0 0");
    // On to the second field, all its text selected.
    run.stage.keyDown(tab, 0);
    run.stage.keyUp(tab);
    EXPECT_EQ(selection(), "0 4");
}

TEST(KeyboardFocus, WhatOfThePointerEndsTheFocusShownDependsOnTheMoviesVersion)
{
    // Tab shows the focus on clip1, at (0, 0); then the pointer acts.
    struct Case {
        const char* name;
        std::function<void(RunningMovie&)> act;
        bool shownInSwf8;
        bool shownInSwf9;
    };
    const std::vector<Case> cases{
        {"moving", [](RunningMovie& run) { run.apply(moveTo(50, 50)); }, false, true},
        {"the primary button going down", [](RunningMovie& run) { run.apply(down(50, 50)); }, false, false},
        {"the primary button going up", [](RunningMovie& run) { run.apply(up(50, 50)); }, false, true},
        {"the secondary button",
         [](RunningMovie& run) { run.stage.pointerButton(true, {50, 50}, stage::PointerButton::Secondary); }, false,
         true},
        {"the middle button",
         [](RunningMovie& run) { run.stage.pointerButton(true, {50, 50}, stage::PointerButton::Middle); }, true, true},
    };
    ActionAssembler script;
    setOn(script, "clip1", "tabEnabled", true);
    for (const std::uint8_t version : {8, 9}) {
        const auto movie = clipsMovie({{0, 0}}, script, version);
        for (const Case& row : cases) {
            SCOPED_TRACE(testing::Message() << row.name << " in SWF " << int(version));
            RunningMovie run(movie);
            run.apply(moveTo(50, 50));
            run.stage.keyDown(9, 0);
            run.stage.keyUp(9);
            ASSERT_TRUE(run.scripts->buttons()->focus().shown());
            row.act(run);
            EXPECT_EQ(run.scripts->buttons()->focus().shown(), version == 8 ? row.shownInSwf8 : row.shownInSwf9);
        }
    }
}

TEST(KeyboardFocus, TheFrameGoesRoundTheObjectWhereThePictureShowsIt)
{
    // Tab shows the focus on clip1, a 10-pixel square at (0, 0); a key
    // listener then moves it to (20, 30) and sets its _focusrect false,
    // which waits for the next time the focus is shown there.
    ActionAssembler moved;
    setOn(moved, "clip1", "_x", 20);
    setOn(moved, "clip1", "_y", 30);
    setOn(moved, "clip1", "_focusrect", false);
    ActionAssembler script;
    setOn(script, "clip1", "tabEnabled", true);
    script.push({"listener", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    script.push({"listener"}).op(ActionCode::GetVariable).push({"onKeyUp"}).defineFunction("", {}, moved)
        .op(ActionCode::SetMember);
    script.push({"listener"}).op(ActionCode::GetVariable).push({1, "Key"}).op(ActionCode::GetVariable)
        .push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    RunningMovie run(clipsMovie({{0, 0}}, script));
    run.stage.keyDown(9, 0);
    run.stage.keyUp(9);
    QImage picture(400, 400, QImage::Format_ARGB32_Premultiplied);
    run.stage.render(picture, QTransform(), Qt::white, render::Quality::Low);
    const auto& frame = run.player->context().focusRectangle();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(*frame, (std::array<double, 4>{20, 30, 30, 40}));
}

TEST(KeyboardFocus, APressThatTakesTheFocusFromAFieldRollsThePointersObjectOut)
{
    // clip1 (at 0, 0, 10 pixels a side) traces its pointer events; a
    // selectable field "t" lies at (100, 100).
    ActionAssembler script;
    for (const char* event : {"onRollOver", "onRollOut", "onPress", "onRelease", "onReleaseOutside"}) {
        ActionAssembler handler;
        handler.trace(event);
        script.push({"clip1"}).op(ActionCode::GetVariable).push({event}).defineFunction("", {}, handler)
            .op(ActionCode::SetMember);
    }
    callOn(script, "_root", "createTextField", {"t", 5, 100, 100, 50, 20});
    const std::vector<Pointer> click{moveTo(5, 5), down(5, 5), up(5, 5)};
    RunningMovie unfocused(clipsMovie({{0, 0}}, script));
    for (const Pointer& pointer : click)
        unfocused.apply(pointer);
    EXPECT_EQ(unfocused.lines, (std::vector<std::string>{"onRollOver", "onPress", "onRelease"}));

    RunningMovie focused(clipsMovie({{0, 0}}, script));
    for (const Pointer& pointer : {moveTo(110, 110), down(110, 110), up(110, 110)})
        focused.apply(pointer);
    for (const Pointer& pointer : click)
        focused.apply(pointer);
    EXPECT_EQ(focused.lines, (std::vector<std::string>{"onRollOver", "onPress", "onRollOut", "onRelease"}));
}

TEST(KeyboardFocus, TheFocusShownIsThePointersObjectUntilThePointerMoves)
{
    // clip1 at (0, 0) and clip2 at (100, 0), 10 pixels a side, both Tab
    // visits; each traces its rollOver, rollOut, onKeyDown, onPress and
    // onRelease. `script` runs after them on the first frame.
    const auto movie = [](const std::function<void(ActionAssembler&)>& more) {
        ActionAssembler script;
        for (const char* clip : {"clip1", "clip2"}) {
            setOn(script, clip, "tabEnabled", true);
            for (const char* event : {"onRollOver", "onRollOut", "onKeyDown", "onPress", "onRelease"}) {
                ActionAssembler handler;
                handler.trace((std::string(clip) + " " + event).c_str());
                script.push({clip}).op(ActionCode::GetVariable).push({event}).defineFunction("", {}, handler)
                    .op(ActionCode::SetMember);
            }
        }
        more(script);
        return clipsMovie({{0, 0}, {100, 0}}, script);
    };
    constexpr int tab = 9;
    constexpr int enter = 13;
    constexpr int letterA = 65;
    const auto press = [](RunningMovie& run, int code) {
        run.stage.keyDown(code, 0);
        run.stage.keyUp(code);
    };
    struct Case {
        const char* name;
        std::function<void(ActionAssembler&)> script;
        std::function<void(RunningMovie&)> input;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"Tab shows the focus: the clip rolls over, hears the keys, and Enter presses it",
         [](ActionAssembler&) {},
         [&](RunningMovie& run) {
             press(run, tab);
             press(run, letterA);
             press(run, enter);
         },
         {"clip1 onRollOver", "clip1 onKeyDown", "clip1 onKeyDown", "clip1 onPress", "clip1 onRelease"}},
        {"the pointer moving ends it: the clip rolls out and hears no more keys",
         [](ActionAssembler&) {},
         [&](RunningMovie& run) {
             press(run, tab);
             run.stage.pointerMoved({300, 300});
             press(run, letterA);
             press(run, enter);
             press(run, tab);
         },
         {"clip1 onRollOver", "clip1 onRollOut", "clip2 onRollOver"}},
        {"the object under the pointer rolls out for the focused one, until the pointer goes elsewhere",
         [](ActionAssembler&) {},
         [&](RunningMovie& run) {
             run.stage.pointerMoved({105, 5});
             press(run, tab);
             run.stage.pointerMoved({105, 5});
             run.stage.beat();
             run.stage.pointerMoved({106, 5});
         },
         {"clip2 onRollOver", "clip2 onRollOut", "clip1 onRollOver", "clip1 onRollOut", "clip2 onRollOver"}},
        {"Tab to the object under the pointer rolls it out and over again",
         [](ActionAssembler&) {},
         [&](RunningMovie& run) {
             run.stage.pointerMoved({5, 5});
             press(run, tab);
         },
         {"clip1 onRollOver", "clip1 onRollOut", "clip1 onRollOver"}},
        {"a script's focus shows once the script has run, each move in turn",
         [](ActionAssembler& script) {
             setFocusTo(script, "clip2");
             setFocusTo(script, "clip1");
             script.trace("script done");
         },
         [&](RunningMovie& run) { press(run, letterA); },
         {"true", "true", "script done", "clip2 onRollOver", "clip2 onRollOut", "clip1 onRollOver",
          "clip1 onKeyDown"}},
        {"_focusrect false: the keys still come, Enter presses nothing",
         [](ActionAssembler& script) { script.setVariable("_focusrect", false); },
         [&](RunningMovie& run) {
             press(run, tab);
             press(run, enter);
         },
         {"clip1 onRollOver", "clip1 onKeyDown"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RunningMovie run(movie(row.script));
        row.input(run);
        EXPECT_EQ(run.lines, row.expected);
    }
}

TEST(KeyboardFocus, AScriptsChangeShowsTheOldFocusAgainWhereItIsNoLongerThePointers)
{
    // clip1 and clip2 hold a square; "empty", made by the script, holds
    // nothing. Each traces its rollOver and rollOut.
    const auto run = [](const std::vector<const char*>& focused) {
        ActionAssembler script;
        script.push({1, "empty", 2}).push({"_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"})
            .op(ActionCode::CallMethod).op(ActionCode::Pop);
        setOn(script, "empty", "focusEnabled", true);
        for (const char* clip : {"clip1", "clip2", "empty"})
            for (const char* event : {"onRollOver", "onRollOut"}) {
                ActionAssembler handler;
                handler.trace((std::string(clip) + " " + event).c_str());
                script.push({clip}).op(ActionCode::GetVariable).push({event}).defineFunction("", {}, handler)
                    .op(ActionCode::SetMember);
            }
        for (const char* path : focused) {
            if (path)
                script.push({path}).op(ActionCode::GetVariable);
            else
                script.push({ActionAssembler::Null{}});
            script.push({1, "Selection"}).op(ActionCode::GetVariable).push({"setFocus"}).op(ActionCode::CallMethod)
                .op(ActionCode::Pop);
        }
        RunningMovie movie(clipsMovie({{0, 0}, {100, 0}}, script));
        movie.stage.beat();
        return movie.lines;
    };
    // The one that had the focus is still the pointer's: nothing more.
    EXPECT_EQ(run({"clip1", "clip2", nullptr}),
              (std::vector<std::string>{"clip1 onRollOver", "clip1 onRollOut", "clip2 onRollOver", "clip2 onRollOut"}));
    // What draws nothing cannot stay the pointer's: it rolls over and out
    // as it gains the focus, and again as it loses it.
    EXPECT_EQ(run({"empty", "clip1", nullptr}),
              (std::vector<std::string>{"empty onRollOver", "empty onRollOut", "empty onRollOver", "empty onRollOut",
                                        "clip1 onRollOver", "clip1 onRollOut"}));
    EXPECT_EQ(run({"clip1", "empty", "clip2"}),
              (std::vector<std::string>{"clip1 onRollOver", "clip1 onRollOut", "empty onRollOver", "empty onRollOut",
                                        "empty onRollOver", "empty onRollOut", "clip2 onRollOver"}));
}

TEST(ButtonInput, ADisabledObjectStaysThePointersSilentlyUntilThePointerLeavesIt)
{
    // The button hides, shows, is disabled and enabled again under a
    // pointer that stays, a frame going by after each change.
    const auto change = [](const char* property, bool value) {
        ActionAssembler script;
        setOn(script, "button", property, value);
        return script;
    };
    RunningMovie run(buttonMovie());
    const auto frameAfter = [&run](const ActionAssembler& script) {
        run.stage.scripts().runActions(run.player->root(), script.bytes(), 8);
        run.stage.beat();
    };
    run.apply(moveTo(40, 40));
    frameAfter(change("_visible", false));
    frameAfter(change("_visible", true));
    frameAfter(change("enabled", false));
    frameAfter(change("enabled", true));
    run.apply(down(40, 40));
    frameAfter(change("_visible", false));
    run.apply(up(40, 40));
    frameAfter(change("_visible", true));
    run.apply(down(40, 40));
    frameAfter(change("enabled", false));
    run.apply(up(40, 40));
    run.apply(moveTo(90, 90));
    run.apply(moveTo(40, 40));
    frameAfter(change("enabled", true));
    EXPECT_EQ(run.lines, (std::vector<std::string>{"rollOver", "rollOut", "rollOver", "press", "dragOut",
                                                   "releaseOutside", "rollOver", "press", "rollOver"}));
}

TEST(ButtonInput, ThePointerIsReadAsTheScreenShowsIt)
{
    // clip1 at (125.5, 320.25); clip2 at (10.35, 0), three times as wide.
    ActionAssembler script;
    setOn(script, "clip1", "_x", 125.5);
    setOn(script, "clip1", "_y", 320.25);
    setOn(script, "clip2", "_x", 10.35);
    setOn(script, "clip2", "_xscale", 300);
    ActionAssembler read;
    for (const char* clip : {"clip1", "clip2"})
        for (const char* axis : {"_xmouse", "_ymouse"})
            read.push({clip}).op(ActionCode::GetVariable).push({axis}).op(ActionCode::GetMember)
                .op(ActionCode::Trace);
    struct Case {
        double viewScale;
        double x, y;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        // The offsets go to whole window pixels, halves to even: 126, 320.
        // clip2's inverse offset is whole twips: -67, not -66.67 (99.35 without).
        {1, 308, 340, {"182", "20", "99.3", "340"}},
        // Twice as big, 125.5 is a whole pixel of the window; 640.5 goes to 640.
        {2, 213, 311.5, {"87.5", "-8.5", "67.5", "311.5"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "view scale " << row.viewScale);
        RunningMovie run(clipsMovie({{0, 0}, {0, 0}}, script));
        run.stage.setViewScale(row.viewScale);
        run.stage.pointerMoved({row.x, row.y});
        run.stage.scripts().runActions(run.player->root(), read.bytes(), 8);
        EXPECT_EQ(run.lines, row.expected);
    }
}

// An input field "field" that has the focus and traces its text when it
// changes; a button "keys" taking the character 'a' and the Left key, and
// a hidden one taking 'b'; a Key listener tracing each key's code.
std::shared_ptr<const swf::MovieDefinition> keyConditionsMovie()
{
    swfwriter::MovieWriter movie = test::newMovie();
    test::defineRectangle(movie, hitShape, {0, 0, 0, 255}, 0, 50, 20, 20);
    swf::EditText edit;
    edit.id = 1;
    edit.bounds = {{200}, {1800}, {200}, {600}};
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
    test::place(movie, 1, 1, {}, "field");
    const auto keyButton = [&movie](std::uint16_t id, std::uint16_t depth, const char* name,
                                    std::vector<std::pair<std::uint8_t, const char*>> keys) {
        swf::Button button;
        button.id = id;
        button.version = 2;
        button.records = {record(swf::ButtonState::Up | swf::ButtonState::HitTest, hitShape)};
        for (const auto& [code, line] : keys) {
            swf::ButtonCondAction action = traceOn(0, line);
            action.keyCode = code;
            button.actions.push_back(action);
        }
        movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(button));
        test::place(movie, depth, id, {}, name);
    };
    keyButton(2, 2, "keys", {{'a', "keyPress a"}, {1, "keyPress left"}});
    keyButton(3, 3, "hidden", {{'b', "keyPress b"}});
    ActionAssembler script;
    setOn(script, "hidden", "_visible", false);
    ActionAssembler changed;
    changed.push({"changed "}).push({"field"}).op(ActionCode::GetVariable).push({"text"}).op(ActionCode::GetMember)
        .op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"field"}).op(ActionCode::GetVariable).push({"onChanged"}).defineFunction("", {}, changed)
        .op(ActionCode::SetMember);
    ActionAssembler traceKey;
    traceKey.push({"key "}).push({0, "Key"}).op(ActionCode::GetVariable).push({"getCode"})
        .op(ActionCode::CallMethod).op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"listener", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    script.push({"listener"}).op(ActionCode::GetVariable).push({"onKeyDown"}).defineFunction("", {}, traceKey)
        .op(ActionCode::SetMember);
    script.push({"listener"}).op(ActionCode::GetVariable).push({1, "Key"}).op(ActionCode::GetVariable)
        .push({"addListener"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"field"}).op(ActionCode::GetVariable).push({1, "Selection"}).op(ActionCode::GetVariable)
        .push({"setFocus"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    test::doAction(movie, script.body());
    movie.showFrame();
    return test::finish(movie);
}

TEST(KeyInput, TypedCharactersGoToKeyConditionsBeforeTheFocusedField)
{
    // A key's press, then the text it typed, if any.
    struct Typing {
        int keyCode;
        std::u16string text;
    };
    struct Case {
        const char* name;
        std::vector<Typing> keys;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"a character a condition takes does not reach the field", {{65, u"a"}}, {"key 65", "keyPress a"}},
        {"a character no condition takes is typed", {{67, u"c"}}, {"key 67", "changed c"}},
        {"a hidden button takes no character", {{66, u"b"}}, {"key 66", "changed b"}},
        {"the key's press alone types nothing", {{67, u""}}, {"key 67"}},
        {"text a dead key made is typed when it comes", {{222, u""}, {65, u"\u00e4"}},
         {"key 222", "key 65", "changed \xc3\xa4"}},
        {"one text of several characters, each offered in turn", {{0, u"cab"}},
         {"key 0", "changed c", "keyPress a", "changed cb"}},
        {"a special key's condition runs on its press", {{37, u""}}, {"key 37", "keyPress left"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RunningMovie run(keyConditionsMovie());
        for (const Typing& key : row.keys) {
            run.stage.keyDown(key.keyCode, key.text.empty() ? 0 : key.text[0]);
            if (!key.text.empty())
                run.stage.typeText(key.text);
            run.stage.keyUp(key.keyCode);
        }
        EXPECT_EQ(run.lines, row.expected);
    }
}

} // namespace
} // namespace vdn
