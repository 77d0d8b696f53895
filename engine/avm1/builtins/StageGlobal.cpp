// Stage: the movie's size and layout, and listeners for onResize. Stage.width
// and height are _level0's movie's size, and in noScale mode, where the
// movie is shown unscaled, the window's; whenever that size changes (the
// window resized in noScale, a switch into or out of noScale, a movie of
// another size in _level0), the listeners hear onResize at once.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

#include <array>
#include <utility>
#include <vector>

namespace vdn::avm1 {

namespace {


// The size is the player's to set; a script's write is ignored.
Value ignoreWrite(Vm&, Object*, std::span<const Value>)
{
    return {};
}

// The Stage object keeps the layout a script chose, in the player's own
// spelling of it.
class StageGlobal : public Object {
public:
    using Object::Object;
    std::string align;
    std::string scaleMode = "showAll";
    std::string displayState = "normal";
};

StageGlobal* stageOf(Object* self)
{
    return dynamic_cast<StageGlobal*>(self);
}

struct ReportedSize {
    double width, height;
    bool operator==(const ReportedSize&) const = default;
};

ReportedSize reportedSize(const PlayerInput& input, const StageGlobal& stage)
{
    if (stage.scaleMode == "noScale" && input.viewWidth > 0 && input.viewHeight > 0)
        return {input.viewWidth, input.viewHeight};
    return {input.stageWidth, input.stageHeight};
}

Value width(Vm& vm, Object* self, std::span<const Value>)
{
    StageGlobal* stage = stageOf(self);
    return stage ? Value(reportedSize(vm.input(), *stage).width) : Value();
}

Value height(Vm& vm, Object* self, std::span<const Value>)
{
    StageGlobal* stage = stageOf(self);
    return stage ? Value(reportedSize(vm.input(), *stage).height) : Value();
}

// Runs `change` and tells the listeners when the size reported moved by it.
template <typename Change>
void resizing(Vm& vm, StageGlobal& stage, Change change)
{
    const ReportedSize before = reportedSize(vm.input(), stage);
    change();
    if (reportedSize(vm.input(), stage) == before)
        return;
    const std::array<Value, 1> message{Value("onResize")};
    vm.callMethod(Value(&stage), "broadcastMessage", message);
}

template <std::string StageGlobal::*Field>
Value getField(Vm&, Object* self, std::span<const Value>)
{
    StageGlobal* stage = stageOf(self);
    return stage ? Value(stage->*Field) : Value();
}

// The edges named anywhere in the text, in the order L, T, R, B.
Value setAlign(Vm& vm, Object* self, std::span<const Value> args)
{
    StageGlobal* stage = stageOf(self);
    if (!stage)
        return {};
    const std::string text = vm.toString(argument(args, 0));
    stage->align.clear();
    for (char edge : {'L', 'T', 'R', 'B'})
        if (text.find(edge) != std::string::npos || text.find(static_cast<char>(edge + 32)) != std::string::npos)
            stage->align += edge;
    return {};
}

// One of the modes the player knows, in any letter case; anything else is showAll.
Value setScaleMode(Vm& vm, Object* self, std::span<const Value> args)
{
    StageGlobal* stage = stageOf(self);
    if (!stage)
        return {};
    const std::string text = vm.toString(argument(args, 0));
    resizing(vm, *stage, [&] {
        stage->scaleMode = "showAll";
        for (std::string_view mode : {"showAll", "exactFit", "noBorder", "noScale"})
            if (equalsIgnoringCase(text, mode))
                stage->scaleMode = mode;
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
    for (std::string_view state : {"normal", "fullScreen"}) {
        if (!equalsIgnoringCase(text, state) || stage->displayState == state)
            continue;
        stage->displayState = state;
        const std::array<Value, 2> message{Value("onFullScreen"), Value(state == "fullScreen")};
        vm.callMethod(Value(stage), "broadcastMessage", message);
    }
    return {};
}

} // namespace

void resizeStage(Vm& vm, double viewWidth, double viewHeight, double movieWidth, double movieHeight)
{
    PlayerInput& input = vm.input();
    // The player's own Stage objects, unless scripts put others in their
    // place; each set of built-ins has one, and each tells its listeners.
    std::vector<std::pair<StageGlobal*, ReportedSize>> stages;
    for (Object* global : vm.globals())
        if (StageGlobal* stage = stageOf(global->get(vm, "Stage").objectOrNull()))
            stages.emplace_back(stage, reportedSize(input, *stage));
    input.viewWidth = viewWidth;
    input.viewHeight = viewHeight;
    input.stageWidth = movieWidth;
    input.stageHeight = movieHeight;
    const std::array<Value, 1> message{Value("onResize")};
    for (const auto& [stage, before] : stages)
        if (!(reportedSize(input, *stage) == before))
            vm.callMethod(Value(stage), "broadcastMessage", message);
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
    layout("scaleMode", &getField<&StageGlobal::scaleMode>, &setScaleMode);
    layout("align", &getField<&StageGlobal::align>, &setAlign);
    layout("displayState", &getField<&StageGlobal::displayState>, &setDisplayState);
    stage->defineValue("showMenu", Value(true), PropertyFlag::DontEnum);
}

} // namespace vdn::avm1
