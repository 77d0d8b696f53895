// Function: call and apply.
#include "engine/avm1/ArrayObject.h"
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

// Function(x) hands x back as it is, whatever it is; without it, a bare
// object with no prototype.
Value functionConstructor(Vm& vm, Object*, std::span<const Value> args)
{
    if (!args.empty())
        return args[0];
    return Value(vm.heap().make<Object>(nullptr));
}

// The `this` call and apply give: an object as it is, a primitive made an
// object by its class, and _global for undefined and null (or none given).
Value thisArgument(Vm& vm, const Value& given)
{
    if (given.isNullish())
        return Value(vm.global());
    Object* object = vm.toObject(given);
    return object ? Value(object) : Value(vm.global());
}

Value functionCall(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* function = dynamic_cast<FunctionObject*>(self);
    if (!function)
        return {};
    return vm.call(function, thisArgument(vm, argument(args, 0)), args.empty() ? args : args.subspan(1));
}

Value functionApply(Vm& vm, Object* self, std::span<const Value> args)
{
    auto* function = dynamic_cast<FunctionObject*>(self);
    if (!function)
        return {};
    const Value thisValue = thisArgument(vm, argument(args, 0));
    std::vector<Value> list;
    if (Object* array = argument(args, 1).objectOrNull()) {
        const double length = vm.toNumber(array->get(vm, "length"));
        // A length set by a script must not make us allocate for it.
        for (double i = 0; i < length && i < 65535; ++i)
            list.push_back(array->get(vm, std::to_string(static_cast<std::uint32_t>(i))));
    }
    return vm.call(function, thisValue, list);
}

} // namespace

void installFunctionClass(Vm& vm)
{
    Object* prototype = vm.prototypes().function;
    vm.defineClass("Function", prototype, &functionConstructor);
    vm.defineMethod(prototype, "call", &functionCall);
    vm.defineMethod(prototype, "apply", &functionApply);
}

} // namespace vdn::avm1
