// Text fields from scripts on a running movie: variable binding through
// paths, typing written back, and links acted on under getURL's policy.
#include "engine/avm1/ButtonDispatch.h"
#include "engine/avm1/ClipObject.h"
#include "engine/avm1/ScriptRunner.h"
#include "engine/avm1/TextFields.h"
#include "engine/core/ButtonObject.h"
#include "engine/core/EditTextObject.h"
#include "engine/core/MoviePlayer.h"
#include "engine/stage/Stage.h"
#include "engine/swf/Movie.h"
#include "tests/avm1/ActionAssembler.h"
#include "tests/engine/TestMovies.h"
#include "tests/support/stage/TracingStage.h"
#include "tests/swfwriter/ButtonWriter.h"
#include "tests/swfwriter/MovieWriter.h"
#include "tests/swfwriter/TextWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vdn::avm1::test {
namespace {

using Lines = std::vector<std::string>;

// _root.createTextField("f", 1, 0, 0, 100, 20); f.variable = variable;
void createField(ActionAssembler& script, const std::string& variable)
{
    script.push({20, 100, 0, 0, 1, "f", 6, "_root"}).op(ActionCode::GetVariable).push({"createTextField"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    if (!variable.empty())
        script.push({"f"}).op(ActionCode::GetVariable).push({"variable", variable}).op(ActionCode::SetMember);
}

void setMember(ActionAssembler& script, const char* object, const char* name, ActionAssembler::Item value)
{
    script.push({object}).op(ActionCode::GetVariable).push({name, value}).op(ActionCode::SetMember);
}

class TextFieldScriptTest : public ::testing::Test {
protected:
    void start(ActionAssembler script)
    {
        script.op(ActionCode::Stop);
        swfwriter::MovieWriter movie(8);
        movie.tag(swf::TagCode::DoAction, script.bytes());
        movie.showFrame();
        movie.showFrame();
        stage::StageSetup setup;
        setup.urlRequest = [this](const UrlRequest& request) { requests.push_back(request.url); };
        tracing.emplace(movie.finish(swf::Compression::None), std::move(setup));
        running = &tracing->stage();
        scripts = &running->scripts();
        player = &running->timeline();
        beat();
    }
    void beat() { running->beat(); }
    core::EditTextObject& field()
    {
        auto* object = player->root().objectAt(ScriptDepthOffset + 1);
        EXPECT_TRUE(object && object->kind() == core::DisplayObject::Kind::EditText);
        return static_cast<core::EditTextObject&>(*object);
    }
    std::string rootMember(std::initializer_list<const char*> path)
    {
        Vm& vm = *scripts->vm();
        Value value(scripts->objectFor(player->root()));
        for (const char* name : path)
            value = value.isObject() ? value.asObject()->get(vm, name) : Value();
        return vm.toString(value);
    }

    const Lines& lines() const { return tracing->lines(); }

    std::vector<std::string> requests;
    std::optional<vdn::test::TracingStage> tracing;
    stage::Stage* running = nullptr;
    ScriptRunner* scripts = nullptr;
    MoviePlayer* player = nullptr;
};

TEST_F(TextFieldScriptTest, FieldsShowTheirVariableThroughItsPath)
{
    struct Row {
        const char* name;
        const char* variable;
        std::function<void(ActionAssembler&)> setUp;
        const char* shown;
    };
    const Row rows[] = {
        {"a name on the timeline", "score", [](ActionAssembler& s) { s.setVariable("score", 5); }, "5"},
        {"a dotted path", "_root.data.name",
         [](ActionAssembler& s) {
             s.push({"data", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
             setMember(s, "data", "name", "dotted");
         },
         "dotted"},
        {"a slash path", "/:level", [](ActionAssembler& s) { s.setVariable("level", "slashed"); }, "slashed"},
        {"a missing variable takes the text", "fresh", [](ActionAssembler& s) { setMember(s, "f", "text", "initial"); },
         "initial"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ActionAssembler script;
        createField(script, row.variable);
        row.setUp(script);
        start(script);
        EXPECT_EQ(field().text(), row.shown);
    }
    EXPECT_EQ(rootMember({"fresh"}), "initial");
}

// A field in a button's state is bound like one on a timeline, from the
// clip that holds the button: a variable made there is shown, and a
// missing one takes the field's text.
TEST(TextFieldInButtonTest, AFieldInAButtonStateShowsTheVariableOfTheClipHoldingTheButton)
{
    struct Row {
        int version;
        const char* variable;
        bool setFirst;
        const char* shown;
        const char* variableAfter;
    };
    const Row rows[] = {
        {6, "label", true, "Working", "Working"},   {7, "label", true, "Working", "Working"},
        {8, "label", false, "Broken", "Broken"},    {6, "_root.holder.label", true, "Working", "Working"},
        {8, "/holder:label", true, "Working", "Working"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.version) + " " + row.variable);
        constexpr std::uint16_t square = 1, field = 2, button = 3, sprite = 4;
        swfwriter::MovieWriter movie(static_cast<std::uint8_t>(row.version), swfwriter::pixelRect(100, 100));
        vdn::test::defineRectangle(movie, square, {0, 0, 255, 255}, 0, 0, 10, 10);
        swf::EditText edit;
        edit.id = field;
        edit.bounds = {{0}, {2000}, {0}, {400}};
        edit.variableName = row.variable;
        edit.initialText = "Broken";
        movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
        swf::Button definition;
        definition.id = button;
        definition.version = 2;
        swf::ButtonRecord hit;
        hit.states = swf::ButtonState::HitTest;
        hit.characterId = square;
        hit.depth = 1;
        swf::ButtonRecord text;
        text.states = swf::ButtonState::Up | swf::ButtonState::Over | swf::ButtonState::Down;
        text.characterId = field;
        text.depth = 2;
        definition.records = {hit, text};
        movie.tag(swf::TagCode::DefineButton2, swfwriter::defineButtonBody(definition));
        swfwriter::TagWriter timeline;
        vdn::test::place(timeline, 1, button);
        timeline.showFrame();
        vdn::test::defineSprite(movie, sprite, timeline);
        vdn::test::place(movie, 1, sprite, {}, "holder");
        ActionAssembler script;
        if (row.setFirst)
            setMember(script, "holder", "label", "Working");
        script.op(ActionCode::Stop);
        movie.tag(swf::TagCode::DoAction, script.bytes());
        movie.showFrame();
        movie.showFrame();
        stage::Stage running(swf::parseMovie(movie.finish(swf::Compression::None)), stage::StageSetup{});
        running.beat();
        running.beat();
        core::DisplayObject* holder = running.timeline().root().objectAt(1);
        ASSERT_TRUE(holder && holder->kind() == core::DisplayObject::Kind::MovieClip);
        core::DisplayObject* placed = static_cast<core::MovieClip*>(holder)->objectAt(1);
        ASSERT_TRUE(placed && placed->kind() == core::DisplayObject::Kind::Button);
        const auto& states = static_cast<core::ButtonObject*>(placed)->displayList();
        ASSERT_TRUE(states.contains(2));
        ASSERT_EQ(states.at(2)->kind(), core::DisplayObject::Kind::EditText);
        EXPECT_EQ(static_cast<const core::EditTextObject&>(*states.at(2)).text(), row.shown);
        Vm& vm = *running.scripts().vm();
        Object* holderObject = running.scripts().objectFor(*static_cast<core::MovieClip*>(holder));
        EXPECT_EQ(vm.toString(holderObject->get(vm, "label")), row.variableAfter);
    }
}

// A field placed by the timeline is bound when it is placed, before the
// frame's actions: a variable that does not exist takes the field's text
// at once, and one made earlier is shown at once. A variable made after
// the field is shown once the frame is over.
TEST(TextFieldPlacementTest, AFieldIsBoundWhenItIsPlaced)
{
    struct Row {
        const char* name;
        const char* before;  // v set on frame 1, before the field comes on frame 2
        const char* after;   // v set by frame 2's script, after the field came
        Lines traced;        // frame 2's script: v, then f.text
        const char* shownAtEnd;
    };
    const Row rows[] = {
        {"no variable", nullptr, nullptr, {"first", "first"}, "first"},
        {"made before", "before", nullptr, {"before", "before"}, "before"},
        {"made after", nullptr, "after", {"first", "first"}, "after"},
    };
    for (int version : {6, 7, 8}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + " " + row.name);
            swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100));
            swf::EditText edit;
            edit.id = 1;
            edit.bounds = {{0}, {2000}, {0}, {400}};
            edit.variableName = "v";
            edit.initialText = "first";
            movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
            ActionAssembler first;
            if (row.before)
                first.setVariable("v", row.before);
            movie.tag(swf::TagCode::DoAction, first.bytes());
            movie.showFrame();
            vdn::test::place(movie, 1, 1, {}, "f");
            ActionAssembler second;
            second.push({"v"}).op(ActionCode::GetVariable).op(ActionCode::Trace);
            second.push({"f"}).op(ActionCode::GetVariable).push({"text"}).op(ActionCode::GetMember);
            second.op(ActionCode::Trace);
            if (row.after)
                second.setVariable("v", row.after);
            second.op(ActionCode::Stop);
            movie.tag(swf::TagCode::DoAction, second.bytes());
            movie.showFrame();
            vdn::test::TracingStage running(movie.finish(swf::Compression::None));
            EXPECT_EQ(running.beat(2), row.traced);
            core::DisplayObject* field = running.stage().timeline().root().objectAt(1);
            ASSERT_TRUE(field && field->kind() == core::DisplayObject::Kind::EditText);
            EXPECT_EQ(static_cast<core::EditTextObject*>(field)->text(), row.shownAtEnd);
        }
    }
}

// A variable a field names by a path is looked for once a frame, after the
// scripts: a script that sets it sees the field's old text until the frame
// is over. Until the path reaches a clip the field keeps its text and
// writes nothing; once a clip is there without the variable, the variable
// takes the field's text, so a clip taken away and placed again gets it.
TEST(TextVariableFramesTest, APathIsFollowedOnceAFrameToWhateverClipItReachesThen)
{
    using Scripts = std::vector<std::function<void(ActionAssembler&)>>;
    const auto traceName = [](ActionAssembler& s, const char* name) {
        s.push({name}).op(ActionCode::GetVariable).op(ActionCode::Trace);
    };
    const auto traceText = [](ActionAssembler& s) {
        s.push({"f"}).op(ActionCode::GetVariable).push({"text"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    };
    const auto makeClip = [](ActionAssembler& s, const char* name, int depth) {
        s.push({depth, name, 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"})
            .op(ActionCode::CallMethod).op(ActionCode::Pop);
    };
    const auto removeClip = [](ActionAssembler& s, const char* name) {
        s.push({0, name}).op(ActionCode::GetVariable).push({"removeMovieClip"}).op(ActionCode::CallMethod)
            .op(ActionCode::Pop);
    };
    struct Row {
        const char* name;
        const char* variable;
        Scripts frames; // frame 1's runs after the field "f" (text "first") is made
        Lines traced;
    };
    const Row rows[] = {
        {"a change is seen once the frame is over", "v",
         {[&](ActionAssembler& s) {
              s.setVariable("v", "set");
              traceText(s);
          },
          [&](ActionAssembler& s) { traceText(s); }},
         {"first", "set"}},
        {"a clip the path names comes later", "_root.later.v",
         {[&](ActionAssembler& s) { traceName(s, "_root.later.v"); },
          [&](ActionAssembler& s) {
              s.push({"_root"}).op(ActionCode::GetVariable).push({"_root.later.v"}).op(ActionCode::GetMember)
                  .op(ActionCode::Trace);
              makeClip(s, "later", 5);
              traceName(s, "later.v");
          },
          [&](ActionAssembler& s) {
              traceName(s, "later.v");
              traceText(s);
          }},
         {"undefined", "undefined", "undefined", "first", "first"}},
        {"a clip taken away and placed again", "holder.v",
         {[&](ActionAssembler& s) {
              makeClip(s, "holder", 5);
              s.push({"holder"}).op(ActionCode::GetVariable).push({"v", "one"}).op(ActionCode::SetMember);
          },
          [&](ActionAssembler& s) {
              traceText(s);
              removeClip(s, "holder");
          },
          [&](ActionAssembler& s) {
              traceText(s);
              makeClip(s, "holder", 6);
              traceName(s, "holder.v");
          },
          [&](ActionAssembler& s) { traceName(s, "holder.v"); }},
         {"one", "one", "undefined", "one"}},
        {"a path up (../:x) from a field in a child clip", "",
         {[&](ActionAssembler& s) {
              makeClip(s, "c", 5);
              s.push({20, 100, 0, 0, 1, "g", 6, "c"}).op(ActionCode::GetVariable).push({"createTextField"})
                  .op(ActionCode::CallMethod).op(ActionCode::Pop);
              s.push({"c"}).op(ActionCode::GetVariable).push({"g"}).op(ActionCode::GetMember)
                  .push({"variable", "../:x"}).op(ActionCode::SetMember);
              s.setVariable("x", "parent's");
          },
          [&](ActionAssembler& s) {
              s.push({"c"}).op(ActionCode::GetVariable).push({"g"}).op(ActionCode::GetMember).push({"text"})
                  .op(ActionCode::GetMember).op(ActionCode::Trace);
              traceName(s, "c.x");
          }},
         {"parent's", "undefined"}},
        {"a slash path to a clip's variable", "/holder:v",
         {[&](ActionAssembler& s) {
              makeClip(s, "holder", 5);
              s.push({"holder"}).op(ActionCode::GetVariable).push({"v", "slashed"}).op(ActionCode::SetMember);
          },
          [&](ActionAssembler& s) { traceText(s); }},
         {"slashed"}},
    };
    for (int version : {6, 8}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(version) + " " + row.name);
            swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(100, 100));
            for (std::size_t frame = 0; frame < row.frames.size(); ++frame) {
                ActionAssembler script;
                if (frame == 0) {
                    createField(script, row.variable);
                    setMember(script, "f", "text", "first");
                }
                row.frames[frame](script);
                if (frame + 1 == row.frames.size())
                    script.op(ActionCode::Stop);
                movie.tag(swf::TagCode::DoAction, script.bytes());
                movie.showFrame();
            }
            vdn::test::TracingStage running(movie.finish(swf::Compression::None));
            EXPECT_EQ(running.beat(static_cast<int>(row.frames.size())), row.traced);
        }
    }
}

// duplicateMovieClip of a field makes a new field of its definition,
// placed as the original is: what scripts did to the original's text and
// size stays with it. A field a script made has no definition: its copy is
// an empty box.
TEST(TextFieldDuplicateTest, ACopyIsANewFieldOfTheDefinitionWhereTheOriginalIs)
{
    swfwriter::MovieWriter movie(8, swfwriter::pixelRect(200, 200));
    swf::EditText edit;
    edit.id = 1;
    edit.bounds = {{0}, {2000}, {0}, {400}};
    edit.initialText = "first";
    movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
    vdn::test::place(movie, 1, 1, {}, "f");
    ActionAssembler script;
    setMember(script, "f", "_x", 30);
    setMember(script, "f", "text", "changed");
    setMember(script, "f", "_width", 50);
    script.push({20, 100, 7, 7, 2, "made", 6, "_root"}).op(ActionCode::GetVariable).push({"createTextField"})
        .op(ActionCode::CallMethod).op(ActionCode::Pop);
    script.push({"f", "g", ScriptDepthOffset + 5}).op(ActionCode::CloneSprite);
    script.push({"made", "madeCopy", ScriptDepthOffset + 6}).op(ActionCode::CloneSprite);
    for (const char* name : {"g", "madeCopy"})
        for (const char* member : {"_name", "_x", "_width", "text"})
            script.push({name}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember)
                .op(ActionCode::Trace);
    // Past the deepest depth a script places at, nothing is made.
    script.push({"f", "tooDeep", 2130706429.0}).op(ActionCode::CloneSprite);
    script.push({"tooDeep"}).op(ActionCode::GetVariable).op(ActionCode::TypeOf).op(ActionCode::Trace);
    script.op(ActionCode::Stop);
    movie.tag(swf::TagCode::DoAction, script.bytes());
    movie.showFrame();
    vdn::test::TracingStage running(movie.finish(swf::Compression::None));
    EXPECT_EQ(running.beat(), (Lines{"g", "30", "100", "first", "madeCopy", "7", "0", "", "undefined"}));
}

// Flash 8's text settings start from the definition's CSMTextSettings and
// take the names the player knows; filters and the style sheet are kept as
// given. A copy starts from the definition again, shown and unfiltered.
// Movies before SWF 8 do not see these properties.
TEST(TextFieldFlash8SettingsTest, SettingsStartFromTheDefinitionAndKeepWhatScriptsGive)
{
    for (int version : {7, 8}) {
        SCOPED_TRACE(version);
        swfwriter::MovieWriter movie(static_cast<std::uint8_t>(version), swfwriter::pixelRect(200, 200));
        swf::EditText edit;
        edit.bounds = {{0}, {2000}, {0}, {400}};
        for (std::uint16_t id : {1, 2}) {
            edit.id = id;
            movie.tag(swf::TagCode::DefineEditText, swfwriter::defineEditTextBody(edit));
        }
        swf::CsmTextSettings settings;
        settings.useFlashType = 1;
        settings.gridFit = 2;
        settings.thickness = 50;
        settings.sharpness = -100;
        movie.tag(swf::TagCode::CSMTextSettings, swfwriter::csmTextSettingsBody(1, settings));
        vdn::test::place(movie, 1, 1, {}, "tuned");
        vdn::test::place(movie, 2, 2, {}, "plain");
        ActionAssembler script;
        const auto traceSettings = [&](const char* field) {
            for (const char* member : {"antiAliasType", "gridFitType", "thickness", "sharpness"})
                script.push({field}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember)
                    .op(ActionCode::Trace);
        };
        traceSettings("tuned");
        traceSettings("plain");
        setMember(script, "plain", "antiAliasType", "ADVANCED");
        setMember(script, "plain", "gridFitType", "none");
        setMember(script, "plain", "thickness", 7);
        setMember(script, "plain", "sharpness", 500);
        setMember(script, "tuned", "antiAliasType", "sharp");
        setMember(script, "tuned", "gridFitType", "");
        traceSettings("plain");
        traceSettings("tuned");
        script.push({"plain"}).op(ActionCode::GetVariable).push({"filters", 0, "flash"}).op(ActionCode::GetVariable);
        script.push({"filters"}).op(ActionCode::GetMember).push({"BlurFilter"}).op(ActionCode::NewMethod);
        script.push({1}).op(ActionCode::InitArray).op(ActionCode::SetMember);
        script.push({"sheet", 0}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
        script.push({"plain"}).op(ActionCode::GetVariable).push({"styleSheet", "sheet"}).op(ActionCode::GetVariable);
        script.op(ActionCode::SetMember);
        setMember(script, "plain", "_visible", false);
        script.push({"plain"}).op(ActionCode::GetVariable).push({"filters"}).op(ActionCode::GetMember);
        script.push({"length"}).op(ActionCode::GetMember).op(ActionCode::Trace);
        script.push({"plain"}).op(ActionCode::GetVariable).push({"styleSheet"}).op(ActionCode::GetMember);
        script.push({"sheet"}).op(ActionCode::GetVariable).op(ActionCode::StrictEquals).op(ActionCode::Trace);
        script.push({"plain", "copy", ScriptDepthOffset + 5}).op(ActionCode::CloneSprite);
        traceSettings("copy");
        for (const char* member : {"filters", "_visible", "styleSheet"})
            script.push({"copy"}).op(ActionCode::GetVariable).push({member}).op(ActionCode::GetMember)
                .op(ActionCode::Trace);
        script.op(ActionCode::Stop);
        movie.tag(swf::TagCode::DoAction, script.bytes());
        movie.showFrame();
        Lines lines;
        stage::StageSetup setup;
        setup.trace = [&lines](std::string_view line) { lines.emplace_back(line); };
        stage::Stage running(swf::parseMovie(movie.finish(swf::Compression::None)), std::move(setup));
        running.beat();
        if (version == 8) {
            EXPECT_EQ(lines, (Lines{"advanced", "subpixel", "50", "-100", "normal", "pixel", "0", "0",
                                    "advanced", "none", "7", "500", "advanced", "subpixel", "50", "-100",
                                    "1", "true", "normal", "pixel", "0", "0", "", "true", "undefined"}));
        } else {
            // The writes made plain properties, which the copy does not have.
            EXPECT_EQ(lines, (Lines{"undefined", "undefined", "undefined", "undefined", "undefined", "undefined",
                                    "undefined", "undefined", "ADVANCED", "none", "7", "500", "sharp", "",
                                    "undefined", "undefined", "1", "true", "undefined", "undefined",
                                    "undefined", "undefined", "undefined", "true", "undefined"}));
        }
    }
}

TEST_F(TextFieldScriptTest, TypingGoesToTheFocusedInputFieldAndItsVariable)
{
    ActionAssembler script;
    createField(script, "typed");
    setMember(script, "f", "type", "input");
    script.setVariable("typed", "ab");
    start(script);
    core::EditTextObject& typedInto = field();
    scripts->textFields().setFocus(&typedInto);
    typedInto.setSelection(2, 2);
    // The key of a character types nothing: the text typed does.
    running->keyDown(67, 'c');
    EXPECT_EQ(typedInto.text(), "ab");
    running->typeText(u"c");
    running->keyDown(37, 0); // left
    running->keyDown(8, 0);  // backspace
    EXPECT_EQ(typedInto.text(), "ac");
    EXPECT_EQ(rootMember({"typed"}), "ac");
    // Control characters come as their keys' presses, not as text.
    running->typeText(u"\r\t\b");
    EXPECT_EQ(typedInto.text(), "ac");
    // Without the focus, keys and text leave the field alone.
    scripts->textFields().setFocus(nullptr);
    running->keyDown(68, 'd');
    running->typeText(u"d");
    EXPECT_EQ(typedInto.text(), "ac");
}

// What is typed goes through the field's path at once, before onChanged
// is heard; a path that reaches nothing takes nothing and makes nothing.
TEST_F(TextFieldScriptTest, TypingWritesThroughTheVariablesPathAtOnce)
{
    struct Row {
        const char* variable;
        std::initializer_list<const char*> member;
        const char* heard; // what onChanged reads of the variable
    };
    const Row rows[] = {
        {"_root.data.name", {"data", "name"}, "x"},
        {"/holder:v", {"holder", "v"}, "x"},
        {"holder.v", {"holder", "v"}, "x"},
        {"missing.v", {"missing"}, "undefined"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variable);
        ActionAssembler script;
        script.push({"data", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
        script.push({5, "holder", 2, "_root"}).op(ActionCode::GetVariable).push({"createEmptyMovieClip"})
            .op(ActionCode::CallMethod).op(ActionCode::Pop);
        createField(script, row.variable);
        setMember(script, "f", "type", "input");
        ActionAssembler heard;
        heard.push({row.variable}).op(ActionCode::GetVariable).op(ActionCode::Trace);
        script.push({"f"}).op(ActionCode::GetVariable).push({"onChanged"}).defineFunction("", {}, heard)
            .op(ActionCode::SetMember);
        start(script);
        scripts->textFields().setFocus(&field());
        running->typeText(u"x");
        EXPECT_EQ(field().text(), "x");
        EXPECT_EQ(rootMember(row.member), row.member.size() == 1 ? "undefined" : "x");
        EXPECT_EQ(lines().back(), row.heard);
    }
}

TEST_F(TextFieldScriptTest, APressPutsTheCaretWhereItWasThroughTheFieldsTransform)
{
    // The plain estimate sets "abcd" 6 pixels a character from the gutter;
    // at _x 50 and _xscale 200, character i spans 54 + 12i to 66 + 12i on
    // the stage.
    struct Row {
        double x;
        std::size_t caret;
    };
    const Row rows[] = {{55, 0}, {59.9, 0}, {60.1, 1}, {83, 2}, {85, 3}, {240, 4}};
    ActionAssembler script;
    createField(script, "");
    setMember(script, "f", "type", "input");
    setMember(script, "f", "text", "abcd");
    setMember(script, "f", "_x", 50);
    setMember(script, "f", "_xscale", 200);
    start(script);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        running->pointerMoved(QPointF(row.x, 10));
        running->pointerButton(true, QPointF(row.x, 10));
        running->pointerButton(false, QPointF(row.x, 10));
        EXPECT_TRUE(field().focused());
        EXPECT_EQ(field().selectionBegin(), row.caret);
        EXPECT_EQ(field().selectionEnd(), row.caret);
    }
}

TEST_F(TextFieldScriptTest, AnInputMethodsCompositionStandsInTheFieldUntilItIsTyped)
{
    // An input field f, focused, whose onChanged traces its text.
    ActionAssembler script;
    createField(script, "");
    setMember(script, "f", "type", "input");
    setMember(script, "f", "text", "xy");
    ActionAssembler changed;
    changed.push({"changed "}).push({"f"}).op(ActionCode::GetVariable).push({"text"}).op(ActionCode::GetMember)
        .op(ActionCode::Add2).op(ActionCode::Trace);
    script.push({"f"}).op(ActionCode::GetVariable).push({"onChanged"}).defineFunction("", {}, changed)
        .op(ActionCode::SetMember);
    script.push({"f", 1, "Selection"}).op(ActionCode::GetVariable).push({"setFocus"}).op(ActionCode::CallMethod)
        .op(ActionCode::Pop);
    start(script);
    field().setSelection(1, 1);
    running->composeText(u"k", std::nullopt);
    running->composeText(u"ka", std::pair<std::size_t, std::size_t>(1, 1));
    EXPECT_EQ(field().text(), "xkay");
    EXPECT_EQ(field().caret(), 2u);
    EXPECT_TRUE(lines().empty()) << "nothing is typed while it is composed";
    running->composeText(u"", std::nullopt);
    EXPECT_EQ(field().text(), "xy");
    running->composeText(u"ka", std::nullopt);
    running->typeText(u"\u304b");
    EXPECT_EQ(lines(), Lines{"changed x\xe3\x81\x8by"});
    // The field losing the focus keeps what was being composed, as typed.
    running->composeText(u"q", std::nullopt);
    scripts->buttons()->focus().setFocus(nullptr, FocusBy::Script);
    EXPECT_EQ(lines(), (Lines{"changed x\xe3\x81\x8by", "changed x\xe3\x81\x8bqy"}));
    running->composeText(u"z", std::nullopt);
    EXPECT_EQ(field().text(), "x\xe3\x81\x8bqy") << "an unfocused field takes no composition";
}

TEST_F(TextFieldScriptTest, LinksCallScriptFunctionsOrGoThroughTheUrlPolicy)
{
    // holder.name = function (a) { trace(label + " " + a + " " + (this == holder)); };
    ActionAssembler script;
    const auto define = [&script](const char* holder, const char* name, const char* label) {
        ActionAssembler body;
        body.push({label}).push({" "}).op(ActionCode::Add2).push({"a"}).op(ActionCode::GetVariable)
            .op(ActionCode::Add2).push({" "}).op(ActionCode::Add2).push({"this"}).op(ActionCode::GetVariable)
            .push({holder}).op(ActionCode::GetVariable).op(ActionCode::Equals2).op(ActionCode::Add2)
            .op(ActionCode::Trace);
        script.push({holder}).op(ActionCode::GetVariable).push({name}).defineFunction("", {"a"}, body)
            .op(ActionCode::SetMember);
    };
    script.push({"inner", 0, "Object"}).op(ActionCode::NewObject).op(ActionCode::SetVariable);
    define("_root", "onRoot", "root");
    define("_global", "onGlobal", "global");
    define("inner", "onInner", "inner");
    setMember(script, "_root", "notAFunction", "text");
    createField(script, "");
    setMember(script, "f", "html", true);
    setMember(script, "f", "htmlText",
              "<a href=\"asfunction:onRoot,7\">1</a><a href=\"asfunction:onGlobal\">2</a>"
              "<a href=\"ASFUNCTION:inner.onInner,b,c\">3</a><a href=\"asfunction:\">4</a>"
              "<a href=\"asfunction:notAFunction,x\">5</a><a href=\"javascript:alert(1)\">6</a>"
              "<a href=\" FILE:///etc/passwd\">7</a><a href=\"http://example.com/\">8</a>");
    start(script);
    for (std::size_t i = 0; i < 8; ++i)
        scripts->textFields().followLink(*scripts->vm(), field(), i);
    // The function found on the clip's scope chain or path is called as a
    // method of what held it, with the text after the first comma.
    EXPECT_EQ(lines(), (Lines{"root 7 true", "global undefined true", "inner b,c true"}));
    EXPECT_THAT(requests, ::testing::ElementsAre("http://example.com/"));
}

// Statements for the style sheet test, in the assembler's terms.
void callOn(ActionAssembler& script, const char* object, const char* method, std::initializer_list<ActionAssembler::Item> args)
{
    script.push(args).push({static_cast<int>(args.size()), object}).op(ActionCode::GetVariable).push({method})
        .op(ActionCode::CallMethod);
}

void traceMember(ActionAssembler& script, const char* object, const char* name)
{
    script.push({object}).op(ActionCode::GetVariable).push({name}).op(ActionCode::GetMember).op(ActionCode::Trace);
}

TEST_F(TextFieldScriptTest, AStyleSheetHoldsCopiesOfItsStylesAndAFieldReadsItsMarkupInThem)
{
    ActionAssembler script;
    // s = new TextField.StyleSheet(); o = {color: "#FF0000"}; s.setStyle(".Red", o); o.color = "#00FF00";
    script.push({"s", 0, "TextField"}).op(ActionCode::GetVariable).push({"StyleSheet"}).op(ActionCode::NewMethod)
        .op(ActionCode::SetVariable);
    script.push({"o", "color", "#FF0000", 1}).op(ActionCode::InitObject).op(ActionCode::SetVariable);
    script.push({"o"}).op(ActionCode::GetVariable).push({".Red", 2, "s"}).op(ActionCode::GetVariable)
        .push({"setStyle"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    setMember(script, "o", "color", "#00FF00");
    // trace(s.getStyle(".Red").color): the copy the sheet took.
    script.push({".Red", 1, "s"}).op(ActionCode::GetVariable).push({"getStyle"}).op(ActionCode::CallMethod)
        .push({"color"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    callOn(script, "s", "parseCSS", {"/* list */ p { font-size: 10; text-align: center } .b, A {color:#0000FF}"});
    script.op(ActionCode::Trace);
    callOn(script, "s", "getStyleNames", {});
    script.op(ActionCode::Trace);
    script.push({"p", 1, "s"}).op(ActionCode::GetVariable).push({"getStyle"}).op(ActionCode::CallMethod)
        .push({"fontSize"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    callOn(script, "s", "parseCSS", {"p { color"});
    script.op(ActionCode::Trace);
    createField(script, "");
    setMember(script, "f", "styleSheet", ActionAssembler::Item("x"));
    traceMember(script, "f", "styleSheet");
    script.push({"f"}).op(ActionCode::GetVariable).push({"styleSheet", "s"}).op(ActionCode::GetVariable)
        .op(ActionCode::SetMember);
    setMember(script, "f", "text", "<span class=\"red\">a</span><a>b</a><span class=\" red\">c</span>");
    traceMember(script, "f", "htmlText");
    traceMember(script, "f", "text");
    start(script);
    EXPECT_THAT(lines(), ::testing::ElementsAre("#FF0000", "true", "A,.b,p,.Red", "10", "false", "undefined",
                                              "<span class=\"red\">a</span><a>b</a><span class=\" red\">c</span>",
                                              "abc"));
    // A class matches in any letter case, whole; a tag's style by its name.
    EXPECT_EQ(field().textFormat(0, 1).color, 0xFF0000u);
    EXPECT_EQ(field().textFormat(1, 2).color, 0x0000FFu);
    EXPECT_EQ(field().textFormat(2, 3).color, 0x000000u);
}

TEST_F(TextFieldScriptTest, ScrollKeepsTheLineLessOneAsAWrapping32BitIndex)
{
    // Nine lines of the plain estimate (13.45 pixels) in a 20-pixel box,
    // which shows one: maxscroll is 9.
    struct Row {
        ActionAssembler::Item value;
        int shown;
    };
    const Row rows[] = {
        {-10, 1},  {2, 2},           {1.5, 1},          {"4", 4},
        {99, 9},   {2147483647.0, 9}, {2147483648.0, 9}, {2147483649.0, 1},
        {767100486418432.0, 9}, {767100486418433.0, 1},
    };
    ActionAssembler script;
    createField(script, "");
    setMember(script, "f", "multiline", true);
    setMember(script, "f", "text", "1\r2\r3\r4\r5\r6\r7\r8\r9");
    script.push({"f"}).op(ActionCode::GetVariable).push({"maxscroll"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    for (const Row& row : rows) {
        setMember(script, "f", "scroll", row.value);
        script.push({"f"}).op(ActionCode::GetVariable).push({"scroll"}).op(ActionCode::GetMember).op(ActionCode::Trace);
    }
    start(std::move(script));
    std::vector<std::string> expected{"9"};
    for (const Row& row : rows)
        expected.push_back(std::to_string(row.shown));
    EXPECT_EQ(lines(), expected);
}

} // namespace
// getTextExtent lays the text out as a field of the format would: as wide
// as such a field's text, 4 pixels less than the field that shows it all,
// and taller once wrapped to a narrower width.
TEST_F(TextFieldScriptTest, TextExtentMeasuresAsAFieldLaysOut)
{
    ActionAssembler script;
    const auto member = [&](const char* object, const char* name) {
        script.push({object}).op(ActionCode::GetVariable).push({name}).op(ActionCode::GetMember);
    };
    // tf = new TextFormat(); tf.size = 20; tf.font = "_sans"
    script.push({"tf", 0, "TextFormat"}).op(ActionCode::NewObject).op(ActionCode::DefineLocal);
    setMember(script, "tf", "size", 20);
    setMember(script, "tf", "font", "_sans");
    createField(script, "");
    setMember(script, "f", "text", "Hello world");
    script.push({"tf"}).op(ActionCode::GetVariable).push({1, "f"}).op(ActionCode::GetVariable);
    script.push({"setTextFormat"}).op(ActionCode::CallMethod).op(ActionCode::Pop);
    // e = tf.getTextExtent("Hello world")
    script.push({"e", "Hello world", 1, "tf"}).op(ActionCode::GetVariable).push({"getTextExtent"});
    script.op(ActionCode::CallMethod).op(ActionCode::DefineLocal);
    member("e", "textFieldWidth");
    member("e", "width");
    script.op(ActionCode::Subtract).op(ActionCode::Trace);
    member("e", "textFieldHeight");
    member("e", "height");
    script.op(ActionCode::Subtract).op(ActionCode::Trace);
    // Math.round(e.width) == f.textWidth
    member("e", "width");
    script.push({1, "Math"}).op(ActionCode::GetVariable).push({"round"}).op(ActionCode::CallMethod);
    member("f", "textWidth");
    script.op(ActionCode::Equals2).op(ActionCode::Trace);
    // w = tf.getTextExtent("Hello world", e.width / 2); w.height > e.height; w.width < e.width
    script.push({"w"});
    member("e", "width");
    script.push({2}).op(ActionCode::Divide).push({"Hello world", 2, "tf"}).op(ActionCode::GetVariable);
    script.push({"getTextExtent"}).op(ActionCode::CallMethod).op(ActionCode::DefineLocal);
    member("w", "height");
    member("e", "height");
    script.op(ActionCode::Greater).op(ActionCode::Trace);
    member("w", "width");
    member("e", "width");
    script.op(ActionCode::Less2).op(ActionCode::Trace);
    start(script);
    EXPECT_EQ(lines(), (Lines{"4", "4", "true", "true", "true"}));
}

} // namespace vdn::avm1::test
