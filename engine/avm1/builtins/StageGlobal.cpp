// Stage: the movie's size and layout, and listeners for onResize.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/CaseInsensitive.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

#include <array>

namespace vdn::avm1 {

namespace {

Value width(Vm& vm, Object*, std::span<const Value>)
{
    return Value(vm.input().stageWidth);
}

Value height(Vm& vm, Object*, std::span<const Value>)
{
    return Value(vm.input().stageHeight);
}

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

Value getAlign(Vm&, Object* self, std::span<const Value>)
{
    StageGlobal* stage = stageOf(self);
    return stage ? Value(stage->align) : Value();
}

// One of the modes the player knows, in any letter case; anything else is showAll.
Value setScaleMode(Vm& vm, Object* self, std::span<const Value> args)
{
    StageGlobal* stage = stageOf(self);
    if (!stage)
        return {};
    const std::string text = vm.toString(argument(args, 0));
    stage->scaleMode = "showAll";
    for (std::string_view mode : {"showAll", "exactFit", "noBorder", "noScale"})
        if (equalsIgnoringCase(text, mode))
            stage->scaleMode = mode;
    return {};
}

Value getScaleMode(Vm&, Object* self, std::span<const Value>)
{
    StageGlobal* stage = stageOf(self);
    return stage ? Value(stage->scaleMode) : Value();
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

Value getDisplayState(Vm&, Object* self, std::span<const Value>)
{
    StageGlobal* stage = stageOf(self);
    return stage ? Value(stage->displayState) : Value();
}

} // namespace

void installStageObject(Vm& vm)
{
    Object* stage = vm.heap().make<StageGlobal>(vm.prototypes().object);
    vm.global()->defineValue("Stage", Value(stage), PropertyFlag::DontEnum);
    vm.makeBroadcaster(stage);
    stage->defineAccessor("width", vm.newNative(&width), vm.newNative(&ignoreWrite), PropertyFlag::Hidden);
    stage->defineAccessor("height", vm.newNative(&height), vm.newNative(&ignoreWrite), PropertyFlag::Hidden);
    stage->defineAccessor("scaleMode", vm.newNative(&getScaleMode), vm.newNative(&setScaleMode),
                          PropertyFlag::Hidden);
    stage->defineAccessor("align", vm.newNative(&getAlign), vm.newNative(&setAlign), PropertyFlag::Hidden);
    stage->defineValue("showMenu", Value(true), PropertyFlag::DontEnum);
    stage->defineAccessor("displayState", vm.newNative(&getDisplayState), vm.newNative(&setDisplayState),
                          PropertyFlag::Hidden);
}

} // namespace vdn::avm1
