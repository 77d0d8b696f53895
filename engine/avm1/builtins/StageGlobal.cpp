// Stage: the movie's size and layout, and listeners for onResize. Stage.width
// and height are _level0's movie's size, and in noScale mode, where the
// movie is shown unscaled, the window's; whenever that size changes (the
// window resized in noScale, a switch into or out of noScale, a movie of
// another size in _level0), the listeners hear onResize at once.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vdn::avm1 {

namespace {


// The size is the player's to set; a script's write is ignored.
Value ignoreWrite(Vm&, Object*, std::span<const Value>)
{
    return {};
}

// Each set of built-ins has its own Stage object, with its own listeners,
// but the layout it shows is the Vm's one (StageLayout).
class StageGlobal : public Object {
public:
    using Object::Object;
};

StageGlobal* stageOf(Object* self)
{
    return dynamic_cast<StageGlobal*>(self);
}

struct ReportedSize {
    double width, height;
    bool operator==(const ReportedSize&) const = default;
};

ReportedSize reportedSize(Vm& vm)
{
    const PlayerInput& input = vm.input();
    if (vm.stageLayout().scaleMode == "noScale" && input.viewWidth > 0 && input.viewHeight > 0)
        return {input.viewWidth, input.viewHeight};
    return {input.stageWidth, input.stageHeight};
}

Value width(Vm& vm, Object* self, std::span<const Value>)
{
    return stageOf(self) ? Value(reportedSize(vm).width) : Value();
}

Value height(Vm& vm, Object* self, std::span<const Value>)
{
    return stageOf(self) ? Value(reportedSize(vm).height) : Value();
}

// A change of the one stage reaches the listeners of every set's Stage
// object, the first movie's first, each object once: the player's own
// objects unless scripts put others in their place, and the one a script
// changed it through wherever that is kept.
void tellEveryStage(Vm& vm, StageGlobal* changedThrough, std::span<const Value> message)
{
    std::vector<StageGlobal*> stages;
    const auto add = [&](StageGlobal* stage) {
        if (stage && std::find(stages.begin(), stages.end(), stage) == stages.end())
            stages.push_back(stage);
    };
    for (Object* global : vm.globals())
        add(stageOf(global->get(vm, "Stage").objectOrNull()));
    add(changedThrough);
    for (StageGlobal* stage : stages)
        vm.callMethod(Value(stage), "broadcastMessage", message);
}

// Runs `change` and tells the listeners when the size reported moved by it.
template <typename Change>
void resizing(Vm& vm, StageGlobal* changedThrough, Change change)
{
    const ReportedSize before = reportedSize(vm);
    change();
    if (reportedSize(vm) == before)
        return;
    const std::array<Value, 1> message{Value("onResize")};
    tellEveryStage(vm, changedThrough, message);
}

template <std::string StageLayout::*Field>
Value getField(Vm& vm, Object* self, std::span<const Value>)
{
    return stageOf(self) ? Value(vm.stageLayout().*Field) : Value();
}

// The edges named anywhere in the text, in the order L, T, R, B.
Value setAlign(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!stageOf(self))
        return {};
    const std::string text = vm.toString(argument(args, 0));
    std::string& align = vm.stageLayout().align;
    align.clear();
    for (char edge : {'L', 'T', 'R', 'B'})
        if (text.find(edge) != std::string::npos || text.find(static_cast<char>(edge + 32)) != std::string::npos)
            align += edge;
    return {};
}

// One of the modes the player knows, in any letter case; anything else is showAll.
Value setScaleMode(Vm& vm, Object* self, std::span<const Value> args)
{
    StageGlobal* stage = stageOf(self);
    if (!stage)
        return {};
    const std::string text = vm.toString(argument(args, 0));
    resizing(vm, stage, [&] {
        std::string& scaleMode = vm.stageLayout().scaleMode;
        scaleMode = "showAll";
        for (std::string_view mode : {"showAll", "exactFit", "noBorder", "noScale"})
            if (equalsIgnoringCase(text, mode))
                scaleMode = mode;
    });
    return {};
}

// normal or fullScreen, in any letter case; a change tells the listeners
// by onFullScreen.
Value setDisplayState(Vm& vm, Object* self, std::span<const Value> args)
{
    StageGlobal* stage = stageOf(self);
    if (!stage)
        return {};
    const std::string text = vm.toString(argument(args, 0));
    std::string& displayState = vm.stageLayout().displayState;
    for (std::string_view state : {"normal", "fullScreen"}) {
        if (!equalsIgnoringCase(text, state) || displayState == state)
            continue;
        displayState = state;
        const std::array<Value, 2> message{Value("onFullScreen"), Value(state == "fullScreen")};
        tellEveryStage(vm, stage, message);
    }
    return {};
}

} // namespace

void resizeStage(Vm& vm, double viewWidth, double viewHeight, double movieWidth, double movieHeight)
{
    PlayerInput& input = vm.input();
    resizing(vm, nullptr, [&] {
        input.viewWidth = viewWidth;
        input.viewHeight = viewHeight;
        input.stageWidth = movieWidth;
        input.stageHeight = movieHeight;
    });
}

void installStageObject(Vm& vm)
{
    Object* stage = vm.heap().make<StageGlobal>(vm.prototypes().object);
    vm.global()->defineValue("Stage", Value(stage), PropertyFlag::DontEnum);
    vm.makeBroadcaster(stage);
    stage->defineAccessor("width", vm.newNative(&width), vm.newNative(&ignoreWrite), PropertyFlag::Hidden);
    stage->defineAccessor("height", vm.newNative(&height), vm.newNative(&ignoreWrite), PropertyFlag::Hidden);
    // The layout a script chose, as the player spells it back.
    auto layout = [&](std::string_view name, NativeFunction get, NativeFunction set) {
        stage->defineAccessor(name, vm.newNative(get), vm.newNative(set), PropertyFlag::Hidden);
    };
    layout("scaleMode", &getField<&StageLayout::scaleMode>, &setScaleMode);
    layout("align", &getField<&StageLayout::align>, &setAlign);
    layout("displayState", &getField<&StageLayout::displayState>, &setDisplayState);
    stage->defineValue("showMenu", Value(true), PropertyFlag::DontEnum);
}

} // namespace vdn::avm1
