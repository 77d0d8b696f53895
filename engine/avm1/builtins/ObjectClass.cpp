// Object: the root prototype, with property reflection, watch and
// addProperty, and Object.registerClass.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/ClassRegistry.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

Value objectConstructor(Vm& vm, Object*, std::span<const Value> args)
{
    if (Object* object = vm.toObject(argument(args, 0)))
        return Value(object);
    // Called as a function with nothing to wrap, the player makes an object
    // without a prototype: it converts to "[type Object]".
    return Value(vm.heap().make<Object>(nullptr));
}

// `new Object(x)` wraps x; without an argument the prepared instance stays.
Value objectConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    if (Object* object = vm.toObject(argument(args, 0)))
        return Value(object);
    return Value(self);
}

// With no name, or an empty one, the answer is false; every object that
// links to a prototype has __proto__ itself.
Value hasOwnProperty(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || args.empty())
        return Value(false);
    const std::string name = vm.toString(args[0]);
    if (name.empty())
        return Value(false);
    if (name == "__proto__" && self->prototype())
        return Value(true);
    return Value(self->hasOwn(vm, name));
}

Value isPropertyEnumerable(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self)
        return Value(false);
    const std::string name = vm.toString(argument(args, 0));
    if (Property* property = self->findOwn(name, vm.caseSensitive()))
        return Value(!(property->flags & PropertyFlag::DontEnum));
    return Value(false);
}

Value isPrototypeOf(Vm&, Object* self, std::span<const Value> args)
{
    Object* object = argument(args, 0).objectOrNull();
    if (!self || !object)
        return Value(false);
    int depth = 0;
    for (Object* link = object->prototype(); link && depth < 256; link = link->prototype(), ++depth)
        if (link == self)
            return Value(true);
    return Value(false);
}

Value objectToString(Vm&, Object* self, std::span<const Value>)
{
    if (self && std::string_view(self->typeOfName()) == "function")
        return Value("[type Function]");
    return Value("[object Object]");
}

Value objectValueOf(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

Value addProperty(Vm& vm, Object* self, std::span<const Value> args)
{
    const std::string name = vm.toString(argument(args, 0));
    FunctionObject* getter = asFunction(argument(args, 1));
    const Value& setterValue = argument(args, 2);
    FunctionObject* setter = asFunction(setterValue);
    if (!self || name.empty() || !getter || (!setter && !setterValue.isNull()))
        return Value(false);
    self->defineAccessor(name, getter, setter);
    return Value(true);
}

Value watch(Vm& vm, Object* self, std::span<const Value> args)
{
    FunctionObject* callback = asFunction(argument(args, 1));
    if (!self || !callback)
        return Value(false);
    self->addWatcher(vm.toString(argument(args, 0)), callback, argument(args, 2));
    return Value(true);
}

Value unwatch(Vm& vm, Object* self, std::span<const Value> args)
{
    return Value(self && self->removeWatcher(vm.toString(argument(args, 0)), vm.caseSensitive()));
}

// The link is made in the registry of the running code's kind (ClassRegistry.h).
Value registerClass(Vm& vm, Object*, std::span<const Value> args)
{
    const std::string name = vm.toString(argument(args, 0));
    if (name.empty())
        return Value(false);
    linkClass(vm, name, argument(args, 1));
    return Value(true);
}

} // namespace

void installObjectClass(Vm& vm)
{
    Object* prototype = vm.prototypes().object;
    FunctionObject* constructor = vm.defineClass("Object", prototype, &objectConstructor, &objectConstruct);
    const std::uint16_t v6 = PropertyFlag::Hidden | PropertyFlag::Version6;
    vm.defineMethod(prototype, "hasOwnProperty", &hasOwnProperty, v6);
    vm.defineMethod(prototype, "isPropertyEnumerable", &isPropertyEnumerable, v6);
    vm.defineMethod(prototype, "isPrototypeOf", &isPrototypeOf, v6);
    vm.defineMethod(prototype, "toString", &objectToString);
    vm.defineMethod(prototype, "toLocaleString", &objectToString);
    vm.defineMethod(prototype, "valueOf", &objectValueOf);
    vm.defineMethod(prototype, "addProperty", &addProperty, v6);
    vm.defineMethod(prototype, "watch", &watch, v6);
    vm.defineMethod(prototype, "unwatch", &unwatch, v6);
    vm.defineMethod(constructor, "registerClass", &registerClass, v6);
}

} // namespace vdn::avm1
