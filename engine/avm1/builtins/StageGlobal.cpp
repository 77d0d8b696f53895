// Stage: the movie's size and layout, and listeners for onResize.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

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

} // namespace

void installStageObject(Vm& vm)
{
    Object* stage = vm.newObject();
    vm.global()->defineValue("Stage", Value(stage), PropertyFlag::DontEnum);
    vm.makeBroadcaster(stage);
    stage->defineAccessor("width", vm.newNative(&width), vm.newNative(&ignoreWrite), PropertyFlag::Hidden);
    stage->defineAccessor("height", vm.newNative(&height), vm.newNative(&ignoreWrite), PropertyFlag::Hidden);
    stage->defineValue("scaleMode", Value("showAll"), PropertyFlag::DontEnum);
    stage->defineValue("align", Value(""), PropertyFlag::DontEnum);
    stage->defineValue("showMenu", Value(true), PropertyFlag::DontEnum);
    stage->defineValue("displayState", Value("normal"), PropertyFlag::DontEnum);
}

} // namespace vdn::avm1
