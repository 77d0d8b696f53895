// Error: a message and a name; toString gives the message.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

Value errorConstruct(Vm& vm, Object* self, std::span<const Value> args)
{
    if (self && !argument(args, 0).isUndefined())
        self->set(vm, "message", args[0]);
    return Value(self);
}

Value errorCall(Vm& vm, Object*, std::span<const Value> args)
{
    Object* error = vm.heap().make<Object>(vm.prototypes().error);
    return errorConstruct(vm, error, args);
}

Value errorToString(Vm& vm, Object* self, std::span<const Value>)
{
    return self ? Value(vm.toString(self->get(vm, "message"))) : Value("Error");
}

} // namespace

void installErrorClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.prototypes().error = prototype;
    vm.defineClass("Error", prototype, &errorCall, &errorConstruct);
    prototype->defineValue("message", Value("Error"), PropertyFlag::Hidden);
    prototype->defineValue("name", Value("Error"), PropertyFlag::Hidden);
    vm.defineMethod(prototype, "toString", &errorToString);
}

} // namespace vdn::avm1
