// Mouse: showing and hiding the pointer, and listeners.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

// Both give whether the pointer was shown before, as 1 or 0.
Value show(Vm& vm, Object*, std::span<const Value>)
{
    const bool was = vm.input().mouseShown;
    vm.input().mouseShown = true;
    return Value(was ? 1 : 0);
}

Value hide(Vm& vm, Object*, std::span<const Value>)
{
    const bool was = vm.input().mouseShown;
    vm.input().mouseShown = false;
    return Value(was ? 1 : 0);
}

} // namespace

void installMouseObject(Vm& vm)
{
    Object* mouse = vm.newObject();
    vm.global()->defineValue("Mouse", Value(mouse), PropertyFlag::DontEnum);
    vm.makeBroadcaster(mouse);
    vm.defineMethod(mouse, "show", &show);
    vm.defineMethod(mouse, "hide", &hide);
}

} // namespace vdn::avm1
