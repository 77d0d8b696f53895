// LoadVars: name=value pairs sent and loaded.
#include "engine/avm1/Builtins.h"
#include "engine/avm1/DataLoad.h"
#include "engine/avm1/FunctionObject.h"
#include "engine/avm1/UrlEncoding.h"
#include "engine/avm1/UrlPolicy.h"
#include "engine/avm1/Vm.h"


namespace vdn::avm1 {

namespace {

Value toString(Vm& vm, Object* self, std::span<const Value>)
{
    return self ? Value(formOf(vm, self, DisplayObjects::Sent)) : Value();
}

Value decode(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || argument(args, 0).isNullish())
        return {};
    for (const auto& [name, value] : decodeVariables(vm.toString(args[0])))
        self->set(vm, name, Value(value));
    return {};
}

core::ResourceRequest requestFor(Vm& vm, Object* self, const Value& url, const Value& method)
{
    core::ResourceRequest request;
    request.url = vm.toString(url);
    request.method = requestMethod(vm, method);
    const Value contentType = self->get(vm, "contentType");
    if (!contentType.isUndefined())
        request.contentType = vm.toString(contentType);
    attachForm(request, formOf(vm, self, DisplayObjects::Sent));
    request.headers = requestHeaders(vm, self);
    return request;
}

// sendAndLoad(url, target, method): this object's variables go, the answer
// comes to the target.
Value sendAndLoad(Vm& vm, Object* self, std::span<const Value> args)
{
    Object* target = argument(args, 1).objectOrNull();
    if (!self || !target || argument(args, 0).isUndefined())
        return Value(false);
    return Value(loadText(vm, target, requestFor(vm, self, args[0], argument(args, 2))));
}

// send(url, window, method): the variables open in a browser window.
Value send(Vm& vm, Object* self, std::span<const Value> args)
{
    if (!self || argument(args, 0).isUndefined())
        return Value(false);
    const core::ResourceRequest request = requestFor(vm, self, args[0], argument(args, 2));
    const auto method = request.method == core::ResourceRequest::Method::Post ? UrlRequest::Method::Post
                                                                               : UrlRequest::Method::Get;
    const std::string window = argument(args, 1).isUndefined() ? "_self" : vm.toString(args[1]);
    requestUrl(vm, request.url, window, method, UrlTargetKind::Window);
    return Value(true);
}

Value onData(Vm& vm, Object* self, std::span<const Value> args)
{
    receiveText(vm, self, argument(args, 0), "decode");
    return {};
}

// new LoadVars() has nothing to set up: its variables are its properties.
Value construct(Vm&, Object* self, std::span<const Value>)
{
    return Value(self);
}

} // namespace

void installLoadVarsClass(Vm& vm)
{
    Object* prototype = vm.newObject();
    vm.defineClass("LoadVars", prototype, &construct);
    vm.defineMethod(prototype, "send", &send);
    vm.defineMethod(prototype, "sendAndLoad", &sendAndLoad);
    vm.defineMethod(prototype, "decode", &decode);
    vm.defineMethod(prototype, "toString", &toString);
    defineDataLoadMethods(vm, prototype, &onData);
}

} // namespace vdn::avm1
