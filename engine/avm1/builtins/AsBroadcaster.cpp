// AsBroadcaster: listener lists for any object (Key, Mouse, Stage use it too).
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

ArrayObject* listenersOf(Vm& vm, Object* self)
{
    return self ? dynamic_cast<ArrayObject*>(self->get(vm, "_listeners").objectOrNull()) : nullptr;
}

// Takes the first listener equal (==) to `listener` off the list.
bool takeOff(Vm& vm, ArrayObject& listeners, const Value& listener)
{
    std::vector<Value> items = listeners.elements();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (vm.looselyEquals(items[i], listener)) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            listeners.assign(items);
            return true;
        }
    }
    return false;
}

// A listener already on the list moves to its end.
Value addListener(Vm& vm, Object* self, std::span<const Value> args)
{
    ArrayObject* listeners = listenersOf(vm, self);
    if (!listeners)
        return Value(false);
    takeOff(vm, *listeners, argument(args, 0));
    listeners->push(argument(args, 0));
    return Value(true);
}

Value removeListener(Vm& vm, Object* self, std::span<const Value> args)
{
    ArrayObject* listeners = listenersOf(vm, self);
    return Value(listeners && takeOff(vm, *listeners, argument(args, 0)));
}

// Calls the method on a copy of the list, so listeners may add or remove
// themselves while the message goes round.
Value broadcastMessage(Vm& vm, Object* self, std::span<const Value> args)
{
    ArrayObject* listeners = listenersOf(vm, self);
    if (!listeners || args.empty())
        return {};
    // With no message name, a listener that is a function is called itself.
    const std::string name = vm.toString(args[0]);
    for (const Value& listener : listeners->elements()) {
        if (FunctionObject* function = asFunction(listener); function && name.empty())
            vm.call(function, listener, args.subspan(1));
        else
            vm.callMethod(listener, name, args.subspan(1));
    }
    return Value(true);
}

Value initialize(Vm& vm, Object*, std::span<const Value> args)
{
    Object* target = argument(args, 0).objectOrNull();
    if (target)
        vm.makeBroadcaster(target);
    return {};
}

Value constructBroadcaster(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

} // namespace

void installAsBroadcaster(Vm& vm)
{
    FunctionObject* broadcaster = vm.defineClass("AsBroadcaster", vm.newObject(), &constructBroadcaster);
    vm.prototypes().broadcasterAddListener = vm.defineMethod(broadcaster, "addListener", &addListener);
    vm.prototypes().broadcasterRemoveListener = vm.defineMethod(broadcaster, "removeListener", &removeListener);
    vm.prototypes().broadcasterBroadcastMessage =
        vm.defineMethod(broadcaster, "broadcastMessage", &broadcastMessage);
    vm.defineMethod(broadcaster, "initialize", &initialize);
}

void Vm::makeBroadcaster(Object* object)
{
    object->defineValue("_listeners", Value(newArray()), PropertyFlag::DontEnum);
    object->defineValue("addListener", Value(m_realm->prototypes.broadcasterAddListener), PropertyFlag::DontEnum);
    object->defineValue("removeListener", Value(m_realm->prototypes.broadcasterRemoveListener), PropertyFlag::DontEnum);
    object->defineValue("broadcastMessage", Value(m_realm->prototypes.broadcasterBroadcastMessage),
                        PropertyFlag::DontEnum);
}

} // namespace vdn::avm1
