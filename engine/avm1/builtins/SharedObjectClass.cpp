// SharedObject: data a movie keeps between runs (high scores, progress).
// Local objects live in the player's store; remote ones need a media
// server, which a standalone player never reaches.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/HostServices.h"
#include "engine/avm1/SharedObjectPath.h"
#include "engine/avm1/Vm.h"

namespace vdn::avm1 {

namespace {

Object* sharedObjectPrototype(Vm& vm)
{
    Object* constructor = vm.global()->get(vm, "SharedObject").objectOrNull();
    Object* prototype = constructor ? constructor->get(vm, "prototype").objectOrNull() : nullptr;
    return prototype ? prototype : vm.prototypes().object;
}

// SharedObject.getLocal(name, localPath, secure): the same object for the
// same name and path, or null for a name or path the player refuses.
Value getLocal(Vm& vm, Object*, std::span<const Value> args)
{
    const std::string name = vm.toString(argument(args, 0));
    std::optional<std::string> localPath;
    if (!argument(args, 1).isNullish())
        localPath = vm.toString(args[1]);
    const auto path = sharedObjectPath(vm.services().player().movieUrl, name, localPath);
    if (!path)
        return Value::null();
    return Value(vm.services().sharedObjects().open(vm, *path, name, sharedObjectPrototype(vm)));
}

// A remote object is made, but it never connects: there is no server.
Value getRemote(Vm& vm, Object*, std::span<const Value> args)
{
    if (vm.toString(argument(args, 0)).empty())
        return Value::null();
    Object* sharedObject = vm.heap().make<Object>(sharedObjectPrototype(vm));
    sharedObject->defineValue("data", Value(vm.newObject()), PropertyFlag::DontDelete);
    return Value(sharedObject);
}

// flush(minDiskSpace): true once written; false when the domain's
// allowance is exceeded (the player asks nobody for more) or the write
// failed.
Value flush(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self)
        return {};
    const double minimum = argument(args, 0).isUndefined() ? 0 : vm.toNumber(args[0]);
    return Value(vm.services().sharedObjects().flush(vm, self, minimum) == SharedObjects::FlushResult::Written);
}

Value clear(Vm& vm, Object* self, std::span<const Value>)
{
    if (self)
        vm.services().sharedObjects().clear(vm, self);
    return {};
}

Value getSize(Vm& vm, Object* self, std::span<const Value>)
{
    return Value(self ? static_cast<double>(vm.services().sharedObjects().size(vm, self)) : 0.0);
}

Value refuse(Vm&, Object*, std::span<const Value>) { return Value(false); }

Value accept(Vm&, Object*, std::span<const Value>) { return {}; }

Value construct(Vm&, Object* self, std::span<const Value>) { return Value(self); }

} // namespace

void installSharedObjectClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    FunctionObject* constructor = vm.defineClass("SharedObject", prototype, &construct);
    vm.defineMethod(constructor, "getLocal", &getLocal);
    vm.defineMethod(constructor, "getRemote", &getRemote);
    vm.defineMethod(prototype, "flush", &flush);
    vm.defineMethod(prototype, "clear", &clear);
    vm.defineMethod(prototype, "getSize", &getSize);
    vm.defineMethod(prototype, "connect", &refuse);
    for (std::string_view method : {"close", "send", "setFps"})
        vm.defineMethod(prototype, method, &accept);
}

} // namespace vdn::avm1
